// Area resampling: 22.10 box sums and averages, the path each request takes,
// clipping to both images, flat images staying flat, and in-place
// conversion and resizing.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "basalt/geometry.h"
#include "basalt/image.h"
#include "basalt/pixelconvert.h"
#include "basalt/pixelformat.h"
#include "support/image_fill.h"

namespace basalt {
namespace {

// Reference formats: averages from 8-bit sources are widened from kArgb32 to kArgb64 before
// drawing into deeper destinations.
const PixelFormat kArgb32(PixelFormatArgb32);
const PixelFormat kArgb64(PixelFormatArgb64);

using test::FillRandom;
using test::FillRaw;

// Compares raw 64-bit pixel values over a's size, so it works for every format; b must be at least
// as large as a.
int CountDifferences(const IxaImage& a, const IxaImage& b)
{
    int n = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            n += a.GetPixel64(x, y) != b.GetPixel64(x, y);
    return n;
}

// Truncated mean of each channel of a bw x bh block of 32-bit pixels.
uint32_t BlockMean(const IxaImage& s, int x0, int y0, int bw, int bh)
{
    // Channel sums stay far below 2^32 for the block sizes used, and k = 0 reads the lowest byte;
    // the division truncates, so values 1, 2, 2, 2 average to 1.
    uint32_t sum[4] = {0, 0, 0, 0};
    for (int y = y0; y < y0 + bh; ++y)
        for (int x = x0; x < x0 + bw; ++x)
            for (int k = 0; k < 4; ++k)
                sum[k] += (s.GetPixel(x, y) >> (8 * k)) & 0xFF;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= (sum[k] / (bw * bh)) << (8 * k);
    return v;
}

// The general path drawn pixel by pixel through the single-box averages.
void ReferenceAreaResample(const IxaImage& s, const RectF& src, IxaImage& d, int dx, int dy, int dw, int dh,
                           uint32_t flags)
{
    // Source pixels per destination pixel on each axis; the loop below places boxes in 22.10
    // units, 1024 per pixel.
    const double sx = double(src.width) / dw, sy = double(src.height) / dh;
    if (!s.GetFormat().HasAlpha())
        flags &= ~uint32_t(IxaDrawSourceAlpha);
    for (int i = 0; i < dh; ++i)
        for (int j = 0; j < dw; ++j) {
            const int x0 = int(src.x * 1024) + int(j * 1024 * sx);
            // Box widths are differences of truncated edges, so neighbouring boxes tile without
            // gaps or overlap: for 100 source pixels into 30, sx is 3.333 and the first boxes are
            // 3413, 3413 and 3414 units wide.
            const int w = int((j + 1) * 1024 * sx) - int(j * 1024 * sx);
            const int y0 = int(src.y * 1024) + int(i * 1024 * sy);
            const int h = int((i + 1) * 1024 * sy) - int(i * 1024 * sy);
            // Sources of up to 8 bits per channel are averaged as 32-bit ARGB and widened only
            // when the destination is deeper; deeper sources are averaged in their own format,
            // then converted to 64-bit ARGB.
            if (s.GetFormat().GetBitsPerChannel() <= 8) {
                const uint32_t argb = s.AreaAverageARGB(x0, y0, w, h);
                if (d.GetFormat().GetBitsPerChannel() <= 8)
                    d.DrawPixel(dx + j, dy + i, argb, flags);
                else
                    d.DrawPixel64(dx + j, dy + i, ConvertPixelValue(argb, kArgb32, kArgb64), flags);
            } else {
                d.DrawPixel64(dx + j, dy + i, ConvertPixelValue(s.AreaAverage64(x0, y0, w, h), s.GetFormat(), kArgb64),
                              flags);
            }
        }
}

// --- box sums and averages --------------------------------------------------

TEST(SumRowARGB, WeighsPartialAndWholePixels)
{
    IxaImage s(3, 1, kArgb32);
    s.SetPixel(0, 0, 0xFF00000A);
    s.SetPixel(1, 0, 0xFF000014);
    s.SetPixel(2, 0, 0xFF00001E);
    struct Case {
        int x0, width;
        int64_t blue, total;
    };
    // Blue values are 10, 20 and 30; each pixel is weighted by the 1/1024 units the span covers,
    // and the return value is the total weight, so the first case sums 512 × 10 + 1024 × 20 + 512
    // × 30 over a weight of 2048.
    const Case cases[] = {
        {512, 2048, 512 * 10 + 1024 * 20 + 512 * 30, 2048},  // half, whole, half
        {0, 1024, 1024 * 10, 1024},
        {1024 + 256, 256, 256 * 20, 256},    // inside one pixel
        {-1024, 2048, 2048 * 10, 2048},      // left of the image reads the edge pixel
        {2048, 3072, 3072 * 30, 3072},       // right of it likewise
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Seeding the sums with 7 checks that SumRowARGB sets them rather than adding to them,
        // even for a zero-width span.
        int64_t sums[4] = {7, 7, 7, 7};
        EXPECT_EQ(s.SumRowARGB(c.x0, c.width, 0, sums), c.total) << c.x0 << "+" << c.width;
        EXPECT_EQ(sums[0], c.blue) << c.x0 << "+" << c.width;
        // Every pixel is opaque, so the alpha sum is 255 times the total weight.
        EXPECT_EQ(sums[3], 255 * c.total) << c.x0 << "+" << c.width;
    }
}

TEST(AreaAverageARGB, AveragesTheBox)
{
    IxaImage s(3, 3, kArgb32);
    // Random surroundings make any read outside the box show up in the result.
    FillRandom(s, 1);
    s.SetPixel(1, 0, 0x0A141E28);
    s.SetPixel(1, 1, 0x15202B36);
    EXPECT_EQ(s.AreaAverageARGB(1024, 1024, 1024, 1024), s.GetPixel(1, 1));
    // The box covers pixels (1,0) and (1,1); each channel is halved with truncation, e.g. 0x0A +
    // 0x15 = 0x1F gives 0x0F and 0x28 + 0x36 = 0x5E gives 0x2F.
    EXPECT_EQ(s.AreaAverageARGB(1024, 0, 1024, 2048), 0x0F1A242Fu);  // two whole rows, truncated
    // A box with no width or no height is expected to average to 0.
    EXPECT_EQ(s.AreaAverageARGB(1024, 0, 0, 2048), 0u);
    EXPECT_EQ(s.AreaAverageARGB(1024, 0, 1024, 0), 0u);
}

TEST(AreaAverage64, AveragesSixteenBitLanes)
{
    IxaImage s(2, 1, kArgb64);
    s.SetPixel64(0, 0, 0xFFFF000100020003u);
    s.SetPixel64(1, 0, 0x0001FFFF00040006u);
    // Each 16-bit lane is averaged on its own: 0xFFFF + 0x0001 gives 0x8000 without carrying into
    // the next lane, and 0x0003 + 0x0006 truncates to 0x0004.
    EXPECT_EQ(s.AreaAverage64(0, 0, 2048, 1024), 0x8000800000030004u);
    EXPECT_EQ(s.AreaAverage64(0, 0, 1024, 1024), 0xFFFF000100020003u);
}

// --- the path each request takes ---------------------------------------------

TEST(ResampleWholeTo, HalvingAveragesTwoByTwoBlocks)
{
    IxaImage s(100, 100, kArgb32);
    FillRandom(s, 2);
    IxaImage d(50, 50, kArgb32);
    // Every destination pixel should equal the truncated mean of the 2 x 2 block at twice its
    // coordinates.
    s.ResampleWholeTo(d, 0, 0, 50, 50, 0);
    int wrong = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            wrong += d.GetPixel(x, y) != BlockMean(s, 2 * x, 2 * y, 2, 2);
    EXPECT_EQ(wrong, 0);
}

TEST(ResampleWholeTo, OtherRatiosAverageTheirBoxes)
{
    IxaImage s(100, 100, kArgb32);
    FillRandom(s, 3);
    IxaImage d(30, 30, kArgb32), expected(30, 30, kArgb32);
    // 100 to 30 is not a whole ratio, so the result is compared with the pixel-by-pixel reference
    // instead of block means.
    s.ResampleWholeTo(d, 0, 0, 30, 30, 0);
    ReferenceAreaResample(s, RectF(0, 0, 100, 100), expected, 0, 0, 30, 30, 0);
    EXPECT_EQ(CountDifferences(d, expected), 0);
}

TEST(ResampleWholeTo, SameSizeCopiesAndEnlargingStretches)
{
    IxaImage s(100, 100, kArgb32);
    FillRandom(s, 4);
    IxaImage same(100, 100, kArgb32);
    // Equal sizes must reproduce the source exactly.
    s.ResampleWholeTo(same, 0, 0, 100, 100, 0);
    EXPECT_EQ(CountDifferences(same, s), 0);

    for (const uint32_t kernel : {0u, uint32_t(IxaDrawKernelCubic)}) {
        IxaImage big(200, 200, kArgb32), stretched(200, 200, kArgb32);
        // Enlarging is expected to give exactly what StretchWholeTo gives with the same kernel
        // flag, for both the default and the cubic kernel.
        s.ResampleWholeTo(big, 0, 0, 200, 200, kernel);
        s.StretchWholeTo(stretched, 0, 0, 200, 200, kernel);
        EXPECT_EQ(CountDifferences(big, stretched), 0) << "kernel " << kernel;
    }
}

// Sizes are chosen so each axis shrinks by a power-of-two factor: 64 x 16 into 8 x 8 uses 8 x 2
// blocks, and 40 x 24 into 10 x 24 uses 4 x 1.
struct BlockCase {
    int formatId;
    int sw, sh, dw, dh;
};

TEST(AreaResampleTo, PowerOfTwoReductionsAverageBlocks)
{
    const BlockCase cases[] = {{PixelFormatArgb32, 64, 16, 8, 8},   {PixelFormatArgb32, 16, 16, 16, 4},
                               {PixelFormatArgb32, 40, 24, 10, 24}, {PixelFormatRgb32, 24, 24, 3, 3},
                               {PixelFormatCmyk32, 32, 8, 16, 1}};
    for (const BlockCase& c : cases) {
        // The source is padded by 3 columns and 2 rows and the rectangle starts at (3, 2), so the
        // block path has to honour the rectangle's origin.
        IxaImage s(c.sw + 3, c.sh + 2, PixelFormat(c.formatId));
        FillRandom(s, 5);
        IxaImage d(c.dw, c.dh, PixelFormat(c.formatId));
        s.AreaResampleTo(RectF(3, 2, float(c.sw), float(c.sh)), d, 0, 0, c.dw, c.dh, 0);
        // bw and bh are whole block sizes; BlockMean averages each byte on its own, so the same
        // check serves the RGB and CMYK layouts.
        const int bw = c.sw / c.dw, bh = c.sh / c.dh;
        int wrong = 0;
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x)
                wrong += d.GetPixel(x, y) != BlockMean(s, 3 + x * bw, 2 + y * bh, bw, bh);
        EXPECT_EQ(wrong, 0) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
    }
}

TEST(AreaResampleTo, BlockMeansBlendByTheirAlpha)
{
    IxaImage s(4, 2, kArgb32);
    s.SetPixel(0, 0, 0x00FFFFFF);  // a transparent block leaves the destination
    s.SetPixel(1, 0, 0x00FFFFFF);
    s.SetPixel(0, 1, 0x00FFFFFF);
    s.SetPixel(1, 1, 0x00FFFFFF);
    s.SetPixel(2, 0, 0x80FF0000);  // mean alpha 0x7F over 0x00000080
    s.SetPixel(3, 0, 0x80FF0000);
    s.SetPixel(2, 1, 0x7EFF0000);
    s.SetPixel(3, 1, 0x7EFF0000);
    IxaImage d(2, 1, kArgb32);
    d.Fill(0x40000080);
    s.ResampleWholeTo(d, 0, 0, 2, 1, IxaDrawSourceAlpha);
    EXPECT_EQ(d.GetPixel(0, 0), 0x40000080u);
    // c = 0x80: R = 255 x 128 / 256, B = 128 x 128 / 256; destination alpha kept
    EXPECT_EQ(d.GetPixel(1, 0), 0x407F0040u);
}

// --- clipping to both images ---------------------------------------------------

TEST(AreaResampleTo, BlockPathClipsToTheDestination)
{
    IxaImage s(100, 100, kArgb32);
    FillRandom(s, 6);
    IxaImage d(40, 40, kArgb32);
    d.Fill(0x01020304);
    // Offset (-10, -5) clips 10 columns and 5 rows off the top left, so destination x takes the
    // block at source column 2(x + 10); the 50 x 50 target also runs past the right and bottom
    // edges.
    s.ResampleWholeTo(d, -10, -5, 50, 50, 0);  // sticks out on every side
    int wrong = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            wrong += d.GetPixel(x, y) != BlockMean(s, 2 * (x + 10), 2 * (y + 5), 2, 2);
    EXPECT_EQ(wrong, 0);

    IxaImage corner(40, 40, kArgb32);
    corner.Fill(0x01020304);
    // Placed at (30, 35), only a 10 x 5 corner is drawn; every other pixel must keep its fill.
    s.ResampleWholeTo(corner, 30, 35, 50, 50, 0);
    wrong = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 30 && y >= 35;
            wrong += corner.GetPixel(x, y) != (inside ? BlockMean(s, 2 * (x - 30), 2 * (y - 35), 2, 2) : 0x01020304u);
        }
    EXPECT_EQ(wrong, 0);
}

