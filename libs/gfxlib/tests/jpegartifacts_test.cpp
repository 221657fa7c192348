// JPEG-artifact reduction.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfxlib/reducejpegartifacts.h"
#include "support/mt_fixture.h"

namespace gfx::test {
namespace {

// Tests the JPEG-artifact reduction filter through runs built by Reduce, which sets Amount by
// name. Blur gives an independent reference for the filter's smoothing. The tests pin exact output
// by hash and check that zero amount copies and that flat noisy areas equal the blur. They also
// check that a strong edge keeps its colour channels sharp while alpha is blurred, that the amount
// blends linearly with the input, that constant images stay unchanged and that 8-bit input comes
// out as 16-bit samples.
FilterRun Reduce(double amount)
{
    return {ReduceJpegArtifacts::kDescriptor, CreateGfxFilter<ReduceJpegArtifacts>,
            [=](FilterParams& p) { p.SetDoubleByName("Amount", amount); }};
}

// The 3 x 3 blur (21, 86, 21)^2 / 16384, edges clamped.
int Blur(const basalt::IxaImage& image, int x, int y, int c)
{
    // The weights sum to 128, so the nine products sum to 128 x 128 = 16384 and the division below
    // keeps flat areas unchanged.
    static const int kWeights[3] = {21, 86, 21};
    int64_t sum = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // Neighbours past the border repeat the edge pixel.
            const int sx = std::clamp(x + dx, 0, image.GetWidth() - 1);
            const int sy = std::clamp(y + dy, 0, image.GetHeight() - 1);
            sum += kWeights[dy + 1] * kWeights[dx + 1] * Sample(image, sx, sy, c);
        }
    // Integer division truncates toward zero.
    return static_cast<int>(sum / 16384);
}

// The reduction's constants (curvature scale 98688, soft clamp 6425 of
// 65536) and its arithmetic in double precision are part of the result:
// these samples must not change.
TEST(ReduceJpegArtifacts, GivesTheSamplesItAlwaysGave)
{
    struct Case {
        const char* picture;
        double amount;
        uint64_t hash;
    };
    const Case cases[] = {
        {"pattern", 100, 0x06252540d30e473cull},
        {"edges", 100, 0x4b44ba202fa8245eull},
        {"edges", 60, 0xbd9740891cc62987ull},
    };
    ImagePtr pattern = PatternImage(41, 33, 43);
    ImagePtr edges = EdgesImage(40, 32);
    for (const Case& c : cases) {
        basalt::IxaImage& source = std::string(c.picture) == "pattern" ? *pattern : *edges;
        ImagePtr dest = Reduce(c.amount).Run(source, source.GetWidth(), source.GetHeight(), 1);
        // Any change to the filter's arithmetic changes the FNV-1a hash of the output.
        EXPECT_EQ(Fnv1a(*dest), c.hash) << c.picture << " " << c.amount;
    }
}

TEST(ReduceJpegArtifacts, ZeroAmountLeavesTheImage)
{
    ImagePtr source = PatternImage(40, 30, 41);
    EXPECT_TRUE(SameBytes(*source, *Reduce(0).Run(*source, 40, 30, 1)));
}

// Where the 3 x 3 range is at most 3084 the output is the blur.
TEST(ReduceJpegArtifacts, FlatAreasAreBlurred)
{
    ImagePtr source = NewImage(40, 30);
    basalt::Prng prng(5);
    for (int y = 0; y < 30; ++y) {
        // Four 16-bit samples per pixel.
        auto* row = reinterpret_cast<uint16_t*>(source->GetRow(y));
        for (int i = 0; i < 40 * 4; ++i)
            row[i] = static_cast<uint16_t>(30000 + prng.NextBelow(3000));
    }
    ImagePtr dest = Reduce(100).Run(*source, 40, 30, 1);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(Sample(*dest, x, y, c), Blur(*source, x, y, c)) << x << "," << y << "," << c;
}

// A strong straight edge stays sharp instead of being blurred.
TEST(ReduceJpegArtifacts, StrongEdgesStaySharp)
{
    ImagePtr source = ConstantImage(30, 20, 10000);
    for (int y = 0; y < 20; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(source->GetRow(y));
        // From x = 15 on, all four channels are 50000, giving a vertical step between x 14 and 15.
        for (int x = 15; x < 30; ++x)
            for (int c = 0; c < 4; ++c)
                row[x * 4 + c] = 50000;
    }
    ImagePtr dest = Reduce(100).Run(*source, 30, 20, 1);
    for (const int c : {0, 1, 2}) {
        // Both sides of the step stay within 500 of their input values.
        EXPECT_LT(std::abs(Sample(*dest, 14, 10, c) - 10000), 500);
        EXPECT_LT(std::abs(Sample(*dest, 15, 10, c) - 50000), 500);
    }
    // Alpha is no colour channel: it gets the plain blur.
    EXPECT_EQ(Sample(*dest, 14, 10, 3), Blur(*source, 14, 10, 3));
    // The plain blur would move pixel 14 by about 21 / 128 x 40000, roughly 6562, so the sharp
    // result is not just a blur too weak to show.
    EXPECT_GT(Blur(*source, 14, 10, 0) - 10000, 6000);
}

// The amount blends between the input and the fully processed value.
TEST(ReduceJpegArtifacts, AmountBlendsWithTheInput)
{
    ImagePtr source = PatternImage(40, 30, 42);
    ImagePtr full = Reduce(100).Run(*source, 40, 30, 1);
    ImagePtr half = Reduce(50).Run(*source, 40, 30, 1);
    int differing = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 4; ++c) {
                const int u = Sample(*source, x, y, c);
                const int p = Sample(*full, x, y, c);
                // Amount 50 weighs the processed value at 64 of 128: e.g. u 1000 and p 1100 give
                // 1000 + (6400 >> 7) = 1050; the shift rounds a negative difference down.
                ASSERT_EQ(Sample(*half, x, y, c), u + (((p - u) * 64) >> 7));
                differing += p != u;
            }
    // More differing samples than pixels, so the blend check is not satisfied trivially by p equal
    // to u.
    EXPECT_GT(differing, 40 * 30);
}

