#pragma once
// Photographs as luminance planes: reading binary PPM files, 2 x 2 area
// reduction to 8 bits and clamped 7 x 7 windows.

#include <cstdint>
#include <string>
#include <vector>

namespace nettrain {

struct Plane {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<double> values;  // row-major, 0 ... 1

    double At(int32_t x, int32_t y) const { return values[static_cast<size_t>(y) * width + x]; }
    // Coordinates outside repeat the edge pixel.
    double Clamped(int32_t x, int32_t y) const;
    // The 7 x 7 window centred on (x, y), row-major.
    void Window(int32_t x, int32_t y, double* out) const;
};

struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint16_t> samples;  // R, G, B per pixel, 16 bits
};

// Binary PPM (P6) with 8 or 16 bits per sample; false with a message on stderr.
bool ReadPpm(const std::string& path, RgbImage& image);
// Cut to even width and height.
RgbImage CropEven(const RgbImage& image);
// (0.114 B + 0.587 G + 0.299 R) / 65535.
Plane Luminance(const RgbImage& image);
// A sample as the 8-bit value it holds (16-bit samples rounded).
inline uint32_t Sample8(uint16_t sample) { return (static_cast<uint32_t>(sample) + 128) / 257; }
// Every 2 x 2 block averaged per channel and rounded to 8 bits, as a small
// 8-bit photo would hold it (sizes must be even).
RgbImage Reduce2x2(const RgbImage& image);

}  // namespace nettrain
