// The kernel functions and tap counts of the nine classic methods.

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "common/filtergeneralinterpolation.h"

namespace {

// Each method with its expected tap count. partitionOfUnity marks kernels whose weights over all
// taps sum to one at any fraction.
struct KernelCase {
    std::shared_ptr<FilterGeneralInterpolation> method;
    int taps;
    bool interpolating;   // 1 at 0 and 0 at the other integers
    bool partitionOfUnity;
};

std::vector<KernelCase> Kernels()
{
    // Lanczos is marked false for partitionOfUnity, so the sum test leaves it out.
    return {
        {std::make_shared<FilterLanczos>(), 6, true, false},
        {std::make_shared<FilterBicubic>(), 4, true, true},
        {std::make_shared<FilterBSpline>(), 4, false, true},
        {std::make_shared<FilterCatmullRom>(), 4, true, true},
        {std::make_shared<FilterMitchell>(), 4, false, true},
        {std::make_shared<FilterBell>(), 4, false, true},
        {std::make_shared<FilterHermite>(), 2, true, true},
        {std::make_shared<FilterBilinear>(), 2, true, true},
        {std::make_shared<FilterNearest>(), 2, true, true},
    };
}

TEST(Kernels, TapsAndIntegerDistances)
{
    for (const KernelCase& k : Kernels()) {
        const FilterGeneralInterpolation& m = *k.method;
        EXPECT_EQ(m.GetTapCount(), k.taps) << m.GetKey();
        if (!k.interpolating)
            continue;
        EXPECT_NEAR(m.Kernel(0), 1.0, 1e-12) << m.GetKey();
        for (int d = 1; d <= 4; ++d) {
            EXPECT_NEAR(m.Kernel(d), 0.0, 1e-12) << m.GetKey() << " at " << d;
            EXPECT_NEAR(m.Kernel(-d), 0.0, 1e-12) << m.GetKey() << " at " << -d;
        }
    }
}

TEST(Kernels, WeightsOfAllTapsSumToOne)
{
    for (const KernelCase& k : Kernels()) {
        if (!k.partitionOfUnity)
            continue;
        const FilterGeneralInterpolation& m = *k.method;
        // u is the offset of the first tap: -2 for 6 taps, -1 for 4, and 0 for 2. The taps then
        // sit at distances i + u - f.
        const int u = -((m.GetTapCount() - 1) / 2);
        // Steps of 1/16 are exact in binary, so the loop runs exactly 16 fractions.
        for (double f = 0.0; f < 1.0; f += 0.0625) {
            double sum = 0;
            for (int i = 0; i < m.GetTapCount(); ++i)
                sum += m.Kernel(i + u - f);
            EXPECT_NEAR(sum, 1.0, 1e-12) << m.GetKey() << " at " << f;
        }
    }
}

TEST(Kernels, NearestNeighbourTakesTheLeftPixelAtHalf)
{
    FilterNearest nn;
    // At exactly half-way the pixel at -0.5 gets weight 1 and the one at 0.5 gets 0, so ties go to
    // the left.
    EXPECT_EQ(nn.Kernel(-0.5), 1.0);
    EXPECT_EQ(nn.Kernel(0.5), 0.0);
    EXPECT_EQ(nn.Kernel(0.4999), 1.0);
}

TEST(Kernels, LanczosIsZeroBeyondThreeAndSymmetric)
{
    FilterLanczos lanczos;
    EXPECT_EQ(lanczos.Kernel(3.01), 0.0);
    EXPECT_NEAR(lanczos.Kernel(0.5), lanczos.Kernel(-0.5), 1e-15);
    EXPECT_GT(lanczos.Kernel(0.5), 0.5);
    EXPECT_LT(lanczos.Kernel(1.5), 0.0);
}

} // namespace
