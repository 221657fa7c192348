// The filter base's run and the host: input registration, the row loop,
// whole-image filters, abort, shared images and textures.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "basalt/image.h"
#include "gfxlib/filter.h"
#include "gfxlib/filterdescriptor.h"
#include "gfxlib/filterhost.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/imageaccessor.h"
#include "support/gfx_memory_accessor.h"

namespace gfx {
namespace {

using basalt::IxaImage;
using basalt::PixelFormat;
using basalt::Rect;
using test::MemoryAccessor;

// Remembers the rectangles its users announce.
class RecordingInput : public MemoryAccessor {
public:
    using MemoryAccessor::MemoryAccessor;
    // Tests GfxFilter's run cycle and GfxFilterHost's services against TestHost, which serves
    // inputs from a vector and records progress, finish, abort and decode calls. RowFilter renders
    // by rows and logs its Prepare and Finish calls and every line it is given. ImageFilter
    // renders only whole images. RecordingInput logs each rectangle announced to it before passing
    // it on. The tests cover input registration across Begin and End, per-row progress and
    // completion, abort, whole-image delivery with and without line delivery, definition
    // replacement, image creation fallback, shared-image counts, missing textures and the
    // enclosing scaler geometry.
    void AddUser(const Rect& rect, GfxFilter* filter) override
    {
        announced.push_back(rect);
        MemoryAccessor::AddUser(rect, filter);
    }
    // Rectangles in the order AddUser received them.
    std::vector<Rect> announced;
};

// One ReportProgress call: the progress index, the row within the region and the fraction done.
struct Report {
    int32_t index, row;
    float fraction;
};

class TestHost : public GfxFilterHost {
public:
    // The descriptor text goes to the base host, which builds the definition and parameters from
    // it; tests needing parameters pass their own.
    explicit TestHost(const char* descriptor = "\x01id\x02" "1") : GfxFilterHost(descriptor) {}

    ImageAccessor* GetInput(int32_t input, int32_t) override
    {
        // Negative or too-large indices give null instead of reading past the vector; the second
        // argument is ignored.
        return input >= 0 && input < static_cast<int32_t>(inputs.size()) ? inputs[input] : nullptr;
    }
    // A negative abortAfter never aborts and counts nothing; otherwise query n returns true once n
    // exceeds abortAfter, e.g. with 3 the first three queries say no and the fourth says yes.
    bool IsAborted() override { return abortAfter >= 0 && ++abortQueries > abortAfter; }
    void ReportProgress(int32_t index, int32_t row, float fraction) override
    {
        reports.push_back({index, row, fraction});
    }
    void FilterFinished(int32_t index) override { finished.push_back(index); }
    IxaImage* DecodeImage(const void* data, int32_t size) override
    {
        decodedSizes.push_back(size);
        // Simulates a failed decode, so CreateImage has to use its fallback.
        if (!decodable)
            return nullptr;
        // A fixed 10 x 20 result whatever the data, so a test can tell a decoded image from the
        // fallback by its size; the fill has zero alpha, which lets a test see CreateImage make it
        // opaque.
        auto* image = IxaImage::New(10, 20, PixelFormat(10));
        image->Fill(0x00404040);
        return image;
    }