// Blocks that would reach past the source are averaged with edge reads, as
// the general path does, instead of reading outside the buffer.
TEST(AreaResampleTo, SourceRectangleBeyondTheSourceReadsItsEdge)
{
    struct Case {
        RectF src;
        int dw, dh;
    };
    // Rectangles run past the right and bottom edges, start left of and above the source, or do
    // both with fractional edges; every case must match the reference.
    const Case cases[] = {{RectF(60, 60, 100, 100), 50, 50},
                          {RectF(-20, -8, 100, 40), 50, 20},
                          {RectF(90, 0, 20, 100), 5, 25},
                          {RectF(-2.5f, -1.25f, 130, 120), 37, 41}};
    IxaImage s(100, 100, kArgb32);
    FillRandom(s, 7);
    for (const Case& c : cases) {
        IxaImage d(c.dw, c.dh, kArgb32), expected(c.dw, c.dh, kArgb32);
        s.AreaResampleTo(c.src, d, 0, 0, c.dw, c.dh, 0);
        ReferenceAreaResample(s, c.src, expected, 0, 0, c.dw, c.dh, 0);
        EXPECT_EQ(CountDifferences(d, expected), 0) << c.src.x << "," << c.src.y;
    }
}

// --- the general path on whole lines --------------------------------------------

