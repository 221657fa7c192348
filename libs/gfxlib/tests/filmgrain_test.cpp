// Film grain.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "gfxlib/filmgrain.h"
#include "support/mt_fixture.h"

namespace gfx::test {
namespace {

// Tests the film grain filter through runs built by Grain, which sets the amount and both offsets
// by parameter name before each run. The tests check the size and range of the precomputed table
// at the default amount, and that the deviation from a constant picture is bounded by its
// brightness. They also check that the three colour channels get the same change while alpha stays
// put, that zero amount copies while offsets shift the read position, and that rendering a
// sub-rectangle reproduces the whole run there.
FilterRun Grain(double amount, int xOffset = 0, int yOffset = 0)
{
    return {FilmGrain::kDescriptor, CreateGfxFilter<FilmGrain>, [=](FilterParams& p) {
                p.SetDoubleByName("Film Grain", amount);
                p.SetIntByName("Xoffset", xOffset);
                p.SetIntByName("Yoffset", yOffset);
            }};
}

// Scans every coordinate of a and reads b at the same place, so b must be at least as large as a.
int MaxDeviation(const basalt::IxaImage& a, const basalt::IxaImage& b, int channel)
{
    int worst = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            worst = std::max(worst, std::abs(Sample(a, x, y, channel) - Sample(b, x, y, channel)));
    return worst;
}

TEST(FilmGrain, DefaultAmountTable)
{
    ImagePtr source = ConstantImage(4, 4, 0);
    IxaImageAccessor input(source.get(), 0);
    RunManager manager(FilmGrain::kDescriptor, nullptr, &input);
    // The filter is built by hand on the manager's host with thread index -1, so Begin can be
    // called directly and the table inspected before rendering; End closes the Begin at the end of
    // the test.
    std::unique_ptr<FilmGrain> grain(static_cast<FilmGrain*>(CreateGfxFilter<FilmGrain>(manager.GetHost(), -1)));
    ImagePtr dest = NewImage(4, 4);
    IxaImageAccessor output(dest.get(), 0);
    grain->Begin(basalt::Rect(0, 0, 4, 4), 4, 4, output.GetPixelFormat());
    ASSERT_TRUE(grain->IsActive());
    const auto& table = grain->GetTable();
    ASSERT_EQ(table.size(), 16384u);
    // trunc(9000 * 0.25^1.2) = 1705.
    const auto [lo, hi] = std::minmax_element(table.begin(), table.end());
    EXPECT_GE(*lo, -1705);
    EXPECT_LE(*hi, 1705);
    // The lower bounds show that the table actually reaches close to its limit on both sides, not
    // just stays within it.
    EXPECT_LT(*lo, -1650);
    EXPECT_GT(*hi, 1650);
    grain->End();
}

// Grain grows with brightness: up to about 852 levels in black, 1705 in white.
TEST(FilmGrain, DeviationFollowsBrightness)
{
    const struct {
        uint16_t value;
        int atMost;
        int atLeast;
    } cases[] = {{0, 852, 800}, {65535, 1705, 1600}};
    for (const auto& c : cases) {
        ImagePtr source = ConstantImage(200, 100, c.value);
        ImagePtr dest = Grain(25).Run(*source, 200, 100, 1);
        const int deviation = MaxDeviation(*source, *dest, 0);
        EXPECT_LE(deviation, c.atMost) << c.value;
        // For white the lower bound is waived here, because brighter grain is clipped at 65535;
        // white gets its own check below.
        EXPECT_GE(deviation, c.value == 65535 ? 0 : c.atLeast) << c.value;
        // Channel 3 is alpha, which must come out unchanged everywhere.
        EXPECT_EQ(MaxDeviation(*source, *dest, 3), 0) << "alpha";
    }
    // White is clamped from above: only darker grain shows.
    ImagePtr white = ConstantImage(200, 100, 65535);
    ImagePtr grained = Grain(25).Run(*white, 200, 100, 1);
    EXPECT_GT(MaxDeviation(*white, *grained, 0), 1600);
}

TEST(FilmGrain, SameGrainForEveryColourChannel)
{
    ImagePtr source = ConstantImage(64, 32, 30000);
    ImagePtr dest = Grain(70).Run(*source, 64, 32, 1);
    int changed = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            EXPECT_EQ(Sample(*dest, x, y, 0), Sample(*dest, x, y, 1));
            EXPECT_EQ(Sample(*dest, x, y, 0), Sample(*dest, x, y, 2));
            EXPECT_EQ(Sample(*dest, x, y, 3), 30000);
            // Counts the pixels that changed, so the channel equality above cannot pass just
            // because no grain was added.
            changed += Sample(*dest, x, y, 0) != 30000;
        }
    EXPECT_GT(changed, 64 * 32 / 2);
}

TEST(FilmGrain, ZeroAmountCopiesAndOffsetsTranslate)
{
    ImagePtr source = PatternImage(50, 40, 21);
    EXPECT_TRUE(SameBytes(*source, *Grain(0).Run(*source, 50, 40, 1)));
    // With zero amount and offsets (3, 2), output (x, y) must equal source (x + 3, y + 2); the 40
    // x 30 output keeps those reads inside the 50 x 40 source.
    ImagePtr moved = Grain(0, 3, 2).Run(*source, 40, 30, 1);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(Sample(*moved, x, y, 1), Sample(*source, x + 3, y + 2, 1));
}

// The pattern depends only on the position: a part renders what the whole did.
TEST(FilmGrain, PatternDependsOnlyOnPosition)
{
    ImagePtr source = PatternImage(80, 60, 22);
    ImagePtr whole = Grain(40).Run(*source, 80, 60, 1);
    const basalt::Rect part(17, 9, 31, 20);
    // The last argument limits rendering to this rectangle of the 80 x 60 destination; only pixels
    // inside it are compared.
    ImagePtr piece = Grain(40).Run(*source, 80, 60, 1, &part);
    for (int y = part.y; y < part.y + part.height; ++y)
        for (int x = part.x; x < part.x + part.width; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(Sample(*piece, x, y, c), Sample(*whole, x, y, c));
}

}  // namespace
}  // namespace gfx::test