    std::vector<ImageAccessor*> inputs;
    int abortAfter = -1;
    int abortQueries = 0;
    std::vector<Report> reports;
    std::vector<int32_t> finished;
    std::vector<int32_t> decodedSizes;
    bool decodable = true;
};

// Writes row number + 1 into every pixel of the rows it renders.
class RowFilter : public GfxFilter {
public:
    using GfxFilter::GfxFilter;
    void Prepare() override { calls += "P"; }
    void Finish() override { calls += "F"; }
    // Asks for 2 more columns on the left and right and 1 more row above and below: Rect(3, 4, 5,
    // 6) becomes Rect(1, 3, 9, 8).
    void GetInputRect(Rect& rect, int32_t) override { rect.Inflate(2, 1, 2, 1); }
    void ProcessLine(int32_t x, int32_t y, int32_t width, ImageAccessor& dest) override
    {
        lines.push_back({x, y, width, 1});
        // Each BeginWrite is paired with EndWrite for the same filter before the next row.
        uint8_t* row = dest.BeginWrite(x, y, width, this);
        for (int32_t i = 0; i < width; ++i)
            row[i] = static_cast<uint8_t>(y + 1);
        dest.EndWrite(this);
    }
    std::string calls;
    std::vector<Rect> lines;
};

// Renders only whole images: the pixel at (x, y) becomes 10 y + x.
class ImageFilter : public GfxFilter {
public:
    using GfxFilter::GfxFilter;
    void ProcessImage(ImageAccessor& dest) override
    {
        ++images;
        for (int32_t y = m_destRect.y; y < m_destRect.y + m_destRect.height; ++y) {
            uint8_t* row = dest.BeginWrite(m_destRect.x, y, m_destRect.width, this);
            for (int32_t i = 0; i < m_destRect.width; ++i)
                row[i] = static_cast<uint8_t>(10 * y + m_destRect.x + i);
            dest.EndWrite(this);
        }
    }
    int images = 0;
};

TEST(GfxFilter, RegistersWithTheDefaultInputForTheInputRectangle)
{
    TestHost host;
    RecordingInput input(20, 20);
    host.inputs = {&input};
    MemoryAccessor dest(20, 20);
    RowFilter filter(&host, -1);
    filter.Begin(Rect(3, 4, 5, 6), 20, 20, dest.GetPixelFormat());
    ASSERT_EQ(input.announced.size(), 1u);
    // The filter announces its inflated input rectangle to input 0, the host's default input.
    EXPECT_EQ(input.announced[0], Rect(1, 3, 9, 8));
    EXPECT_EQ(input.GetUserCount(), 1);
    filter.End();
    // End removes the filter as a user of the input again.
    EXPECT_EQ(input.GetUserCount(), 0);
    // Begin ran Prepare and End ran Finish, once each.
    EXPECT_EQ(filter.calls, "PF");
}

TEST(GfxFilter, RowLoopReportsEveryRowThenCompletion)
{
    TestHost host;
    MemoryAccessor dest(6, 8);
    RowFilter filter(&host, -1);
    // This index must appear in every progress report and in FilterFinished.
    filter.SetProgressIndex(3);
    filter.ProcessRegion(dest, Rect(1, 2, 4, 4));
    ASSERT_EQ(filter.lines.size(), 4u);
    EXPECT_EQ(filter.lines[3], Rect(1, 5, 4, 1));
    // Progress is reported before each row, counted from the region's top, so the per-row
    // fractions run 0, 1/4, 2/4, 3/4; a fifth report with row 4 and fraction 1 marks completion.
    ASSERT_EQ(host.reports.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(host.reports[i].index, 3);
        EXPECT_EQ(host.reports[i].row, i);
        EXPECT_FLOAT_EQ(host.reports[i].fraction, i / 4.0f);
    }
    EXPECT_EQ(host.reports[4].row, 4);
    EXPECT_FLOAT_EQ(host.reports[4].fraction, 1.0f);
    EXPECT_EQ(host.finished, std::vector<int32_t>{3});
    // Row y = 5 was written with y + 1 = 6.
    EXPECT_EQ(dest.At(1, 5), 6);
    // MemoryAccessor starts with x + 10 y in each byte, so (0, 5) still holds 50.
    EXPECT_EQ(dest.At(0, 5), 50);  // outside the rectangle: untouched
}

TEST(GfxFilter, EmptyRectangleStillPreparesAndFinishes)
{
    TestHost host;
    MemoryAccessor dest(4, 4);
    RowFilter filter(&host, -1);
    // A zero-height region renders no lines but still goes through Prepare and Finish.
    filter.ProcessRegion(dest, Rect(0, 0, 4, 0));
    EXPECT_EQ(filter.calls, "PF");
    EXPECT_TRUE(filter.lines.empty());
    // Only the completion report, with row 0 and fraction 1, is made.
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_EQ(host.reports[0].row, 0);
    EXPECT_FLOAT_EQ(host.reports[0].fraction, 1.0f);
}

TEST(GfxFilter, AbortStopsTheLoopWithoutFinalProgressButStillEnds)
{
    TestHost host;
    // Queries 1 to 3 let three rows render; the fourth aborts the loop.
    host.abortAfter = 3;
    MemoryAccessor dest(4, 10);
    RowFilter filter(&host, -1);
    filter.ProcessRegion(dest, Rect(0, 0, 4, 10));
    EXPECT_EQ(filter.lines.size(), 3u);
    // The completion report at fraction 1 is skipped after an abort.
    EXPECT_LT(host.reports.back().fraction, 1.0f);
    EXPECT_EQ(filter.calls, "PF");
    // FilterFinished is still reported once after an abort.
    EXPECT_EQ(host.finished.size(), 1u);
}

TEST(GfxFilter, WholeImageFilterDeliversRowsThroughATemporaryImage)
{
    TestHost host;
    MemoryAccessor dest(8, 6);
    ImageFilter filter(&host, -1);
    // Rectangle (2, 1, 4, 3) covers x 2 to 5 and y 1 to 3 of the 8 x 6 destination.
    filter.ProcessRegion(dest, Rect(2, 1, 4, 3));
    EXPECT_EQ(filter.images, 1);
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
            EXPECT_EQ(dest.At(x, y), inside ? 10 * y + x : x + 10 * y) << x << "," << y;
        }
    }
    // Per-row progress stops after the first row: the filter renders images.
    EXPECT_EQ(host.reports.size(), 2u);
    // A second run renders afresh.
    filter.ProcessRegion(dest, Rect(0, 0, 2, 2));
    // The second region makes the filter render a whole image again rather than reuse the first
    // one.
    EXPECT_EQ(filter.images, 2);
}

