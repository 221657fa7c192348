#pragma once
// How far apart two renderings of the same size and format are.

#include <algorithm>
#include <cstdlib>

#include "basalt/image.h"
#include "support/mt_fixture.h"

namespace gfx::test {

// The largest difference of any one 16-bit sample.
inline int MaxDifference(const basalt::IxaImage& a, const basalt::IxaImage& b)
{
    const int samples = static_cast<int>(a.GetFormat().GetBytesPerPixel() / 2);
    int worst = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            for (int c = 0; c < samples; ++c)
                worst = std::max(worst, std::abs(Sample(a, x, y, c) - Sample(b, x, y, c)));
    return worst;
}

}  // namespace gfx::test
