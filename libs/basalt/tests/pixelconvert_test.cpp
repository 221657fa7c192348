/*
 * Checks the pixel conversion functions against fixed expectations: single ARGB values into and
 * out of numbered formats and type words, the rounding of 16-bit samples to 8 bits, whole-line
 * conversion between layouts and depths, and paletted lines. Most tests are tables of input,
 * format and expected output, and each loop streams the format key so a failure names its case.
 * Line keeps each buffer at its exact size on the heap, and the last test runs every pair of
 * formats through ConvertPixelLine on random input only to show that no conversion reaches outside
 * its lines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "basalt/colorengine.h"
#include "basalt/pixelconvert.h"

using namespace basalt;

namespace {

TEST(SinglePixels, ArgbToPixel)
{
    // One ArgbToPixel case: an ARGB colour, a format row number and the pixel value expected in
    // that format.
    struct Case {
        uint32_t argb;
        int format;
        uint32_t expected;
    } cases[] = {
        {0xFFFFFFFF, 10, 255},       {0xFFFFFFFF, 7, 1},          {0xFFFFFFFF, 11, 65535},
        {0xFFFF0000, 11, 84 * 255},  {0xFF808080, 8, 2},          {0xFFFFFFFF, 5, 255},
        {0xFFFF8040, 14, 0xF84},     {0x80FF8040, 15, 0x8F84},    {0xFFFF8040, 16, 0x7E08},
        {0x80FF8040, 17, 0xFE08},    {0xFFFF8040, 18, 0xFC08},    {0xFF112233, 19, 0x332211},
        {0x80112233, 22, 0x80112233}, {0xFF204060, 23, 0x9F002040}, {0xFFFFFFFF, 24, 0},
    };
    // PixelFormat(c.format) builds the format from the row number; the number is streamed so a
    // failure shows which row broke.
    for (const auto& c : cases)
        EXPECT_EQ(ArgbToPixel(c.argb, PixelFormat(c.format)), c.expected) << c.format;
}

TEST(SinglePixels, PixelToArgb)
{
    struct Case {
        uint32_t pixel;
        PixelFormat format;
        uint32_t expected;
    } cases[] = {
        {31, PixelFormat(16), 0xFF0000FF},         {0x8000, PixelFormat(17), 0xFF000000},
        {0x0000FFFF, PixelFormat(23), 0xFF0000FF}, {1, PixelFormat(7), 0xFFFFFFFF},
        {2, PixelFormat(8), 0xFFAAAAAA},           {0xC, PixelFormat(9), 0xFFCCCCCC},
        {0xAB80, PixelFormat(11), 0xFFABABAB},     {0x7F40, PixelFormat(12), 0x7F404040},
        {0xAA00BB00, PixelFormat(13), 0xA9BABABA}, {0xF842, PixelFormat(15), 0xFF884422},
        {0x7FFF, PixelFormat(17), 0x00FFFFFF},     {0x07E0, PixelFormat(18), 0xFF00FF00},
        {0x332211, PixelFormat(19), 0xFF112233},   {0x7F112233, PixelFormat(21), 0xFF112233},
        {0x0000FFFF, PixelFormatCmyk8, 0xFF0000FF}, {0xFFFF0000, PixelFormat::FromLcmsType(0x60421), 0xFF0000FF},
        {0x12345678, PixelFormat(24), 0},
    };
    // GetKey is streamed rather than the format itself, so a failing case prints its row number or
    // type word.
    for (const auto& c : cases)
        EXPECT_EQ(PixelToArgb(c.pixel, c.format), c.expected) << c.format.GetKey();
}

TEST(SinglePixels, ArgbRoundTripsThroughExactLevels)
{
    // Levels every format can hold exactly survive the trip there and back.
    const uint32_t colours[] = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    // All of these listed rows keep full and empty levels of each channel exactly, so pure black,
    // white, red, green and blue must come back unchanged.
    for (int format : {14, 16, 18, 19, 20, 21, 22, 23})
        for (uint32_t c : colours)
            EXPECT_EQ(PixelToArgb(ArgbToPixel(c, PixelFormat(format)), PixelFormat(format)), c) << format;
    // Row 15 is checked only with alpha 0 and full alpha, together with full and empty colour
    // levels.
    for (uint32_t c : {0x00FF0000u, 0xFF00FFFFu})
        EXPECT_EQ(PixelToArgb(ArgbToPixel(c, PixelFormat(15)), PixelFormat(15)), c);
}

TEST(SinglePixels, ConvertPixelValue)
{
    // value is 64 bits wide because some rows, such as 27, hold four 16-bit samples in one pixel.
    struct Case {
        uint64_t value;
        PixelFormat from, to;
        uint64_t expected;
    } cases[] = {
        {3, PixelFormat(8), PixelFormat(10), 255},
        {0x123456789ABCULL, PixelFormat(24), PixelFormat(24), 0x123456789ABCULL},
        {0xFF8040, PixelFormat(20), PixelFormat(27), 0xFFFFFFFF80804040ULL},
        {0x80FF8040, PixelFormat(22), PixelFormat(25), 0xFFFF808040400000ULL >> 16},
        {0xFFFF12345678ABCDULL, PixelFormat(27), PixelFormat(19), 0xAB5612},
        {0x07E0, PixelFormat(18), PixelFormat(27), 0xFFFF0000FFFF0000ULL},  // full 6-bit green
        {0x0400, PixelFormat(18), PixelFormat(27), 0xFFFF000082080000ULL},
        {0xFFFF, PixelFormat(16), PixelFormat(27), 0xFFFFFFFFFFFFFFFFULL},
        {0x0000000000000000ULL, PixelFormat(28), PixelFormat(20), 0xFFFFFFFF},
        // K, Y, M, C words: C full gives red 0.
        {0xFFFF000000000000ULL, PixelFormat::FromLcmsType(0x60422), PixelFormat(27), 0xFFFF0000FFFFFFFFULL},
        {0x0000FFFF, PixelFormatCmyk16, PixelFormat(27), 0xFFFF0000FFFFFFFFULL},
        {0xFFFFFFFF, PixelFormat(22), PixelFormat(11), 0xFFFF},
        {0x80FFFFFF, PixelFormat(22), PixelFormat(12), 0x80FF},
        {0x12345678, PixelFormat(0), PixelFormat(22), 0},
    };
    // Both keys are streamed so a failure names the direction of the conversion.
    for (const auto& c : cases)
        EXPECT_EQ(ConvertPixelValue(c.value, c.from, c.to), c.expected) << c.from.GetKey() << "->" << c.to.GetKey();
}

TEST(SinglePixels, LerpArgb)
{
    // The weight runs from 0 to 256: 0 gives the first colour and 256 gives the second.
    EXPECT_EQ(LerpArgb(0x11223344, 0xFFEEDDCC, 0), 0x11223344u);
    EXPECT_EQ(LerpArgb(0x11223344, 0xFFEEDDCC, 256), 0xFFEEDDCCu);
    // Halfway from 0 to 255 is 255 × 128 / 256 = 127.5, and the expected 0x7F shows that the half
    // is dropped, not rounded up.
    EXPECT_EQ(LerpArgb(0x00000000, 0xFFFFFFFF, 128), 0x7F7F7F7Fu);
}

// Lines of exact size on the heap, so that the address sanitizer sees any
// access past either end.
struct Line {
    // The byte count rounds the line's bits up to whole bytes: 4 bits per pixel × 3 pixels = 12
    // bits → 2 bytes. size must be declared before bytes, because members are initialised in
    // declaration order and bytes reads size.
    explicit Line(const PixelFormat& f, int n) : size((uint64_t(f.GetBitsPerPixel()) * n + 7) / 8), bytes(new uint8_t[size]) {}
    uint64_t size;
    std::unique_ptr<uint8_t[]> bytes;
};

// Narrowing rounds to the nearest level; widened levels come back exactly.
TEST(SingleSamples, NarrowingRoundsToTheNearestLevel)
{
    // Each case pairs a 16-bit sample with the 8-bit level nearest to it, that is round(wide /
    // 257): 128 / 257 ≈ 0.498 gives 0 and 129 / 257 ≈ 0.502 gives 1.
    const struct {
        uint32_t wide;
        uint8_t narrow;
    } cases[] = {{0, 0}, {128, 0}, {129, 1}, {32767, 127}, {32768, 128}, {32896, 128}, {65406, 254},
                 {65407, 255}, {65535, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(NarrowSample(c.wide), c.narrow) << c.wide;
    // Checks every 16-bit value: widening the result again (× 257) may never be more than half a
    // step (128.5) away from the input.
    for (uint32_t v = 0; v < 65536; ++v) {
        const double error = std::fabs(NarrowSample(v) * 257.0 - v);
        ASSERT_LT(error, 128.5) << v;
    }
    // level × 257 is the exact 16-bit form of an 8-bit level, so narrowing it must return the same
    // level.
    for (uint32_t level = 0; level < 256; ++level)
        EXPECT_EQ(NarrowSample(level * 257), level);
}

TEST(LineConversion, EightAndSixteenBitPaths)
{
    const uint8_t rgb[6] = {1, 2, 3, 0x80, 0xFE, 0xFF};
    uint16_t deep[6] = {};
    // Widening multiplies each byte by 257, which copies it into both halves of the word: 0x80 →
    // 0x8080.
    ConvertPixelLine(PixelFormat(20), rgb, deep, PixelFormat(25), false, 2);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(deep[i], rgb[i] * 257);
    uint16_t words[6] = {0x1234, 0xFFFF, 0x00FF, 0x8000, 0x7FFF, 0};
    uint8_t narrow[6] = {};
    ConvertPixelLine(PixelFormat(25), words, narrow, PixelFormat(20), false, 2);
    // Nearest levels: 0x1234 = 4660, and 4660 / 257 ≈ 18.1 gives 0x12; 0x00FF / 257 ≈ 0.99 gives
    // 1; 0x7FFF / 257 ≈ 127.5 falls just below the half and gives 0x7F.
    const uint8_t nearest[6] = {0x12, 0xFF, 0x01, 0x80, 0x7F, 0};
    EXPECT_EQ(std::memcmp(narrow, nearest, 6), 0);

    // Each pixel is a gray byte followed by an alpha byte; the expected values show the gray
    // copied into all three colour channels and the alpha moved to the top byte.
    const uint8_t alphaGray[4] = {0x40, 0x80, 0xFF, 0x00};
    uint32_t argb[2] = {};
    ConvertPixelLine(PixelFormat(12), alphaGray, argb, PixelFormat(22), true, 2);
    EXPECT_EQ(argb[0], 0x80404040u);
    // Alpha 0 still keeps gray 0xFF in the colour channels, so the colour is not cleared when the
    // pixel is fully transparent.
    EXPECT_EQ(argb[1], 0x00FFFFFFu);

    // In row 21 the fourth byte of each pixel is padding, so the source's 99s must not reach the
    // destination.
    const uint8_t padded[8] = {1, 2, 3, 99, 4, 5, 6, 99};
    uint16_t padded16[8] = {0, 0, 0, 7, 0, 0, 0, 7};
    ConvertPixelLine(PixelFormat(21), padded, padded16, PixelFormat(26), false, 2);
    EXPECT_EQ(padded16[2], 3 * 257);
    EXPECT_EQ(padded16[3], 7);  // the destination's padding is left alone
}

TEST(LineConversion, TypeWordsThatDifferInDepthOrFlavor)
{
    const uint16_t rgb16[3] = {0x1234, 0xABCD, 0x00FF};
    uint8_t rgb8[3] = {};
    // 0x1234 → 0x12 and 0xABCD = 43981, where 43981 / 257 ≈ 171.1 gives 0xAB.
    ConvertPixelLine(PixelFormat(24), rgb16, rgb8, PixelFormat(19), false, 1);
    EXPECT_EQ(rgb8[0], 0x12);
    EXPECT_EQ(rgb8[1], 0xAB);
    EXPECT_EQ(rgb8[2], 0x01);  // 255 / 257 rounds up

    // Row 10's type word with bit 13 set; the expected output shows gray read inverted, so 0x40
    // becomes 255 − 0x40 = 0xBF.
    const PixelFormat grayMinIsWhite = PixelFormat::FromLcmsType(0x30009 | 1 << 13);
    const uint8_t gray[3] = {0, 0x40, 0xFF};
    uint8_t inverted[3] = {};
    ConvertPixelLine(grayMinIsWhite, gray, inverted, PixelFormat(10), false, 3);
    EXPECT_EQ(inverted[0], 0xFF);
    EXPECT_EQ(inverted[1], 0xBF);
    EXPECT_EQ(inverted[2], 0x00);

    // 32-bit samples: the nearest level of the top 16 bits of each.
    const uint32_t wide[3] = {0x12345678, 0xFF000000, 0x00FFFFFF};
    uint8_t top[3] = {};
    // The top 16 bits are narrowed like any word: 0xFF00 = 65280, and 65280 / 257 ≈ 254.0 gives
    // 0xFE, not 0xFF.
    ConvertPixelLine(PixelFormat::FromLcmsType(0x4001C), wide, top, PixelFormat(19), false, 1);
    EXPECT_EQ(top[0], 0x12);
    EXPECT_EQ(top[1], 0xFE);
    EXPECT_EQ(top[2], 0x01);
}

TEST(LineConversion, LayoutChangesWithoutProfile)
{
    const uint8_t rgb[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};  // row 19: R, G, B
    uint8_t bgra[8];
    // 0xCD fills every byte, so any byte the conversion skips would show up against the expected
    // bytes.
    std::memset(bgra, 0xCD, sizeof bgra);
    // The destination writes B, G, R and then alpha 0xFF, because row 19 carries no alpha.
    ConvertPixelLine(PixelFormat(19), rgb, bgra, PixelFormat(22), false, 2, true, false);
    const uint8_t expected[8] = {0x33, 0x22, 0x11, 0xFF, 0x66, 0x55, 0x44, 0xFF};
    EXPECT_EQ(std::memcmp(bgra, expected, 8), 0);

    uint8_t back[6] = {};
    // Going back drops the alpha byte and restores the R, G, B order, so the round trip gives the
    // source bytes again.
    ConvertPixelLine(PixelFormat(22), bgra, back, PixelFormat(19), false, 2, true, false);
    EXPECT_EQ(std::memcmp(back, rgb, 6), 0);

    const uint8_t gray[2] = {0x10, 0xF0};
    uint8_t bgr[6] = {};
    // A gray byte is copied into all three colour bytes of the 24-bit destination.
    ConvertPixelLine(PixelFormat(10), gray, bgr, PixelFormat(20), false, 2, true, false);
    EXPECT_EQ(bgr[0], 0x10);
    EXPECT_EQ(bgr[2], 0x10);
    EXPECT_EQ(bgr[5], 0xF0);

    // Alpha is carried between formats with the same extra channels.
    const PixelFormat rgba16 = PixelFormat::FromLcmsType(0x4009A);
    const uint16_t deep[4] = {0x1000, 0x2000, 0x3000, 0x8080};
    uint8_t argb[4] = {};
    // Narrowing moves blue (0x3000) to byte 0: 0x3000 / 257 ≈ 47.8 rounds to 0x30, and alpha
    // 0x8080 becomes 0x80.
    ConvertPixelLine(rgba16, deep, argb, PixelFormat(22), true, 1, true, false);
    EXPECT_EQ(argb[0], 0x30);
    EXPECT_EQ(argb[2], 0x10);
    EXPECT_EQ(argb[3], 0x80);
}

TEST(LineConversion, FallbackConvertsPixelByPixelOnlyWhenAllowed)
{
    const uint16_t rgb565[2] = {0xF800, 0x001F};
    uint32_t argb[2] = {0x12345678, 0x12345678};
    // With the seventh argument false no pixel-by-pixel route is taken, so the destination keeps
    // its 0x12345678.
    ConvertPixelLine(PixelFormat(18), rgb565, argb, PixelFormat(22), false, 2, false, true);
    EXPECT_EQ(argb[0], 0x12345678u);
    // Allowed, the 565 pixels widen to full red (0xF800) and full blue (0x001F) in ARGB.
    ConvertPixelLine(PixelFormat(18), rgb565, argb, PixelFormat(22), false, 2, true, true);
    EXPECT_EQ(argb[0], 0xFFFF0000u);
    EXPECT_EQ(argb[1], 0xFF0000FFu);

    // CMYK into RGB without a profile uses the plain ink formula.
    const uint8_t cmyk[4] = {0xFF, 0, 0, 0};
    uint8_t rgb[3] = {};
    // Full cyan gives red 255 − 255 = 0, with green and blue left at 255; the destination bytes
    // run B, G, R.
    ConvertPixelLine(PixelFormatCmyk8, cmyk, rgb, PixelFormat(20), false, 1, true, false);
    EXPECT_EQ(rgb[2], 0x00);  // R
    EXPECT_EQ(rgb[1], 0xFF);
    EXPECT_EQ(rgb[0], 0xFF);
}

TEST(PalettedLines, IndexesExpandFromTheLowBits)
{
    const uint32_t palette[2] = {0xFF000000, 0xFFFFFFFF};
    const uint8_t indexes = 0b10;  // first pixel 0, second 1
    uint32_t argb[2] = {};
    // The last two arguments are the palette and its entry count.
    ConvertPalettedLine(&indexes, argb, PixelFormat(2), PixelFormat(22), false, 2, palette, 2);
    EXPECT_EQ(argb[0], 0xFF000000u);
    EXPECT_EQ(argb[1], 0xFFFFFFFFu);

    const uint32_t four[4] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    // 2-bit indexes fill each byte from the low bits: 0b11100100 holds 0, 1, 2, 3 and the next
    // byte's low bits hold 1.
    const uint8_t packed[2] = {0b11100100, 0b00000001};  // 0, 1, 2, 3, then 1
    uint32_t out[5] = {};
    ConvertPalettedLine(packed, out, PixelFormat(3), PixelFormat(22), false, 5, four, 4);
    EXPECT_EQ(out[0], 0xFF000001u);
    EXPECT_EQ(out[3], 0xFF000004u);
    EXPECT_EQ(out[4], 0xFF000002u);
}

TEST(PalettedLines, IndexesPastThePaletteReadAsBlack)
{
    // A 4-bit image whose palette has only three entries (exact heap size).
    std::unique_ptr<uint32_t[]> palette(new uint32_t[3]{0xFF112233, 0xFF445566, 0xFF778899});
    const uint8_t packed[2] = {0xF1, 0x2E};  // 1, 15, 14, 2
    uint32_t out[4] = {};
    // Indexes 15 and 14 lie past the three entries and must come out opaque black without reading
    // past the palette.
    ConvertPalettedLine(packed, out, PixelFormat(4), PixelFormat(22), false, 4, palette.get(), 3);
    EXPECT_EQ(out[0], 0xFF445566u);
    EXPECT_EQ(out[1], 0xFF000000u);
    EXPECT_EQ(out[2], 0xFF000000u);
    EXPECT_EQ(out[3], 0xFF778899u);

    std::unique_ptr<uint32_t[]> small(new uint32_t[2]{0xFF0000FF, 0xFF00FF00});
    const uint8_t bytes[3] = {0, 1, 200};
    // With 8-bit indexes the same rule holds: 200 is past the two entries, so it gives black.
    ConvertPalettedLine(bytes, out, PixelFormat(5), PixelFormat(22), false, 3, small.get(), 2);
    EXPECT_EQ(out[2], 0xFF000000u);
}

TEST(PalettedLines, WithoutPaletteIndexesAreGrayLevels)
{
    const uint8_t levels[2] = {0, 255};
    uint32_t out[2] = {};
    // With no palette and a count of 0, index 255 reads as the top gray level, opaque white.
    ConvertPalettedLine(levels, out, PixelFormat(5), PixelFormat(22), false, 2, nullptr, 0);
    EXPECT_EQ(out[1], 0xFFFFFFFFu);
}

// Every numbered row 0–28 plus 12 type words, 41 formats in all, including rows that are invalid
// or have no sample size.
std::vector<PixelFormat> AllFormats()
{
    std::vector<PixelFormat> formats;
    for (int id = 0; id < 29; ++id)
        formats.emplace_back(id);
    for (uint32_t word : {0x60021u, 0x60022u, 0x60421u, 0x60422u,  // CMYK and KYMC
                          0xA0019u,                                 // Lab 8
                          0x3000Au, 0x3008Au | 1u << 11,           // gray 16, gray+alpha big-endian
                          0x4009Au, 0x44499u | 1u << 12,           // RGBA 16, planar BGRA
                          0x4001Bu, 0x4009Cu, 0x40018u})           // 24- and 32-bit samples, doubles
        formats.push_back(PixelFormat::FromLcmsType(word));
    return formats;
}

TEST(LineConversion, EveryPairStaysInsideItsLines)
{
    // A fixed seed keeps the random source bytes the same on every run, so a failure can be
    // repeated.
    std::mt19937 random(3);
    const std::vector<PixelFormat> formats = AllFormats();
    for (bool profile : {false, true}) {
        for (const PixelFormat& from : formats)
            for (const PixelFormat& to : formats)
                for (int n : {1, 3, 17}) {
                    // Sized from each side's own bits per pixel; a format with no bits gets an
                    // empty buffer.
                    Line src(from, n), dst(to, n);
                    for (uint64_t i = 0; i < src.size; ++i)
                        src.bytes[i] = static_cast<uint8_t>(random());
                    std::memset(dst.bytes.get(), 0, dst.size);
                    // Nothing is checked against the output: the test passes when no conversion
                    // reads or writes outside the two exact-size lines.
                    ConvertPixelLine(from, src.bytes.get(), dst.bytes.get(), to, true, n, true, profile);
                    // Paletted sources also go through ConvertPalettedLine with a two-entry
                    // palette, so random indexes past its end are covered as well.
                    if (from.IsPaletted()) {
                        const uint32_t palette[2] = {0xFF000000, 0xFFFFFFFF};
                        ConvertPalettedLine(src.bytes.get(), dst.bytes.get(), from, to, true, n, palette, 2);
                    }
                }
    }
}

}  // namespace
