/*
 * Describes pixel formats either by a row of a fixed table indexed by format id or by a type word
 * whose fields give bytes per sample, color channels, extra samples and color space. A PixelFormat
 * holds the id, the word from a parallel table (or its own word for custom formats) and a
 * tableOnly flag that is set when no word exists. Each query reads the table row when tableOnly is
 * set and decodes the word otherwise. Names, channel slots, depth changes and compatibility scores
 * are built on these queries, and ColorSpaceName turns a word's color space into text.
 */
#include "basalt/pixelformat.h"

#include <cstdio>

#include "basalt/strings.h"
#include "samplelayout.h"

namespace basalt {

namespace {

using namespace lcmstype;

// Indexed by format id. Rows 0, 1 and 6 are empty placeholders with no names. Only the palette
// rows and some BGR, RGB and CMYK rows carry a second, shorter name.
const PixelFormatInfo kTable[PixelFormatTableRows] = {
    {0, 0, 0, 0, false, ColorModelNone, nullptr, nullptr},
    {0, 0, 0, 0, false, ColorModelNone, nullptr, nullptr},
    {1, 1, 1, 1, false, ColorModelPalette, "2 colors paletted", "2 colors"},
    {2, 2, 1, 1, false, ColorModelPalette, "4 colors paletted", "4 colors"},
    {4, 4, 1, 1, false, ColorModelPalette, "16 colors paletted", "16 colors"},
    {8, 8, 1, 1, false, ColorModelPalette, "256 colors paletted", "256 colors"},
    {0, 0, 0, 1, false, ColorModelNone, nullptr, nullptr},
    {1, 1, 1, 1, false, ColorModelGray, "1 bit grayscale", nullptr},
    {2, 2, 1, 1, false, ColorModelGray, "2 bit grayscale", nullptr},
    {4, 4, 1, 1, false, ColorModelGray, "4 bit grayscale", nullptr},
    {8, 8, 1, 1, false, ColorModelGray, "8 bit grayscale", nullptr},
    {16, 16, 1, 1, false, ColorModelGray, "16 bit grayscale", nullptr},
    {16, 8, 2, 1, true, ColorModelAlphaGray, "8 bit alpha-grayscale", nullptr},
    {32, 16, 2, 1, true, ColorModelAlphaGray, "16 bit alpha-grayscale", nullptr},
    {16, 4, 3, 3, false, ColorModelRgb, "12 bit RGB (444)", nullptr},
    {16, 4, 4, 3, true, ColorModelArgb, "16 bit ARGB (4444)", nullptr},
    {16, 5, 3, 3, false, ColorModelRgb, "15 bit RGB (555)", nullptr},
    {16, 5, 4, 3, true, ColorModelArgb, "16 bit ARGB (1555)", nullptr},
    {16, 5, 3, 3, false, ColorModelRgb, "16 bit RGB (565)", nullptr},
    {24, 8, 3, 3, false, ColorModelBgr, "24 bit BGR", "24 bit RGB"},
    {24, 8, 3, 3, false, ColorModelRgb, "24 bit RGB", nullptr},
    {32, 8, 3, 3, false, ColorModelRgb, "32 bit RGB", "24 bit RGB"},
    {32, 8, 4, 3, true, ColorModelArgb, "32 bit ARGB", nullptr},
    {32, 8, 4, 4, false, ColorModelCmyk, "32 bit CMYK", "CMYK"},
    {48, 16, 3, 3, false, ColorModelBgr, "48 bit BGR", "48 bit RGB"},
    {48, 16, 3, 3, false, ColorModelRgb, "48 bit RGB", nullptr},
    {64, 16, 3, 3, false, ColorModelRgb, "64 bit RGB", "48 bit RGB"},
    {64, 16, 4, 3, true, ColorModelArgb, "64 bit ARGB", nullptr},
    {64, 16, 4, 4, false, ColorModelCmyk, "64 bit CMYK", nullptr},
};

// Constant data: nothing to fill lazily, so every thread sees it at once.
constexpr uint32_t kLcmsTable[PixelFormatTableRows + 1] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Gray8, 0, 0, 0, 0, 0, 0, 0, 0, Rgb8, Bgr8, 0, Bgra8, 0, Rgb16, Bgr16, 0, 0, 0, 0};

// Samples per pixel in a type word are its color channels plus its extra samples, e.g. 3 + 1 = 4
// for a word with one extra sample.
unsigned WordSamples(uint32_t t) { return Channels(t) + Extra(t); }

// The bytes field is taken as it stands: a word with 0 there (doubles) has
// no size the converters could walk, so it reads as invalid.
unsigned SampleBytes(uint32_t t) { return Bytes(t); }

// Gives the short model prefix for GetName. Palette, alpha and other models give null, so GetName
// falls back to the row's names.
const char* ModelName(int model)
{
    switch (model) {
    case ColorModelGray: return "Gray";
    case ColorModelRgb:
    case ColorModelBgr: return "RGB";
    case ColorModelCmyk: return "CMYK";
    case ColorModelLab: return "Lab";
    default: return nullptr;
    }
}

string MakeString(const char* text) { return string(text); }

}  // namespace

