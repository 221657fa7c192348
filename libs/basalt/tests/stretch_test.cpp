// Stretching: kernel weights, nearest-neighbour sampling, interpolation on
// whole lines against the single-pixel interpolation, clipping, and images
// wider than 16.16 positions hold in 32 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "basalt/geometry.h"
#include "basalt/image.h"
#include "basalt/pixelconvert.h"
#include "basalt/pixelformat.h"
#include "support/image_fill.h"

namespace basalt {
namespace {

// Kernel selectors that the tests OR into the draw flags; flags of 0 select nearest-neighbour
// sampling, which is how the weight table and the same-size test treat it.
constexpr uint32_t kLinear = IxaDrawKernelLinear;
constexpr uint32_t kCubic = IxaDrawKernelCubic;
constexpr uint32_t kBSpline = IxaDrawKernelBSpline;
// The kernels the constant-image test runs: nearest (0), the three named kernels, and two raw flag
// values that the weight table also checks at distance zero.
const uint32_t kKernels[] = {0, kLinear, kCubic, kBSpline, 0x80, 0xE0};

using test::FillRandom;
using test::FillRaw;

// Converts to 16.16 fixed point by scaling by 65536 and adding 0.5 before the cast truncates, so
// 1.25 becomes 81920 and 0.5 becomes 32768; the tests derive every expected sample position from
// it.
int64_t Fixed16(double v) { return static_cast<int64_t>(v * 65536 + 0.5); }

// --- kernel weights -------------------------------------------------------

struct WeightCase {
    // Kernel selector bits passed to ResampleKernelWeight.
    uint32_t flags;
    // Offset from the sample point in 16.16, so 65536 is one whole pixel.
    int distance;
    // Expected weight on a scale where 16384 is the full weight of a single tap.
    int weight;
};

// Nearest covers a one-pixel box, open just above -32768 and closed at 32768. Linear falls to 8192
// at half a pixel and to 0 at one pixel. Cubic gives 9216 at half a pixel and -1024 at one and a
// half, so two of each add to 16384. The B-spline still gives 2730 at one pixel on either side and
// is 0 at two.
TEST(ResampleKernelWeight, GivesTheTabulatedWeights)
{
    const WeightCase cases[] = {
        {0, 0, 16384},          {kLinear, 0, 16384},      {kCubic, 0, 16384},     {kBSpline, 0, 10922},
        {0x80, 0, 10922},       {0xE0, 0, 10922},         {kLinear, 65536, 0},    {kCubic, 65536, 0},
        {kBSpline, 65536, 2730}, {kBSpline, -65536, 2730}, {0, -32767, 16384},     {0, -32768, 0},
        {0, 32768, 16384},      {0, 32769, 0},            {kLinear, 32768, 8192}, {kLinear, -32768, 8192},
        {kLinear, 65535, 0},    {kCubic, 131072, 0},      {kBSpline, 131072, 0},  {kBSpline, 131071, 0},
        {kCubic, 32768, 9216}, {kCubic, 98304, -1024},   {kLinear, INT32_MIN, 0}};
    for (const WeightCase& c : cases)
        EXPECT_EQ(ResampleKernelWeight(c.distance, c.flags), c.weight)
            << "flags " << c.flags << " distance " << c.distance;
}

// --- nearest neighbour ----------------------------------------------------

std::vector<uint32_t> StretchRow(const std::vector<uint32_t>& src, int dw, uint32_t flags = 0)
{
    // Builds a one-row ARGB32 source from the given values so each test can state its row
    // literally.
    IxaImage s(static_cast<int>(src.size()), 1, PixelFormat(PixelFormatArgb32));
    for (size_t x = 0; x < src.size(); ++x)
        s.SetPixel(static_cast<int>(x), 0, src[x]);
    // The destination is cleared first, so a pixel the stretch fails to write reads back as 0 and
    // fails the comparison.
    IxaImage d(dw, 1, PixelFormat(PixelFormatArgb32));
    d.Fill(0);
    // Stretches the whole source over the whole row of width dw with the given kernel flags.
    s.StretchWholeTo(d, 0, 0, dw, 1, flags);
    std::vector<uint32_t> out(static_cast<size_t>(dw));
    for (int x = 0; x < dw; ++x)
        out[static_cast<size_t>(x)] = d.GetPixel(x, 0);
    return out;
}

TEST(StretchTo, NearestRepeatsOrSkipsSourcePixels)
{
    const std::vector<uint32_t> row = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    // Doubling advances by exactly half a pixel, so each source pixel lands on two destination
    // pixels.
    EXPECT_EQ(StretchRow(row, 8), (std::vector<uint32_t>{0xFF000001, 0xFF000001, 0xFF000002, 0xFF000002,
                                                         0xFF000003, 0xFF000003, 0xFF000004, 0xFF000004}));
    // Shrinking 4 to 3 advances by 4 * 65536 / 3 = 87381, so the positions 0, 87381 and 174762
    // fall on source pixels 0, 1 and 2, and the last source pixel is skipped.
    EXPECT_EQ(StretchRow(row, 3), (std::vector<uint32_t>{0xFF000001, 0xFF000002, 0xFF000003}));
}

// The positions of a line much wider than 32,767 pixels land where 64-bit
// 16.16 arithmetic puts them: on the raw-copy path, and interpolated on
// 16-bit lanes and on 8-bit channels.
TEST(StretchTo, WideLinesSampleTheRightPixels)
{
    // With these sizes the last position, 69999 * 37449 = 2,621,392,551, is above INT32_MAX, so
    // 32-bit 16.16 arithmetic would overflow before the end of the line.
    const int sw = 40000, dw = 70000;
    // step = 40000 * 65536 / 70000 = 37449 after truncation, the per-pixel advance the stretch
    // must reproduce.
    const int64_t step = Fixed16(sw) / dw;
    auto position = [&](int i) { return int64_t(i) * step; };

    IxaImage s32(sw, 1, PixelFormat(PixelFormatArgb32));
    // Each source pixel stores its own x in the colour bits, so a destination pixel reads back
    // which source pixel was sampled.
    for (int x = 0; x < sw; ++x)
        s32.SetPixel(x, 0, 0xFF000000u | static_cast<uint32_t>(x));
    IxaImage d32(dw, 1, PixelFormat(PixelFormatArgb32));
    s32.StretchWholeTo(d32, 0, 0, dw, 1, 0);
    int wrong = 0;
    for (int i = 0; i < dw; ++i)
        wrong += d32.GetPixel(i, 0) != (0xFF000000u | static_cast<uint32_t>(position(i) >> 16));
    EXPECT_EQ(wrong, 0) << "nearest";

    // Lane 0 holds x: the interpolated value stays within half a pixel of
    // the position (the last pixel clamps at the edge).
    IxaImage s64(sw, 1, PixelFormat(PixelFormatArgb64));
    for (int x = 0; x < sw; ++x)
        s64.SetPixel64(x, 0, 0xFFFF000000000000u | static_cast<uint64_t>(x));
    IxaImage d64(dw, 1, PixelFormat(PixelFormatArgb64));
    s64.StretchWholeTo(d64, 0, 0, dw, 1, kLinear);
    wrong = 0;
    for (int i = 0; i < dw; ++i) {
        // Past the last pixel there is no right neighbour, so the expected position is clamped to
        // sw - 1 in 16.16.
        const int64_t expected = std::min<int64_t>(position(i), int64_t(sw - 1) << 16);
        // Lane 0 is scaled back to 16.16 so it can be compared with the position in the same
        // units.
        const int64_t got = static_cast<int64_t>(d64.GetPixel64(i, 0) & 0xFFFF) << 16;
        // 32768 is half a pixel in 16.16.
        wrong += std::llabs(got - expected) > 32768;
    }
    EXPECT_EQ(wrong, 0) << "linear, 16-bit lanes";

    // Blue rises by less than a level per pixel: an interpolated pixel lies
    // between its two neighbours.
    IxaImage ramp(sw, 1, PixelFormat(PixelFormatArgb32));
    for (int x = 0; x < sw; ++x)
        ramp.SetPixel(x, 0, 0xFF000000u | static_cast<uint32_t>(x * 255 / (sw - 1)));
    IxaImage d8(dw, 1, PixelFormat(PixelFormatArgb32));
    ramp.StretchWholeTo(d8, 0, 0, dw, 1, kLinear);
    wrong = 0;
    for (int i = 0; i < dw; ++i) {
        // x0 is the left neighbour of the sample position; with linear weights the result must lie
        // between the blue values of x0 and x0 + 1.
        const int x0 = static_cast<int>(position(i) >> 16);
        const uint32_t lo = ramp.GetPixel(x0, 0) & 0xFF, hi = ramp.GetPixel(x0 + 1, 0) & 0xFF;
        const uint32_t got = d8.GetPixel(i, 0) & 0xFF;
        wrong += got < lo || got > hi;
    }
    EXPECT_EQ(wrong, 0) << "linear, 8-bit channels";
}

TEST(StretchTo, TallImagesSampleTheRightRows)
{
    // The same overflow setup as for lines, but vertical: row positions up to 69999 * 37449 exceed
    // 32 bits.
    const int sh = 40000, dh = 70000;
    IxaImage s(1, sh, PixelFormat(PixelFormatGray16));
    for (int y = 0; y < sh; ++y)
        s.SetPixel(0, y, static_cast<uint32_t>(y) & 0xFFFF);
    IxaImage d(1, dh, PixelFormat(PixelFormatGray16));
    s.StretchWholeTo(d, 0, 0, 1, dh, 0);
    const int64_t step = Fixed16(sh) / dh;
    int wrong = 0;
    // Nearest sampling must pick row (j * step) >> 16, computed in 64 bits.
    for (int j = 0; j < dh; ++j)
        if (d.GetPixel(0, j) != (static_cast<uint32_t>((j * step) >> 16) & 0xFFFF))
            ++wrong;
    EXPECT_EQ(wrong, 0);
}

// --- interpolation on whole lines -------------------------------------------

struct LineCase {
    int formatId;
    // Source rectangle in source pixels; it may start at a fraction or reach past the 13 x 11
    // source.
    RectF source;
    int dw, dh;
    // Flags ORed onto each kernel, such as IxaDrawWrap.
    uint32_t extraFlags;
};

// Every destination pixel of a kernel stretch equals the single-pixel
// interpolation at its 16.16 position.
TEST(StretchTo, KernelLinesMatchSinglePixelInterpolation)
{
    const LineCase cases[] = {
        {PixelFormatArgb32, RectF(1.25f, 0.5f, 9.5f, 8.0f), 31, 23, 0},
        {PixelFormatArgb32, RectF(0, 0, 13, 11), 5, 4, 0},
        {PixelFormatArgb32, RectF(-3, -2, 20, 15), 29, 19, 0},
        {PixelFormatArgb32, RectF(-3, -2, 20, 15), 29, 19, IxaDrawWrap},
        {PixelFormatRgb24, RectF(2.5f, 1.75f, 7, 6), 17, 15, 0},
        {PixelFormatRgb565, RectF(0, 0, 13, 11), 26, 22, 0},
        {PixelFormatArgb64, RectF(1.25f, 0.5f, 9.5f, 8.0f), 31, 23, 0},
        {PixelFormatRgb48, RectF(-3, -2, 20, 15), 29, 19, IxaDrawWrap},
    };
    for (const LineCase& c : cases) {
        const PixelFormat format(c.formatId);
        IxaImage s(13, 11, format);
        FillRandom(s, 7);
        // Sources above 32 bits per pixel are stretched into ARGB64 and compared there; the others
        // go through ARGB32.
        const bool deep = format.GetBitsPerPixel() > 32;
        for (const uint32_t kernel : {kLinear, kCubic, kBSpline}) {
            const uint32_t flags = kernel | c.extraFlags;
            IxaImage d(c.dw, c.dh, PixelFormat(deep ? PixelFormatArgb64 : PixelFormatArgb32));
            s.StretchTo(c.source, d, 0, 0, c.dw, c.dh, flags);
            // sx and sy are the 16.16 origin, and stepX and stepY the per-pixel advance; a width
            // of 9.5 over 31 pixels gives 622592 / 31 = 20083.
            const int64_t sx = Fixed16(c.source.x), sy = Fixed16(c.source.y);
            const int64_t stepX = Fixed16(c.source.width) / c.dw, stepY = Fixed16(c.source.height) / c.dh;
            int wrong = 0;
            for (int j = 0; j < c.dh; ++j)
                for (int i = 0; i < c.dw; ++i) {
                    // The position of destination pixel (i, j) in 16.16, passed unchanged to the
                    // single-pixel interpolation.
                    const int x = static_cast<int>(sx + i * stepX), y = static_cast<int>(sy + j * stepY);
                    // The 64-bit interpolation is converted from the source format to ARGB64 so it
                    // can be compared with the ARGB64 destination.
                    const uint64_t expected =
                        deep ? ConvertPixelValue(s.GetPixelInterpolated64(x, y, flags), format,
                                                 PixelFormat(PixelFormatArgb64))
                             : s.GetPixelInterpolatedARGB(x, y, flags);
                    if ((deep ? d.GetPixel64(i, j) : d.GetPixel(i, j)) != expected)
                        ++wrong;
                }
            EXPECT_EQ(wrong, 0) << "format " << c.formatId << " kernel " << flags;
        }
    }
}

TEST(GetPixelInterpolatedARGB, BlendsNeighboursByTheKernel)
{
    // A two-pixel row whose blue goes from 0 to 200 (0xC8), so the linear weights give values that
    // are easy to trace.
    IxaImage s(2, 1, PixelFormat(PixelFormatArgb32));
    s.SetPixel(0, 0, 0xFF000000);
    s.SetPixel(1, 0, 0xFF0000C8);
    EXPECT_EQ(s.GetPixelInterpolatedARGB(0, 0, kLinear), 0xFF000000u);
    EXPECT_EQ(s.GetPixelInterpolatedARGB(0x8000, 0, kLinear), 0xFF000064u);  // halfway: 100
    EXPECT_EQ(s.GetPixelInterpolatedARGB(0x4000, 0, kLinear), 0xFF000032u);  // a quarter: 50
    // 0x10000 is exactly one pixel, so the result is pixel 1 unchanged.
    EXPECT_EQ(s.GetPixelInterpolatedARGB(0x10000, 0, kLinear), 0xFF0000C8u);
    // GetPixelInterpolated gives the same ARGB value on an ARGB32 image.
    EXPECT_EQ(s.GetPixelInterpolated(0x8000, 0, kLinear), 0xFF000064u);
}

// A flat image stays flat under every kernel at every fractional position,
// for values at both ends of the range.
TEST(StretchTo, ConstantImageStaysConstantUnderEveryKernel)
{
    struct Flat {
        int formatId;
        // Raw pixel value in the format's own layout, which FillRaw writes to every pixel.
        uint64_t raw;
    };
    // Values at both ends of each channel's range, where a result that rounded past the range
    // would change the pixel.
    const Flat flats[] = {{PixelFormatArgb32, 0xFFFFFFFF}, {PixelFormatArgb32, 0x00000000},
                          {PixelFormatArgb32, 0x7F3A01FE}, {PixelFormatRgb24, 0x10FF80},
                          {PixelFormatArgb64, 0xFFFF0001FFFE8000}, {PixelFormatArgb64, 0xFFFFFFFFFFFFFFFF},
                          {PixelFormatRgb48, 0x123456789ABC}};
    for (const Flat& flat : flats) {
        const PixelFormat format(flat.formatId);
        IxaImage s(7, 5, format);
        FillRaw(s, flat.raw);
        // The reference is read back through GetPixel64, the same accessor used for the
        // destination.
        const uint64_t expected = s.GetPixel64(0, 0);
        for (const uint32_t kernel : kKernels) {
            IxaImage d(23, 17, format);
            // A fractional source rectangle puts destination pixels between source pixels, so the
            // kernels actually blend.
            s.StretchTo(RectF(0.3f, 0.7f, 6.1f, 4.2f), d, 0, 0, 23, 17, kernel);
            int wrong = 0;
            for (int y = 0; y < 17; ++y)
                for (int x = 0; x < 23; ++x)
                    wrong += d.GetPixel64(x, y) != expected;
            EXPECT_EQ(wrong, 0) << "format " << flat.formatId << " kernel " << kernel;
        }
    }
}

// At the same size the positions are whole pixels; every interpolating
// kernel (all but the B-spline, which smooths) gives the input back.
TEST(StretchTo, SameSizeGivesTheInputBack)
{
    // Formats of 32, 24, 64 and 8 bits per pixel.
    for (const int id : {PixelFormatArgb32, PixelFormatRgb24, PixelFormatArgb64, PixelFormatGray8}) {
        const PixelFormat format(id);
        IxaImage s(19, 13, format);
        FillRandom(s, 3);
        // 0 is nearest; the B-spline is left out because its weight at distance 0 is 10922, not
        // the full 16384.
        for (const uint32_t kernel : {0u, kLinear, kCubic}) {
            IxaImage d(19, 13, format);
            s.StretchWholeTo(d, 0, 0, 19, 13, kernel);
            int wrong = 0;
            for (int y = 0; y < 13; ++y)
                for (int x = 0; x < 19; ++x)
                    wrong += d.GetPixel64(x, y) != s.GetPixel64(x, y);
            EXPECT_EQ(wrong, 0) << "format " << id << " kernel " << kernel;
        }
    }
}

// --- clipping --------------------------------------------------------------

// Drawing partly outside the destination gives the visible part of the
// same stretch drawn whole.
TEST(StretchTo, ClipsToTheDestination)
{
    IxaImage s(9, 7, PixelFormat(PixelFormatArgb32));
    FillRandom(s, 11);
    for (const uint32_t kernel : {0u, kLinear, kBSpline}) {
        // The reference: the whole 20 x 20 stretch drawn fully inside a destination.
        IxaImage whole(20, 20, PixelFormat(PixelFormatArgb32));
        s.StretchWholeTo(whole, 0, 0, 20, 20, kernel);
        IxaImage d(10, 10, PixelFormat(PixelFormatArgb32));
        // A known fill, so the pixels the stretch must not touch can be checked.
        d.Fill(0x12345678);
        // Starting at (-5, -3) drops the first 5 columns and 3 rows, so d(x, y) must equal whole(x
        // + 5, y + 3).
        s.StretchWholeTo(d, -5, -3, 20, 20, kernel);
        int wrong = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                wrong += d.GetPixel(x, y) != whole.GetPixel(x + 5, y + 3);
        EXPECT_EQ(wrong, 0) << "kernel " << kernel;

        IxaImage corner(10, 10, PixelFormat(PixelFormatArgb32));
        corner.Fill(0x12345678);
        // At (6, 8) only a 4 x 2 corner is visible, clipped on the right and bottom while starting
        // from the reference's top-left pixel.
        s.StretchWholeTo(corner, 6, 8, 20, 20, kernel);
        wrong = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= 6 && y >= 8;
                wrong += corner.GetPixel(x, y) != (inside ? whole.GetPixel(x - 6, y - 8) : 0x12345678u);
            }
        EXPECT_EQ(wrong, 0) << "kernel " << kernel;
    }
}

// A source rectangle beyond the source reads its edge pixels (or wraps),
// on the raw-copy path as on the others.
TEST(StretchTo, ReadsOutsideTheSourceClampOrWrap)
{
    for (const int id : {PixelFormatArgb32, PixelFormatRgb24, PixelFormatArgb64}) {
        const PixelFormat format(id);
        IxaImage s(4, 3, format);
        FillRandom(s, 5);
        for (const uint32_t wrap : {0u, uint32_t(IxaDrawWrap)}) {
            // A 14 x 13 source rectangle drawn at 14 x 13 maps one source pixel to each
            // destination pixel, shifted by 5, so most reads fall outside the 4 x 3 source.
            IxaImage d(14, 13, format);
            s.StretchTo(RectF(-5, -5, 14, 13), d, 0, 0, 14, 13, wrap);
            int wrong = 0;
            // The single-pixel read at the same shifted position with the same wrap flag is the
            // reference for each out-of-range read.
            for (int y = 0; y < 13; ++y)
                for (int x = 0; x < 14; ++x)
                    wrong += d.GetPixel64(x, y) != s.GetPixel64(x - 5, y - 5, wrap);
            EXPECT_EQ(wrong, 0) << "format " << id << " wrap " << wrap;
        }
    }
}

TEST(StretchTo, DegenerateRequestsDrawNothing)
{
    IxaImage s(4, 4, PixelFormat(PixelFormatArgb32));
    s.Fill(0xFFFFFFFF);
    IxaImage d(8, 8, PixelFormat(PixelFormatArgb32));
    // Every request below must leave this fill unchanged.
    d.Fill(0x01020304);
    s.StretchWholeTo(d, 0, 0, 0, 8, 0);
    s.StretchWholeTo(d, 0, 0, 8, 0, 0);
    // Starts at x = 8, past the right edge of the 8-wide destination.
    s.StretchWholeTo(d, 8, 0, 8, 8, 0);
    // Covers x from -8 up to 0, ending exactly at the left edge.
    s.StretchWholeTo(d, -8, 0, 8, 8, 0);
    s.StretchWholeTo(d, 0, 0, 8, 8, IxaDrawWithWeight(0, 256));
    s.StretchTo(RectF(), d, 0, 0, 8, 8, 0);  // the empty rectangle {0, 0, -1, -1}
    // An image with no size, used once as the source and once as the destination.
    IxaImage empty{PixelFormat(PixelFormatArgb32)};
    empty.StretchWholeTo(d, 0, 0, 8, 8, kLinear);
    s.StretchWholeTo(empty, 0, 0, 8, 8, kLinear);
    // ASSERT stops at the first changed pixel instead of reporting up to 64 failures.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(d.GetPixel(x, y), 0x01020304u);
}

// --- drawing paths ---------------------------------------------------------

// With blending flags, a same-size stretch between matching 32-bit layouts
// draws as the blit does.
TEST(StretchTo, BlendingFlagsOnMatchingLayoutsDrawAsTheBlit)
{
    IxaImage s(6, 5, PixelFormat(PixelFormatArgb32));
    FillRandom(s, 21);
    // Raster ops, source alpha, both together, and weighted draws; at the same size every position
    // is a whole pixel.
    const uint32_t flagsList[] = {IxaRopAdd, IxaDrawSourceAlpha, uint32_t(IxaDrawSourceAlpha) | IxaRopAdd,
                                  IxaDrawWithWeight(0, 100), IxaDrawWithWeight(IxaDrawSourceAlpha, 64)};
    for (const uint32_t flags : flagsList) {
        IxaImage viaStretch(6, 5, PixelFormat(PixelFormatArgb32)), viaBlit(6, 5, PixelFormat(PixelFormatArgb32));
        // Both destinations get the same seed, so they start identical and any difference comes
        // from the drawing.
        FillRandom(viaStretch, 99);
        FillRandom(viaBlit, 99);
        s.StretchWholeTo(viaStretch, 0, 0, 6, 5, flags);
        // The blit with the same flags is the reference.
        s.DrawTo(viaBlit, 0, 0, flags);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(viaStretch.GetPixel(x, y), viaBlit.GetPixel(x, y)) << "flags " << flags;
    }
}

// Other flag and format combinations draw every pixel with DrawPixel or
// DrawPixel64 (or store it when the flags draw plainly).
TEST(StretchTo, OtherCombinationsDrawPixelByPixel)
{
    struct PathCase {
        int from, to;
        uint32_t flags;
    };
    // Mismatched layouts, a raster op, a kernel with blending, sub-byte gray formats, and
    // conversions between 32-bit and 64-bit formats.
    const PathCase cases[] = {
        {PixelFormatArgb32, PixelFormatBgr24, 0},           {PixelFormatRgb32, PixelFormatBgr24, 0},
        {PixelFormatArgb32, PixelFormatRgb24, 0},           {PixelFormatRgb24, PixelFormatArgb32, 0},
        {PixelFormatArgb32, PixelFormatArgb32, IxaRopXor},  {PixelFormatArgb32, PixelFormatArgb32, kLinear | IxaRopAdd},
        {PixelFormatArgb32, PixelFormatGray1, 0},           {PixelFormatGray4, PixelFormatGray4, 0},
        {PixelFormatArgb64, PixelFormatArgb32, 0},          {PixelFormatArgb64, PixelFormatArgb32, IxaDrawSourceAlpha},
        {PixelFormatArgb32, PixelFormatArgb64, kCubic},      {PixelFormatRgb48, PixelFormatRgb24, kLinear},
        {PixelFormatArgb64, PixelFormatArgb64, IxaDrawSourceAlpha | kBSpline},
    };
    for (const PathCase& c : cases) {
        const PixelFormat from(c.from), to(c.to);
        IxaImage s(5, 4, from);
        FillRandom(s, 13);
        // expected starts identical to d and is then drawn pixel by pixel with the same positions
        // and flags.
        IxaImage d(11, 7, to), expected(11, 7, to);
        FillRandom(d, 17);
        FillRandom(expected, 17);
        s.StretchTo(RectF(0.5f, 0.25f, 4, 3), d, 0, 0, 11, 7, c.flags);
        // stepX = 262144 / 11 = 23831 and stepY = 196608 / 7 = 28086.
        const int64_t stepX = Fixed16(4) / 11, stepY = Fixed16(3) / 7;
        const bool kernel = (c.flags & IxaDrawKernelMask) != 0;
        for (int j = 0; j < 7; ++j)
            for (int i = 0; i < 11; ++i) {
                // Fixed16(0.5) = 32768 and Fixed16(0.25) = 16384 start the positions at the
                // rectangle's fractional origin.
                const int x = static_cast<int>(Fixed16(0.5) + i * stepX), y = static_cast<int>(Fixed16(0.25) + j * stepY);
                // Sources of at most 32 bits go through ARGB32 and DrawPixel; deeper ones through
                // the raw value converted to ARGB64 and DrawPixel64.
                if (from.GetBitsPerPixel() <= 32) {
                    // Without a kernel, the integer part of the position picks the source pixel.
                    const uint32_t argb =
                        kernel ? s.GetPixelInterpolatedARGB(x, y, c.flags) : s.GetPixelARGB(x >> 16, y >> 16);
                    expected.DrawPixel(i, j, argb, c.flags);
                } else {
                    const uint64_t raw = kernel ? s.GetPixelInterpolated64(x, y, c.flags) : s.GetPixel64(x >> 16, y >> 16);
                    expected.DrawPixel64(i, j, ConvertPixelValue(raw, from, PixelFormat(PixelFormatArgb64)), c.flags);
                }
            }
        int wrong = 0;
        // Compared through GetPixel64, so the same check serves every destination format.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 11; ++x)
                wrong += d.GetPixel64(x, y) != expected.GetPixel64(x, y);
        EXPECT_EQ(wrong, 0) << c.from << " -> " << c.to << " flags " << c.flags;
    }
}

TEST(StretchTo, ArgbIntoBgr24StoresRedFirst)
{
    IxaImage s(1, 1, PixelFormat(PixelFormatArgb32));
    // Alpha 0x80 has no place in Bgr24; red is 0x11, green 0x22 and blue 0x33.
    s.SetPixel(0, 0, 0x80112233);
    IxaImage d(2, 1, PixelFormat(PixelFormatBgr24));
    s.StretchWholeTo(d, 0, 0, 2, 1, 0);
    const uint8_t* row = d.GetRow(0);
    // Both destination pixels repeat the single source pixel, each stored as red, green, blue in
    // memory order.
    EXPECT_EQ((std::vector<uint8_t>(row, row + 6)), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x11, 0x22, 0x33}));
}

}  // namespace
}  // namespace basalt
