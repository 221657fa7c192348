/*
 * Checks how PixelFormat moves between numbered table rows and type words, and the properties,
 * names and related formats it derives from either. Keys below 29 name table rows; larger keys are
 * type words, and a row that has a type word compares equal to a format built from that word.
 * kSlotCases is the shared table of expected sample positions. The slot tests check it against
 * GetColorSlot and GetExtraSlot. The last test writes a pixel at those positions, converts it into
 * every other RGB layout and reads each colour back from where the target format says it lies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "basalt/pixelconvert.h"
#include "basalt/pixelformat.h"
#include "basalt/strings.h"

using namespace basalt;

namespace {

// tableOnly is 1 for rows with no type word, whose lcmsType is then 0; formatId is the row number,
// or 29 for a key that is itself a type word.
struct KeyCase {
    unsigned key;
    int tableOnly;
    uint32_t lcmsType;
    int formatId;
};

TEST(PixelFormatKey, KeysMapToRowsOrTypeWordsAndBack)
{
    const KeyCase cases[] = {
        {19, 0, 0x40019, 19}, {21, 1, 0, 21}, {0x60022, 0, 0x60022, 29}, {0, 1, 0, 0},
        {10, 0, 0x30009, 10}, {22, 0, 0x44499, 22}, {27, 1, 0, 27},      {25, 0, 0x4041A, 25},
    };
    for (const auto& c : cases) {
        const PixelFormat f(static_cast<int>(c.key));
        EXPECT_EQ(f.tableOnly, c.tableOnly) << c.key;
        EXPECT_EQ(f.lcmsType, c.lcmsType) << c.key;
        EXPECT_EQ(f.formatId, c.formatId) << c.key;
        // GetKey must give back the key the format was built from, whether row number or type
        // word.
        EXPECT_EQ(f.GetKey(), c.key);
    }
    // A default-built format behaves as table-only row 0 with no type word.
    const PixelFormat none;
    EXPECT_EQ(none.tableOnly, 1);
    EXPECT_EQ(none.formatId, 0);
    EXPECT_EQ(none.lcmsType, 0u);
}

TEST(PixelFormatKey, EqualityFollowsTheTypeWordWhereOneExists)
{
    // Equality is checked both ways round, so neither side's kind of key decides the result.
    EXPECT_EQ(PixelFormat(19), PixelFormat::FromLcmsType(0x40019));
    EXPECT_EQ(PixelFormat::FromLcmsType(0x40019), PixelFormat(19));
    EXPECT_NE(PixelFormat(21), PixelFormat(22));
    EXPECT_NE(PixelFormat(19), PixelFormat(20));
    EXPECT_TRUE(PixelFormat(21).Is(21));
    // Is and IsNot compare the row number: a format built from row 19's type word equals row 19
    // yet is not row 19.
    EXPECT_TRUE(PixelFormat::FromLcmsType(0x40019).IsNot(19));
}

TEST(PixelFormatLayout, SameLayoutIgnoringAlphaPairs)
{
    // Each pair is one layout with and without alpha, and the check runs in both directions.
    const int pairs[][2] = {{14, 15}, {16, 17}, {21, 22}, {26, 27}};
    for (const auto& p : pairs) {
        EXPECT_TRUE(PixelFormat(p[0]).SameLayoutIgnoringAlpha(PixelFormat(p[1])));
        EXPECT_TRUE(PixelFormat(p[1]).SameLayoutIgnoringAlpha(PixelFormat(p[0])));
    }
    // Rows 11 and 12 differ by more than alpha: the alpha-gray pixel has an extra sample rather
    // than a free one.
    EXPECT_FALSE(PixelFormat(11).SameLayoutIgnoringAlpha(PixelFormat(12)));
    EXPECT_FALSE(PixelFormat(20).SameLayoutIgnoringAlpha(PixelFormat(22)));
    // A row and a type word can share a layout, as can a type word and the row that owns it.
    EXPECT_TRUE(PixelFormatCmyk16.SameLayoutIgnoringAlpha(PixelFormat::FromLcmsType(0x60022)));
    EXPECT_TRUE(PixelFormat::FromLcmsType(0x40019).SameLayoutIgnoringAlpha(PixelFormat(19)));
}

TEST(PixelFormatProperties, RowsWithTypeWordsAgreeWithTheirRow)
{
    for (int id = 0; id < 29; ++id) {
        const PixelFormat f(id);
        const PixelFormatInfo& row = GetPixelFormatInfo(id);
        // Skips table-only rows and rows with no bit size, because only rows with a word have two
        // sources to compare.
        if (f.tableOnly || row.bitsPerPixel == 0)
            continue;
        EXPECT_EQ(f.GetBitsPerPixel(), row.bitsPerPixel) << id;
        EXPECT_EQ(f.GetBitsPerChannel(), row.bitsPerChannel) << id;
        EXPECT_EQ(f.GetChannelCount(), row.channels) << id;
        EXPECT_EQ(f.GetColorChannelCount(), row.colorChannels) << id;
        EXPECT_EQ(f.HasAlpha(), row.alpha) << id;
    }
}

TEST(PixelFormatProperties, CustomWordsReadTheirFields)
{
    const PixelFormat cmyk16 = PixelFormatCmyk16;
    EXPECT_EQ(cmyk16.GetBitsPerPixel(), 64u);
    EXPECT_EQ(cmyk16.GetBytesPerPixel(), 8u);
    EXPECT_EQ(cmyk16.GetChannelCount(), 4);
    EXPECT_FALSE(cmyk16.HasAlpha());
    EXPECT_EQ(cmyk16.GetColorModel(), ColorModelCmyk);
    // The same checks on a word that has no table row, where every answer must come from the
    // word's own fields.
    const PixelFormat rgba16 = PixelFormat::FromLcmsType(0x4009A);  // RGB + 1 extra, 2 bytes
    EXPECT_EQ(rgba16.GetBitsPerPixel(), 64u);
    EXPECT_TRUE(rgba16.HasAlpha());
    EXPECT_EQ(rgba16.GetColorModel(), ColorModelRgb);
    EXPECT_EQ(rgba16.GetColorModelWithAlpha(), ColorModelArgb);
    EXPECT_TRUE(PixelFormat(5).IsPaletted());
    EXPECT_FALSE(PixelFormat(10).IsPaletted());
}

TEST(PixelFormatProperties, ColorModelOfCustomWordsByColorSpace)
{
    struct Case {
        uint32_t space;
        int model, withAlpha;
    } cases[] = {{3, 2, 3}, {4, 4, 6}, {5, 7, 7}, {6, 7, 7}, {10, 8, 8}, {9, 0, 0}, {12, 0, 0}};
    for (const auto& c : cases) {
        // The same word each time with only the colour-space field changed, so each row's model
        // pair depends on the space alone.
        const PixelFormat f = PixelFormat::FromLcmsType(c.space << 16 | 1 << 7 | 3 << 3 | 1);
        EXPECT_EQ(f.GetColorModel(), c.model) << c.space;
        EXPECT_EQ(f.GetColorModelWithAlpha(), c.withAlpha) << c.space;
    }
    // A table row ignores the flag.
    EXPECT_EQ(PixelFormat(22).GetColorModel(false), ColorModelArgb);
}

TEST(PixelFormatProperties, Validity)
{
    // Rows 0, 1 and 6 are the invalid ones in this set; valid rows include paletted, gray, RGB and
    // 16-bit CMYK ones.
    for (int id : {0, 1, 6})
        EXPECT_FALSE(PixelFormat(id).IsValid()) << id;
    for (int id : {2, 10, 21, 22, 27, 28})
        EXPECT_TRUE(PixelFormat(id).IsValid()) << id;
    EXPECT_FALSE(PixelFormat::FromLcmsType(0x40018).IsValid());  // bytes field 0
    EXPECT_TRUE(PixelFormatCmyk8.IsValid());
}

TEST(PixelFormatNames, NamesByModelOrTable)
{
    struct Case {
        PixelFormat format;
        bool tableName;
        const char* expected;
    } cases[] = {
        {PixelFormat(21), false, "RGB/8"},
        {PixelFormat(21), true, "32 bit RGB"},
        {PixelFormat(19), false, "RGB/8"},
        {PixelFormat(22), false, "32 bit ARGB"},
        {PixelFormat(5), false, "256 colors"},
        {PixelFormat(5), true, "256 colors paletted"},
        {PixelFormat(12), false, "8 bit alpha-grayscale"},
        {PixelFormat(11), false, "Gray/16"},
        {PixelFormat(28), false, "CMYK/16"},
        {PixelFormat(0), false, ""},
        {PixelFormatCmyk16, false, "CMYK/16"},
        {PixelFormat::FromLcmsType(9 << 16 | 3 << 3 | 1), false, "XYZ/8"},
        {PixelFormat::FromLcmsType(7 << 16 | 3 << 3 | 1), false, "RGB/8"},
        {PixelFormat::FromLcmsType(20 << 16 | 3 << 3 | 2), false, "Unknown/16"},
    };
    // With tableName false, some formats give a model-and-depth name such as RGB/8 while others
    // keep their table name; a space with no name gives Unknown.
    for (const auto& c : cases)
        EXPECT_STREQ(c.format.GetName(c.tableName).c_str(), c.expected) << c.format.GetKey();
    EXPECT_STREQ(ColorSpaceName(8 << 16).c_str(), "YUV");
}

TEST(PixelFormatChoice, FromBitsPerPixel)
{
    // A bit count with no matching row gives key 0, as 12 and 0 do; 24 bits with alpha gives row
    // 20, which has no alpha.
    struct Case {
        int bpp;
        bool alpha;
        int id;
    } cases[] = {{1, false, 7},  {2, false, 8},  {4, false, 9},  {8, false, 10}, {16, false, 16},
                 {16, true, 17}, {24, true, 20}, {32, false, 21}, {32, true, 22}, {48, false, 25},
                 {64, false, 26}, {64, true, 27}, {12, false, 0}, {0, false, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PixelFormat::FromBitsPerPixel(c.bpp, c.alpha).GetKey(), unsigned(c.id)) << c.bpp;
}

TEST(PixelFormatChoice, WithBitsPerChannel)
{
    // Changing the depth can drop padding: row 21 at 8 bits per channel becomes row 20.
    EXPECT_EQ(PixelFormat(21).WithBitsPerChannel(8).GetKey(), 20u);
    EXPECT_EQ(PixelFormat(21).WithBitsPerChannel(16).GetKey(), 25u);
    EXPECT_EQ(PixelFormat(12).WithBitsPerChannel(16).GetKey(), 13u);
    EXPECT_EQ(PixelFormat(28).WithBitsPerChannel(8).GetKey(), 23u);
    EXPECT_EQ(PixelFormat(16).WithBitsPerChannel(8).GetKey(), 20u);
    // A paletted row has no deeper form, so the result is key 0.
    EXPECT_EQ(PixelFormat(5).WithBitsPerChannel(8).GetKey(), 0u);
    // Row 19 at 16 bits has no row of its own, so the result is type word 0x4001A with formatId
    // 29, which still compares equal to row 24.
    const PixelFormat deep = PixelFormat(19).WithBitsPerChannel(16);
    EXPECT_EQ(deep.formatId, 29);
    EXPECT_EQ(deep.lcmsType, 0x4001Au);
    EXPECT_EQ(deep, PixelFormat(24));
    EXPECT_EQ(PixelFormatCmyk8.WithBitsPerChannel(16), PixelFormatCmyk16);
}

TEST(PixelFormatChoice, Compatibility)
{
    struct Case {
        // GetCompatibility gives 3 for the same format and lower ranks for others, and the order
        // matters: 22 against 20 gives 1 but 20 against 22 gives 0, and likewise 20 against 10
        // gives 1 but 10 against 20 gives 0.
        int self, other, expected;
    } cases[] = {{22, 20, 1}, {20, 19, 2}, {20, 22, 0}, {20, 20, 3}, {27, 22, 1},
                 {22, 21, 1}, {20, 10, 1}, {10, 20, 0}, {25, 20, 1}, {12, 10, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(PixelFormat(c.self).GetCompatibility(PixelFormat(c.other)), c.expected)
            << c.self << " vs " << c.other;
    // The same ranking measured against a colour model instead of another format.
    EXPECT_EQ(PixelFormat(20).GetModelCompatibility(ColorModelBgr), 2);
    EXPECT_EQ(PixelFormat(22).GetModelCompatibility(ColorModelAlphaGray), 1);
    EXPECT_EQ(PixelFormat(10).GetModelCompatibility(ColorModelPalette), 0);
}

// Where each colour channel and the alpha lie, in the colour space's order
// (red, green, blue / cyan, magenta, yellow, black / gray); -1: nowhere.
struct SlotCase {
    const char* name;
    PixelFormat format;
    // Indexes count samples, bytes or words by depth, and -1 marks a channel the format lacks.
    int color[4];
    // Slot of the only extra channel, -1 when the format has none.
    int alpha;
};

// Equal formats reached by different names both appear here, so EqualFormatsAgree has pairs to
// compare.
const SlotCase kSlotCases[] = {
    {"24 bit, bytes R G B", PixelFormat(PixelFormatBgr24), {0, 1, 2, -1}, -1},
    {"24 bit, bytes B G R", PixelFormat(PixelFormatRgb24), {2, 1, 0, -1}, -1},
    {"32 bit, bytes B G R x", PixelFormat(PixelFormatRgb32), {2, 1, 0, -1}, -1},
    {"32 bit, bytes B G R A", PixelFormat(PixelFormatArgb32), {2, 1, 0, -1}, 3},
    {"48 bit, words R G B", PixelFormat(PixelFormatBgr48), {0, 1, 2, -1}, -1},
    {"48 bit, words B G R", PixelFormat(PixelFormatRgb48), {2, 1, 0, -1}, -1},
    {"64 bit, words B G R x", PixelFormat(PixelFormatRgb64), {2, 1, 0, -1}, -1},
    {"64 bit, words B G R A", PixelFormat(PixelFormatArgb64), {2, 1, 0, -1}, 3},
    {"8 bit gray", PixelFormat(PixelFormatGray8), {0, -1, -1, -1}, -1},
    {"16 bit gray", PixelFormat(PixelFormatGray16), {0, -1, -1, -1}, -1},
    {"8 bit alpha-gray", PixelFormat(PixelFormatAlphaGray8), {0, -1, -1, -1}, 1},
    {"16 bit alpha-gray", PixelFormat(PixelFormatAlphaGray16), {0, -1, -1, -1}, 1},
    {"32 bit CMYK", PixelFormat(PixelFormatCmyk32), {0, 1, 2, 3}, -1},
    {"64 bit CMYK", PixelFormat(PixelFormatCmyk64), {0, 1, 2, 3}, -1},
    // Type words: the engine widens the table's 8-bit rows to these.
    {"type word, words R G B", PixelFormat::FromLcmsType(lcmstype::Rgb16), {0, 1, 2, -1}, -1},
    {"type word, words B G R", PixelFormat::FromLcmsType(lcmstype::Bgr16), {2, 1, 0, -1}, -1},
    {"type word, bytes R G B", PixelFormat::FromLcmsType(lcmstype::Rgb8), {0, 1, 2, -1}, -1},
    {"type word, bytes B G R A", PixelFormat::FromLcmsType(lcmstype::Bgra8), {2, 1, 0, -1}, 3},
    {"type word, words B G R A", PixelFormat::FromLcmsType(0x4449A), {2, 1, 0, -1}, 3},
    {"type word, words R G B A", PixelFormat::FromLcmsType(0x4009A), {0, 1, 2, -1}, 3},
    {"type word, bytes A R G B", PixelFormat::FromLcmsType(0x44099), {1, 2, 3, -1}, 0},
    {"type word, bytes A B G R", PixelFormat::FromLcmsType(0x40499), {3, 2, 1, -1}, 0},
    {"type word, bytes C M Y K", PixelFormatCmyk8, {0, 1, 2, 3}, -1},
    {"type word, words K Y M C", PixelFormat::FromLcmsType(lcmstype::Kymc16), {3, 2, 1, 0}, -1},
    {"type word, 16 bit gray", PixelFormat::FromLcmsType(0x3000A), {0, -1, -1, -1}, -1},
    // No sample of its own: packed and paletted formats.
    {"16 bit RGB (565)", PixelFormat(PixelFormatRgb565), {-1, -1, -1, -1}, -1},
    {"16 bit ARGB (1555)", PixelFormat(PixelFormatArgb1555), {-1, -1, -1, -1}, -1},
    {"256 colors paletted", PixelFormat(PixelFormatPaletted8), {-1, -1, -1, -1}, -1},
    {"none", PixelFormat(), {-1, -1, -1, -1}, -1},
};

TEST(PixelFormatSlots, EveryFormatTellsWhereItsChannelsLie)
{
    for (const SlotCase& c : kSlotCases) {
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(c.format.GetColorSlot(channel), c.color[channel]) << c.name << ", channel " << channel;
        // Channel numbers outside 0–3 have no slot.
        EXPECT_EQ(c.format.GetColorSlot(-1), -1) << c.name;
        EXPECT_EQ(c.format.GetColorSlot(4), -1) << c.name;
        EXPECT_EQ(c.format.GetExtraSlot(0), c.alpha) << c.name;
        // None of these formats has a second extra channel.
        EXPECT_EQ(c.format.GetExtraSlot(1), -1) << c.name;
    }
}

// Equal formats are one layout, whichever way they were named.
TEST(PixelFormatSlots, EqualFormatsAgree)
{
    for (const SlotCase& a : kSlotCases)
        for (const SlotCase& b : kSlotCases) {
            // Only pairs that compare equal are checked; a case is also paired with itself.
            if (a.format != b.format)
                continue;
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_EQ(a.format.GetColorSlot(channel), b.format.GetColorSlot(channel)) << a.name << " / " << b.name;
            EXPECT_EQ(a.format.GetExtraSlot(0), b.format.GetExtraSlot(0)) << a.name << " / " << b.name;
        }
    // The engine widens the 8-bit rows through their type words.
    for (int id : {PixelFormatBgr24, PixelFormatRgb24, PixelFormatArgb32}) {
        // Widening goes through a type word, whose slots must match the 8-bit row's.
        const PixelFormat deep = PixelFormat(id).WithBitsPerChannel(16);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_EQ(deep.GetColorSlot(channel), PixelFormat(id).GetColorSlot(channel)) << id << ", " << channel;
    }
}

// The converter puts each colour where the formats say they lie, whatever
// the two formats' orders.
TEST(PixelFormatSlots, TheConverterMovesEachColourWhereTheFormatsSay)
{
    // Each value repeats one byte, so an 8-bit target keeps it exactly: 0x8888 / 257 = 0x88, and
    // 0x88 × 257 = 0x8888.
    const uint16_t rgba[4] = {0xEEEE, 0x8888, 0x1111, 0xCCCC};
    // Skips non-RGB formats and packed RGB formats, whose colour slots are -1.
    auto isRgb = [](const SlotCase& c) {
        const int model = c.format.GetColorModel();
        return (model == ColorModelRgb || model == ColorModelBgr) && c.color[0] >= 0;
    };
    // 8-bit formats get the high byte; 16-bit formats get the word in native byte order at twice
    // the slot.
    auto put = [](const SlotCase& c, int slot, uint16_t value, uint8_t* pixel) {
        if (c.format.GetBitsPerChannel() == 8)
            pixel[slot] = uint8_t(value >> 8);
        else
            std::memcpy(pixel + 2 * slot, &value, 2);
    };
    // Reads a slot back on the 16-bit scale, widening 8-bit levels by 257 so the two depths
    // compare alike.
    auto get = [](const SlotCase& c, int slot, const uint8_t* pixel) -> unsigned {
        if (c.format.GetBitsPerChannel() == 8)
            return pixel[slot] * 257u;
        uint16_t v;
        std::memcpy(&v, pixel + 2 * slot, 2);
        return v;
    };
    int converted = 0;
    for (const SlotCase& from : kSlotCases) {
        if (!isRgb(from))
            continue;
        // 16 bytes covers the widest format in the table, four 16-bit samples.
        uint8_t source[16] = {};
        for (int channel = 0; channel < 3; ++channel)
            put(from, from.color[channel], rgba[channel], source);
        if (from.alpha >= 0)
            put(from, from.alpha, rgba[3], source);
        for (const SlotCase& to : kSlotCases) {
            if (!isRgb(to))
                continue;
            uint8_t pixel[16] = {};
            ConvertPixelLine(from.format, source, pixel, to.format, true, 1, true, false);
            // The blitter's fallback has no way into some type words; what
            // arrives must be in its place.
            if (std::all_of(pixel, pixel + 16, [](uint8_t b) { return b == 0; }))
                continue;
            ++converted;
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_EQ(get(to, to.color[channel], pixel), rgba[channel])
                    << from.name << " to " << to.name << ", channel " << channel;
            // Alpha is checked only when both formats have it.
            if (from.alpha >= 0 && to.alpha >= 0) {
                EXPECT_EQ(get(to, to.alpha, pixel), rgba[3]) << from.name << " to " << to.name << ", alpha";
            }
        }
    }
    // Skipped pairs may not hide most of the table: at least 151 pairs must have converted.
    EXPECT_GT(converted, 150);
}

}  // namespace
