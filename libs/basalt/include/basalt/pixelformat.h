// Pixel formats: a row of the fixed format table, or a colour-engine type
// word for layouts the table does not list (CMYK 16, Lab, wide samples...).
#pragma once

#include <cstdint>

namespace basalt {

class string;

// Rows of the format table. 29 marks a format described by its type word alone.
enum PixelFormatId : int {
    PixelFormatNone = 0,
    PixelFormatNone1 = 1,
    PixelFormatPaletted1 = 2,
    PixelFormatPaletted2 = 3,
    PixelFormatPaletted4 = 4,
    PixelFormatPaletted8 = 5,
    PixelFormatNone6 = 6,
    PixelFormatGray1 = 7,
    PixelFormatGray2 = 8,
    PixelFormatGray4 = 9,
    PixelFormatGray8 = 10,
    PixelFormatGray16 = 11,
    PixelFormatAlphaGray8 = 12,
    PixelFormatAlphaGray16 = 13,
    PixelFormatRgb444 = 14,
    PixelFormatArgb4444 = 15,
    PixelFormatRgb555 = 16,
    PixelFormatArgb1555 = 17,
    PixelFormatRgb565 = 18,
    PixelFormatBgr24 = 19,      // bytes R, G, B
    PixelFormatRgb24 = 20,      // bytes B, G, R
    PixelFormatRgb32 = 21,      // bytes B, G, R, unused
    PixelFormatArgb32 = 22,     // bytes B, G, R, A
    PixelFormatCmyk32 = 23,     // bytes C, M, Y, K
    PixelFormatBgr48 = 24,      // words R, G, B
    PixelFormatRgb48 = 25,      // words B, G, R
    PixelFormatRgb64 = 26,      // words B, G, R, unused
    PixelFormatArgb64 = 27,     // words B, G, R, A
    PixelFormatCmyk64 = 28,     // words C, M, Y, K
    PixelFormatCustom = 29,
    PixelFormatTableRows = 29
};

enum ColorModel : int {
    ColorModelNone = 0,
    ColorModelPalette = 1,
    ColorModelGray = 2,
    ColorModelAlphaGray = 3,
    ColorModelRgb = 4,
    ColorModelBgr = 5,
    ColorModelArgb = 6,
    ColorModelCmyk = 7,
    ColorModelLab = 8
};

// Colour-engine type words (bit layout of Little CMS: bytes 0-2, channels 3-6,
// extra 7-9, swap 10, big-endian 11, planar 12, min-is-white 13,
// swap-first 14, colour space 16-20).
namespace lcmstype {
constexpr uint32_t Gray8 = 0x30009;
constexpr uint32_t Rgb8 = 0x40019;
constexpr uint32_t Bgr8 = 0x40419;
constexpr uint32_t Bgra8 = 0x44499;
constexpr uint32_t Rgb16 = 0x4001A;
constexpr uint32_t Bgr16 = 0x4041A;
constexpr uint32_t Cmyk8 = 0x60021;
constexpr uint32_t Cmyk16 = 0x60022;
constexpr uint32_t Kymc8 = 0x60421;
constexpr uint32_t Kymc16 = 0x60422;

constexpr uint32_t SpaceGray = 3, SpaceRgb = 4, SpaceCmy = 5, SpaceCmyk = 6, SpaceYCbCr = 7,
                   SpaceYuv = 8, SpaceXyz = 9, SpaceLab = 10;

constexpr unsigned Bytes(uint32_t t) { return t & 7; }
constexpr unsigned Channels(uint32_t t) { return (t >> 3) & 15; }
constexpr unsigned Extra(uint32_t t) { return (t >> 7) & 7; }
constexpr bool DoSwap(uint32_t t) { return (t >> 10) & 1; }
constexpr bool Endian16(uint32_t t) { return (t >> 11) & 1; }
constexpr bool Planar(uint32_t t) { return (t >> 12) & 1; }
constexpr bool MinIsWhite(uint32_t t) { return (t >> 13) & 1; }
constexpr bool SwapFirst(uint32_t t) { return (t >> 14) & 1; }
constexpr unsigned ColorSpace(uint32_t t) { return (t >> 16) & 31; }
constexpr uint32_t WithBytes(uint32_t t, unsigned bytes) { return (t & ~7u) | (bytes & 7); }
constexpr uint32_t MinIsWhiteBit = 1u << 13;
constexpr uint32_t Endian16Bit = 1u << 11;
}  // namespace lcmstype

// One row of the format table.
struct PixelFormatInfo {
    unsigned bitsPerPixel;
    unsigned bitsPerChannel;
    int channels;        // including alpha
    int colorChannels;
    bool alpha;
    int model;           // ColorModel
    const char* firstName;   // null when the row has no name
    const char* secondName;  // null when the row has none
};

// Row of the table for formatId 0..28; other ids give the empty row 0.
const PixelFormatInfo& GetPixelFormatInfo(int formatId);

// Type word of a table row (0 when the row has none); ids outside 0..29 give 0.
uint32_t PixelFormatLcmsType(int formatId);

struct PixelFormat {
    int tableOnly;       // 1: only the table row describes the format
    uint32_t lcmsType;   // type word, 0 when none
    int formatId;        // table row, or 29 for a custom format