// Ids outside the table get the empty row 0 instead of an out-of-bounds read, so callers always
// receive a row.
const PixelFormatInfo& GetPixelFormatInfo(int formatId)
{
    if (formatId < 0 || formatId >= PixelFormatTableRows)
        return kTable[0];
    return kTable[formatId];
}

// The bound admits formatId equal to PixelFormatTableRows because kLcmsTable has one more entry
// than kTable. Ids without a type word give 0.
uint32_t PixelFormatLcmsType(int formatId)
{
    if (formatId < 0 || formatId > PixelFormatTableRows)
        return 0;
    return kLcmsTable[formatId];
}

PixelFormat::PixelFormat(int key)
{
    // Keys from 30 up are taken as type words and handed to FromLcmsType; smaller keys are table
    // ids.
    if (key >= 30) {
        *this = FromLcmsType(static_cast<uint32_t>(key));
        return;
    }
    // Negative ids and ids past the table become PixelFormatNone.
    if (key < 0 || key >= PixelFormatTableRows)
        key = PixelFormatNone;
    formatId = key;
    lcmsType = kLcmsTable[key];
    // Only rows 10, 19, 20, 22, 24 and 25 have a type word in kLcmsTable. Every other row is
    // table-only and answers its queries from kTable.
    tableOnly = lcmsType == 0 ? 1 : 0;
}

unsigned PixelFormat::GetKey() const
{
    // Table ids are returned as themselves and custom formats as their type word, the two ranges
    // the constructor tells apart at 30.
    return formatId == PixelFormatCustom ? lcmsType : static_cast<unsigned>(formatId);
}

bool PixelFormat::operator==(const PixelFormat& other) const
{
    // Table-only formats compare by id; the rest compare by type word, so a table row with a word
    // equals any non-table-only format carrying the same word.
    if (tableOnly)
        return formatId == other.formatId;
    return !other.tableOnly && lcmsType == other.lcmsType;
}

unsigned PixelFormat::GetBitsPerPixel() const
{
    if (tableOnly)
        return GetPixelFormatInfo(formatId).bitsPerPixel;
    // Example: a word with 2 bytes per sample, 3 channels and 1 extra sample gives 2 * 4 * 8 = 64
    // bits.
    return SampleBytes(lcmsType) * WordSamples(lcmsType) * 8;
}

unsigned PixelFormat::GetBytesPerPixel() const
{
    if (tableOnly)
        return (GetPixelFormatInfo(formatId).bitsPerPixel + 7) / 8;
    return SampleBytes(lcmsType) * WordSamples(lcmsType);
}

unsigned PixelFormat::GetBitsPerChannel() const
{
    if (tableOnly)
        return GetPixelFormatInfo(formatId).bitsPerChannel;
    return SampleBytes(lcmsType) * 8;
}

int PixelFormat::GetChannelCount() const
{
    if (tableOnly)
        return GetPixelFormatInfo(formatId).channels;
    return static_cast<int>(WordSamples(lcmsType));
}

int PixelFormat::GetColorChannelCount() const
{
    if (tableOnly)
        return GetPixelFormatInfo(formatId).colorChannels;
    return static_cast<int>(Channels(lcmsType));
}

bool PixelFormat::HasAlpha() const
{
    if (tableOnly)
        return GetPixelFormatInfo(formatId).alpha;
    return Extra(lcmsType) != 0;
}

bool PixelFormat::IsPaletted() const
{
    // Only table rows from PixelFormatPaletted1 to PixelFormatPaletted8 count, so a format with a
    // type word is never paletted.
    return tableOnly && formatId >= PixelFormatPaletted1 && formatId <= PixelFormatPaletted8;
}

int PixelFormat::GetColorModel(bool withAlpha) const
{
    // Every non-custom id, including rows with a type word, takes the table's model; withAlpha
    // matters only for custom formats.
    if (formatId != PixelFormatCustom)
        return GetPixelFormatInfo(formatId).model;
    const bool alpha = withAlpha && Extra(lcmsType) != 0;
    switch (ColorSpace(lcmsType)) {
    case SpaceGray: return alpha ? ColorModelAlphaGray : ColorModelGray;
    case SpaceRgb: return alpha ? ColorModelArgb : ColorModelRgb;
    // CMY words report the CMYK model, and CMYK and Lab ignore extra samples.
    case SpaceCmy:
    case SpaceCmyk: return ColorModelCmyk;
    case SpaceLab: return ColorModelLab;
    default: return ColorModelNone;
    }
}