TEST(AreaResampleTo, GeneralPathMatchesSingleBoxAverages)
{
    struct Case {
        int from, to;
        RectF src;
        int dx, dy, dw, dh;
        uint32_t flags;
    };
    // Cases mix fractional rectangles, negative and positive destination offsets, source-alpha and
    // additive drawing, enlarging on one axis while reducing on the other, and conversions between
    // depths from 4 to 16 bits per channel.
    const Case cases[] = {
        {PixelFormatArgb32, PixelFormatArgb32, RectF(0.5f, 0.25f, 45.5f, 30.1f), 0, 0, 13, 11, 0},
        {PixelFormatArgb32, PixelFormatArgb32, RectF(0, 0, 47, 31), -3, -2, 20, 17, IxaDrawSourceAlpha},
        {PixelFormatArgb32, PixelFormatArgb32, RectF(0, 0, 47, 31), 2, 1, 20, 17, IxaRopAdd},
        {PixelFormatArgb32, PixelFormatArgb32, RectF(0, 0, 47, 31), 0, 0, 94, 10, 0},  // wider, lower
        {PixelFormatRgb24, PixelFormatArgb32, RectF(1, 1, 40, 30), 0, 0, 11, 7, 0},
        {PixelFormatRgb565, PixelFormatRgb24, RectF(0, 0, 47, 31), 0, 0, 9, 9, 0},
        {PixelFormatGray4, PixelFormatGray8, RectF(0, 0, 47, 31), 0, 0, 9, 9, 0},
        {PixelFormatArgb64, PixelFormatArgb64, RectF(0.5f, 0.25f, 45.5f, 30.1f), 0, 0, 13, 11, 0},
        {PixelFormatArgb64, PixelFormatArgb32, RectF(0, 0, 47, 31), 0, 0, 20, 3, IxaDrawSourceAlpha},
        {PixelFormatRgb48, PixelFormatRgb48, RectF(0, 0, 47, 31), 0, 0, 5, 30, 0},
        {PixelFormatGray16, PixelFormatArgb64, RectF(0, 0, 47, 31), 0, 0, 7, 7, 0},
        {PixelFormatArgb32, PixelFormatArgb64, RectF(0, 0, 47, 31), 0, 0, 7, 7, 0},
    };
    for (const Case& c : cases) {
        IxaImage s(47, 31, PixelFormat(c.from));
        FillRandom(s, 8);
        // The 16 x 15 destination is smaller than several requests, so clipping is exercised; both
        // images get the same random fill, so untouched and blended pixels compare equal.
        IxaImage d(16, 15, PixelFormat(c.to)), expected(16, 15, PixelFormat(c.to));
        FillRandom(d, 9);
        FillRandom(expected, 9);
        s.AreaResampleTo(c.src, d, c.dx, c.dy, c.dw, c.dh, c.flags);
        ReferenceAreaResample(s, c.src, expected, c.dx, c.dy, c.dw, c.dh, c.flags);
        EXPECT_EQ(CountDifferences(d, expected), 0) << c.from << " -> " << c.to << " at " << c.dw << "x" << c.dh;
    }
}

