#pragma once
// The test photo stored by another program, ImageMagick's converter
// (/usr/bin/convert, which scripts/install-deps.sh installs), instead of
// by this program's encoders: a source then reaches the engine in the
// sample order its decoder gives, not in the one the encoders prefer.
#include <cstdint>
#include <string>
#include <vector>

namespace commontest {

// Part of the test photo's crop (see LoadTestPhoto) as 8-bit levels, bytes
// R, G, B: width x height pixels from (x, y).
std::vector<uint8_t> PhotoLevels(int width, int height, int x = 0, int y = 0);

struct ConvertedFile {
    // The converter's name of the format to write ("PNG24", "BMP3", "TIFF").
    std::string coder;
    // 16-bit samples, each level x 257.
    bool deep = false;
    // Converter options placed before the output ("-alpha", "opaque").
    std::vector<std::string> options;
};

// Writes the levels (bytes R, G, B) as a file at path; false with the
// converter's messages in messages when it could not.
bool WriteConverted(const std::vector<uint8_t>& levels, int width, int height, const ConvertedFile& as,
                    const std::string& path, std::string& messages);

}  // namespace commontest
