// Unsharp masking.

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

#include "gfxlib/unsharpmasking.h"
#include "support/mt_fixture.h"

namespace gfx::test {
namespace {

// Tests of the unsharp masking filter, driven through two helpers. Unsharp bundles the descriptor,
// the factory and a parameter setter into a FilterRun, whose Run renders a whole image.
// WithPrepared builds the filter through a RunManager and calls Begin before the check and End
// after it, so radius, kernel and pass-through queries see the prepared state. The tests cover
// kernel weights, constant images, saturation under strong sharpening, halo limits, pass-through
// copies with offsets, and how far the input rectangle grows.
FilterRun Unsharp(double radius, double intensity, double blur, int xOffset = 0, int yOffset = 0)
{
    return {UnsharpMasking::kDescriptor, CreateGfxFilter<UnsharpMasking>, [=](FilterParams& p) {
                p.SetDoubleByName("radius", radius);
                p.SetDoubleByName("intensity", intensity);
                p.SetDoubleByName("blur", blur);
                p.SetIntByName("Xoffset", xOffset);
                p.SetIntByName("Yoffset", yOffset);
            }};
}

// Prepares a filter over a small image and hands it to check.
void WithPrepared(double radius, double intensity, double blur, const std::function<void(UnsharpMasking&)>& check)
{
    ImagePtr source = ConstantImage(8, 8, 0);
    IxaImageAccessor input(source.get(), 0);
    RunManager manager(UnsharpMasking::kDescriptor, nullptr, &input);
    manager.Params().SetDoubleByName("radius", radius);
    manager.Params().SetDoubleByName("intensity", intensity);
    manager.Params().SetDoubleByName("blur", blur);
    std::unique_ptr<UnsharpMasking> filter(
        static_cast<UnsharpMasking*>(CreateGfxFilter<UnsharpMasking>(manager.GetHost(), -1)));
    // Begin prepares the filter for the 8x8 rectangle, and the check runs between Begin and End.
    filter->Begin(basalt::Rect(0, 0, 8, 8), 8, 8, source->GetFormat());
    check(*filter);
    filter->End();
}

TEST(UnsharpMasking, KernelSumsToOne)
{
    WithPrepared(2, 1, 0, [](UnsharpMasking& f) {
        EXPECT_EQ(f.GetRadius(), 2);
        ASSERT_EQ(f.GetKernel().size(), 25u);
        // Weights are fixed point with 4096 as one, so a normalised kernel sums to 4096; radius 2
        // gives a 5x5 kernel whose centre is index 12.
        EXPECT_EQ(std::accumulate(f.GetKernel().begin(), f.GetKernel().end(), 0), 4096);
        EXPECT_GT(f.GetKernel()[12], 4096);  // sharpening: the centre outweighs the whole
        // A corner weight below 1 means the surround is zero or subtracted, as sharpening needs.
        EXPECT_LT(f.GetKernel()[0], 1);
    });
    const struct {
        double radius, intensity, blur;
        int r;
    } cases[] = {{0.5, 3, 0, 1}, {2, 10, 0, 2}, {3.2, 0.5, 1.5, 4}, {0, 0, 4, 4}, {1, 1, 9.5, 10}, {50, 10, 0, 50}};
    for (const auto& c : cases) {
        WithPrepared(c.radius, c.intensity, c.blur, [&](UnsharpMasking& f) {
            EXPECT_EQ(f.GetRadius(), c.r);
            EXPECT_EQ(f.GetKernel().size(), static_cast<size_t>((2 * c.r + 1) * (2 * c.r + 1)));
            EXPECT_EQ(std::accumulate(f.GetKernel().begin(), f.GetKernel().end(), 0), 4096) << c.radius;
        });
    }
    // Radius 0, or intensity 0 with a negligible blur, leaves nothing to filter.
    WithPrepared(0, 5, 0, [](UnsharpMasking& f) { EXPECT_TRUE(f.IsPassThrough()); });
    WithPrepared(3, 0, 0.0005, [](UnsharpMasking& f) { EXPECT_TRUE(f.IsPassThrough()); });
}

// Property: a constant image stays constant, whatever the kernel.
TEST(UnsharpMasking, ConstantStaysConstant)
{
    const struct {
        double radius, intensity, blur;
    } cases[] = {{2, 1, 0}, {0.5, 10, 0}, {2, 10, 0}, {5, 10, 3}, {1, 0, 10}, {12, 7.5, 0.2}};
    // The values include both ends of the 16-bit range.
    for (const uint16_t value : {0, 1, 1000, 65535}) {
        ImagePtr source = ConstantImage(24, 20, value);
        for (const auto& c : cases) {
            ImagePtr dest = Unsharp(c.radius, c.intensity, c.blur).Run(*source, 24, 20, 1);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 24; ++x)
                    for (int ch = 0; ch < 4; ++ch)
                        ASSERT_EQ(Sample(*dest, x, y, ch), value) << value << " radius " << c.radius;
        }
    }
}

// A lone white pixel at intensity 10: its kernel sum passes 2^31, and must
// not wrap into black.
TEST(UnsharpMasking, StrongSharpeningDoesNotOverflow)
{
    ImagePtr source = ConstantImage(15, 15, 0);
    // Each pixel holds four 16-bit channels, so index 7*4+1 is channel 1 of pixel 7 in row 7.
    reinterpret_cast<uint16_t*>(source->GetRow(7))[7 * 4 + 1] = 65535;
    ImagePtr dest = Unsharp(2, 10, 0).Run(*source, 15, 15, 1);
    // The lit pixel saturates at 65535, while its black neighbour and its untouched channel 0 stay
    // 0.
    EXPECT_EQ(Sample(*dest, 7, 7, 1), 65535);
    EXPECT_EQ(Sample(*dest, 6, 7, 1), 0);
    EXPECT_EQ(Sample(*dest, 7, 7, 0), 0);
    // And a black pixel on white.
    ImagePtr white = ConstantImage(15, 15, 65535);
    reinterpret_cast<uint16_t*>(white->GetRow(7))[7 * 4] = 0;
    ImagePtr sharpened = Unsharp(3, 10, 0).Run(*white, 15, 15, 1);
    EXPECT_EQ(Sample(*sharpened, 7, 7, 0), 0);
    EXPECT_EQ(Sample(*sharpened, 2, 2, 0), 65535);
}

// Halos are limited to 0.8 of the local minimum and 0.8 of the local
// maximum plus 0.2 of the range's top.
TEST(UnsharpMasking, HaloLimitedToTheLocalRange)
{
    ImagePtr source = ConstantImage(20, 10, 20000);
    for (int y = 0; y < 10; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(source->GetRow(y));
        for (int x = 10; x < 20; ++x)
            for (int c = 0; c < 4; ++c)
                row[x * 4 + c] = 40000;
    }
    ImagePtr dest = Unsharp(2, 10, 0).Run(*source, 20, 10, 1);
    // 3276 and 820 are 0.8 and 0.2 of 4096. The dark edge pixel becomes 20000*3276>>12 = 15996,
    // and the bright one becomes (40000*3276 + 65535*820)>>12 = 45111.
    EXPECT_EQ(Sample(*dest, 9, 5, 0), (20000 * 3276) >> 12);
    EXPECT_EQ(Sample(*dest, 10, 5, 0), (40000 * 3276 + 65535 * 820) >> 12);
    // Pixels farther than the radius from the step see only one level and keep it.
    EXPECT_EQ(Sample(*dest, 2, 5, 0), 20000);
    EXPECT_EQ(Sample(*dest, 17, 5, 0), 40000);
}

TEST(UnsharpMasking, PassThroughCopiesWithTheOffsets)
{
    ImagePtr source = PatternImage(30, 20, 31);
    // With radius 0 the filter passes through, so the output matches the source byte for byte.
    EXPECT_TRUE(SameBytes(*source, *Unsharp(0, 1, 0).Run(*source, 30, 20, 1)));
    // Intensity 0 also passes through; the 26x19 output with offsets 4 and 1 reads source pixel
    // (x+4, y+1).
    ImagePtr moved = Unsharp(2, 0, 0, 4, 1).Run(*source, 26, 19, 1);
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 26; ++x)
            ASSERT_EQ(Sample(*moved, x, y, 2), Sample(*source, x + 4, y + 1, 2));
}

TEST(UnsharpMasking, InputRectCoversKernelAndRangeWindow)
{
    const struct {
        double radius, blur;
        int grow;
    } cases[] = {{2, 0, 2}, {3.5, 1, 4}, {0.5, 0, 2}, {1, 6.2, 7}};
    for (const auto& c : cases) {
        RunManager manager(UnsharpMasking::kDescriptor, nullptr, nullptr);
        manager.Params().SetDoubleByName("radius", c.radius);
        manager.Params().SetDoubleByName("blur", c.blur);
        manager.Params().SetIntByName("Xoffset", 5);
        std::unique_ptr<GfxFilter> filter(CreateGfxFilter<UnsharpMasking>(manager.GetHost(), -1));
        // The rectangle moves right by Xoffset 5 and grows by grow on each side; for example, grow
        // 2 gives x 13, y 8, size 24x5.
        basalt::Rect rect(10, 10, 20, 1);
        filter->GetInputRect(rect, 0);
        EXPECT_EQ(rect, basalt::Rect(15 - c.grow, 10 - c.grow, 20 + 2 * c.grow, 1 + 2 * c.grow)) << c.radius;
    }
}

}  // namespace
}  // namespace gfx::test