// An 8-bit source averaged into a 16-bit destination keeps its channels
// apart.
TEST(AreaResampleTo, EightBitSourceIntoSixteenBitDestination)
{
    IxaImage s(30, 30, kArgb32);
    // A flat source makes every average equal the fill, so the widened value is predictable: each
    // 8-bit channel repeats its byte, 0x10 becoming 0x1010.
    FillRaw(s, 0xFF102030);
    IxaImage d(7, 7, kArgb64);
    s.ResampleWholeTo(d, 0, 0, 7, 7, 0);
    EXPECT_EQ(d.GetPixel64(3, 3), 0xFFFF101020203030u);
}

// Box positions of a line wider than 2,097,151 pixels overflow 32-bit 22.10.
TEST(AreaResampleTo, WideLinesAverageTheRightBoxes)
{
    // Each destination pixel covers 3000 source pixels of a 0 to 255 ramp, so its blue mean should
    // lie near the ramp at the box centre, (j + 0.5) × 255 / 1000; the tolerance of 2 covers
    // truncation.
    const int sw = 3000000, dw = 1000;
    IxaImage s(sw, 1, kArgb32);
    for (int x = 0; x < sw; ++x)
        s.SetPixel(x, 0, 0xFF000000u | static_cast<uint32_t>(int64_t(x) * 255 / (sw - 1)));
    IxaImage d(dw, 1, kArgb32);
    s.ResampleWholeTo(d, 0, 0, dw, 1, 0);
    int wrong = 0;
    for (int j = 0; j < dw; ++j) {
        const double centre = (j + 0.5) * 255.0 / dw;
        wrong += std::abs(double(d.GetPixel(j, 0) & 0xFF) - centre) > 2.0;
    }
    EXPECT_EQ(wrong, 0);
}

