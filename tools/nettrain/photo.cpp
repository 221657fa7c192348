/*
 * Reads 8- or 16-bit binary PPM photos into 16-bit RGB, crops them to even sizes, reduces them 2 x
 * 2 at 8-bit levels and converts them to luminance planes, whose windows repeat edge pixels.
 * ReadPpm parses the header number by number with ReadToken and then reads the raw samples in one
 * block. 8-bit samples are widened by 257 so both depths share one scale.
 */
#include "photo.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace nettrain {

double Plane::Clamped(int32_t x, int32_t y) const
{
    // The plane needs a width and height of at least 1 for the clamp bounds to be ordered.
    return At(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
}

void Plane::Window(int32_t x, int32_t y, double* out) const
{
    for (int32_t r = 0; r < 7; ++r)
        for (int32_t c = 0; c < 7; ++c)
            out[r * 7 + c] = Clamped(x + c - 3, y + r - 3);
}

namespace {

bool ReadToken(std::istream& in, long& value)
{
    int ch = in.get();
    // Skips whitespace, and any '#' comment up to the end of its line, before the number.
    while (in && (std::isspace(ch) || ch == '#')) {
        if (ch == '#')
            while (in && ch != '\n')
                ch = in.get();
        ch = in.get();
    }
    if (!in || !std::isdigit(ch))
        return false;
    value = 0;
    while (in && std::isdigit(ch)) {
        value = value * 10 + (ch - '0');
        // Values above 1000000 make the read fail, which bounds width and height before the sample
        // count is computed.
        if (value > 1000000)
            return false;
        ch = in.get();
    }
    return true;  // the single blank after the last number is consumed
}

}  // namespace

bool ReadPpm(const std::string& path, RgbImage& image)
{
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    long w = 0, h = 0, maxval = 0;
    // The header must say P6, the size must be at least 8 x 8, and maxval must be exactly 255 or
    // 65535; every other depth is refused.
    if (!in || magic[0] != 'P' || magic[1] != '6' || !ReadToken(in, w) || !ReadToken(in, h) ||
        !ReadToken(in, maxval) || w < 8 || h < 8 || (maxval != 255 && maxval != 65535)) {
        std::fprintf(stderr, "%s: not a binary PPM with 8 or 16 bits\n", path.c_str());
        return false;
    }
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
    const size_t bytes = maxval == 255 ? 1 : 2;
    std::vector<uint8_t> raw(count * bytes);
    in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
    if (static_cast<size_t>(in.gcount()) != raw.size()) {
        std::fprintf(stderr, "%s: truncated\n", path.c_str());
        return false;
    }
    image.width = static_cast<int32_t>(w);
    image.height = static_cast<int32_t>(h);
    image.samples.resize(count);
    // 8-bit samples are multiplied by 257, so 255 becomes 65535; 16-bit samples are read high byte
    // first.
    for (size_t i = 0; i < count; ++i)
        image.samples[i] = bytes == 1 ? static_cast<uint16_t>(raw[i] * 257)
                                      : static_cast<uint16_t>(raw[2 * i] << 8 | raw[2 * i + 1]);
    return true;
}

RgbImage CropEven(const RgbImage& image)
{
    RgbImage out;
    // Clearing the low bit drops the last column or row of an odd size, so 101 x 75 becomes 100 x
    // 74. Rows are read at the source's stride.
    out.width = image.width & ~1;
    out.height = image.height & ~1;
    out.samples.resize(static_cast<size_t>(out.width) * out.height * 3);
    for (int32_t y = 0; y < out.height; ++y)
        std::copy_n(&image.samples[static_cast<size_t>(y) * image.width * 3], static_cast<size_t>(out.width) * 3,
                    &out.samples[static_cast<size_t>(y) * out.width * 3]);
    return out;
}

Plane Luminance(const RgbImage& image)
{
    Plane p;
    p.width = image.width;
    p.height = image.height;
    p.values.resize(static_cast<size_t>(p.width) * p.height);
    for (size_t i = 0; i < p.values.size(); ++i) {
        const uint16_t* s = &image.samples[i * 3];
        // Samples are R, G, B, so s[2] is blue and s[0] is red.
        p.values[i] = (0.114 * s[2] + 0.587 * s[1] + 0.299 * s[0]) / 65535.0;
    }
    return p;
}

RgbImage Reduce2x2(const RgbImage& image)
{
    RgbImage out;
    out.width = image.width / 2;
    out.height = image.height / 2;
    out.samples.resize(static_cast<size_t>(out.width) * out.height * 3);
    for (int32_t y = 0; y < out.height; ++y)
        for (int32_t x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c) {
                auto at = [&](int32_t xx, int32_t yy) {
                    // Each 16-bit sample is first rounded to its 8-bit value, so a 16-bit source
                    // is reduced as an 8-bit photo would be.
                    return Sample8(image.samples[(static_cast<size_t>(yy) * image.width + xx) * 3 + c]);
                };
                const uint32_t sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                     at(2 * x + 1, 2 * y + 1);
                // The four 8-bit values are averaged, rounding halves up, and widened back by 257.
                // For example, 10, 11, 11 and 12 sum to 44, (44 + 2) / 4 = 11, and 11 is stored as
                // 2827.
                out.samples[(static_cast<size_t>(y) * out.width + x) * 3 + c] =
                    static_cast<uint16_t>((sum + 2) / 4 * 257);
            }
    return out;
}

}  // namespace nettrain