    constexpr PixelFormat() : tableOnly(1), lcmsType(0), formatId(0) {}
    // A key: 0..28 is a table row, 30 and above a type word.
    explicit PixelFormat(int key);

    static constexpr PixelFormat FromLcmsType(uint32_t type)
    {
        PixelFormat f;
        f.tableOnly = 0;
        f.lcmsType = type;
        f.formatId = PixelFormatCustom;
        return f;
    }

    unsigned GetKey() const;
    bool operator==(const PixelFormat& other) const;
    bool operator!=(const PixelFormat& other) const { return !(*this == other); }
    bool Is(int id) const { return formatId != PixelFormatCustom && formatId == id; }
    bool IsNot(int id) const { return !Is(id); }
    bool IsCustom() const { return formatId == PixelFormatCustom; }

    unsigned GetBitsPerPixel() const;
    unsigned GetBytesPerPixel() const;
    unsigned GetBitsPerChannel() const;
    int GetChannelCount() const;
    int GetColorChannelCount() const;
    bool HasAlpha() const;
    bool IsPaletted() const;
    int GetColorModel(bool withAlpha = false) const;
    int GetColorModelWithAlpha() const { return GetColorModel(true); }
    // Which sample of a pixel, counted from the lowest address, holds colour
    // channel `channel` in its colour space's own order (red, green, blue;
    // cyan, magenta, yellow, black; gray; L, a, b). The colour model does not
    // tell: a type word's RGB is red first or blue first by its swap bits.
    // -1 when the channel lies in no sample of its own (paletted and packed
    // formats) or the format has no such channel.
    int GetColorSlot(int channel) const;
    // Which sample holds extra (alpha) channel `extra`; -1 when none.
    int GetExtraSlot(int extra) const;
    bool IsValid() const;

    // flag clear: "RGB/8" style; set: the table's first name.
    string GetName(bool tableName = false) const;

    static PixelFormat FromBitsPerPixel(int bitsPerPixel, bool alpha);
    PixelFormat WithBitsPerChannel(int bits) const;
    int GetModelCompatibility(int otherModel) const;
    int GetCompatibility(const PixelFormat& other) const;
    bool SameLayoutIgnoringAlpha(const PixelFormat& other) const;
};

string ColorSpaceName(uint32_t lcmsType);

inline constexpr PixelFormat PixelFormatCmyk8 = PixelFormat::FromLcmsType(lcmstype::Cmyk8);
inline constexpr PixelFormat PixelFormatCmyk16 = PixelFormat::FromLcmsType(lcmstype::Cmyk16);

}  // namespace basalt