// --- flat images stay flat ------------------------------------------------------

TEST(AreaResampleTo, ConstantImageStaysConstant)
{
    struct Flat {
        int formatId;
        uint64_t raw;
    };
    const Flat flats[] = {{PixelFormatArgb32, 0xFFFFFFFF}, {PixelFormatArgb32, 0x7F3A01FE},
                          {PixelFormatRgb24, 0x10FF80},      {PixelFormatRgb555, 0x5A5A},
                          {PixelFormatGray16, 0xFFFE},       {PixelFormatArgb64, 0xFFFF0001FFFE8000},
                          {PixelFormatRgb48, 0x123456789ABC}};
    struct Request {
        RectF src;
        int dw, dh;
    };
    // Requests cover whole and fractional reductions, enlargement, a narrow fractional strip
    // widened to 17, a power-of-two block reduction and a single pixel; a flat image must stay
    // exactly flat in all of them, so no rounding drift is allowed.
    const Request requests[] = {{RectF(0, 0, 23, 17), 7, 5},      {RectF(0.3f, 0.6f, 20.5f, 15.2f), 6, 4},
                                {RectF(0, 0, 10, 17), 30, 7},      {RectF(0.7f, 0, 3, 17), 17, 16},
                                {RectF(1, 1, 16, 16), 8, 4},       {RectF(0, 0, 23, 17), 1, 1}};
    for (const Flat& flat : flats) {
        const PixelFormat format(flat.formatId);
        IxaImage s(23, 17, format);
        FillRaw(s, flat.raw);
        // The expected value is read back from the image, so the comparison uses what the format
        // actually stores rather than the raw fill.
        const uint64_t expected = s.GetPixel64(0, 0);
        for (const Request& r : requests) {
            IxaImage d(r.dw, r.dh, format);
            s.AreaResampleTo(r.src, d, 0, 0, r.dw, r.dh, 0);
            int wrong = 0;
            for (int y = 0; y < r.dh; ++y)
                for (int x = 0; x < r.dw; ++x)
                    wrong += d.GetPixel64(x, y) != expected;
            EXPECT_EQ(wrong, 0) << "format " << flat.formatId << " into " << r.dw << "x" << r.dh;
        }
    }
}

