// The area-averaging down-sampler.

#include <gtest/gtest.h>

#include <memory>

#include "gfxlib/downsampler.h"
#include "support/mt_fixture.h"

namespace gfx::test {
namespace {

// Maps the source rect (sx, sy, sw, sh) onto a dw x dh destination; the lambda captures by value
// because it outlives this call.
FilterRun Reduce(double sx, double sy, double sw, double sh, int dw, int dh)
{
    return {DownSampler::kDescriptor, CreateGfxFilter<DownSampler>,
            [=](FilterParams& p) { SetScalerGeometry(p, 0, 0, dw, dh, sx, sy, sw, sh); }};
}

TEST(DownSampler, FactorTwoAveragesBlocks)
{
    ImagePtr source = PatternImage(40, 30, 11);
    ImagePtr dest = Reduce(0, 0, 40, 30, 20, 15).Run(*source, 20, 15, 1);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            for (int c = 0; c < 4; ++c) {
                const int sum = Sample(*source, 2 * x, 2 * y, c) + Sample(*source, 2 * x + 1, 2 * y, c) +
                                Sample(*source, 2 * x, 2 * y + 1, c) + Sample(*source, 2 * x + 1, 2 * y + 1, c);
                // The block average is truncated by integer division.
                ASSERT_EQ(Sample(*dest, x, y, c), sum / 4) << x << "," << y << "," << c;
            }
}

// At 3.5 an output pixel takes three whole source pixels and half of a
// fourth in each direction.
TEST(DownSampler, FractionalFactorWeighsPartialPixels)
{
    ImagePtr source = PatternImage(7, 7, 12);
    ImagePtr dest = Reduce(0, 0, 7, 7, 2, 2).Run(*source, 2, 2, 1);
    // Weights of the seven source rows or columns for each of the two outputs: the first takes
    // 0..2 and half of 3, the second half of 3 and 4..6.
    const double weights[2][7] = {{1, 1, 1, 0.5, 0, 0, 0}, {0, 0, 0, 0.5, 1, 1, 1}};
    for (int oy = 0; oy < 2; ++oy)
        for (int ox = 0; ox < 2; ++ox)
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                double weight = 0;
                for (int y = 0; y < 7; ++y)
                    for (int x = 0; x < 7; ++x) {
                        const double w = weights[oy][y] * weights[ox][x];
                        sum += w * Sample(*source, x, y, c);
                        weight += w;
                    }
                // The weighted mean is truncated, as static_cast<int> does.
                EXPECT_EQ(Sample(*dest, ox, oy, c), static_cast<int>(sum / weight)) << ox << "," << oy;
            }
}

TEST(DownSampler, OneToOneCopiesAndHalfPixelOffsetAverages)
{
    ImagePtr source = PatternImage(30, 20, 13);
    ImagePtr copy = Reduce(0, 0, 30, 20, 30, 20).Run(*source, 30, 20, 1);
    EXPECT_TRUE(SameBytes(*source, *copy));
    // A start of 0.5 over 29 pixels ends at 29.5, inside the 30 source columns; each output is
    // half one source pixel and half the next, truncated.
    ImagePtr shifted = Reduce(0.5, 0, 29, 20, 29, 20).Run(*source, 29, 20, 1);
    for (int x = 0; x < 29; ++x)
        ASSERT_EQ(Sample(*shifted, x, 4, 1), (Sample(*source, x, 4, 1) + Sample(*source, x + 1, 4, 1)) / 2) << x;
}

// Property: averaging a constant gives the constant back, at any factor.
TEST(DownSampler, ConstantStaysConstant)
{
    // Integer and fractional factors, fractional origins, a 1:1 map with an offset of 2.25, and a
    // single output pixel.
    const struct {
        double sx, sy, sw, sh;
        int dw, dh;
    } geometries[] = {
        {0, 0, 64, 48, 32, 24},     {0, 0, 64, 48, 18, 13},  {0.3, 1.7, 60.2, 40.9, 17, 23},
        {2.25, 0, 61, 48, 61, 48},  {0, 0, 64, 48, 1, 1},     {0, 0, 63, 47, 9, 7},
    };
    // The extremes 0 and 65535 would show a sum that rounds past the range or falls short of it.
    for (const uint16_t value : {0, 1, 257, 40000, 65534, 65535}) {
        ImagePtr source = ConstantImage(64, 48, value);
        for (const auto& g : geometries) {
            ImagePtr dest = Reduce(g.sx, g.sy, g.sw, g.sh, g.dw, g.dh).Run(*source, g.dw, g.dh, 1);
            for (int y = 0; y < g.dh; ++y)
                for (int x = 0; x < g.dw; ++x)
                    for (int c = 0; c < 4; ++c)
                        ASSERT_EQ(Sample(*dest, x, y, c), value) << value << " to " << g.dw << "x" << g.dh;
        }
    }
}

// A million source pixels per output pixel: sums far beyond 32 bits.
TEST(DownSampler, HugeReductionKeepsItsSums)
{
    // 1024 * 1024 * 65535 is about 6.9e10, far more than 32 bits hold.
    ImagePtr white = ConstantImage(1024, 1024, 65535);
    EXPECT_EQ(Sample(*Reduce(0, 0, 1024, 1024, 1, 1).Run(*white, 1, 1, 1), 0, 0, 2), 65535);
    ImagePtr halves = ConstantImage(1024, 1024, 0);
    for (int y = 0; y < 512; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(halves->GetRow(y));
        std::fill(row, row + 1024 * 4, uint16_t(65535));
    }
    // Half of the rows are 65535 and half are 0; the mean 32767.5 truncates to 32767.
    EXPECT_EQ(Sample(*Reduce(0, 0, 1024, 1024, 1, 1).Run(*halves, 1, 1, 1), 0, 0, 0), 32767);
}

TEST(DownSampler, InputRectIsTheMappedSourceInWholePixels)
{
    RunManager manager(DownSampler::kDescriptor, nullptr, nullptr);
    // Source 100 x 50 onto destination 40 x 20 is a scale of 2.5 on both axes.
    SetScalerGeometry(manager.Params(), 0, 0, 40, 20, 10.5, 3.25, 100, 50);
    std::unique_ptr<GfxFilter> filter(CreateGfxFilter<DownSampler>(manager.GetHost(), -1));
    basalt::Rect rect(4, 2, 10, 5);
    // Destination x 4..14 maps to 20.5..45.5 and y 2..7 to 8.25..20.75; taking the whole pixels
    // around them gives x 20..46 and y 8..21.
    filter->GetInputRect(rect, 0);
    // x from 20.5 over 25 pixels, y from 8.25 over 12.5 rows.
    EXPECT_EQ(rect, basalt::Rect(20, 8, 26, 13));
}

TEST(DownSampler, NoGeometryGivesBlackRows)
{
    ImagePtr source = ConstantImage(10, 10, 1000);
    // A source of zero width and height gives black output, whatever the source holds.
    ImagePtr dest = Reduce(0, 0, 0, 0, 5, 5).Run(*source, 5, 5, 1);
    EXPECT_EQ(Sample(*dest, 2, 2, 0), 0);
}

}  // namespace
}  // namespace gfx::test
