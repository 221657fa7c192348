/*
 * Checks the image type's memory layout, pixel access and ownership. An image keeps its own bytes
 * in m_ownedBuffer, null for a view, the address of row 0 in m_firstRow and a signed byte stride
 * in m_stride, so GetRow(y) is m_firstRow plus y times the stride and a negative stride lays rows
 * out bottom-up. Tests read these fields directly and name formats by number; bytes per pixel are
 * only what the expected values imply. Failed creation returns false and leaves an image with no
 * pixels.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "basalt/image.h"
#include "basalt/pixelconvert.h"

using namespace basalt;

// Failed huge allocations must come back as null here, as they do without the
// address sanitizer, so that the image can report them.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

TEST(ImageLayout, DefaultStride)
{
    // 3 pixels of format 20 use 9 bytes (see GetBytesPerLine below) but get stride 12; one-byte
    // format 10 gives 8 for 5 pixels; format 27 at 8 bytes per pixel gives 24. Zero width means
    // stride 0 and no rows at all.
    EXPECT_EQ(IxaImage::DefaultStride(3, PixelFormat(20)), 12);
    EXPECT_EQ(IxaImage::DefaultStride(10, PixelFormat(7)), 2);
    EXPECT_EQ(IxaImage::DefaultStride(5, PixelFormat(10)), 8);
    EXPECT_EQ(IxaImage::DefaultStride(3, PixelFormat(27)), 24);
    EXPECT_EQ(IxaImage::DefaultStride(0, PixelFormat(22)), 0);
    IxaImage empty(0, 5, PixelFormat(22));
    EXPECT_FALSE(empty.HasPixels());
    EXPECT_EQ(empty.m_firstRow, nullptr);
}

TEST(ImageLayout, NegativeStrideStartsAtTheLastRowInMemory)
{
    IxaImage image;
    // 3 pixels of 4 bytes make 12-byte rows, 48 bytes in all; with stride -12 row 0 sits at offset
    // 3*12 = 36 and row 3 at offset 0.
    ASSERT_TRUE(image.CreateWithFormat(3, 4, PixelFormat(22), -12));
    EXPECT_EQ(image.m_firstRow - image.m_ownedBuffer, 36);
    EXPECT_EQ(image.GetRow(3), image.m_ownedBuffer);
    // Every byte of the 48 is reachable through the rows (ASan checks the size).
    for (int y = 0; y < 4; ++y)
        std::memset(image.GetRow(y), y, 12);
    // Row 0 was filled with 0 and covers bytes 36..47; row 3 was filled with 3 and starts at byte
    // 0.
    EXPECT_EQ(image.m_ownedBuffer[47], 0);
    EXPECT_EQ(image.m_ownedBuffer[0], 3);
}

TEST(ImageLayout, RecreatingWithTheSameByteCountKeepsTheBuffer)
{
    IxaImage image(100, 10, PixelFormat(22));
    uint8_t* buffer = image.m_ownedBuffer;
    ASSERT_NE(buffer, nullptr);
    // 100x10 and 10x100 at 4 bytes per pixel both need 4000 bytes, so the buffer is reused with
    // the new 40-byte stride; 10x101 needs 4040 and rows again start at the owned buffer.
    ASSERT_TRUE(image.CreateWithFormat(10, 100, PixelFormat(22)));
    EXPECT_EQ(image.m_ownedBuffer, buffer);
    EXPECT_EQ(image.m_stride, 40);
    ASSERT_TRUE(image.CreateWithFormat(10, 101, PixelFormat(22)));
    EXPECT_EQ(image.m_height, 101);
    EXPECT_EQ(image.m_firstRow, image.m_ownedBuffer);
}

TEST(ImageLayout, SizesBeyondMemoryAreReportedNotUsed)
{
    IxaImage image;
    // 2^30 pixels of 8 bytes make a 2^33-byte row. Each failure also resets the size fields to 0.
    EXPECT_FALSE(image.CreateWithFormat(1 << 30, 1 << 30, PixelFormat(27)));  // stride beyond 32 bits
    EXPECT_FALSE(image.HasPixels());
    EXPECT_EQ(image.m_width, 0);
    EXPECT_FALSE(image.CreateWithFormat(1 << 20, 1 << 30, PixelFormat(22)));  // 2^52 bytes
    EXPECT_FALSE(image.HasPixels());
    EXPECT_EQ(image.m_height, 0);
    EXPECT_EQ(IxaImage::New(1 << 20, 1 << 30, PixelFormat(22)), nullptr);
    // 100 pixels of 4 bytes need 400 bytes per row, more than the 8 given.
    EXPECT_FALSE(image.CreateWithFormat(100, 2, PixelFormat(22), 8));  // stride shorter than a row
    IxaImage failed(1 << 20, 1 << 30, PixelFormat(22));
    EXPECT_FALSE(failed.HasPixels());
}

TEST(ImageLayout, NewAndDelete)
{
    IxaImage* image = IxaImage::New(4, 4, PixelFormat(20));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->HasPixels());
    // Deleting also clears the caller's pointer, so the second call receives null.
    DeleteIxaImage(image);
    EXPECT_EQ(image, nullptr);
    DeleteIxaImage(image);  // null is fine
}

TEST(ImageLayout, BytesPerLineAndByteSize)
{
    EXPECT_EQ(IxaImage(10, 1, PixelFormat(7)).GetBytesPerLine(), 2u);
    EXPECT_EQ(IxaImage(3, 1, PixelFormat(20)).GetBytesPerLine(), 9u);
    EXPECT_EQ(GetImageByteSize(3, 3, PixelFormat(7)), 1);        // 9 bits -> 1.125 + 0.5
    EXPECT_EQ(GetImageByteSize(100000, 100000, PixelFormat(27)), 80000000000LL);
}

TEST(ImagePixels, PackedPixelsAndEdges)
{
    IxaImage image(16, 2, PixelFormat(7));
    // 16 one-bit pixels fill 2 bytes per row, so 4 bytes clear both rows.
    std::memset(image.m_ownedBuffer, 0, 4);
    image.m_firstRow[1] = 0x02;  // bit 1 of byte 1 = pixel 9
    EXPECT_EQ(image.GetPixel(9, 0), 1u);
    EXPECT_EQ(image.GetPixel(8, 0), 0u);
    // Pixel x is bit x%8 of byte x/8, lowest bit first: pixel 15 is bit 7 of byte 1, giving 0x80 |
    // 0x02.
    image.SetPixel(15, 0, 1);
    EXPECT_EQ(image.m_firstRow[1], 0x82);
    EXPECT_EQ(image.GetPixel(-1, 0, IxaDrawWrap), 1u);  // wraps to x = 15
    EXPECT_EQ(image.GetPixel(-1, 0), 0u);               // clamps to x = 0
    image.SetPixel(-1, 0, 1);                           // dropped
    EXPECT_EQ(image.GetPixel(0, 0), 0u);
    image.SetPixel(-16, 1, 1, IxaDrawWrap);             // wraps to (0, 1)
    EXPECT_EQ(image.GetPixel(0, 1), 1u);
    // Without wrapping, reads clamp each coordinate, so (100,100) reads the last pixel (15,1),
    // while writes outside are dropped.
    EXPECT_EQ(image.GetPixel(100, 100), image.GetPixel(15, 1));
}

TEST(ImagePixels, RawValuesInEachLayout)
{
    struct Case {
        int format;
        uint64_t value;
    } cases[] = {{9, 0xA}, {10, 0x5A}, {11, 0xBEEF}, {19, 0x123456}, {22, 0x80123456},
                 {24, 0x111122223333ULL}, {27, 0x8000111122223333ULL}};
    for (const auto& c : cases) {
        IxaImage image(3, 2, PixelFormat(c.format));
        // Formats 24 and 27 take their value through SetPixel64 only; the others get zero there
        // first and then the 32-bit SetPixel, and every value must read back unchanged through
        // GetPixel64.
        image.SetPixel64(1, 1, c.format == 24 || c.format == 27 ? c.value : 0);
        if (c.format != 24 && c.format != 27)
            image.SetPixel(1, 1, static_cast<uint32_t>(c.value));
        EXPECT_EQ(image.GetPixel64(1, 1), c.value) << c.format;
    }
}

TEST(ImagePixels, ArgbAccessRoundTrips)
{
    const uint32_t colours[] = {0xFF000000, 0xFFFFFFFF, 0xFF112233, 0x80FF8040};
    for (int format : {20, 21, 22, 24, 25, 27}) {
        IxaImage image(2, 2, PixelFormat(format));
        for (uint32_t c : colours) {
            image.SetPixelARGB(1, 0, c);
            // Formats without alpha read back with alpha 0xFF whatever was written.
            const uint32_t expected = PixelFormat(format).HasAlpha() ? c : (c | 0xFF000000);
            EXPECT_EQ(image.GetPixelARGB(1, 0), expected) << format;
        }
    }
    IxaImage deep(1, 1, PixelFormat(27));
    deep.SetPixelARGB64(0, 0, 0x1234567890ABCDEFULL);
    EXPECT_EQ(deep.GetPixelARGB64(0, 0), 0x1234567890ABCDEFULL);
    // The 32-bit read keeps the high byte of each 16-bit channel: 0x1234 to 0x12, 0x5678 to 0x56,
    // 0x90AB to 0x90, 0xCDEF to 0xCD.
    EXPECT_EQ(deep.GetPixelARGB(0, 0), 0x125690CDu);
}

TEST(ImageOwnership, ShallowAndDeepCopies)
{
    IxaImage source(4, 3, PixelFormat(22), -16);
    source.Fill(0xFF102030);
    // The second argument chooses a deep copy; false makes a view that shares the source's rows
    // without owning them.
    IxaImage view(source, false);
    IxaImage copy(source, true);
    EXPECT_EQ(view.m_firstRow, source.m_firstRow);
    EXPECT_EQ(view.m_ownedBuffer, nullptr);
    ASSERT_NE(copy.m_ownedBuffer, nullptr);
    EXPECT_EQ(copy.m_stride, 16);  // own copies are top-down
    // Only the view sees this write; the copy keeps the fill colour, also at its last pixel (3,2),
    // so every row of the bottom-up source was copied.
    source.SetPixel(2, 1, 0x11223344);
    EXPECT_EQ(view.GetPixel(2, 1), 0x11223344u);
    EXPECT_EQ(copy.GetPixel(2, 1), 0xFF102030u);
    EXPECT_EQ(copy.GetPixel(3, 2), 0xFF102030u);
}

TEST(ImageOwnership, DetachCopiesViewsOnly)
{
    IxaImage owner(5, 5, PixelFormat(10));
    uint8_t* buffer = owner.m_ownedBuffer;
    // Detaching an image that already owns its buffer keeps that buffer.
    EXPECT_TRUE(owner.Detach());
    EXPECT_EQ(owner.m_ownedBuffer, buffer);

    uint8_t pixels[2 * 8] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // A view on outside bytes with an 8-byte stride for 3 one-byte pixels; detaching copies it
    // into an owned buffer with the default 4-byte stride.
    IxaImage view(pixels, 3, 2, PixelFormat(10), 8);
    ASSERT_TRUE(view.Detach());
    EXPECT_NE(view.m_firstRow, pixels);
    EXPECT_EQ(view.m_stride, 4);
    // Pixel (2,1) was byte 1*8+2 of the array, value 11.
    EXPECT_EQ(view.GetPixel(2, 1), 11u);
}

TEST(ImageOwnership, SubImagesAreClippedToTheirSource)
{
    IxaImage source(10, 8, PixelFormat(20));
    IxaImage sub;
    sub.AttachSubImage(source, 2, 3, 4, 2);
    // Format 20 pixels take 3 bytes here, so (2,3) starts 2*3 bytes into row 3.
    EXPECT_EQ(sub.m_firstRow, source.m_firstRow + 2 * 3 + 3 * source.m_stride);
    EXPECT_EQ(sub.m_width, 4);
    EXPECT_EQ(sub.m_stride, source.m_stride);
    // x 7..17 clips to 7..10 (width 3) and y -2..3 to 0..3 (height 3), so the view starts at
    // (7,0).
    sub.AttachSubImage(source, 7, -2, 10, 5);
    EXPECT_EQ(sub.m_width, 3);
    EXPECT_EQ(sub.m_height, 3);
    EXPECT_EQ(sub.m_firstRow, source.m_firstRow + 7 * 3);
    sub.AttachSubImage(source, 12, 0, 4, 4);
    EXPECT_FALSE(sub.HasPixels());
    // Writing through a clipped view stays inside the source.
    sub.AttachSubImage(source, 8, 6, 100, 100);
    // The view is clipped to the 2x2 corner at 8..9 by 6..7, so the fill reaches (9,7) and nothing
    // beyond the source.
    sub.Fill(0xFFFFFFFF);
    EXPECT_EQ(source.GetPixelARGB(9, 7), 0xFFFFFFFFu);
}

TEST(ImageOwnership, CreateCopyFromBottomUpMemory)
{
    const uint8_t rows[3][4] = {{1, 2, 0, 0}, {3, 4, 0, 0}, {5, 6, 0, 0}};
    IxaImage image;
    // The pointer is the last row in memory and the stride -4, so image row 0 is {5,6} and row 2
    // is {1,2}.
    ASSERT_TRUE(image.CreateCopy(&rows[2][0], 2, 3, PixelFormat(10), -4));
    EXPECT_EQ(image.GetPixel(0, 0), 5u);
    EXPECT_EQ(image.GetPixel(1, 2), 2u);
}

}  // namespace
