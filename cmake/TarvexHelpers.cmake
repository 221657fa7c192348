# Shared build conventions for every library and test program.

set(TARVEX_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-deprecated-declarations)

if(TARVEX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # Every test program holds the whole engine, and the sanitizers' metadata
    # for each global would need a run-time relocation in a position-
    # independent program: linked at a fixed address, the test build takes
    # a third less disk.
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
    # A hundred and fifty test programs each link the whole engine: the gold
    # linker (part of binutils) does it in half the time of the default one.
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=gold TARVEX_HAVE_GOLD)
    if(TARVEX_HAVE_GOLD)
        add_link_options(-fuse-ld=gold)
    endif()
endif()

# Leak checking for a test: on with LeakSanitizer's suppressions of the
# third-party libraries the tests load (toolkit, fonts, OpenCL drivers),
# off otherwise. Each is one list element, so it passes through
# gtest_discover_tests unsplit.
set(TARVEX_LEAK_CHECK_ON
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1"
    ENVIRONMENT_MODIFICATION
    "LSAN_OPTIONS=set:suppressions=${CMAKE_CURRENT_LIST_DIR}/leak-suppressions.txt:print_suppressions=0")
set(TARVEX_LEAK_CHECK_OFF ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")

# A test file is compiled once and spends its time in the libraries it
# calls; unoptimised, the test build compiles in about half the time.
set(TARVEX_TEST_SOURCE_OPTIONS $<$<CONFIG:Debug>:-O0>)

# tarvex_test(<prefix> LIBS <libs...> [SUPPORT_LIBRARY] [LEAK_CHECK]): one GoogleTest
# program per tests/<topic>_test.cpp of the calling folder, named
# <prefix>_<topic>, so a topic builds and runs on its own. The helpers in
# tests/support/*.cpp are compiled into every program; with SUPPORT_LIBRARY
# they become the static library <prefix>_testsupport instead, which the
# tests of another folder can link as well (its headers are included as
# "support/<name>.h"). A helper in that library must be referred to by the
# program: the linker drops unreferenced objects of a static library.
# LEAK_CHECK turns the leak checker on for these programs. Each program runs
# in a home folder of its own (testhome_main), so programs running side by
# side never share a settings file.
function(tarvex_test prefix)
    if(NOT TARVEX_TESTS)
        return()
    endif()
    cmake_parse_arguments(T "SUPPORT_LIBRARY;LEAK_CHECK" "" "LIBS" ${ARGN})
    set(_leaks ${TARVEX_LEAK_CHECK_OFF})
    if(T_LEAK_CHECK)
        set(_leaks ${TARVEX_LEAK_CHECK_ON})
    endif()
    file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
    file(GLOB _support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
    set(_libs ${T_LIBS})
    if(T_SUPPORT_LIBRARY AND _support)
        set(_supportlib ${prefix}_testsupport)
        add_library(${_supportlib} STATIC ${_support})
        target_compile_options(${_supportlib} PRIVATE ${TARVEX_WARNINGS})
        target_include_directories(${_supportlib} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests)
        target_link_libraries(${_supportlib} PUBLIC ${T_LIBS} testhome GTest::gtest)
        list(PREPEND _libs ${_supportlib})
        set(_support "")
    endif()
    foreach(_src ${_srcs})
        get_filename_component(_topic ${_src} NAME_WE)
        string(REGEX REPLACE "_test$" "" _topic ${_topic})
        set(_exe ${prefix}_${_topic})
        add_executable(${_exe} ${_src} ${_support})
        target_compile_options(${_exe} PRIVATE ${TARVEX_WARNINGS})
        set_source_files_properties(${_src} PROPERTIES COMPILE_OPTIONS "${TARVEX_TEST_SOURCE_OPTIONS}")
        target_include_directories(${_exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
        target_link_libraries(${_exe} PRIVATE ${_libs} testhome_main GTest::gtest GTest::gmock)
        target_compile_definitions(${_exe} PRIVATE
            TARVEX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
        gtest_discover_tests(${_exe} DISCOVERY_TIMEOUT 120 TEST_PREFIX "${_exe}."
            PROPERTIES ${_leaks})
    endforeach()
endfunction()

# tarvex_bench(<name> SOURCES <files> LIBS <libs>): a Google Benchmark program.
function(tarvex_bench name)
    if(NOT TARVEX_BENCHMARKS OR NOT benchmark_FOUND)
        return()
    endif()
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# tarvex_gui_test(<prefix> LIBS <libs...>): one window-test program per
# tests/<topic>_guitest.cpp of the calling folder, named <prefix>_<topic>.
# Each program starts its own Xvfb (library guitestsupport provides main),
# so its simulated clicks and keys never reach another program's windows,
# and it runs as one CTest test: its cases share that display in turn.
# The folder's tests/support/*.cpp are compiled in, or its
# <prefix>_testsupport library is linked when tarvex_test made one.
function(tarvex_gui_test prefix)
    if(NOT TARVEX_TESTS OR NOT TARGET guitestsupport)
        return()
    endif()
    cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
    file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_guitest.cpp)
    set(_support "")
    set(_libs ${T_LIBS})
    if(TARGET ${prefix}_testsupport)
        list(PREPEND _libs ${prefix}_testsupport)
    else()
        file(GLOB _support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
    endif()
    foreach(_src ${_srcs})
        get_filename_component(_topic ${_src} NAME_WE)
        string(REGEX REPLACE "_guitest$" "" _topic ${_topic})
        set(_exe ${prefix}_${_topic})
        add_executable(${_exe} ${_src} ${_support})
        target_compile_options(${_exe} PRIVATE ${TARVEX_WARNINGS})
        set_source_files_properties(${_src} PROPERTIES COMPILE_OPTIONS "${TARVEX_TEST_SOURCE_OPTIONS}")
        target_include_directories(${_exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
        target_link_libraries(${_exe} PRIVATE ${_libs} guitestsupport GTest::gtest GTest::gmock)
        target_compile_definitions(${_exe} PRIVATE
            TARVEX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
        add_test(NAME ${_exe} COMMAND ${_exe})
        set_tests_properties(${_exe} PROPERTIES TIMEOUT 900 ENVIRONMENT
            "ASAN_OPTIONS=detect_leaks=0;TARVEX_SHOT_DIR=${CMAKE_BINARY_DIR}/shots/${_exe}")
    endforeach()
endfunction()
