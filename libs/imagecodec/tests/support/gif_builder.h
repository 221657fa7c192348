// GIF files built in memory for the codec tests: frames of palette indices
// with their own LZW data, colour tables, transparency and interlacing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace giffile {

using Bytes = std::vector<uint8_t>;

// A plain LZW encoder as GIF uses it: variable code size up to 12 bits, a
// clear code whenever the table is full.
Bytes LzwEncode(const Bytes& indices, uint32_t minimumSize);

// The palette entries of the tests: entry i is i, 255 - i, i ^ 0x55 (red, green, blue).
Bytes TestColours(uint32_t count);

// Pseudo-random indices below `modulo`, with runs of equal values that give
// the encoder strings to find.
Bytes Indices(size_t count, uint32_t seed, uint32_t modulo);

// The rows of format 20 (blue, green, red) the colours give for the indices.
std::vector<Bytes> ExpectedRows(const Bytes& indices, uint32_t width, const Bytes& colours);

struct Frame {
    uint16_t left = 0;
    uint16_t top = 0;
    uint16_t width = 1;
    uint16_t height = 1;
    Bytes indices;
    uint32_t minimumSize = 8;
    int32_t transparent = -1;  // -1: no graphic control extension
    bool interlaced = false;
    Bytes localColours;        // empty: none
};

struct GifBuilder {
    uint16_t screenWidth = 0;   // 0: the first frame's
    uint16_t screenHeight = 0;
    Bytes globalColours = TestColours(256);
    std::vector<Frame> frames;
    bool trailer = true;

    Bytes Build() const;
};

}  // namespace giffile
