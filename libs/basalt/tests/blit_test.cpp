/*
 * Tests IxaImage drawing and copying. The cases cover raster operations on single pixels,
 * source-alpha and weighted blending, wrapping and clipping of coordinates, lines, rectangle
 * outlines and fills, and copies between images of different PixelFormat numbers. Many tests draw
 * with IxaRopXor, so a pixel drawn twice reads back as cleared, and then count the non-zero pixels
 * with CountSet. The last test checks that each bulk row copy gives the value that converting its
 * pixels one at a time through Reference gives.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "basalt/image.h"
#include "basalt/pixelconvert.h"

using namespace basalt;

namespace {

// Builds flags carrying only a weight, so a test can combine it with other flags.
uint32_t Weight(unsigned w) { return IxaDrawWithWeight(0, w); }

TEST(RasterOps, TableOfResults)
{
    struct Case {
        uint32_t op, old, drawn, expected;
    } cases[] = {
        {0, 0x11223344, 0x55667788, 0x55667788}, {1, 0x00F0F0F0, 0x00202020, 0x00FFFFFF},
        {1, 0xFF010203, 0x00010101, 0x00020304}, {2, 0x00101010, 0x00202020, 0x00000000},
        {2, 0x00302010, 0x00101010, 0x00201000}, {3, 0xFF1020FF, 0x003040FF, 0x002030FF},
        {4, 0x00F0F0F0, 0x00202020, 0x00101010}, {5, 0x00101010, 0x00202020, 0x00F0F0F0},
        {6, 0x0F0F0F0F, 0xF0000000, 0xFF0F0F0F}, {7, 0xFF00FF00, 0x0FF00FF0, 0x0F000F00},
        {8, 0xFFFF0000, 0x0F0F0F0F, 0xF0F00F0F}, {9, 0xFF808080, 0x00FF4000, 0x007F2000},
        {10, 0x80FF10A0, 0xFF2020FF, 0x802010A0}, {11, 0x80FF10A0, 0xFF2020FF, 0xFFFF20FF},
        {12, 0x12345678, 0x9ABCDEF0, 0},          {15, 0x12345678, 0x9ABCDEF0, 0},
    };
    // Each case is run both through ApplyRasterOp and through DrawPixel, so the two paths must
    // agree. The op 1 rows show channels clamping at FF (F0 plus 20) and the alpha following the
    // drawn pixel (FF old and 00 drawn give 00). Ops 12 and 15 expect 0 whatever the inputs.
    for (const auto& c : cases) {
        EXPECT_EQ(ApplyRasterOp(c.op, c.old, c.drawn), c.expected) << "op " << c.op;
        // Drawing at x 1 of a two-pixel row means the draw happens at a non-zero offset.
        IxaImage image(2, 1, PixelFormat(22));
        image.SetPixel(1, 0, c.old);
        image.DrawPixel(1, 0, c.drawn, c.op);
        EXPECT_EQ(image.GetPixel(1, 0), c.expected) << "op " << c.op;
    }
}

TEST(DrawPixel, SourceAlphaAndWeight)
{
    IxaImage image(1, 1, PixelFormat(22));
    image.SetPixel(0, 0, 0xFF804020);
    image.DrawPixel(0, 0, 0x00FFFFFF, IxaDrawSourceAlpha);
    EXPECT_EQ(image.GetPixel(0, 0), 0xFF804020u);  // alpha 0 draws nothing
    image.DrawPixel(0, 0, 0xFF102030, IxaDrawSourceAlpha);
    EXPECT_EQ(image.GetPixel(0, 0), 0xFF102030u);  // alpha 255 stores the colour
    image.SetPixel(0, 0, 0xFF000000);
    image.DrawPixel(0, 0, 0x7FFFFFFF, IxaDrawSourceAlpha);
    EXPECT_EQ(image.GetPixel(0, 0), 0xBF7F7F7Fu);  // (0 x 128 + 255 x 128) / 256, alpha mixed too
    image.SetPixel(0, 0, 0xFF000000);
    image.DrawPixel(0, 0, 0xFFFFFFFF, Weight(256));
    EXPECT_EQ(image.GetPixel(0, 0), 0xFF000000u);  // weight 256 draws nothing
    // White gets the remaining 64/256: 255 x 64 / 256 is 63.75, truncated to 0x3F. Both alphas are
    // FF, so the alpha stays FF.
    image.DrawPixel(0, 0, 0xFFFFFFFF, Weight(192));
    EXPECT_EQ(image.GetPixel(0, 0), 0xFF3F3F3Fu);  // the existing pixel keeps 192/256
}

TEST(DrawPixel, SixteenBitChannelsBlendInSixteenBits)
{
    IxaImage image(1, 1, PixelFormat(27));
    image.SetPixel64(0, 0, 0xFFFF000000000000ULL);
    // The alpha becomes (FFFF + 7FFF) / 2, which is BFFF, and each colour becomes FFFF / 2, which
    // is 7FFF, both truncated.
    image.DrawPixel64(0, 0, 0x7FFFFFFFFFFFFFFFULL, IxaDrawSourceAlpha);
    // new weight 0x8000, old weight 0x8000 of 65536
    EXPECT_EQ(image.GetPixel64(0, 0), 0xBFFF7FFF7FFF7FFFULL);
    // Source alpha 0 leaves the pixel unchanged.
    image.DrawPixel64(0, 0, 0x0000FFFFFFFFFFFFULL, IxaDrawSourceAlpha);
    EXPECT_EQ(image.GetPixel64(0, 0), 0xBFFF7FFF7FFF7FFFULL);
    // Into an 8-bit image the colour goes through 32-bit ARGB.
    IxaImage narrow(1, 1, PixelFormat(20));
    // Each 16-bit channel keeps its high byte, so 1234, 5678 and 9ABC give 12, 56 and 9A. The
    // value read back carries no alpha byte.
    narrow.DrawPixel64(0, 0, 0xFFFF123456789ABCULL, IxaDrawSourceAlpha);
    EXPECT_EQ(narrow.GetPixel(0, 0), 0x12569Au);
}

TEST(DrawPixel, WrapsOnlyWhenAsked)
{
    IxaImage image(4, 4, PixelFormat(10));
    image.Fill(0);
    // On a 4x4 image, (-1, 5) wraps to (3, 1), since -1 mod 4 is 3 and 5 mod 4 is 1. Without
    // IxaDrawWrap the pixel is dropped.
    image.DrawPixel(-1, 5, 0xFFFFFFFF, 0);
    EXPECT_EQ(image.GetPixel(3, 1), 0u);
    image.DrawPixel(-1, 5, 0xFFFFFFFF, IxaDrawWrap);
    EXPECT_EQ(image.GetPixel(3, 1), 255u);
}

int CountSet(const IxaImage& image)
{
    int n = 0;
    // Reads m_width and m_height directly and counts every pixel that reads non-zero.
    for (int y = 0; y < image.m_height; ++y)
        for (int x = 0; x < image.m_width; ++x)
            n += image.GetPixel(x, y) != 0;
    return n;
}

TEST(DrawLine, BresenhamCoversBothEndsOnce)
{
    // XOR drawing shows a pixel drawn twice as cleared.
    IxaImage image(8, 4, PixelFormat(10));
    image.Fill(0);
    // Drawn from (5, 2) back to (0, 0), this shallow line takes one pixel in each of its 6
    // columns, both ends included.
    image.DrawLine(5, 2, 0, 0, 0xFFFFFFFF, IxaRopXor);
    EXPECT_EQ(CountSet(image), 6);
    EXPECT_NE(image.GetPixel(0, 0), 0u);
    EXPECT_NE(image.GetPixel(5, 2), 0u);
    image.Fill(0);
    // A zero-length line still draws its single pixel.
    image.DrawLine(0, 0, 0, 0, 0xFFFFFFFF, IxaRopXor);
    EXPECT_EQ(CountSet(image), 1);
    image.Fill(0);
    // A steep line has one pixel per row, so rows 0..3 give 4 pixels.
    image.DrawLine(1, 3, 3, 0, 0xFFFFFFFF, IxaRopXor);  // steep, x falling as y rises
    EXPECT_EQ(CountSet(image), 4);
    EXPECT_NE(image.GetPixel(1, 3), 0u);
    EXPECT_NE(image.GetPixel(3, 0), 0u);
    image.Fill(0);
    // Only the 8 columns of row 1 are drawn, and nothing wraps into other rows.
    image.DrawLine(-100, 1, 100, 1, 0xFFFFFFFF, IxaRopXor);  // clipped, not wrapped
    EXPECT_EQ(CountSet(image), 8);
}

TEST(DrawLine, AntialiasedSplitsCoverage)
{
    IxaImage image(5, 3, PixelFormat(20));
    image.Fill(0xFF000000);
    // With slope 1/2, the ideal y at x 1 is 0.5, so the coverage splits about evenly between rows
    // 0 and 1. Each row gets at least 0x7F of the blue channel, and together they reach 255 within
    // 3.
    image.DrawLine(0, 0, 4, 2, 0xFFFFFFFF, IxaDrawAntialias);
    EXPECT_EQ(image.GetPixelARGB(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(image.GetPixelARGB(4, 2), 0xFFFFFFFFu);
    const uint32_t upper = image.GetPixel(1, 0) & 0xFF, lower = image.GetPixel(1, 1) & 0xFF;
    EXPECT_GE(upper, 0x7Fu);
    EXPECT_GE(lower, 0x7Fu);
    EXPECT_NEAR(upper + lower, 255, 3);
}

TEST(FillRect, OutlinesDrawEachPixelOnce)
{
    IxaImage image(6, 6, PixelFormat(10));
    struct Case {
        int w, h, count;
    } cases[] = {{1, 3, 3}, {3, 1, 3}, {0, 3, 0}, {3, 0, 0}, {2, 2, 4}, {4, 3, 10}, {5, 5, 16}};
    for (const auto& c : cases) {
        image.Fill(0);
        image.FillRect(1, 1, c.w, c.h, 0xFFFFFFFF, IxaRopXor);
        EXPECT_EQ(CountSet(image), c.count) << c.w << "x" << c.h;
    }
}

TEST(FillRect, FilledRectanglesClipAndConvertOnce)
{
    for (int format : {7, 9, 10, 11, 16, 20, 22, 25, 27}) {
        IxaImage image(7, 5, PixelFormat(format));
        image.Fill(0xFF000000);
        // Starting at x -3 with width 6 fills columns 0..2, and height 100 from y 2 clips to rows
        // 2..4. The checks look at column 2 against column 3, and at row 1, in every listed
        // format.
        image.FillRect(-3, 2, 6, 100, 0xFFFFFFFF, IxaDrawFilled);
        EXPECT_EQ(image.GetPixelARGB(2, 4), 0xFFFFFFFFu) << format;
        EXPECT_EQ(image.GetPixelARGB(3, 4), 0xFF000000u) << format;
        EXPECT_EQ(image.GetPixelARGB(0, 1), 0xFF000000u) << format;
    }
}

TEST(FillRect, RasterOperationsGoThroughBandsOfTheSameResult)
{
    // 300 x 300 takes one-row bands, 200 x 200 one band; both add the colour once.
    for (int size : {200, 300}) {
        IxaImage image(size, size, PixelFormat(22));
        image.Fill(0x00101010);
        // 0x101010 plus 0x010203 gives 0x111213, and alpha 0 plus 0 stays 0. A pixel added twice
        // would read 0x121416.
        image.FillRect(0, 0, size, size, 0x00010203, IxaDrawFilled | IxaRopAdd);
        EXPECT_EQ(image.GetPixel(0, 0), 0x00111213u);
        EXPECT_EQ(image.GetPixel(size - 1, size - 1), 0x00111213u);
        EXPECT_EQ(image.GetPixel(size / 2, size / 3), 0x00111213u);
    }
}

TEST(Blit, NegativeDestinationMovesTheSourceEdge)
{
    IxaImage source(5, 1, PixelFormat(10));
    for (int x = 0; x < 5; ++x)
        source.SetPixel(x, 0, 10 + x);
    IxaImage dest(5, 1, PixelFormat(10));
    dest.Fill(0);
    // Destination x -2 drops the first two source columns, so values 12, 13 and 14 land at x 0..2
    // and columns 3 and 4 stay 0.
    source.BlitTo(Rect(0, 0, 5, 1), dest, -2, 0);
    EXPECT_EQ(dest.GetPixel(0, 0), 12u);
    EXPECT_EQ(dest.GetPixel(2, 0), 14u);
    EXPECT_EQ(dest.GetPixel(3, 0), 0u);
}

TEST(Blit, ClipsToTheSourceImageToo)
{
    IxaImage source(4, 4, PixelFormat(22));
    source.Fill(0xFFABCDEF);
    IxaImage dest(10, 10, PixelFormat(22));
    dest.Fill(0);
    // The 10x10 request at (2, 2) clips to the 2x2 left in the 4x4 source, which lands at (1, 1)
    // through (2, 2): 4 pixels.
    source.BlitTo(Rect(2, 2, 10, 10), dest, 1, 1);
    EXPECT_EQ(CountSet(dest), 4);
    EXPECT_EQ(dest.GetPixel(2, 2), 0xFFABCDEFu);
    dest.Fill(0);
    // The 5x5 rect at (-3, -1) keeps source columns 0..1 and rows 0..3, which are offset 3 and 1
    // inside the rect. They land at columns 3..4 and rows 1..4, giving 8 pixels.
    source.BlitTo(Rect(-3, -1, 5, 5), dest, 0, 0);  // columns and rows before the source are skipped
    EXPECT_EQ(dest.GetPixel(2, 0), 0u);
    EXPECT_EQ(dest.GetPixel(3, 1), 0xFFABCDEFu);
    EXPECT_EQ(CountSet(dest), 2 * 4);
}

TEST(Blit, PaddingByteBecomesAlpha)
{
    IxaImage source(2, 1, PixelFormat(21));
    source.SetPixel(0, 0, 0x7F112233);
    IxaImage dest(2, 1, PixelFormat(22));
    // The source's top byte 7F comes through unchanged as the destination's alpha.
    source.DrawTo(dest, 0, 0);
    EXPECT_EQ(dest.GetPixel(0, 0), 0x7F112233u);
}

TEST(Blit, MatchingThirtyTwoBitLoops)
{
    struct Case {
        uint32_t flags, src, dst, expected;
    } cases[] = {
        {Weight(64), 0xFF000000, 0x00FFFFFF, 0xBF3F3F3F},  // the existing pixel keeps 64/256
        {IxaDrawSourceAlpha, 0x7FFFFFFF, 0x11000000, 0x117F7F7F},
        {IxaDrawSourceAlpha, 0x00FFFFFF, 0x11000000, 0x11000000},
        {IxaDrawSourceAlpha | Weight(128), 0xFFFFFFFF, 0x11000000, 0x117F7F7F},
        {IxaRopAdd, 0x00F0F0F0, 0xFF202020, 0x00FFFFFF},
        {IxaRopAdd | Weight(128), 0x00804020, 0xFF101010, 0x00503020},
        {IxaRopAdd | IxaDrawSourceAlpha, 0x7F804020, 0xFF101010, 0x00503020},
        {IxaRopAdd | IxaDrawSourceAlpha, 0x00804020, 0xFF101010, 0xFF101010},
    };
    for (const auto& c : cases) {
        IxaImage source(3, 2, PixelFormat(22));
        source.Fill(c.src);
        IxaImage dest(3, 2, PixelFormat(22));
        dest.Fill(c.dst);
        // A 2x2 block goes to x 1 of a 3x2 image, so (2, 1) is drawn and column 0 keeps its fill.
        // With IxaRopAdd and weight 128, 804020 plus 101010 gives 905030, and halfway back to
        // 101010 that gives 503020. With source alpha 7F over 11000000, the colours reach 7F and
        // the alpha stays 11.
        source.BlitTo(Rect(0, 0, 2, 2), dest, 1, 0, c.flags);
        EXPECT_EQ(dest.GetPixel(2, 1), c.expected) << std::hex << c.flags;
        EXPECT_EQ(dest.GetPixel(0, 1), c.dst);
    }
}

TEST(Blit, SourceWithoutAlphaIgnoresTheAlphaFlag)
{
    IxaImage source(1, 1, PixelFormat(21));
    source.SetPixel(0, 0, 0x00123456);
    IxaImage dest(1, 1, PixelFormat(22));
    dest.SetPixel(0, 0, 0xFFFFFFFF);
    // The flag is set, yet the source's alpha 00 hides nothing: the pixel is copied as it is.
    source.DrawTo(dest, 0, 0, IxaDrawSourceAlpha);
    EXPECT_EQ(dest.GetPixel(0, 0), 0x00123456u);
}

TEST(Blit, PackedPixelsLandExactly)
{
    IxaImage source(16, 1, PixelFormat(7));
    source.Fill(0);
    source.SetPixel(3, 0, 1);
    source.SetPixel(5, 0, 1);
    IxaImage dest(16, 1, PixelFormat(7));
    dest.Fill(0xFFFFFFFF);
    source.BlitTo(Rect(3, 0, 4, 1), dest, 9, 0);  // bits 3..6 to 9..12
    for (int x = 0; x < 16; ++x) {
        // The destination started with every pixel at 1. Columns 9..12 take source bits 3..6 (1,
        // 0, 1, 0), and every other column stays 1.
        const uint32_t expected = (x < 9 || x > 12) ? 1 : (x == 9 || x == 11) ? 1 : 0;
        EXPECT_EQ(dest.GetPixel(x, 0), expected) << x;
    }
}

TEST(Blit, BottomUpImages)
{
    IxaImage source(2, 3, PixelFormat(20), -8);
    source.Fill(0xFF000000);
    source.SetPixelARGB(1, 2, 0xFFFF0000);
    IxaImage dest(2, 3, PixelFormat(22), -8);
    // Both images pass -8 as the last argument. The marked pixel must come out at row 2 and not at
    // row 0.
    source.DrawTo(dest, 0, 0);
    EXPECT_EQ(dest.GetPixelARGB(1, 2), 0xFFFF0000u);
    EXPECT_EQ(dest.GetPixelARGB(1, 0), 0xFF000000u);
}

TEST(Blit, RgbIntoBgrSwapsBytes)
{
    IxaImage source(2, 1, PixelFormat(22));
    source.SetPixel(1, 0, 0x80112233);
    IxaImage dest(2, 1, PixelFormat(19));
    source.DrawTo(dest, 0, 0);
    // The pixel at x 1 occupies row bytes 3..5: byte 3 holds 11 and byte 5 holds 33.
    EXPECT_EQ(dest.GetRow(0)[3], 0x11);
    EXPECT_EQ(dest.GetRow(0)[5], 0x33);
}

// The row loops of the common pairs give what the single-pixel calls give.
enum class Route { Value, Value64, Argb };

uint64_t Reference(const IxaImage& s, IxaImage& d, int x, Route route)
{
    // The one-pixel image has the destination's format, so its raw 64-bit read compares directly
    // with the blit's result. Value stores the converted value through 32-bit SetPixel, Value64
    // stores all 64 bits, and Argb goes through the source pixel's ARGB.
    IxaImage one(1, 1, d.m_format);
    const uint64_t raw = s.GetPixel64(x, 0);
    switch (route) {
    case Route::Value: one.SetPixel(0, 0, static_cast<uint32_t>(ConvertPixelValue(raw, s.m_format, d.m_format))); break;
    case Route::Value64: one.SetPixel64(0, 0, ConvertPixelValue(raw, s.m_format, d.m_format)); break;
    case Route::Argb: one.SetPixelARGB(0, 0, s.GetPixelARGB(x, 0)); break;
    }
    return one.GetPixel64(0, 0);
}

TEST(Blit, RowLoopsMatchSinglePixelConversions)
{
    struct Case {
        int from, to;
        Route route;
    } cases[] = {
        {20, 27, Route::Value64}, {21, 27, Route::Value64}, {22, 27, Route::Value64}, {19, 27, Route::Value64},
        {24, 27, Route::Value64}, {25, 27, Route::Value64}, {10, 27, Route::Value64},
        {27, 20, Route::Value},   {27, 21, Route::Value},   {27, 19, Route::Value},   {28, 23, Route::Value},
        {20, 21, Route::Argb},    {21, 20, Route::Argb},    {16, 22, Route::Argb},    {22, 18, Route::Argb},
        {27, 13, Route::Value64}, {23, 27, Route::Value64},
    };
    // The fixed seed 7 makes every run use the same pixels, so a failure repeats.
    std::mt19937_64 random(7);
    for (const auto& c : cases) {
        IxaImage source(37, 1, PixelFormat(c.from));
        for (int x = 0; x < 37; ++x)
            source.SetPixel64(x, 0, random());
        // Sources of 32 bits or fewer per pixel are refilled through SetPixel with 32-bit random
        // values.
        if (source.m_format.GetBitsPerPixel() <= 32)
            for (int x = 0; x < 37; ++x)
                source.SetPixel(x, 0, static_cast<uint32_t>(random()));
        IxaImage dest(37, 1, PixelFormat(c.to));
        source.DrawTo(dest, 0, 0);
        // Each of the 37 pixels is checked on its own, so a failure reports the pair of formats
        // and the column.
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(dest.GetPixel64(x, 0), Reference(source, dest, x, c.route)) << c.from << "->" << c.to << " x " << x;
    }
}

}  // namespace