TEST(GfxFilter, WithoutLineDeliveryTheImageGoesStraightToTheDestination)
{
    TestHost host;
    // Line delivery off makes the whole image go straight to the destination.
    host.SetLineDelivery(false);
    MemoryAccessor dest(5, 5);
    ImageFilter filter(&host, -1);
    filter.ProcessRegion(dest, Rect(1, 1, 3, 3));
    EXPECT_EQ(filter.images, 1);
    // Three writes, one for each row of the 3 x 3 rectangle, all on the destination itself.
    EXPECT_EQ(dest.writeCalls, 3);
    // (3, 2) holds 10 x 2 + 3 = 23.
    EXPECT_EQ(dest.At(3, 2), 23);
}

TEST(GfxFilterHost, DefinitionAndParametersAreReplacedTogether)
{
    TestHost host("\x01id\x02" "5\x01params\x02int A; max=100; def=4;");
    ASSERT_NE(host.GetDefinition(), nullptr);
    EXPECT_EQ(host.GetDefinition()->GetId(), 5);
    host.GetParams().SetIntByName("A", 50);
    host.SetFilterDefinition("\x01id\x02" "6\x01params\x02int A; max=100; def=4; pct B; def=7;");
    EXPECT_EQ(host.GetDefinition()->GetId(), 6);
    // The 50 set for A is lost: replacing the definition rebuilds the parameters from their
    // defaults, giving A 4 and the new B 7.
    EXPECT_EQ(host.GetParams().GetIntByName("A"), 4);
    EXPECT_EQ(host.GetParams().GetIntByName("B"), 7);
    GfxHostInfo info;
    host.GetHostInfo(info);
    EXPECT_FLOAT_EQ(info.first, 0.5f);
    EXPECT_FLOAT_EQ(info.second, 1.0f);
    EXPECT_EQ(info.value, 31438);
    // The base host answers no to options and has no output accessors.
    EXPECT_FALSE(host.QueryOption(1, 2, 3));
    EXPECT_EQ(host.GetOutputAccessor(0, -1), nullptr);
}

TEST(GfxFilterHost, CreateImageFallsBackToOpaqueWhiteAndKeepsAMissingSide)
{
    TestHost host;
    host.decodable = false;
    // With no data and decoding failing, the result is opaque white; the zero side becomes 256
    // while the given height 100 is kept.
    std::unique_ptr<IxaImage> white(host.CreateImage(nullptr, 0, 100, 0));
    ASSERT_TRUE(white && white->HasPixels());
    EXPECT_EQ(white->GetWidth(), 256);
    EXPECT_EQ(white->GetHeight(), 100);
    EXPECT_TRUE(white->GetFormat() == PixelFormat(22));
    EXPECT_EQ(white->GetPixelARGB(17, 42), 0xFFFFFFFFu);

    host.decodable = true;
    const uint32_t blob[3] = {8, 1, 2};  // size word, then 8 bytes
    std::unique_ptr<IxaImage> decoded(host.CreateImage(blob, 0, 0, 0));
    ASSERT_TRUE(decoded);
    // The size given to DecodeImage comes from the blob's first word, 8, not from the 12 bytes of
    // the array.
    EXPECT_EQ(host.decodedSizes.back(), 8);
    EXPECT_EQ(decoded->GetWidth(), 10);
    EXPECT_EQ(decoded->GetHeight(), 20);
    EXPECT_EQ(decoded->GetPixelARGB(3, 3) >> 24, 0xFFu);  // made opaque
}