TEST(AreaResampleTo, DegenerateRequestsDrawNothing)
{
    IxaImage s(20, 20, kArgb32);
    s.Fill(0xFFFFFFFF);
    IxaImage d(8, 8, kArgb32);
    d.Fill(0x01020304);
    // Zero and negative destination sizes, a default and a negative-height source rectangle, an
    // empty source and an empty destination must all leave d as filled.
    s.ResampleWholeTo(d, 0, 0, 0, 4, 0);
    s.ResampleWholeTo(d, 0, 0, 4, 0, 0);
    s.ResampleWholeTo(d, 0, 0, -4, 4, 0);
    s.AreaResampleTo(RectF(), d, 0, 0, 4, 4, 0);
    s.AreaResampleTo(RectF(0, 0, 20, -1), d, 0, 0, 4, 4, 0);
    IxaImage empty(kArgb32);
    empty.ResampleWholeTo(d, 0, 0, 4, 4, 0);
    s.ResampleWholeTo(empty, 0, 0, 4, 4, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(d.GetPixel(x, y), 0x01020304u);
}

// --- in-place conversion and resizing ----------------------------------------------

TEST(ConvertFormat, OwnFormatTurnsAViewIntoACopy)
{
    std::vector<uint32_t> memory(12);
    for (size_t i = 0; i < memory.size(); ++i)
        memory[i] = 0xFF000000u + static_cast<uint32_t>(i);
    // Twelve 32-bit words viewed as 4 x 3 pixels with a 16-byte stride, so the view reads the
    // caller's memory directly.
    IxaImage view(memory.data(), 4, 3, kArgb32, 16);
    ASSERT_TRUE(view.IsView());
    ASSERT_TRUE(view.ConvertFormat(kArgb32));
    EXPECT_FALSE(view.IsView());
    EXPECT_EQ(view.GetWidth(), 4);
    EXPECT_EQ(view.GetHeight(), 3);
    EXPECT_TRUE(view.GetFormat() == kArgb32);
    // Index 5 is pixel (1, 1); changing it after the conversion shows the image now holds its own
    // copy.
    memory[5] = 0;
    EXPECT_EQ(view.GetPixel(1, 1), 0xFF000005u);
}

TEST(ConvertFormat, ConvertsThePixels)
{
    IxaImage image(5, 4, kArgb32);
    FillRandom(image, 10);
    IxaImage original(image, true);
    ASSERT_TRUE(image.ConvertFormat(PixelFormat(PixelFormatRgb24)));
    EXPECT_TRUE(image.GetFormat().Is(PixelFormatRgb24));
    // A 5-pixel Rgb24 row takes 15 bytes; the test expects a stride of 16.
    EXPECT_EQ(image.GetStride(), 16);
    // Rgb24 has no alpha, so pixels read back as opaque ARGB.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(image.GetPixelARGB(x, y), original.GetPixel(x, y) | 0xFF000000u);
}

TEST(Resize, ScalesAsTheStretch)
{
    for (const uint32_t kernel : {0u, uint32_t(IxaDrawKernelLinear)}) {
        // A bottom-up view: the source rows run backwards in memory.
        std::vector<uint8_t> memory(4 * 5 * 4);
        // Row 0 starts at the last of the four 20-byte rows, 60 bytes in.
        IxaImage view(memory.data() + 3 * 20, 5, 4, kArgb32, -20);
        FillRandom(view, 11);
        IxaImage expected(10, 7, kArgb32);
        view.StretchWholeTo(expected, 0, 0, 10, 7, kernel);
        const std::vector<uint8_t> before = memory;
        // Resizing a view must leave the caller's memory as it was and give the image its own
        // buffer.
        ASSERT_TRUE(view.Resize(10, 7, kernel));
        EXPECT_EQ(memory, before);
        EXPECT_EQ(view.GetWidth(), 10);
        EXPECT_EQ(view.GetHeight(), 7);
        EXPECT_FALSE(view.IsView());
        EXPECT_EQ(CountDifferences(view, expected), 0) << "kernel " << kernel;

        ASSERT_TRUE(view.ConvertAndResize(3, 2, kArgb64, 40, kernel));  // owning image, own stride
        // Rows of 3 pixels at 8 bytes take 24 bytes; the requested stride of 40 is kept as given.
        EXPECT_EQ(view.GetStride(), 40);
        IxaImage small(3, 2, kArgb64);
        // The expected result is the previous expectation stretched again, so both steps are
        // checked in sequence.
        expected.StretchWholeTo(small, 0, 0, 3, 2, kernel);
        EXPECT_EQ(CountDifferences(view, small), 0) << "kernel " << kernel;
    }
}

// A size whose buffer cannot be made leaves an empty image, reported.
TEST(Resize, SizeThatCannotBeAllocatedLeavesAnEmptyImage)
{
    std::vector<uint32_t> memory(4, 0xFFABCDEF);
    IxaImage view(memory.data(), 2, 2, kArgb32);
    // The failing call must also leave the viewed memory untouched.
    EXPECT_FALSE(view.ConvertAndResize(INT_MAX, 4, kArgb64));
    EXPECT_FALSE(view.HasPixels());
    EXPECT_EQ(memory, std::vector<uint32_t>(4, 0xFFABCDEF));

    IxaImage owning(4, 4, kArgb32);
    // An owning image fails the same way and loses its pixels rather than keeping the old 4 x 4.
    EXPECT_FALSE(owning.Resize(INT_MAX / 2, 3, 0));
    EXPECT_FALSE(owning.HasPixels());
}

}  // namespace
}  // namespace basalt
