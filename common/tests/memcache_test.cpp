/*
 * Checks the line cache's slot arithmetic and its row windows through a subclass that records fill
 * requests instead of decoding, then drives txImage end to end over raw files written to a
 * temporary directory. SourceCacheTest resets the toolkit, registers the raw codec and clears the
 * source caches before each test, so rows cached by one test can't satisfy another. Transformed
 * output is compared with Transform, which crops, mirrors and turns a plain pixel grid without the
 * library. Other tests cover cache choice by source size, reopening and reloading measured by
 * decode counts, separation between images, missing files and preview drawing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <algorithm>
#include <memory>
#include <vector>

#include "basalt/pixelconvert.h"
#include "cache/memcache.h"
#include "common/tximage.h"
#include "support/logcapture.h"
#include "support/rawcodec.h"
#include "support/tempdir.h"
#include "support/testenv.h"

using basalt::PixelFormat;
using basalt::Rect;
using basalt::RectF;

namespace {

const PixelFormat kGray8(basalt::PixelFormatGray8);
const PixelFormat kRgb24(basalt::PixelFormatRgb24);
const PixelFormat kArgb32(basalt::PixelFormatArgb32);

class SourceCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        commontest::EnsureToolkit();
        rawcodec::RegisterRawCodec();
        // The source caches are reached through global accessors and outlive any txImage, so stale
        // entries would change the decode counts and cache choices these tests check.
        ClearSourceCaches();
    }
    commontest::TempDir m_dir;
};

// A line cache that records the spans it is asked to fill instead of reading them.
class RecordingLineCache : public LineCache {
public:
    // Returning nullptr means no pixels are supplied; the arithmetic tests look only at which
    // spans were requested.
    uint8_t* Fill(const txImage&, CacheInfo*, const CacheRequest& request) override
    {
        fills.push_back(request);
        return nullptr;
    }
    std::vector<CacheRequest> fills;
};

TEST(LineCacheArithmetic, SlotCountFillsTheBudgetUpToTheCap)
{
    auto cache = std::make_unique<RecordingLineCache>();
    // The count is the 4194304-byte budget divided by the line size, rounded up: 4194304 / 1000000
    // = 4.19 gives 5 slots.
    cache->Setup(1000000, kGray8, 0);
    EXPECT_EQ(cache->GetCount(), 5u);
    EXPECT_EQ(cache->GetBudget(), 4194304u);
    // 4194304 / 1000 = 4194.3 rounds up to 4195, which the 4096-slot cap cuts down.
    cache->Setup(1000, kGray8, 0);
    EXPECT_EQ(cache->GetCount(), 4096u);  // not 4195
    cache->Setup(0, PixelFormat(), 0);
    EXPECT_EQ(cache->GetLineWidth(), 0);
}

TEST(LineCacheArithmetic, GrowingAWindowReadsOnlyTheMissingPixels)
{
    auto cache = std::make_unique<RecordingLineCache>();
    cache->Setup(1000, kGray8, 0);
    const txImage image;
    // Each step pairs a request {x, y, count} with the fills it should cause. The slot for row 7
    // keeps one contiguous window, so a request beside or overlapping it reads only the uncovered
    // pixels and widens the window. For example, with the window at [300,310), the request
    // [250,270) reads [250,300), the whole gap up to the window start.
    const struct {
        CacheRequest request;
        std::vector<std::pair<int, int>> reads;  // x, count
    } steps[] = {
        {{0, 7, 100}, {{0, 100}}},
        {{50, 7, 100}, {{100, 50}}},     // [0,100) then [50,150): 100..149 only
        {{20, 7, 100}, {}},              // inside the window
        {{150, 7, 10}, {{150, 10}}},     // starts exactly after the window
        {{300, 7, 10}, {{300, 10}}},     // after: a new window
        {{250, 7, 20}, {{250, 50}}},     // before, up to the window start
        {{200, 7, 200}, {{200, 50}, {200, 200}}},  // both sides: second pass
        {{0, 7 + 4096, 10}, {{0, 10}}},  // another row takes the slot
        {{0, 7, 10}, {{0, 10}}},         // and row 7 is read again
    };
    // Steps run in order on one cache, because each expected read depends on the window left by
    // the steps before it.
    for (const auto& step : steps) {
        cache->fills.clear();
        cache->GetLine(image, step.request);
        // A size mismatch must stop the step, or the loop below would index past the recorded
        // fills.
        ASSERT_EQ(cache->fills.size(), step.reads.size()) << step.request.x << "," << step.request.y;
        for (size_t i = 0; i < step.reads.size(); ++i) {
            EXPECT_EQ(cache->fills[i].x, step.reads[i].first);
            EXPECT_EQ(cache->fills[i].count, step.reads[i].second);
        }
    }
}

TEST(LineCacheArithmetic, RequestsOutsideTheRowAreRefused)
{
    auto cache = std::make_unique<RecordingLineCache>();
    cache->Setup(100, kGray8, 0);
    const txImage image;
    // With a 100-pixel row: a negative x, 90 + 11 = 101 past the end, a negative row, and a zero
    // count are each refused without any fill.
    for (CacheRequest r : {CacheRequest{-1, 0, 5}, CacheRequest{90, 0, 11}, CacheRequest{0, -3, 5},
                           CacheRequest{0, 0, 0}})
        EXPECT_EQ(cache->GetLine(image, r), nullptr) << r.x << "," << r.y << "," << r.count;
    EXPECT_TRUE(cache->fills.empty());
}

TEST_F(SourceCacheTest, SourcesAboveThirtyTwoMebibytesAreHeldAsLines)
{
    const std::string path = m_dir.Path("a.trw");
    // 33554431 one-byte pixels in a single row stays just under 2^25 bytes, so the image cache
    // holds it; at exactly 33554432 the line cache takes over.
    rawcodec::WriteHeaderOnlyFile(path, 33554431, 1, kGray8);
    EXPECT_EQ(txImage::Create(path, "").GetCacheEntry(), &GetIxaImageCache());
    rawcodec::WriteHeaderOnlyFile(path, 33554432, 1, kGray8);
    EXPECT_EQ(txImage::Create(path, "").GetCacheEntry(), &GetLineImageCache());
}

// The transformed image computed independently: crop, mirror, then turn clockwise.
struct Grid {
    int width, height;
    unsigned bytes;
    std::vector<uint8_t> data;
    // The offset is computed in size_t so it can't overflow int; with width 23 and 3 bytes, (1, 2)
    // is at (2 * 23 + 1) * 3 = 141.
    const uint8_t* At(int x, int y) const { return &data[(size_t(y) * width + x) * bytes]; }
};

// The crop is applied first, the mirror flips columns inside the crop, and then each turn rotates
// the result a quarter clockwise.
Grid Transform(const Grid& source, Rect crop, bool flip, int turns)
{
    Grid g{crop.width, crop.height, source.bytes, {}};
    for (int y = 0; y < crop.height; ++y)
        for (int x = 0; x < crop.width; ++x) {
            const uint8_t* p = source.At(crop.x + (flip ? crop.width - 1 - x : x), crop.y + y);
            g.data.insert(g.data.end(), p, p + source.bytes);
        }
    for (int t = 0; t < turns; ++t) {
        Grid r{g.height, g.width, g.bytes, {}};
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                // Output (x, y) takes input (y, height - 1 - x). For the 4x2 grid {1,2,3,4 /
                // 5,6,7,8}, output row 0 is 5, 1.
                const uint8_t* p = g.At(y, g.height - 1 - x);
                r.data.insert(r.data.end(), p, p + g.bytes);
            }
        g = r;
    }
    return g;
}

TEST_F(SourceCacheTest, TransformedRowsMatchTheWholeImageTransformedForEveryOrientation)
{
    const int W = 23, H = 17;
    const struct {
        PixelFormat source, working;
        bool lineImage;
        RectF crop;
    } setups[] = {
        {kRgb24, kRgb24, false, {0, 0, 1, 1}},
        {kGray8, kGray8, true, {0.1f, 0.2f, 0.5f, 0.6f}},
        {kRgb24, kArgb32, false, {0.25f, 0, 0.75f, 1}},
        {kArgb32, kRgb24, true, {0, 0.3f, 1, 0.4f}},
    };
    for (const auto& setup : setups) {
        const std::string path = m_dir.Path("p.trw");
        std::vector<uint8_t> rows = rawcodec::WritePatternFile(path, W, H, setup.source);
        // The same path is rewritten with a new format for each setup, and a reopened path can be
        // served from an already opened image without decoding.
        ClearSourceCaches();
        // g counts eight orientations: bit 2 selects the mirror and the low two bits the number of
        // quarter turns.
        for (int g = 0; g < 8; ++g) {
            txImage image = txImage::Create(path, "");
            ASSERT_TRUE(image.IsOk());
            if (setup.lineImage)
                image.SetCacheEntry(&GetLineImageCache());
            image.GetTransform().SetCrop(setup.crop);
            image.GetTransform().SetFlipAndRotation(g >= 4, (g & 3) * 90);
            ASSERT_TRUE(image.PrepareForDisplay(setup.working, false));
            const Grid expected = Transform(Grid{W, H, setup.source.GetBytesPerPixel(), rows},
                                            image.GetTransform().GetCropPixelRect(true), g >= 4, g & 3);
            int w, h;
            image.GetCroppedSize(w, h);
            ASSERT_EQ(w, expected.width);
            ASSERT_EQ(h, expected.height);
            const unsigned outBytes = setup.working.GetBytesPerPixel();
            std::vector<uint8_t> want(size_t(w) * outBytes);
            for (int y = 0; y < h; ++y) {
                // The expected row stays in the source format until here, so the library's
                // conversion to the working format is compared as well.
                basalt::ConvertPixelLine(setup.source, expected.At(0, y), want.data(), setup.working, true, w);
                // Two overlapping reads, so that window growth is exercised too.
                const uint8_t* right = image.GetPixelPtr(w / 2, y, w - w / 2);
                ASSERT_NE(right, nullptr);
                const uint8_t* all = image.GetPixelPtr(0, y, w);
                ASSERT_NE(all, nullptr);
                ASSERT_EQ(std::memcmp(all, want.data(), want.size()), 0)
                    << "orientation " << g << " row " << y << " line image " << setup.lineImage;
            }
        }
    }
}

TEST_F(SourceCacheTest, QuarterTurnReadsTheFirstColumnBottomUp)
{
    const std::string path = m_dir.Path("q.trw");
    rawcodec::WriteFile(path, rawcodec::MakeRawFile(4, 2, kGray8, {1, 2, 3, 4, 5, 6, 7, 8}));
    txImage image = txImage::Create(path, "");
    image.GetTransform().Turn(1, false);
    ASSERT_TRUE(image.PrepareForDisplay(kGray8, false));
    const uint8_t* row = image.GetPixelPtr(0, 0, 2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[0], 5);
    EXPECT_EQ(row[1], 1);
    int x = -1, y = 250;
    // With no flags, coordinates clamp into the 2x4 turned image: x -1 becomes 0 and y 250 becomes
    // 3.
    image.ClampCoords(x, y, 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 3);
    x = -1, y = 9;
    // With wrapping, x -1 wraps to 1 in width 2 and y 9 wraps to 9 mod 4 = 1.
    image.ClampCoords(x, y, basalt::IxaDrawWrap);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    // Turned (1, 3) is source column 3 of row 0, which holds 4.
    EXPECT_EQ(image.GetPixelRaw(1, 3, 0), 4u);
}

TEST_F(SourceCacheTest, ReopeningDecodesOnceAndKeepsRegisteredRows)
{
    const std::string path = m_dir.Path("r.trw");
    rawcodec::WritePatternFile(path, 10, 10, kGray8);
    txImage image = txImage::Create(path, "");
    ASSERT_TRUE(image.PrepareForDisplay(kGray8, false));
    const uint64_t decoded = rawcodec::DecodedRowCount();
    ASSERT_NE(image.GetPixelPtr(0, 3, 10), nullptr);
    ASSERT_TRUE(image.GetCacheEntry()->Open(image, false));
    // After Open, the row that was read is held in the shared line cache under key 3.
    EXPECT_EQ(static_cast<LineCacheInfo*>(GetLineCache().GetInfo(3))->m_key, 3);
    txImage again = txImage::Create(path, "");
    ASSERT_TRUE(again.PrepareForDisplay(kGray8, false));
    EXPECT_EQ(rawcodec::DecodedRowCount(), decoded);  // found in the opened-image list
    // A reload takes the held image while the file is unchanged, and decodes
    // it again once the file changed.
    ASSERT_TRUE(again.ReloadPixels());
    EXPECT_EQ(rawcodec::DecodedRowCount(), decoded);
    // Moving the modification time forward five seconds is what marks the file as changed for the
    // reload.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    ASSERT_TRUE(again.ReloadPixels());
    // The second decode reads each of the ten rows once more.
    EXPECT_EQ(rawcodec::DecodedRowCount(), decoded + 10);
}

TEST_F(SourceCacheTest, TwoImagesNeverShareTransformedRows)
{
    const std::string path = m_dir.Path("s.trw");
    rawcodec::WritePatternFile(path, 10, 10, kGray8);
    txImage a = txImage::Create(path, ""), b = txImage::Create(path, "");
    // b is turned a half turn, so its last row should be a's first row reversed.
    b.GetTransform().Turn(2, false);
    ASSERT_TRUE(a.PrepareForDisplay(kGray8, false));
    ASSERT_TRUE(b.PrepareForDisplay(kGray8, false));
    // Begin and end come from two separate calls, so both must point into the same buffer for the
    // range to be valid.
    std::vector<uint8_t> rowA(a.GetPixelPtr(0, 0, 10), a.GetPixelPtr(0, 0, 10) + 10);
    std::vector<uint8_t> rowB(b.GetPixelPtr(0, 9, 10), b.GetPixelPtr(0, 9, 10) + 10);
    std::reverse(rowB.begin(), rowB.end());
    EXPECT_EQ(rowA, rowB);
    // b's first row must differ from a's, showing that b is not served a's transformed rows.
    EXPECT_NE(std::vector<uint8_t>(b.GetPixelPtr(0, 0, 10), b.GetPixelPtr(0, 0, 10) + 10), rowA);
}

TEST_F(SourceCacheTest, VanishedFileIsReportedAndMatchesNothing)
{
    const std::string path = m_dir.Path("gone.trw");
    rawcodec::WritePatternFile(path, 4, 4, kGray8);
    txImage image = txImage::Create(path, "");
    ASSERT_TRUE(image.IsOk());
    std::remove(path.c_str());
    commontest::LogCapture log;
    image.SetWorkingFormat(kGray8);
    EXPECT_FALSE(image.ReloadPixels());
    EXPECT_TRUE(log.Contains("Could not open file '" + path + "'.")) << log.Joined();
    // After the failed reload the entry's path is cleared, so a later image of that path can't
    // match it.
    EXPECT_EQ(image.GetCacheEntry()->GetEntry(0)->GetPath(), "");
}

TEST_F(SourceCacheTest, MissingSourceGivesTheEmptyImage)
{
    commontest::LogCapture log;
    txImage image = txImage::Create(m_dir.Path("none.trw"), "");
    EXPECT_FALSE(image.IsOk());
    EXPECT_TRUE(log.Contains("Could not open file")) << log.Joined();
    commontest::LogCapture named;
    // Naming the type "trw" gives a different log message from the unnamed case, so each case is
    // captured on its own.
    EXPECT_FALSE(txImage::Create(m_dir.Path("none.trw"), "trw").IsOk());
    EXPECT_TRUE(named.Contains("Could not open document.")) << named.Joined();
}

}  // namespace

namespace {

TEST_F(SourceCacheTest, PreviewDrawersPaintTheTransformedImage)
{
    const std::string path = m_dir.Path("d.trw");
    rawcodec::WritePatternFile(path, 200, 10, kRgb24);
    txImage image = txImage::Create(path, "");
    // A half turn makes the expected data differ from the raw file, so the drawers must use the
    // transformed rows.
    image.GetTransform().Turn(2, false);
    ASSERT_TRUE(image.PrepareForDisplay(kRgb24, false));
    std::vector<uint8_t> row(image.GetPixelPtr(0, 4, 200), image.GetPixelPtr(0, 4, 200) + 600);

    basalt::IxaImage copy(200, 10, kRgb24);
    copy.Fill(0);
    // An unscaled copy of the whole region must reproduce the transformed row byte for byte.
    image.CopyRegion(Rect(0, 0, 200, 10), copy, 0, 0, 0);
    EXPECT_EQ(std::memcmp(copy.GetRow(4), row.data(), 600), 0);

    // 200 source pixels into 100 target pixels: every second pixel.
    basalt::IxaImage half(100, 10, kRgb24);
    half.Fill(0);
    image.DrawScaledRegion(RectF(0, 0, 200, 10), half, 0, 0, 100, 10, 0);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(std::memcmp(half.GetRow(4) + 3 * i, row.data() + 6 * i, 3), 0) << i;

    // A weight of 256 draws nothing.
    basalt::IxaImage untouched(100, 10, kRgb24);
    untouched.Fill(0xFF123456);
    image.DrawScaledRegion(RectF(0, 0, 200, 10), untouched, 0, 0, 100, 10, basalt::IxaDrawWithWeight(0, 256));
    // Only the low 24 bits are compared, so the check ignores alpha and sees whether the colour
    // 0x123456 survived.
    EXPECT_EQ(untouched.GetPixelARGB(50, 5) & 0xFFFFFF, 0x123456u);

    // The filtered sample of a constant neighbourhood is that constant.
    const std::string flat = m_dir.Path("flat.trw");
    rawcodec::WriteFile(flat, rawcodec::MakeRawFile(8, 8, kRgb24, std::vector<uint8_t>(8 * 8 * 3, 0x80)));
    txImage constant = txImage::Create(flat, "");
    ASSERT_TRUE(constant.PrepareForDisplay(kRgb24, false));
    // Coordinates are 16.16 fixed point: 3 << 16 | 0x8000 is 3.5 and 4 << 16 | 0x4000 is 4.25,
    // both between pixel centres, so the filter really blends.
    EXPECT_EQ(constant.SampleFiltered(3 << 16 | 0x8000, 4 << 16 | 0x4000, basalt::IxaDrawKernelCubic) & 0xFFFFFF,
              0x808080u);
}

}  // namespace