TEST(GfxFilterHost, SharedImagesAreCountedByKey)
{
    TestHost host;
    static const uint8_t data[16] = {};
    // The key covers data and dimensions: equal arguments share one accessor, while width 31 gets
    // its own.
    ImageAccessor* a = host.AcquireSharedImage(data, 30, 20, 16);
    ImageAccessor* b = host.AcquireSharedImage(data, 30, 20, 16);
    ImageAccessor* other = host.AcquireSharedImage(data, 31, 20, 16);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, other);
    EXPECT_EQ(a->GetWidth(), 30);
    // Two acquisitions hold a count of 2: the first release reports the image still held, the
    // second reports the last reference gone.
    EXPECT_FALSE(GfxFilterHost::ReleaseSharedImageCount(a, 1));
    EXPECT_TRUE(GfxFilterHost::ReleaseSharedImageCount(a, 1));
    host.ReleaseSharedImage(other);
    // Gone: a foreign accessor is ignored.
    EXPECT_FALSE(GfxFilterHost::ReleaseSharedImageCount(a, 1));
    int32_t index = -1;
    // The entry variant also reports the image's slot through index.
    ImageAccessor* c = host.AcquireSharedImageEntry(data, 30, 20, 16, &index);
    EXPECT_GE(index, 0);
    host.ReleaseSharedImage(c);
}

TEST(GfxFilterHost, MissingTexturesAreWhiteImagesSharedBySize)
{
    auto host = std::make_unique<TestHost>();
    // A texture name with nothing behind it gives a white image of the asked size.
    ImageAccessor* texture = host->GetResourceImage("textures\\Canvas 1", 64, 32);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 64);
    EXPECT_EQ(texture->GetHeight(), 32);
    uint8_t pixel[4] = {};
    texture->ReadPixels(5, 5, 1, pixel, nullptr);
    EXPECT_EQ(pixel[0], 0xFF);
    EXPECT_EQ(pixel[3], 0xFF);
    // The same name and size return the same image.
    EXPECT_EQ(host->GetResourceImage("textures\\Canvas 1", 64, 32), texture);
    // A different name and size return another image.
    EXPECT_NE(host->GetResourceImage("textures\\Cracks", 16, 16), texture);
}

TEST(ScalerGeometry, EnclosingRectangleMovesTheSourceAlong)
{
    TestHost host("\x01id\x02" "1\x01params\x02"
                  "double sourceX; max=-1; double sourceY; max=-1; double sourceWidth; max=-1;"
                  "double sourceHeight; max=-1; int destX; max=-1; int destY; max=-1; int destWidth; max=-1;"
                  "int destHeight; max=-1;");
    FilterParams& p = host.GetParams();
    // Destination (0.5, 1.25, 100, 80) is widened to whole pixels (0, 1, 101, 81). The source
    // grows by the same amounts at its scale of 50 / 100: x 10 - 0.5 x 0.5 = 9.75, y 20 - 0.25 x
    // 0.5 = 19.875, width 101 x 0.5 = 50.5, height 81 x 0.5 = 40.5.
    SetScalerGeometryEnclosing(p, basalt::RectD(10, 20, 50, 40), basalt::RectD(0.5, 1.25, 100, 80));
    EXPECT_EQ(p.GetIntByName("destX"), 0);
    EXPECT_EQ(p.GetIntByName("destY"), 1);
    EXPECT_EQ(p.GetIntByName("destWidth"), 101);
    EXPECT_EQ(p.GetIntByName("destHeight"), 81);
    EXPECT_DOUBLE_EQ(p.GetDoubleByName("sourceX"), 10 - 0.25);
    EXPECT_DOUBLE_EQ(p.GetDoubleByName("sourceY"), 20 - 0.125);
    EXPECT_DOUBLE_EQ(p.GetDoubleByName("sourceWidth"), 50.5);
    EXPECT_DOUBLE_EQ(p.GetDoubleByName("sourceHeight"), 40.5);
}

}  // namespace
}  // namespace gfx
