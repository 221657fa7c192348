/*
 * Fills test images with seeded pseudo-random bytes or with one raw 64-bit value in every pixel.
 */
#include "support/image_fill.h"

#include <random>

namespace basalt::test {

void FillRandom(IxaImage& image, uint32_t seed)
{
    std::mt19937 rng(seed);
    // Every byte of a row, as GetBytesPerLine counts them, takes the next generator value, so one
    // seed always gives the same image.
    const size_t bytes = image.GetBytesPerLine();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (size_t i = 0; i < bytes; ++i)
            image.GetRow(y)[i] = static_cast<uint8_t>(rng());
}

void FillRaw(IxaImage& image, uint64_t value)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            image.SetPixel64(x, y, value);
}

} // namespace basalt::test
