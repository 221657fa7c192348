#pragma once
// The program on a slow disk (see slowio/), for the states that last only
// while it reads or writes: they then last on a fast idle machine as on a
// slow busy one. Header only (see realframe.h).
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

inline std::string SlowDiskPreload()
{
    const std::string runtime = SanitizerRuntime();
    return "LD_PRELOAD=" + (runtime.empty() ? "" : runtime + ":") + TARVEX_SLOWIO_LIBRARY;
}

// What the program is started with besides the test's own so that one pass
// over the file takes at least the seconds given, once the free passes
// have been read at the machine's own pace.
inline std::vector<std::string> SlowReads(const std::string& file, int seconds, int freePasses = 0)
{
    return {SlowDiskPreload(), "SLOWIO_READ_FILE=" + file, "SLOWIO_READ_SECONDS=" + std::to_string(seconds),
            "SLOWIO_READ_FREE_PASSES=" + std::to_string(freePasses)};
}

// The same so that the files written in the folder take at least a second
// for every so many bytes.
inline std::vector<std::string> SlowWrites(const std::string& folder, long bytesPerSecond)
{
    return {SlowDiskPreload(), "SLOWIO_WRITE_FOLDER=" + folder,
            "SLOWIO_WRITE_BYTES_PER_SECOND=" + std::to_string(bytesPerSecond)};
}

} // namespace outside
