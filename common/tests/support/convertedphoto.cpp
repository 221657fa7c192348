#include "support/convertedphoto.h"

#include <filesystem>

#include "support/runprogram.h"
#include "support/testenv.h"
#include "support/testphoto.h"

namespace commontest {

std::vector<uint8_t> PhotoLevels(int width, int height, int x0, int y0)
{
    auto photo = LoadTestPhoto(x0 + width, y0 + height);
    std::vector<uint8_t> levels(size_t(width) * height * 3);
    // The photo's samples are words B, G, R.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                levels[(size_t(y) * width + x) * 3 + size_t(2 - c)] = uint8_t(photo->Get(x0 + x, y0 + y, c) >> 8);
    return levels;
}

namespace {

// A binary PPM, the plainest input the converter reads: 8-bit samples, or
// big-endian 16-bit ones.
std::string Ppm(const std::vector<uint8_t>& levels, int width, int height, bool deep)
{
    std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n" +
                        (deep ? "65535" : "255") + "\n";
    for (uint8_t v : levels) {
        bytes += char(v);
        if (deep)
            bytes += char(v);  // v x 257, high byte first
    }
    return bytes;
}

}  // namespace

bool WriteConverted(const std::vector<uint8_t>& levels, int width, int height, const ConvertedFile& as,
                    const std::string& path, std::string& messages)
{
    const std::string ppm = path + ".ppm";
    if (!WriteWholeFile(ppm, Ppm(levels, width, height, as.deep))) {
        messages = "cannot write " + ppm;
        return false;
    }
    // -strip keeps out the chunks and tags the converter would add (dates,
    // gamma), which are no part of the pixels.
    std::vector<std::string> args{ppm, "-strip", "-depth", as.deep ? "16" : "8"};
    args.insert(args.end(), as.options.begin(), as.options.end());
    args.push_back(as.coder + ":" + path);
    const bool ran = RunProgram("/usr/bin/convert", args, messages, true);
    std::error_code ignored;
    std::filesystem::remove(ppm, ignored);
    if (!ran || !std::filesystem::exists(path)) {
        messages = "/usr/bin/convert could not write " + path + ": " + messages;
        return false;
    }
    return true;
}

}  // namespace commontest
