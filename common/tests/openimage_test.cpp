/*
 * Tests for the image openers: the whole-image, block-of-lines and streamed openers, the row-block
 * layout arithmetic, out-of-memory and unrecognized-format reporting, source-file opening, the
 * byte-budgeted cached image list, and cancellation through the global progress. The fixture
 * registers a raw test codec whose pattern files have known row bytes and which counts decoded
 * rows, so tests can check both content and how much was decoded. Whole and line images are read
 * after their source file is closed, so they hold all their rows themselves. Streamed images keep
 * reading their file, so it is closed only after the image. CountedAlloc lets a test make
 * allocation fail after a set number of successes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "basalt/file.h"
#include "basalt/memory.h"
#include "common/globalprogress.h"
#include "common/openimage.h"
#include "support/logcapture.h"
#include "support/rawcodec.h"
#include "support/tempdir.h"
#include "support/testenv.h"

using basalt::IxaImage;
using basalt::PixelFormat;

namespace {

class OpenImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        commontest::EnsureToolkit();
        // Registered before every test so the .trw files written by rawcodec can be opened and
        // decoded.
        rawcodec::RegisterRawCodec();
    }
    // Each test builds its file paths under this directory with Path.
    commontest::TempDir m_dir;
};

// A file opened streamed; the image goes before its file.
struct OpenStreamed {
    explicit OpenStreamed(const std::string& path) : file(OpenSourceFile(path, ""))
    {
        // The image is opened only when the file opened; otherwise image stays empty and tests
        // check file first.
        if (file)
            image.reset(StreamedImage::Open(file, "", 1));
    }
    ~OpenStreamed()
    {
        // The image is destroyed before its file is closed because a streamed image decodes rows
        // from the file on demand.
        image.reset();
        basalt::CloseIxaFile(file);
    }
    basalt::IxaFile* file;
    std::unique_ptr<StreamedImage> image;
};

// The expected values fit floor(262144 / rowBytes) + 1, with at least one row: 262144 / 1000 gives
// 262, plus one is 263. A row of exactly 262144 bytes gives 2, and one byte more gives 1.
TEST(LineImageLayout, RowsPerBlockFollowsTheBlockBudget)
{
    const struct {
        int64_t rowBytes;
        int32_t rowsPerBlock;
    } cases[] = {{1000, 263}, {262144, 2}, {262145, 1}, {1000000, 1}, {1, 262145}};
    for (const auto& c : cases)
        EXPECT_EQ(LineImage::RowsPerBlock(c.rowBytes), c.rowsPerBlock) << c.rowBytes;
}

TEST(LineImageLayout, BlockCountAndRowAddresses)
{
    // 526 rows of 1000 bytes: 2 full blocks of 263 rows, and one more because
    // the height is a multiple of the rows per block.
    LineImage* image = LineImage::New(1000, 526, PixelFormat(basalt::PixelFormatGray8));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBlockCount(), 3u);
    // Rows 263 and 264 share the second block, so the next row starts one row size, 1000 bytes,
    // further on.
    EXPECT_EQ(image->GetRow(263) - image->GetRow(263 + 1), -1000);
    // Gray8 has one byte per pixel, so column 5 is 5 bytes into its row.
    EXPECT_EQ(image->GetPixelAddress(5, 264), image->GetRow(264) + 5);
    // A new image has no resolution set.
    EXPECT_EQ(image->GetXResolution(), 0.0);
    delete image;
}

int g_allocationsLeft = 0;
void* CountedAlloc(uint64_t bytes)
{
    // Post-decrement: with a count of 2 the first two calls succeed and the third and later ones
    // return null.
    if (g_allocationsLeft-- <= 0)
        return nullptr;
    return basalt::MemAlloc(bytes);
}

TEST(LineImageLayout, FailedBlockAllocationGivesNull)
{
    // 1000 rows at 263 rows per block need at least four blocks, so two allowed allocations cannot
    // cover them and New must give null.
    g_allocationsLeft = 2;
    EXPECT_EQ(LineImage::New(1000, 1000, PixelFormat(basalt::PixelFormatGray8), CountedAlloc), nullptr);
}

TEST_F(OpenImageTest, WholeAndLineImagesHoldTheDecodedRows)
{
    const std::string path = m_dir.Path("a.trw");
    const PixelFormat rgb(basalt::PixelFormatRgb24);
    // 37 RGB24 pixels make 111 bytes per row, which is the stride used to index rows below.
    const std::vector<uint8_t> rows = rawcodec::WritePatternFile(path, 37, 300, rgb);
    for (bool whole : {true, false}) {
        basalt::IxaFile* file = OpenSourceFile(path, "");
        ASSERT_NE(file, nullptr);
        IxaImage* image = whole ? OpenWholeImage(file, "") : nullptr;
        LineImage* lines = whole ? nullptr : OpenLineImage(file, "");
        // Closed before any row is read, so both image kinds must already hold every decoded row.
        basalt::CloseIxaFile(file);
        ASSERT_TRUE(image || lines);
        for (int y = 0; y < 300; ++y) {
            const uint8_t* row = whole ? image->GetRow(y) : lines->GetRow(y);
            ASSERT_EQ(std::memcmp(row, &rows[size_t(y) * 111], 111), 0) << "row " << y << " whole " << whole;
        }
        delete image;
        delete lines;
    }
}

// A large source streams: rows come decoded in order from a window of the
// latest, rows that left it are refused (the cache then decodes the image
// whole); a file cut off part-way gives its missing rows empty with the
// damage named, and fails only when no row at all can be read.
TEST_F(OpenImageTest, AStreamedImageHoldsOnlyAWindowOfTheLatestRows)
{
    const std::string path = m_dir.Path("a.trw");
    const PixelFormat rgb(basalt::PixelFormatRgb24);
    const std::vector<uint8_t> rows = rawcodec::WritePatternFile(path, 37, 300, rgb);
    {
        OpenStreamed whole(path);
        ASSERT_NE(whole.file, nullptr);
        StreamedImage* image = whole.image.get();
        ASSERT_NE(image, nullptr);
        // This 300-row image gets only the minimum window.
        EXPECT_EQ(image->GetWindowRows(), StreamedImage::kMinWindowRows);
        EXPECT_EQ(image->GetWidth(), 37);
        EXPECT_EQ(image->GetHeight(), 300);
        const uint64_t decodedBefore = rawcodec::DecodedRowCount();
        // Steps 0, 7, …, 294, so rows 0 to 294 are decoded, 295 in all.
        for (int y = 0; y < 300; y += 7) {
            const uint8_t* row = image->GetRow(y);
            ASSERT_NE(row, nullptr) << y;
            ASSERT_EQ(std::memcmp(row, &rows[size_t(y) * 111], 111), 0) << "row " << y;
        }
        EXPECT_EQ(rawcodec::DecodedRowCount() - decodedBefore, 295u);  // each row once, up to the last asked
        // The window holds the last kMinWindowRows decoded rows, ending at 294, so this is the
        // oldest still held.
        const int oldest = 295 - StreamedImage::kMinWindowRows;
        EXPECT_NE(image->GetRow(oldest), nullptr);
        EXPECT_FALSE(image->IsBehind(oldest));
        EXPECT_EQ(image->GetRow(oldest - 1), nullptr);
        EXPECT_TRUE(image->IsBehind(oldest - 1));
        // Row 300 is past the height: null, yet not counted as behind.
        EXPECT_EQ(image->GetRow(300), nullptr);
        EXPECT_FALSE(image->HasFailed());
    }

    std::vector<uint8_t> cut = rawcodec::MakeRawFile(37, 300, rgb, rows);
    // Drops the bytes of the last 200 rows, so only rows 0 to 99 remain in the file.
    cut.resize(cut.size() - 200 * 111);
    rawcodec::WriteFile(path, cut);
    {
        OpenStreamed damaged(path);
        ASSERT_NE(damaged.file, nullptr);
        StreamedImage* image = damaged.image.get();
        ASSERT_NE(image, nullptr);
        // As the whole-image opener: the rows that cannot be read are empty,
        // the damage is named once, and the image has not failed.
        commontest::LogCapture log;
        EXPECT_NE(image->GetRow(99), nullptr);
        EXPECT_EQ(image->GetDamage(), "");
        const std::vector<uint8_t> empty(111, 0);
        // Rows 100 onward are past the cut and come back zero-filled rather than null.
        for (int y : {100, 150, 299}) {
            const uint8_t* row = image->GetRow(y);
            ASSERT_NE(row, nullptr) << y;
            EXPECT_EQ(std::memcmp(row, empty.data(), 111), 0) << y;
        }
        EXPECT_FALSE(image->HasFailed());
        EXPECT_NE(image->GetDamage(), "");
        wxLog::FlushActive();
        // The damage is logged once, as a warning naming both the damage and the file.
        ASSERT_EQ(log.records.size(), 1u) << log.Joined();
        EXPECT_EQ(log.records[0].level, wxLOG_Warning);
        EXPECT_TRUE(log.Contains(image->GetDamage())) << log.Joined();
        EXPECT_TRUE(log.Contains(path)) << log.Joined();
    }

    // No readable row at all: the image fails once its last row was tried.
    cut.resize(cut.size() - 100 * 111);
    rawcodec::WriteFile(path, cut);
    {
        OpenStreamed empty(path);
        ASSERT_NE(empty.file, nullptr);
        StreamedImage* image = empty.image.get();
        ASSERT_NE(image, nullptr);
        commontest::LogCapture log;
        // Even with no readable row, each row up to 298 still comes back empty; failure is decided
        // only when the last row, 299, has been tried. Afterwards that row stays null.
        EXPECT_NE(image->GetRow(298), nullptr);
        EXPECT_FALSE(image->HasFailed());
        EXPECT_EQ(image->GetRow(299), nullptr);
        EXPECT_TRUE(image->HasFailed());
        EXPECT_EQ(image->GetRow(299), nullptr);
    }
}

TEST_F(OpenImageTest, FailingAllocationGivesTheOutOfMemoryMessage)
{
    const std::string path = m_dir.Path("big.trw");
    // 40000 × 30000 × 3 bytes is 3,600,000,000 bytes, which divided by 2^30 gives the 3.35
    // expected in the message. The file holds only a header because allocation fails before any
    // row is read.
    rawcodec::WriteHeaderOnlyFile(path, 40000, 30000, PixelFormat(basalt::PixelFormatRgb24));
    for (bool whole : {true, false}) {
        commontest::LogCapture log;
        // Zero allowed allocations make the first one fail for either opener.
        g_allocationsLeft = 0;
        basalt::IxaFile* file = OpenSourceFile(path, "");
        ASSERT_NE(file, nullptr);
        void* result = whole ? static_cast<void*>(OpenWholeImage(file, "", CountedAlloc))
                             : static_cast<void*>(OpenLineImage(file, "", CountedAlloc));
        basalt::CloseIxaFile(file);
        EXPECT_EQ(result, nullptr);
        ASSERT_EQ(log.records.size(), 1u) << log.Joined();
        const std::string expected = std::string(whole ? "3.35 GB, " : "3.35 GB of lines, ") + "40000 x 30000 pixels)";
        EXPECT_EQ(log.records[0].text.rfind("Out of memory (allocating 3", 0), 0u) << log.records[0].text;
        EXPECT_NE(log.records[0].text.find(expected), std::string::npos) << log.records[0].text;
        EXPECT_EQ(log.records[0].function, "_DoOpen");
        EXPECT_EQ(log.records[0].level, wxLOG_Error);
    }
}

TEST_F(OpenImageTest, UnknownContentIsReportedAsUnrecognized)
{
    const std::string path = m_dir.Path("junk.bin");
    // 64 repeated bytes that the test expects no registered codec to recognize.
    rawcodec::WriteFile(path, std::vector<uint8_t>(64, 0x5A));
    commontest::LogCapture log;
    basalt::IxaFile* file = OpenSourceFile(path, "");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(OpenWholeImage(file, ""), nullptr);
    basalt::CloseIxaFile(file);
    EXPECT_TRUE(log.Contains("Unrecognized file format")) << log.Joined();
}

TEST_F(OpenImageTest, PluginSourceIsAnEmptyMemoryFileAndMissingFilesGiveNull)
{
    // With the "plugin" source name an empty file comes back even for a path that does not exist.
    basalt::IxaFile* file = OpenSourceFile("/nowhere/x.jpg", "plugin");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Length(), 0);
    basalt::CloseIxaFile(file);
    // With an empty source name a missing file gives null.
    EXPECT_EQ(OpenSourceFile(m_dir.Path("missing.trw"), ""), nullptr);
}

// An image of the given byte size that owns no pixels (the list only counts them).
IxaImage* FakeImage(int64_t bytes)
{
    static uint8_t pixel[4];
    // Every fake shares this static buffer and must never be read. With width and stride 1024 and
    // height bytes / 1024, the counted size equals bytes for multiples of 1024.
    return new IxaImage(pixel, 1024, int(bytes / 1024), PixelFormat(basalt::PixelFormatGray8), 1024);
}

TEST_F(OpenImageTest, ListPushesOutTheOldestUntilTheNewImageFits)
{
    const std::string path = m_dir.Path("a.trw");
    // Written so the path names a real file with a modification time for the entries.
    rawcodec::WriteHeaderOnlyFile(path, 1, 1, PixelFormat(basalt::PixelFormatGray8));
    const int64_t MiB = 1 << 20;
    CachedImageList list;
    for (int i = 0; i < 5; ++i)
        list.Add(path, "", FakeImage(8 * MiB));  // 40 MiB
    // 40 + 10 = 50 MiB is over the 42 MiB budget, so the oldest 8 MiB image goes, leaving 42 MiB
    // in five images.
    list.Add(path, "", FakeImage(10 * MiB));
    EXPECT_EQ(list.GetTotalBytes(), 42 * MiB);  // exactly the budget is allowed
    EXPECT_EQ(list.GetCount(), 5u);
    // 43 MiB is over budget, so the oldest 8 MiB image goes, leaving 35 MiB.
    list.Add(path, "", FakeImage(1 * MiB));
    EXPECT_EQ(list.GetTotalBytes(), 35 * MiB);
    list.Add(path, "", FakeImage(50 * MiB));  // larger than the budget: held alone
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetTotalBytes(), 50 * MiB);
}

TEST_F(OpenImageTest, FindMatchesPathAndModificationTime)
{
    const std::string path = m_dir.Path("a.trw");
    rawcodec::WriteHeaderOnlyFile(path, 1, 1, PixelFormat(basalt::PixelFormatGray8));
    CachedImageList list;
    // A hit needs the same path, the same empty source name and an unchanged modification time.
    list.Add(path, "", FakeImage(1024));
    CachedImage* entry = list.Find(path, "");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(CachedImageList::IsUsable(entry));
    EXPECT_EQ(list.Find(path, "plugin"), nullptr);
    EXPECT_EQ(list.Find("", ""), nullptr);
    // A changed file is decoded again.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    EXPECT_EQ(list.Find(path, ""), nullptr);
    // Named sources never enter a findable entry.
    list.Add(path, "plugin", FakeImage(1024));
    EXPECT_EQ(list.Find(path, "plugin"), nullptr);
}

}  // namespace

namespace {

// The clock jumps ahead at every reading, so the dialog appears at once;
// the dialog reports the user's cancel at its first update.
class JumpingStopwatch : public GlobalProgress::Stopwatch {
public:
    // Each reading advances 2000 ms, so any elapsed-time check sees time pass at once; m_now is
    // mutable because TimeMs is const.
    int64_t TimeMs() const override { return m_now += 2000; }

private:
    mutable int64_t m_now = 0;
};

class CancellingDialog : public GlobalProgress::Dialog {
public:
    // Update and Pulse return false and WasCancelled is true, so the first update reports a
    // cancel.
    bool Update(int, const wxString&) override { return false; }
    bool Pulse(const wxString&) override { return false; }
    bool WasCancelled() const override { return true; }
};

TEST_F(OpenImageTest, CancellingTheProgressYieldsNoImage)
{
    const std::string path = m_dir.Path("c.trw");
    rawcodec::WritePatternFile(path, 50, 400, PixelFormat(basalt::PixelFormatGray8));
    GlobalProgress::Enable();
    GlobalProgress::SetStopwatchFactory([] { return std::make_unique<JumpingStopwatch>(); });
    GlobalProgress::SetDialogFactory([](const wxString&, const wxString&, int, bool) {
        return std::unique_ptr<GlobalProgress::Dialog>(new CancellingDialog);
    });
    const uint64_t before = rawcodec::DecodedRowCount();
    basalt::IxaFile* file = OpenSourceFile(path, "");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(OpenWholeImage(file, ""), nullptr);
    basalt::CloseIxaFile(file);
    // Fewer than all 400 rows decoded shows the open stopped early. The progress must also be
    // finished afterwards.
    EXPECT_LT(rawcodec::DecodedRowCount() - before, 400u);
    EXPECT_FALSE(GlobalProgress::IsRunning());
    // Clears both factories so these stubs do not stay installed after the test.
    GlobalProgress::SetDialogFactory(nullptr);
    GlobalProgress::SetStopwatchFactory(nullptr);
}

}  // namespace