int PixelFormat::GetColorSlot(int channel) const
{
    // Channels beyond the color channels have no color slot; GetExtraSlot gives theirs.
    if (channel < 0 || channel >= GetColorChannelCount())
        return -1;
    if (formatId == PixelFormatCustom)
        return detail::SampleLayout(lcmsType).colorSlot[channel];
    const PixelFormatInfo& row = GetPixelFormatInfo(formatId);
    // Palette indices and channels that are not whole bytes have no addressable sample, so they
    // give -1.
    if (IsPaletted() || row.bitsPerChannel % 8 != 0)
        return -1;
    // The table's RGB rows are little-endian numbers: blue comes first.
    const bool blueFirst = row.model == ColorModelRgb || row.model == ColorModelArgb;
    // Example: in 32 bit ARGB, channel 0 sits in slot 2 and channel 2 in slot 0. BGR, gray and
    // CMYK rows keep channel order.
    return blueFirst ? 2 - channel : channel;
}

int PixelFormat::GetExtraSlot(int extra) const
{
    // Formats without extra samples have no extra slots.
    if (extra < 0 || !HasAlpha())
        return -1;
    if (formatId == PixelFormatCustom) {
        const detail::SampleLayout layout(lcmsType);
        // Extras past the layout's count, or past the eighth, give -1.
        return extra < static_cast<int>(layout.extras) && extra < 8 ? layout.extraSlot[extra] : -1;
    }
    const PixelFormatInfo& row = GetPixelFormatInfo(formatId);
    // Rows whose channels are not whole bytes, and requests past the row's extra samples, give -1.
    // Otherwise extras follow the color samples: in 32 bit ARGB, extra 0 is slot 4 - 1 = 3 and
    // extra 1 gives -1.
    if (row.bitsPerChannel % 8 != 0 || extra >= row.channels - row.colorChannels)
        return -1;
    return row.colorChannels + extra;
}

bool PixelFormat::IsValid() const
{
    // A format with a type word is valid when the word names a nonzero sample size. Table formats
    // need a row with a channel depth.
    if (!tableOnly)
        return GetBitsPerChannel() != 0;
    return formatId >= 0 && formatId < PixelFormatTableRows && kTable[formatId].bitsPerChannel != 0;
}

string PixelFormat::GetName(bool tableName) const
{
    char buffer[64];
    if (formatId == PixelFormatCustom) {
        // Custom names join color space and depth, e.g. "RGB/16" for an RGB word with 2-byte
        // samples.
        std::snprintf(buffer, sizeof buffer, "%s/%u", ColorSpaceName(lcmsType).c_str(), GetBitsPerChannel());
        return MakeString(buffer);
    }
    const PixelFormatInfo& row = GetPixelFormatInfo(formatId);
    // With tableName false, Gray, RGB, BGR, CMYK and Lab rows get a "model/bits" name, e.g.
    // "Gray/16" for 16 bit grayscale. Palette rows then use their short name, such as "256
    // colors", and the rest fall through to the long name.
    if (!tableName) {
        if (const char* model = ModelName(row.model)) {
            std::snprintf(buffer, sizeof buffer, "%s/%u", model, GetBitsPerChannel());
            return MakeString(buffer);
        }
        if (row.secondName)
            return MakeString(row.secondName);
    }
    // Rows with no name, such as the empty ones, give an empty string.
    return MakeString(row.firstName ? row.firstName : "");
}

PixelFormat PixelFormat::FromBitsPerPixel(int bitsPerPixel, bool alpha)
{
    int id = PixelFormatNone;
    // Each depth maps to a default row. 1 to 8 bits are grayscale and ignore alpha, 16 is 555 or
    // 1555, and wider depths are RGB, with alpha picking ARGB at 32 and 64. 24 and 48 have no
    // alpha row, and any other depth gives PixelFormatNone.
    switch (bitsPerPixel) {
    case 1: id = PixelFormatGray1; break;
    case 2: id = PixelFormatGray2; break;
    case 4: id = PixelFormatGray4; break;
    case 8: id = PixelFormatGray8; break;
    case 16: id = alpha ? PixelFormatArgb1555 : PixelFormatRgb555; break;
    case 24: id = PixelFormatRgb24; break;
    case 32: id = alpha ? PixelFormatArgb32 : PixelFormatRgb32; break;
    case 48: id = PixelFormatRgb48; break;
    case 64: id = alpha ? PixelFormatArgb64 : PixelFormatRgb64; break;
    default: break;
    }
    return PixelFormat(id);
}

