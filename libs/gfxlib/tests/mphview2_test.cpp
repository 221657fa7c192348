// The edge-adaptive scaler.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "gfxlib/filterdescriptor.h"
#include "gfxlib/lanczostable.h"
#include "gfxlib/mphview2.h"
#include "gfxlib/partitioner.h"
#include "support/mt_fixture.h"

namespace gfx::test {
namespace {

struct Geometry {
    double sx, sy, sw, sh;
    int dw, dh;
};

struct Settings {
    double sharpness = 1.0;
    double edgeBoost = 1.0;
    double detailBoost = 1.0;
    bool skinFilter = true;
};

ImagePtr Scale(basalt::IxaImage& source, const Geometry& g, const Settings& s, int threads,
               int32_t edgeMode = EdgeClamp)
{
    IxaImageAccessor input(&source, 0);
    input.SetEdgeModes(edgeMode, edgeMode);
    ImagePtr dest = NewImageOf(g.dw, g.dh, source.GetFormat());
    IxaImageAccessor output(dest.get(), 0);
    RunManager manager(MphView2::kDescriptor, CreateGfxFilter<MphView2>, &input);
    FilterParams& p = manager.Params();
    SetScalerGeometry(p, 0, 0, g.dw, g.dh, g.sx, g.sy, g.sw, g.sh);
    p.SetDoubleByName("sharpness", s.sharpness);
    p.SetDoubleByName("edgeBoost", s.edgeBoost);
    p.SetDoubleByName("detailBoost", s.detailBoost);
    p.SetBoolByName("skinFilter", s.skinFilter);
    manager.SetThreadCount(threads);
    manager.Run(0, output, basalt::Rect(0, 0, g.dw, g.dh));
    return dest;
}

Geometry Whole(const basalt::IxaImage& source, double factor)
{
    const int dw = static_cast<int>(std::lround(source.GetWidth() * factor));
    const int dh = static_cast<int>(std::lround(source.GetHeight() * factor));
    return {0, 0, static_cast<double>(source.GetWidth()), static_cast<double>(source.GetHeight()), dw, dh};
}

// The sharpness cubic written out from its definition, and its taps in
// 7-bit fixed point with the last tap taking the remainder.
double ReferenceCubic(double d, double sharpness)
{
    const double c = sharpness / 3.0;
    d = std::fabs(d);
    if (d < 1)
        return (2 * c + 0.5) * d * d * d - (3 * c + 1) * d * d + 2.0 / 3.0 * (c + 1);
    if (d < 2)
        return (-4 * c - 1) / 6 * d * d * d + (3 * c + 1) * d * d - (4 * c + 2) * d + 4.0 / 3.0 * (c + 1);
    return 0;
}

void ReferenceTaps(double p, double sharpness, int taps[4])
{
    const double t = p - std::floor(p);
    const double distances[3] = {1 + t, t, 1 - t};
    int sum = 0;
    for (int i = 0; i < 3; ++i) {
        taps[i] = static_cast<int>(std::floor(128 * ReferenceCubic(distances[i], sharpness) + 0.5));
        sum += taps[i];
    }
    taps[3] = 128 - sum;
}

// The plain cubic interpolation of destination pixel (x, y), edges clamped.
uint16_t ReferenceValue(const basalt::IxaImage& source, const Geometry& g, double sharpness, int x, int y, int c)
{
    const double kx = g.sw / g.dw;
    const double ky = g.sh / g.dh;
    const double xs = kx * x + g.sx + 0.5 * (kx - 1);
    const double ys = ky * y + g.sy + 0.5 * (ky - 1);
    int wx[4];
    int wy[4];
    ReferenceTaps(xs, std::clamp(sharpness, 0.0, 1.5), wx);
    ReferenceTaps(ys, std::clamp(sharpness, 0.0, 1.5), wy);
    const int fx = static_cast<int>(std::floor(xs));
    const int fy = static_cast<int>(std::floor(ys));
    int64_t sum = 0;
    for (int j = 0; j < 4; ++j) {
        const int row = std::clamp(fy - 1 + j, 0, source.GetHeight() - 1);
        for (int i = 0; i < 4; ++i) {
            const int col = std::clamp(fx - 1 + i, 0, source.GetWidth() - 1);
            sum += static_cast<int64_t>(wy[j]) * wx[i] * Sample(source, col, row, c);
        }
    }
    return static_cast<uint16_t>(std::clamp<int64_t>(sum / 16384, 0, 65535));
}

// Every colour sample of dest equals the plain cubic interpolation.
void ExpectPlainCubic(const basalt::IxaImage& source, const basalt::IxaImage& dest, const Geometry& g,
                      double sharpness, int channels)
{
    for (int y = 0; y < g.dh; ++y)
        for (int x = 0; x < g.dw; ++x)
            for (int c = 0; c < channels; ++c)
                ASSERT_EQ(Sample(dest, x, y, c), ReferenceValue(source, g, sharpness, x, y, c))
                    << "at " << x << "," << y << " channel " << c << " sharpness " << sharpness;
}

// The enhancement's constants (curvature scale 98688, edge boost 2.6,
// detail divisor 783, soft clamp 6425 of 65536) and its arithmetic in single
// precision are part of the result: these samples must not change.
TEST(MphView2, EnhancementGivesTheSamplesItAlwaysGave)
{
    struct Case {
        const char* picture;
        double factor;
        Settings settings;
        uint64_t hash;
    };
    const Case cases[] = {
        {"pattern", 2.0, {}, 0x24865307f6aef7b2ull},
        {"pattern", 1.37, {1.5, 1.0, 1.0, false}, 0x9bfcc7dbc1b5108full},
        {"edges", 3.0, {}, 0x0f1294a1f0afbeb7ull},
        {"edges", 2.0, {0.5, 0.6, 0.0, true}, 0xfcdd8359c53af267ull},
        {"edges", 2.0, {0.0, 0.0, 1.0, true}, 0x2619544b58feee51ull},
    };
    ImagePtr pattern = PatternImage(41, 33, 29);
    ImagePtr edges = EdgesImage(40, 32);
    for (const Case& c : cases) {
        basalt::IxaImage& source = std::string(c.picture) == "pattern" ? *pattern : *edges;
        ImagePtr dest = Scale(source, Whole(source, c.factor), c.settings, 1);
        EXPECT_EQ(Fnv1a(*dest), c.hash) << c.picture << " x " << c.factor;
    }
}

TEST(LanczosTable, HoldsTheLanczos3WeightsInSevenBits)
{
    LanczosTable::Build();
    ASSERT_TRUE(LanczosTable::IsBuilt());
    const struct {
        int32_t index;
        int32_t weight;
    } cases[] = {{0, 128}, {128, 78}, {256, 0}, {384, -17}, {512, 0}, {640, 3}, {767, 0}, {768, 0}, {100000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LanczosTable::At(c.index), c.weight) << "entry " << c.index;
    EXPECT_EQ(LanczosTable::Weight(-0.5), 78);
    EXPECT_EQ(LanczosTable::Weight(3.0), 0);  // the sixth tap on an exact source position
    EXPECT_EQ(LanczosTable::Weight(1e30), 0);
}

TEST(MphView2, DescriptorNamesTheFilterAndItsDefaults)
{
    const FilterDefinition definition(MphView2::kDescriptor);
    EXPECT_EQ(definition.GetId(), 0xA005);
    EXPECT_STREQ(definition.GetName().c_str(), "Lattix XL scaling");
    EXPECT_EQ(definition.GetInputCount(), 1);
    EXPECT_EQ(definition.GetFlags(), FilterFlagOverPartition);
    RunManager manager(MphView2::kDescriptor, nullptr, nullptr);
    EXPECT_EQ(manager.Params().GetCount(), 12);
    EXPECT_EQ(manager.Params().GetIntByName("skinFilter"), 1);
    EXPECT_EQ(manager.Params().GetDoubleByName("sharpness"), 0.0);
}

// Property: every tap set sums to exactly 1, so a constant comes back
// unchanged at any factor, whatever the settings and the pixel layout.
TEST(MphView2, ConstantImageStaysExactlyConstant)
{
    const basalt::PixelFormat formats[] = {
        basalt::PixelFormat(basalt::PixelFormatArgb64), basalt::PixelFormat(basalt::PixelFormatRgb48),
        basalt::PixelFormat(basalt::PixelFormatGray16), basalt::PixelFormat(basalt::PixelFormatAlphaGray16),
        // Five samples: CMYK with alpha.
        basalt::PixelFormat::FromLcmsType(basalt::lcmstype::Cmyk16 | (1u << 7))};
    const double factors[] = {2.0, 4.0, 1.37, 0.6, 1.0};
    const Settings settings[] = {{}, {0.0, 0.0, 0.0, false}, {1.5, 1.0, 1.0, true}};
    for (const auto& format : formats) {
        for (const uint16_t value : {0, 1, 257, 40000, 65535}) {
            ImagePtr source = NewImageOf(19, 13, format);
            const size_t samples = format.GetBytesPerPixel() / 2;
            for (int y = 0; y < 13; ++y) {
                auto* row = reinterpret_cast<uint16_t*>(source->GetRow(y));
                std::fill(row, row + 19 * samples, value);
            }
            for (const double factor : factors) {
                for (const Settings& s : settings) {
                    const Geometry g = Whole(*source, factor);
                    ImagePtr dest = Scale(*source, g, s, 1);
                    for (int y = 0; y < g.dh; ++y)
                        for (int x = 0; x < g.dw; ++x)
                            for (size_t c = 0; c < samples; ++c)
                                ASSERT_EQ(Sample(*dest, x, y, static_cast<int>(c)), value)
                                    << format.GetKey() << " factor " << factor << " at " << x << "," << y;
                }
            }
        }
    }
}

// The manager cuts the destination into parts; positions come from each
// pixel's own coordinate, so the parts join without a seam.
TEST(MphView2, SameResultOnOneThreadAndOnMany)
{
    ImagePtr source = PatternImage(61, 47, 21);
    const double factors[] = {2.0, 4.0, 1.37, 0.6};
    for (const double factor : factors) {
        const Geometry g = Whole(*source, factor);
        ImagePtr single = Scale(*source, g, {}, 1);
        for (const int threads : {2, 3, 8}) {
            ImagePtr many = Scale(*source, g, {}, threads);
            EXPECT_TRUE(SameBytes(*single, *many)) << "factor " << factor << ", " << threads << " threads";
        }
    }
    // Offset regions with fractional scales, wide enough (the parts are
    // side by side) for position errors of single precision to show.
    ImagePtr large = PatternImage(1200, 60, 25);
    const Geometry regions[] = {{5.7, 3.3, 1130.1, 41.9, 2371, 97}, {2.1, 0.7, 1190.6, 50.3, 2999, 61}};
    for (const Geometry& region : regions)
        EXPECT_TRUE(SameBytes(*Scale(*large, region, {}, 1), *Scale(*large, region, {}, 8)));
    // Tall enough that the parts are blocks cut across the rows too.
    ImagePtr tall = PatternImage(37, 170, 27);
    const Geometry g = Whole(*tall, 4.0);
    ImagePtr single = Scale(*tall, g, {}, 1);
    for (const int threads : {2, 8})
        EXPECT_TRUE(SameBytes(*single, *Scale(*tall, g, {}, threads))) << threads << " threads";
}

// Some parts of a photo cost far more than others (edges against sky), so
// the workers take short blocks as they come free instead of one strip each.
TEST(MphView2, ThreadedRunsAreCutIntoShortBlocks)
{
    RunManager manager(MphView2::kDescriptor, nullptr, nullptr);
    manager.SetThreadCount(8);
    const FilterDefinition definition(MphView2::kDescriptor);
    const basalt::Rect rect(0, 0, 5120, 3200);
    std::unique_ptr<Partitioner> p(manager.ChoosePartitioner(&definition, rect, 3200));
    auto* blocks = dynamic_cast<PartitionerBlocks*>(p.get());
    ASSERT_NE(blocks, nullptr);
    EXPECT_EQ(blocks->Begin(), 50 * 8);
    EXPECT_EQ(blocks->GetPartRect(0), basalt::Rect(0, 0, 640, MultiThreadGfxFilterManager::kMaxBlockRows));
}

// Where the local range stays below the low threshold the result is the
// plain cubic, without detail boost: a gentle ramp, at both ends of the
// sharpness range and beyond them (clamped to the nearest bound).
TEST(MphView2, GentleRampGivesThePlainCubic)
{
    ImagePtr source = NewImage(24, 18, basalt::PixelFormatGray16);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 24; ++x)
            reinterpret_cast<uint16_t*>(source->GetRow(y))[x] = static_cast<uint16_t>(9000 + 150 * x + 100 * y);
    const Geometry geometries[] = {Whole(*source, 2.0), Whole(*source, 4.0), Whole(*source, 1.37),
                                   {2.5, 1.25, 17.0, 11.5, 31, 29}};
    for (const Geometry& g : geometries)
        for (const double sharpness : {0.0, 0.7, 1.5, -1.0, 2.0})
            ExpectPlainCubic(*source, *Scale(*source, g, {sharpness, 1.0, 1.0, true}, 1), g, sharpness, 1);
}

// Source positions left of and above the image: with wrapping edges the
// result must equal that of the same positions one period further on,
// which needs floor (not truncation) for every negative position.
TEST(MphView2, NegativePositionsMatchTheirWrappedTwins)
{
    ImagePtr source = PatternImage(32, 24, 22);
    const struct {
        double sx, sy, sw, sh;
        int dw, dh;
    } regions[] = {{-8.25, -6.5, 16, 12, 32, 24}, {-10.5, -3.75, 24, 18, 32, 24}, {-4.0, -2.0, 8, 6, 32, 24}};
    for (const auto& r : regions) {
        const Geometry negative{r.sx, r.sy, r.sw, r.sh, r.dw, r.dh};
        const Geometry positive{r.sx + 32, r.sy + 24, r.sw, r.sh, r.dw, r.dh};
        ImagePtr a = Scale(*source, negative, {}, 1, EdgeWrap);
        ImagePtr b = Scale(*source, positive, {}, 1, EdgeWrap);
        EXPECT_TRUE(SameBytes(*a, *b)) << "from " << r.sx << "," << r.sy;
    }
}

// On an exact source position the sixth Lanczos tap is c + 3 with weight
// 0; at the last column that tap lies three columns right of the last
// source column and must still be inside the fetched window (the address
// sanitizer watches the row buffers). Textured, so that the Lanczos path
// runs at the right border.
TEST(MphView2, ExactSourcePositionsStayInsideTheFetchedWindow)
{
    ImagePtr source = PatternImage(40, 30, 23);
    const Geometry geometries[] = {{0, 0, 40, 30, 40, 30},   {5, 4, 30, 20, 30, 20},  {1, 1, 39, 27, 13, 9},
                                   {0, 0, 40, 30, 40, 10},   {2, 0, 36, 30, 12, 30}};
    for (const Geometry& g : geometries) {
        ImagePtr dest = Scale(*source, g, {1.5, 1.0, 1.0, false}, 1);
        if (g.sw != g.dw || g.sh != g.dh)
            continue;
        // In a copy Catmull-Rom taps are exact, and alpha takes only the
        // cubic: it comes through unchanged.
        for (int y = 0; y < g.dh; ++y)
            for (int x = 0; x < g.dw; ++x)
                ASSERT_EQ(Sample(*dest, x, y, 3), Sample(*source, x + static_cast<int>(g.sx), y + static_cast<int>(g.sy), 3));
    }
}

// Skin tones raise the low threshold: a gently textured skin-coloured
// area keeps the plain cubic, the same texture in gray is enhanced, and
// gray is never affected by the skin filter.
TEST(MphView2, SkinFilterSparesSkinTonesOnly)
{
    basalt::Prng prng(24);
    ImagePtr skin = NewImage(20, 16);
    ImagePtr gray = NewImage(20, 16);
    for (int y = 0; y < 16; ++y) {
        auto* s = reinterpret_cast<uint16_t*>(skin->GetRow(y));
        auto* g = reinterpret_cast<uint16_t*>(gray->GetRow(y));
        for (int x = 0; x < 20; ++x) {
            const int d = static_cast<int>(prng.NextBelow(3000)) - 1500;
            // Blue, green, red, alpha.
            const int skinTone[4] = {26000 + d, 32000 + d, 42000 + d, 65535};
            for (int c = 0; c < 4; ++c) {
                s[4 * x + c] = static_cast<uint16_t>(skinTone[c]);
                g[4 * x + c] = static_cast<uint16_t>(c == 3 ? 65535 : 33000 + d);
            }
        }
    }
    const Geometry g = Whole(*skin, 2.0);
    const Settings on{1.0, 1.0, 1.0, true};
    const Settings off{1.0, 1.0, 1.0, false};
    ExpectPlainCubic(*skin, *Scale(*skin, g, on, 1), g, 1.0, 4);
    EXPECT_FALSE(SameBytes(*Scale(*skin, g, on, 1), *Scale(*skin, g, off, 1)));
    EXPECT_TRUE(SameBytes(*Scale(*gray, g, on, 1), *Scale(*gray, g, off, 1)));
}

// A hard edge comes out steeper than the plain cubic makes it, and the
// result stays near the two levels.
TEST(MphView2, HardEdgeIsSharperThanTheCubic)
{
    ImagePtr source = NewImage(16, 8, basalt::PixelFormatGray16);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            reinterpret_cast<uint16_t*>(source->GetRow(y))[x] = x < 8 ? 10000 : 50000;
    const Geometry g = Whole(*source, 4.0);
    ImagePtr dest = Scale(*source, g, {1.0, 1.0, 0.0, true}, 1);
    const auto transition = [&](auto value) {
        int count = 0;
        for (int x = 0; x < g.dw; ++x) {
            const int v = value(x);
            count += v > 14000 && v < 46000;
        }
        return count;
    };
    const int enhanced = transition([&](int x) { return Sample(*dest, x, 16, 0); });
    const int cubic = transition([&](int x) { return ReferenceValue(*source, g, 1.0, x, 16, 0); });
    EXPECT_LT(enhanced, cubic);
    for (int x = 0; x < g.dw; ++x) {
        EXPECT_GE(Sample(*dest, x, 16, 0), 10000 - 4000) << x;
        EXPECT_LE(Sample(*dest, x, 16, 0), 50000 + 4000) << x;
    }
}

TEST(MphView2, InputRectIsTheMappedSourceGrownByTheTaps)
{
    RunManager manager(MphView2::kDescriptor, nullptr, nullptr);
    SetScalerGeometry(manager.Params(), 0, 0, 200, 100, 10.5, 3.25, 50, 25);
    std::unique_ptr<GfxFilter> filter(CreateGfxFilter<MphView2>(manager.GetHost(), -1));
    basalt::Rect rect(8, 4, 40, 20);
    filter->GetInputRect(rect, 0);
    // The source rectangle is (12.5, 4.25, 10, 5).
    EXPECT_EQ(rect, basalt::Rect(8, 0, 19, 14));
}

TEST(MphView2, EmptySourceRegionGivesBlackRows)
{
    ImagePtr source = ConstantImage(10, 10, 1000);
    ImagePtr dest = Scale(*source, {0, 0, 0, 0, 5, 5}, {}, 1);
    EXPECT_EQ(Sample(*dest, 2, 2, 0), 0);
    ImagePtr huge = Scale(*source, {1e300, 0, 10, 10, 5, 5}, {}, 1);
    EXPECT_EQ(Sample(*huge, 2, 2, 0), 0);
}

}  // namespace
}  // namespace gfx::test
