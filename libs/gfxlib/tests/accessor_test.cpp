// Image accessors: edge modes, scan-line caches, buffered and direct writes,
// and the accessor over an in-memory image.

#include <gtest/gtest.h>

#include <vector>

#include "basalt/image.h"
#include "gfxlib/imageaccessor.h"
#include "support/gfx_memory_accessor.h"

namespace gfx {
namespace {

using basalt::IxaImage;
using basalt::PixelFormat;
using basalt::Rect;
using test::MemoryAccessor;

// Distinct keys for the caches; never dereferenced.
GfxFilter* FilterKey(int n)
{
    // Four static bytes give four distinct addresses, so n must be 0 ... 3.
    static char keys[4];
    return reinterpret_cast<GfxFilter*>(&keys[n]);
}

std::vector<int> ReadRowValues(ImageAccessor& a, int32_t x, int32_t y, int32_t count)
{
    // Filled with 0xEE so that any byte the read leaves alone shows as 238.
    std::vector<uint8_t> row(static_cast<size_t>(count), 0xEE);
    a.ReadRow(x, y, count, row.data(), FilterKey(0));
    return std::vector<int>(row.begin(), row.end());
}

TEST(EdgeMapping, ModesMapIntoTheRange)
{
    struct Case {
        int32_t mode, n, a, expected;
    };
    // Wrap takes the coordinate modulo n into 0 ... n-1 (-5 in 4 gives 3). Mirror reflects without
    // repeating the edge pixel (in 4, -1 gives 1 and 4 gives 2). A one-pixel range maps -3 and 5
    // to 0, and the unknown mode 7 gives 0.
    const Case cases[] = {
        {EdgeClamp, 10, -1, 0},  {EdgeClamp, 10, 12, 9},   {EdgeClamp, 10, 5, 5},
        {EdgeWrap, 4, -1, 3},    {EdgeWrap, 4, -5, 3},     {EdgeWrap, 4, 9, 1},
        {EdgeMirror, 4, -1, 1},  {EdgeMirror, 4, -2, 2},   {EdgeMirror, 4, 4, 2},  {EdgeMirror, 4, 5, 1},
        {EdgeMirror, 4, -7, 1},  {EdgeMirror, 1, -3, 0},   {EdgeMirror, 1, 5, 0},  {EdgeMirror, 2, -1, 1},
        {7, 10, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapEdgeCoordinate(c.a, c.n, c.mode), c.expected) << c.mode << " " << c.n << " " << c.a;
}

TEST(ReadRow, ClampedRowsOutsideReadTheEdgeRows)
{
    // As the expected values show, pixel (x, y) of a MemoryAccessor holds 10 * y + x, so row 9
    // reads 90 ... 93.
    MemoryAccessor a(4, 10);
    EXPECT_EQ(ReadRowValues(a, 0, -1, 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ReadRowValues(a, 0, 12, 4), (std::vector<int>{90, 91, 92, 93}));
}

TEST(ReadRow, ColumnsOutsideFollowTheHorizontalMode)
{
    MemoryAccessor a(4, 2);
    a.SetEdgeModes(EdgeMirror, EdgeClamp);
    // Columns -2 ... 5 of a mirrored 4-pixel row: -1 -> 1, -2 -> 2, 4 -> 2, 5 -> 1.
    EXPECT_EQ(ReadRowValues(a, -2, 0, 8), (std::vector<int>{2, 1, 0, 1, 2, 3, 2, 1}));
    a.SetEdgeModes(EdgeWrap, EdgeWrap);
    // Row 3 wraps to row 1 of the two, and columns -3 ... 2 wrap to 1, 2, 3, 0, 1, 2.
    EXPECT_EQ(ReadRowValues(a, -3, 3, 6), (std::vector<int>{11, 12, 13, 10, 11, 12}));
    a.SetEdgeModes(EdgeClamp, EdgeClamp);
    EXPECT_EQ(ReadRowValues(a, 2, 0, 5), (std::vector<int>{2, 3, 3, 3, 3}));
    // Wholly outside, left and right.
    EXPECT_EQ(ReadRowValues(a, -6, 1, 3), (std::vector<int>{10, 10, 10}));
    EXPECT_EQ(ReadRowValues(a, 9, 1, 2), (std::vector<int>{13, 13}));
}

TEST(ReadRow, EdgePixelsInsideTheMiddleBlockAreCopiedNotRead)
{
    MemoryAccessor a(4, 1);
    a.SetEdgeModes(EdgeMirror, EdgeClamp);
    ReadRowValues(a, -1, 0, 6);  // the middle block covers every mirrored column
    EXPECT_EQ(a.readCalls, 1);
}

TEST(GetLines, OverlappingWindowReadsOnlyTheNewRow)
{
    MemoryAccessor a(5, 30);
    // Rows 9 ... 18 are cached. The next window, rows 10 ... 19, shares nine of them, so only row
    // 19 is read.
    uint8_t** rows = a.GetLines(Rect(0, 9, 5, 10), FilterKey(0));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(a.TotalRowReads(), 10);
    a.ResetCounts();
    rows = a.GetLines(Rect(0, 10, 5, 10), FilterKey(0));
    EXPECT_EQ(a.TotalRowReads(), 1);
    EXPECT_EQ(a.rowReads[19], 1);
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(rows[r][2], 2 + 10 * (10 + r)) << r;
}

TEST(GetLines, MovingUpReadsOnlyTheRowsAbove)
{
    MemoryAccessor a(3, 25);
    a.GetLines(Rect(1, 10, 2, 6), FilterKey(0));
    a.ResetCounts();
    // Moving from rows 10 ... 15 to 8 ... 13 needs only rows 8 and 9. The x of 1 shows in the
    // values as 1 + 10 * row.
    uint8_t** rows = a.GetLines(Rect(1, 8, 2, 6), FilterKey(0));
    EXPECT_EQ(a.TotalRowReads(), 2);
    EXPECT_EQ(a.rowReads[8], 1);
    EXPECT_EQ(a.rowReads[9], 1);
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(rows[r][0], 1 + 10 * (8 + r)) << r;
}

TEST(GetLines, CacheIsReusedOrRefilledByLayout)
{
    struct Case {
        const char* what;
        Rect second;
        int expectedReads;
    };
    // The first window is rows 4 ... 8, columns 0 ... 3. The same or a narrower window is served
    // from the cache. A wider window, a shifted x, or the disjoint rows 9 ... 13 read all five
    // rows again, and another height reads all four of its rows.
    const Case cases[] = {
        {"same rectangle", Rect(0, 4, 4, 5), 0},
        {"narrower", Rect(0, 4, 3, 5), 0},
        {"wider", Rect(0, 4, 6, 5), 5},
        {"other x", Rect(1, 4, 4, 5), 5},
        {"jump down", Rect(0, 9, 4, 5), 5},
        {"other height", Rect(0, 4, 4, 4), 4},
    };
    for (const Case& c : cases) {
        MemoryAccessor a(8, 20);
        a.GetLines(Rect(0, 4, 4, 5), FilterKey(0));
        a.ResetCounts();
        ASSERT_NE(a.GetLines(c.second, FilterKey(0)), nullptr);
        EXPECT_EQ(a.TotalRowReads(), c.expectedReads) << c.what;
    }
}

TEST(GetLines, EachFilterHasItsOwnCacheUntilItLeaves)
{
    MemoryAccessor a(4, 10);
    a.AddUser(Rect(0, 0, 4, 10), FilterKey(0));
    a.AddUser(Rect(0, 0, 4, 10), FilterKey(1));
    uint8_t** first = a.GetLines(Rect(0, 2, 4, 2), FilterKey(0));
    uint8_t** second = a.GetLines(Rect(0, 2, 4, 2), FilterKey(1));
    // Two filter keys asking for the same rows get separate row lists, and each reads both rows
    // itself.
    EXPECT_NE(first, second);
    EXPECT_EQ(a.TotalRowReads(), 4);
    a.RemoveUser(FilterKey(0));
    EXPECT_EQ(a.GetUserCount(), 1);
    a.ResetCounts();
    a.GetLines(Rect(0, 2, 4, 2), FilterKey(1));
    EXPECT_EQ(a.TotalRowReads(), 0);  // the other filter's cache survived
    a.GetLines(Rect(0, 2, 4, 2), FilterKey(0));
    // The removed filter's cache is gone, so its next request reads both rows again.
    EXPECT_EQ(a.TotalRowReads(), 2);
    a.RemoveUser(FilterKey(1));
    EXPECT_EQ(a.GetUserCount(), 0);
}

TEST(GetLines, AWiderWorkingFormatRelaysTheCacheOut)
{
    // Rows cached at one byte per pixel must not be reused (nor overrun)
    // once the working format holds eight.
    MemoryAccessor a(64, 8, PixelFormat(10));
    a.GetLines(Rect(0, 0, 64, 8), FilterKey(0));
    a.SetPixelFormat(PixelFormat(27));
    // Refilled at eight bytes per pixel, so the last byte of row 7, index 511, can only come from
    // a fresh read.
    a.pixels.assign(64 * 8 * 8, 0x5A);
    a.ResetCounts();
    uint8_t** rows = a.GetLines(Rect(0, 0, 64, 8), FilterKey(0));
    EXPECT_EQ(a.TotalRowReads(), 8);
    EXPECT_EQ(rows[7][64 * 8 - 1], 0x5A);
}

TEST(GetLines, EmptyRectangleGivesNothing)
{
    MemoryAccessor a(4, 4);
    // A zero-width rectangle or line gives nothing, while a full-width line does.
    EXPECT_EQ(a.GetLines(Rect(0, 0, 0, 3), FilterKey(0)), nullptr);
    EXPECT_EQ(a.GetLine(0, 0, 0, FilterKey(0)), nullptr);
    EXPECT_NE(a.GetLine(0, 0, 4, FilterKey(0)), nullptr);
}

TEST(BufferedWrite, EndWriteCommitsThePendingRow)
{
    MemoryAccessor a(6, 3);
    uint8_t* buffer = a.BeginWrite(1, 2, 4, FilterKey(0));
    ASSERT_NE(buffer, nullptr);
    for (int i = 0; i < 4; ++i)
        buffer[i] = static_cast<uint8_t>(200 + i);
    // BeginWrite only hands out a buffer; the accessor's write happens at EndWrite.
    EXPECT_EQ(a.writeCalls, 0);
    a.EndWrite(FilterKey(0));
    EXPECT_EQ(a.writeCalls, 1);
    EXPECT_EQ(a.At(1, 2), 200);
    EXPECT_EQ(a.At(4, 2), 203);
    a.EndWrite(FilterKey(0));  // nothing pending any more
    EXPECT_EQ(a.writeCalls, 1);
}

TEST(IxaImageAccessor, WindowOriginShiftsCoordinates)
{
    IxaImage image(8, 4, PixelFormat(10));
    image.Fill(0);
    IxaImageAccessor a(&image, 0);
    // The window origin 100, 50 is image pixel 0, 0, and the window's size, not the image's, is
    // reported.
    a.SetWindow(100, 50, 300, 200);
    EXPECT_EQ(a.GetWidth(), 300);
    EXPECT_EQ(a.GetHeight(), 200);
    const uint8_t value = 77;
    a.WritePixels(100, 50, 1, &value, nullptr);
    EXPECT_EQ(image.GetRow(0)[0], 77);
    // Pixels of the window that the image does not hold read as zero and
    // are not written.
    uint8_t row[4] = {1, 1, 1, 1};
    // Reading from 98 covers two window pixels left of the image, which read as 0, then image
    // pixels 0 and 1.
    a.ReadPixels(98, 50, 4, row, nullptr);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[2], 77);
    const uint8_t many[20] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    // Window columns 95 ... 114 on row 53 are image columns -5 ... 14 of row 3, of which the image
    // holds 0 ... 7.
    a.WritePixels(95, 53, 20, many, nullptr);
    EXPECT_EQ(image.GetRow(3)[7], 9);
}

TEST(IxaImageAccessor, DirectWritesGoIntoTheImage)
{
    IxaImage image(4, 2, PixelFormat(22));
    image.Fill(0);
    IxaImageAccessor a(&image, 0);
    uint8_t* direct = a.BeginWrite(1, 1, 2, nullptr);
    // In the image's own format, the pointer handed out lies in the image's row 1 at x = 1.
    EXPECT_EQ(direct, image.GetRow(1) + 4);
    // A second write while one is open falls back to the buffer.
    uint8_t* buffered = a.BeginWrite(0, 0, 1, nullptr);
    EXPECT_NE(buffered, image.GetRow(0));
    a.EndWrite(nullptr);
    // With another working format the write is buffered and converted.
    a.SetPixelFormat(PixelFormat(10));
    uint8_t* gray = a.BeginWrite(0, 0, 1, nullptr);
    ASSERT_NE(gray, nullptr);
    gray[0] = 255;
    a.EndWrite(nullptr);
    // A gray value of 255 converts to white in the image's red, green and blue.
    EXPECT_EQ(image.GetPixelARGB(0, 0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(IxaImageAccessor, ReadsConvertToTheWorkingFormat)
{
    IxaImage image(2, 1, PixelFormat(22));
    image.SetPixelARGB(0, 0, 0xFF102030);
    image.SetPixelARGB(1, 0, 0x80FFFFFF);
    IxaImageAccessor a(&image, 0);
    a.SetPixelFormat(PixelFormat(27));
    uint16_t px[8] = {};
    a.ReadPixels(0, 0, 2, px, nullptr);
    // 8-bit values widen by a factor of 257, so 0x30 becomes 0x3030 and 0xFF becomes 0xFFFF.
    EXPECT_EQ(px[0], 0x30 * 257);  // words B, G, R, A
    EXPECT_EQ(px[2], 0x10 * 257);
    EXPECT_EQ(px[3], 0xFFFF);
    EXPECT_EQ(px[4], 0xFFFF);
}

TEST(IxaImageAccessor, SourceLinesPointIntoTheImageOnlyWellInside)
{
    IxaImage image(10, 10, PixelFormat(10));
    image.Fill(0);
    IxaImageAccessor a(&image, 0);
    // Rows 3 ... 7 and columns 2 ... 5 lie well inside, so the list points straight into the
    // image.
    uint8_t** inside = a.GetSourceLines(Rect(2, 3, 4, 5), nullptr);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside[0], image.GetRow(3) + 2);
    EXPECT_EQ(inside[4], image.GetRow(7) + 2);
    // Ending exactly at the right edge: copied through the cache.
    uint8_t** edge = a.GetSourceLines(Rect(6, 0, 4, 2), nullptr);
    ASSERT_NE(edge, nullptr);
    EXPECT_NE(edge[0], image.GetRow(0) + 6);
    // A list not used since the last removal is dropped; a used one stays.
    a.AddUser(Rect(0, 0, 1, 1), nullptr);
    a.RemoveUser(nullptr);
    uint8_t** again = a.GetSourceLines(Rect(2, 3, 4, 5), nullptr);
    EXPECT_EQ(again[0], image.GetRow(3) + 2);
}

TEST(IxaImageAccessor, FormatMatchScoresTheImageFormat)
{
    IxaImage image(1, 1, PixelFormat(27));
    IxaImageAccessor a(&image, 0);
    // An image in the asked format scores 3, while an accessor with no image and the memory
    // accessor both score 0.
    EXPECT_EQ(a.GetFormatMatch(PixelFormat(27)), 3);
    EXPECT_EQ(IxaImageAccessor().GetFormatMatch(PixelFormat(27)), 0);
    EXPECT_EQ(MemoryAccessor(1, 1).GetFormatMatch(PixelFormat(10)), 0);
}

}  // namespace
}  // namespace gfx
