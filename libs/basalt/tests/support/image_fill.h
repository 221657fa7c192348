#pragma once
// Filling test images: random bytes from a fixed seed, or one raw value in
// every pixel.

#include <cstdint>

#include "basalt/image.h"

namespace basalt::test {

void FillRandom(IxaImage& image, uint32_t seed);
void FillRaw(IxaImage& image, uint64_t value);

} // namespace basalt::test