TEST(ReduceJpegArtifacts, ConstantStaysConstant)
{
    for (const uint16_t value : {0, 777, 65535}) {
        ImagePtr source = ConstantImage(20, 12, value);
        ImagePtr dest = Reduce(100).Run(*source, 20, 12, 1);
        // The ends of the range, 0 and 65535, must not drift either.
        EXPECT_TRUE(SameBytes(*source, *dest)) << value;
    }
}

TEST(ReduceJpegArtifacts, EightBitInputIsWorkedInSixteenBits)
{
    ImagePtr source = NewImage(20, 10, basalt::PixelFormatArgb32);
    source->Fill(0xFF406080);
    IxaImageAccessor input(source.get(), 0);
    ImagePtr dest = NewImage(20, 10, basalt::PixelFormatArgb64);
    IxaImageAccessor output(dest.get(), 0);
    RunManager manager(ReduceJpegArtifacts::kDescriptor, CreateGfxFilter<ReduceJpegArtifacts>, &input);
    // The run uses two threads.
    manager.SetThreadCount(2);
    manager.Run(0, output, basalt::Rect(0, 0, 20, 10));
    // The 8-bit sample 0x80 is widened by 257 to 0x8080; channel 0 takes the 0x80 byte of the ARGB
    // fill and channel 2 the 0x40 byte.
    EXPECT_EQ(Sample(*dest, 5, 5, 0), 0x80 * 257);
    EXPECT_EQ(Sample(*dest, 5, 5, 2), 0x40 * 257);
}

}  // namespace
}  // namespace gfx::test
