#pragma once
// The program reading one file at a slow disk's pace (see slowread/), for
// the states that last only while it reads the file: they then last on a
// fast idle machine as on a slow busy one. Header only (see realframe.h).
#include <link.h>

#include <string>
#include <vector>

namespace outside {

// The sanitizers' runtime this test program runs with, when it is a library
// of its own: the program is built alike, and that runtime must come first
// in its preload list.
inline std::string SanitizerRuntime()
{
    std::string runtime;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            const std::string file = name.substr(name.rfind('/') + 1);
            if (file.find("asan") == std::string::npos || file.find(".so") == std::string::npos)
                return 0;
            *static_cast<std::string*>(found) = name;
            return 1;
        },
        &runtime);
    return runtime;
}

// What the program is started with besides the test's own so that one pass
// over the file takes at least the seconds given.
inline std::vector<std::string> ReadSlowly(const std::string& path, int seconds)
{
    const std::string runtime = SanitizerRuntime();
    return {"LD_PRELOAD=" + (runtime.empty() ? "" : runtime + ":") + TARVEX_SLOWREAD_LIBRARY,
            "SLOWREAD_FILE=" + path, "SLOWREAD_SECONDS=" + std::to_string(seconds)};
}

} // namespace outside
