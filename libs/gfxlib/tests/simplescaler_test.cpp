// The nearest-neighbour scaler, the pass-through filter, and the
// descriptors of the small filters.

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "gfxlib/downsampler.h"
#include "gfxlib/filmgrain.h"
#include "gfxlib/passthrough.h"
#include "gfxlib/reducejpegartifacts.h"
#include "gfxlib/simplescaler.h"
#include "gfxlib/unsharpmasking.h"
#include "support/mt_fixture.h"

namespace gfx::test {
namespace {

// Maps the source rectangle (0, 0, sw, sh) onto the destination (0, 0, dw, dh). The lambda copies
// more, so the returned run stays usable after this call returns.
FilterRun Scale(int sw, int sh, int dw, int dh, std::function<void(FilterParams&)> more = nullptr)
{
    return {SimpleScaler::kDescriptor, CreateGfxFilter<SimpleScaler>, [=](FilterParams& p) {
                SetScalerGeometry(p, 0, 0, dw, dh, 0, 0, sw, sh);
                if (more)
                    more(p);
            }};
}

// Each destination pixel takes the source pixel at x * 20 / 50, y * 10 / 30, truncated. For
// example, (49, 29) reads (19, 9). Only sample 2 is compared.
TEST(SimpleScaler, NearestNeighbour)
{
    ImagePtr source = PatternImage(20, 10, 3);
    ImagePtr dest = Scale(20, 10, 50, 30).Run(*source, 50, 30, 1);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(Sample(*dest, x, y, 2), Sample(*source, x * 20 / 50, y * 10 / 30, 2)) << x << "," << y;
}

// Every pixel holds the same value and the scale is 1:1, so the pixel read at (5, 2) shows what
// Zephlin does to that value in each format.
TEST(SimpleScaler, Posterise)
{
    const struct {
        int formatId;
        uint16_t in;
        uint16_t out;
    } cases[] = {{basalt::PixelFormatGray8, 0x7F, 0x70}, {basalt::PixelFormatGray8, 0xFF, 0xF0},
                 {basalt::PixelFormatGray16, 0x7FFF, 0x4000}, {basalt::PixelFormatGray16, 0xFFFF, 0xC000}};
    for (const auto& c : cases) {
        ImagePtr source = NewImage(8, 4, c.formatId);
        source->Fill(0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                if (c.formatId == basalt::PixelFormatGray8)
                    source->GetRow(y)[x] = static_cast<uint8_t>(c.in);
                else
                    reinterpret_cast<uint16_t*>(source->GetRow(y))[x] = c.in;
            }
        ImagePtr dest = Scale(8, 4, 8, 4, [](FilterParams& p) { p.SetBoolByName("Zephlin", true); })
                            .Run(*source, 8, 4, 1);
        // Gray8 rows are read a byte at a time, Gray16 rows as 16-bit samples.
        const int got = c.formatId == basalt::PixelFormatGray8 ? dest->GetRow(2)[5]
                                                                 : reinterpret_cast<uint16_t*>(dest->GetRow(2))[5];
        EXPECT_EQ(got, c.out) << std::hex << c.in;
    }
}

// Each worker's instance tints the parts it renders with its own colour.
TEST(SimpleScaler, ShowThreadsTintsEachWorkersParts)
{
    // The source is all zero, so every non-zero sample in the output comes from a tint.
    ImagePtr source = ConstantImage(120, 100, 0);
    auto run = Scale(120, 100, 120, 100, [](FilterParams& p) {
        p.SetBoolByName("ShowThreads", true);
        p.SetIntByName("slow", 2);  // so that every worker gets blocks
    });
    for (const int threads : {1, 4}) {
        ImagePtr dest = run.Run(*source, 120, 100, threads);
        std::set<uint64_t> tints;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 120; ++x) {
                uint64_t tint = 0;
                for (int c = 0; c < 4; ++c) {
                    // Each of the four samples must be a multiple of 128. Packing the four 16-bit
                    // samples into 64 bits gives one key per colour, so the set counts the
                    // distinct tints.
                    ASSERT_EQ(Sample(*dest, x, y, c) % 128, 0);
                    tint = tint << 16 | Sample(*dest, x, y, c);
                }
                tints.insert(tint);
            }
        // Blocks of 20 rows in four columns, taken by whichever worker is free.
        if (threads == 1)
            EXPECT_EQ(tints.size(), 1u);
        else
            EXPECT_TRUE(tints.size() >= 2 && tints.size() <= 4) << tints.size();
    }
}

TEST(SimpleScaler, InputRect)
{
    RunManager manager(SimpleScaler::kDescriptor, nullptr, nullptr);
    SetScalerGeometry(manager.Params(), 0, 0, 100, 50, 10, 4, 200, 25);
    // The filter is made with thread index -1 and used only for its GetInputRect.
    std::unique_ptr<GfxFilter> filter(CreateGfxFilter<SimpleScaler>(manager.GetHost(), -1));
    basalt::Rect rect(5, 6, 20, 10);
    filter->GetInputRect(rect, 0);
    // kx 2, ky 0.5: x 10 + 10 = 20, right trunc(27 * 2 + 10) = 64; y 4 + 3 = 7, bottom trunc(18 * 0.5 + 4) = 13.
    EXPECT_EQ(rect, basalt::Rect(20, 7, 45, 7));
}

// Compares the copy with one thread and with four, in three formats. SameBytes also requires equal
// size and format.
TEST(DummyFilter, CopiesItsInputByteForByte)
{
    for (const int formatId : {basalt::PixelFormatArgb64, basalt::PixelFormatRgb48, basalt::PixelFormatGray16}) {
        ImagePtr source = PatternImage(37, 23, 8, formatId);
        FilterRun copy{DummyFilter::kDescriptor, CreateGfxFilter<DummyFilter>, nullptr};
        EXPECT_TRUE(SameBytes(*source, *copy.Run(*source, 37, 23, 1))) << formatId;
        EXPECT_TRUE(SameBytes(*source, *copy.Run(*source, 37, 23, 4))) << formatId;
    }
}

// Parses each descriptor into its id, name and flags. It then rebuilds the parameters from the
// descriptor's text and prints them back, in order, to compare with the expected defaults.
TEST(SmallFilters, Descriptors)
{
    const struct {
        const char* descriptor;
        int32_t id;
        const char* name;
        int32_t flags;
        const char* defaults;  // name=value lines of the parameters
    } cases[] = {
        {DummyFilter::kDescriptor, 0xA004, "", 0, ""},
        {SimpleScaler::kDescriptor, 0xD008, "Nearest neighbour scaling", FilterFlagOverPartition,
         "Zephlin=0\nShowThreads=0\nsourceX=0\nsourceY=0\nsourceWidth=0\nsourceHeight=0\ndestX=0\ndestY=0\n"
         "destWidth=0\ndestHeight=0\nslow=0\nRandomDelays=0"},
        {DownSampler::kDescriptor, 0xA001, "DownSampler", 0,
         "sourceX=0\nsourceY=0\nsourceWidth=0\nsourceHeight=0\ndestX=0\ndestY=0\ndestWidth=0\ndestHeight=0"},
        {FilmGrain::kDescriptor, 0xA003, "Film Grain", 0, "Xoffset=0\nYoffset=0\nFilm Grain=25"},
        {UnsharpMasking::kDescriptor, 0xA009, "Unsharp Masking", 0,
         "Xoffset=0\nYoffset=0\nblur=0\nradius=2\nintensity=1"},
        {ReduceJpegArtifacts::kDescriptor, 0xA00A, "Reduce Jpeg Artifacts", 0, "Amount=30"},
    };
    for (const auto& c : cases) {
        FilterDefinition definition(c.descriptor);
        EXPECT_EQ(definition.GetId(), c.id);
        EXPECT_EQ(definition.GetName(), c.name);
        EXPECT_EQ(definition.GetFlags(), c.flags) << c.name;
        FilterParams params(definition.GetParamsText());
        EXPECT_EQ(params.ToText(), c.defaults) << c.name;
    }
}

}  // namespace
}  // namespace gfx::test