PixelFormat PixelFormat::WithBitsPerChannel(int bits) const
{
    // Type words keep their layout and take a sample size in whole bytes: bits 12 becomes (12 + 7)
    // / 8 = 2 bytes.
    if (!tableOnly)
        return FromLcmsType(WithBytes(lcmsType, static_cast<unsigned>((bits + 7) / 8)));
    // Only 16 picks the deep rows; any other value gives the 8-bit row of the same model, so 15
    // bit RGB (555) asked for 8 becomes 24 bit RGB.
    const bool deep = bits == 16;
    const int channels = GetChannelCount();
    int id = PixelFormatNone;
    switch (GetColorModel()) {
    case ColorModelGray:
        if (channels == 1) id = deep ? PixelFormatGray16 : PixelFormatGray8;
        break;
    case ColorModelAlphaGray:
        if (channels == 2) id = deep ? PixelFormatAlphaGray16 : PixelFormatAlphaGray8;
        break;
    case ColorModelRgb:
    // BGR rows come out as the RGB row of the chosen depth.
    case ColorModelBgr:
        if (channels == 3) id = deep ? PixelFormatRgb48 : PixelFormatRgb24;
        break;
    case ColorModelArgb:
        if (channels == 4) id = deep ? PixelFormatArgb64 : PixelFormatArgb32;
        break;
    case ColorModelCmyk:
        if (channels == 4) id = deep ? PixelFormatCmyk64 : PixelFormatCmyk32;
        break;
    // Palette and unlisted models give PixelFormatNone.
    default: break;
    }
    return PixelFormat(id);
}

int PixelFormat::GetModelCompatibility(int otherModel) const
{
    // Scores are 3 for the same model, 2 for RGB against BGR, 1 for the listed wider-to-narrower
    // pairs and 0 otherwise.
    const int model = GetColorModelWithAlpha();
    if (model == otherModel)
        return 3;
    switch (model) {
    case ColorModelRgb:
    case ColorModelBgr:
        if (otherModel == ColorModelRgb || otherModel == ColorModelBgr) return 2;
        if (otherModel == ColorModelPalette || otherModel == ColorModelGray) return 1;
        return 0;
    case ColorModelArgb:
        // ARGB scores 1 against every model whose enum value lies from ColorModelPalette to
        // ColorModelBgr.
        return otherModel >= ColorModelPalette && otherModel <= ColorModelBgr ? 1 : 0;
    case ColorModelPalette:
    case ColorModelAlphaGray:
        return otherModel == ColorModelGray ? 1 : 0;
    default: return 0;
    }
}

int PixelFormat::GetCompatibility(const PixelFormat& other) const
{
    if (*this == other)
        return 3;
    // This format must have at least as many channels and bits per channel as the other, so 24 bit
    // RGB against 48 bit RGB scores 0.
    if (GetChannelCount() < other.GetChannelCount() || GetBitsPerChannel() < other.GetBitsPerChannel())
        return 0;
    const int c = GetModelCompatibility(other.GetColorModelWithAlpha());
    const bool same =
        GetChannelCount() == other.GetChannelCount() && GetBitsPerChannel() == other.GetBitsPerChannel();
    // A shape mismatch lowers a model match to 1. 48 bit RGB against 24 bit RGB has the same model
    // but 16 against 8 bits, so it scores 1.
    switch (c) {
    case 3: return same ? 3 : 1;
    case 2: return same ? 2 : 1;
    case 1: return 1;
    default: return 0;
    }
}

bool PixelFormat::SameLayoutIgnoringAlpha(const PixelFormat& other) const
{
    // A custom format matches only the same type word, so alpha still counts there.
    if (formatId == PixelFormatCustom)
        return other.lcmsType == lcmsType;
    if (other.formatId == PixelFormatCustom)
        return false;
    if (other.formatId == formatId)
        return true;
    // These are pairs of rows that differ only by alpha: 444/4444, 555/1555, 32 bit RGB/ARGB and
    // 64 bit RGB/ARGB.
    static const int kPairs[][2] = {{14, 15}, {16, 17}, {21, 22}, {26, 27}};
    for (const auto& pair : kPairs) {
        if ((formatId == pair[0] && other.formatId == pair[1]) || (formatId == pair[1] && other.formatId == pair[0]))
            return true;
    }
    return false;
}

string ColorSpaceName(uint32_t lcmsType)
{
    // Built once and kept until exit; callers get copies.
    static const string* names = [] {
        static const char* const texts[] = {"Gray", "RGB", "CMY", "CMYK", "RGB", "YUV", "XYZ", "Lab", "Unknown"};
        auto* built = new string[9];
        for (int i = 0; i < 9; ++i)
            built[i] = texts[i];
        return built;
    }();
    const unsigned space = ColorSpace(lcmsType);
    // Spaces from SpaceGray to SpaceLab take the entry at their offset from SpaceGray; any other
    // space gives the last entry, "Unknown".
    if (space >= SpaceGray && space <= SpaceLab)
        return names[space - SpaceGray];
    return names[8];
}

}  // namespace basalt
