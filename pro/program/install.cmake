# The program's resources (share/tarvex), its desktop entry and icon: laid
# out in the build tree beside bin/tarvex, and installed in the freedesktop
# places.
include(GNUInstallDirs)

set(TARVEX_RESOURCES_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/resources)
set(TARVEX_RESOURCES_BUILD ${CMAKE_BINARY_DIR}/share/tarvex)

add_custom_target(tarvex_resources ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TARVEX_RESOURCES_BUILD}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TARVEX_RESOURCES_SOURCE}/share ${TARVEX_RESOURCES_BUILD}
    COMMENT "Laying out the program's resources")
add_dependencies(tarvex tarvex_resources)

install(TARGETS tarvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${TARVEX_RESOURCES_SOURCE}/share/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvex)
install(FILES ${TARVEX_RESOURCES_SOURCE}/tarvex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TARVEX_RESOURCES_SOURCE}/tarvex.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
