/*
 * Runs ImageMagick's convert through a shell pipe and collects its raw 8-bit RGBA output. Error
 * output is discarded, so a failed run gives empty or partial bytes. The path is single-quoted;
 * the options are inserted into the command as they are.
 */
#include "imagemagick.h"

#include <cstdio>

namespace imagemagick {

std::vector<uint8_t> Rgba(const std::string& path, const std::string& options) {
    const std::string command = "/usr/bin/convert '" + path + "' " + options + " -depth 8 rgba:- 2>/dev/null";
    std::vector<uint8_t> out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        uint8_t buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.insert(out.end(), buffer, buffer + n);
        pclose(pipe);
    }
    return out;
}

}  // namespace imagemagick
