/*
 * Maps the host's image mode, bit depth and plane count to the base library's pixel formats. The
 * document path takes these from the document description and counts its channel lists; the layer
 * path takes them from the filter record. A fixed table gives a plain and an alpha format for each
 * known mode and depth. A layer whose plane count matches neither is given a composed format
 * instead. GetTransferPixelFormat swaps CMYK formats for the RGB ones the client receives, and
 * small helpers map modes to colour spaces, channel counts and row sizes.
 */
#include "hostpixelformat.h"

#include <vector>

#include "pluginhost.h"

namespace tarvexplugin {

using basalt::PixelFormat;

namespace {

// format is used when the plane count matches its channels, and withAlpha otherwise.
struct HostFormatRow {
    int mode;
    int depth;
    PixelFormat format;
    PixelFormat withAlpha;
};

// Built on first use so that it never depends on the order of static
// initialisation across the base library's sources.
const std::vector<HostFormatRow>& HostPixelFormatTable()
{
    static const std::vector<HostFormatRow> table = {
    {plugInModeGrayScale, 8, PixelFormat(10), PixelFormat(12)},
    {plugInModeGrayScale, 16, PixelFormat(11), PixelFormat(13)},
    {plugInModeGray16, 16, PixelFormat(11), PixelFormat(13)},
    {plugInModeGray32, 32, PixelFormat(11), PixelFormat(13)},
    {plugInModeRGBColor, 8, PixelFormat(19), PixelFormat(22)},
    {plugInModeRGBColor, 16, PixelFormat(24), PixelFormat(27)},
    {plugInModeRGB48, 16, PixelFormat(24), PixelFormat(27)},
    {plugInModeRGB96, 32, PixelFormat(24), PixelFormat(27)},
    {plugInModeLabColor, 8, PixelFormat::FromLcmsType(0xA0019), PixelFormat::FromLcmsType(0xA0099)},
    {plugInModeLabColor, 16, PixelFormat::FromLcmsType(0xA001A), PixelFormat::FromLcmsType(0xA009A)},
    {plugInModeLab48, 16, PixelFormat::FromLcmsType(0xA001A), PixelFormat::FromLcmsType(0xA009A)},
    {plugInModeCMYKColor, 8, PixelFormat(23), PixelFormat::FromLcmsType(0x620A1)},
    {plugInModeCMYKColor, 16, PixelFormat(28), PixelFormat::FromLcmsType(0x620A2)},
    {plugInModeCMYK64, 16, PixelFormat(28), PixelFormat::FromLcmsType(0x620A2)},
    };
    return table;
}

// Linear search for an exact mode and depth pair. A pair missing from the table gives null, and
// GetHostPixelFormat then returns the empty format.
const HostFormatRow* FindRow(int mode, int depth)
{
    for (const HostFormatRow& row : HostPixelFormatTable())
        if (row.mode == mode && row.depth == depth)
            return &row;
    return nullptr;
}

// Colour space and colour channels of a mode family; false outside them.
bool ModeFamily(int mode, unsigned* space, int* colorChannels)
{
    switch (mode) {
    case plugInModeGrayScale: case plugInModeGray16: case plugInModeGray32:
        *space = basalt::lcmstype::SpaceGray; *colorChannels = 1; return true;
    case plugInModeRGBColor: case plugInModeRGB48: case plugInModeRGB96:
        *space = basalt::lcmstype::SpaceRgb; *colorChannels = 3; return true;
    case plugInModeCMYKColor: case plugInModeCMYK64:
        *space = basalt::lcmstype::SpaceCmyk; *colorChannels = 4; return true;
    case plugInModeLabColor: case plugInModeLab48:
        *space = basalt::lcmstype::SpaceLab; *colorChannels = 3; return true;
    default: return false;
    }
}

// Depth 32 is described with 16-bit channels. The type packs space*65536 + extra*128 + channels*8
// + bytes per channel. For example, an RGB layer at depth 8 with 5 planes has extra 2, giving
// space*65536 + 256 + 24 + 1.
PixelFormat ComposeLayerFormat(int mode, int depth, int planes)
{
    if (depth == 32)
        depth = 16;
    unsigned space = 0;
    int colorChannels = 0;
    if ((depth != 8 && depth != 16) || !ModeFamily(mode, &space, &colorChannels))
        return PixelFormat();
    // Fewer planes than colour channels, or more than 7 extra planes, gives the empty format.
    const int extra = planes - colorChannels;
    if (extra < 0 || extra > 7)
        return PixelFormat();
    const uint32_t type = space * 65536u + static_cast<uint32_t>(extra) * 128u +
                          static_cast<uint32_t>(colorChannels) * 8u + static_cast<uint32_t>(depth / 8);
    return PixelFormat::FromLcmsType(type);
}

int ListLength(const ReadChannelDesc* channel)
{
    int count = 0;
    for (; channel; channel = channel->next)
        ++count;
    return count;
}

}  // namespace

// The composite channel list is preferred and the alpha channel list is used only without it; the
// transparency list is added on top. Returns 0 when there is no document description.
int CountDocumentPlanes()
{
    const FilterRecord* record = CurrentFilterRecord();
    if (!record || !record->documentInfo)
        return 0;
    const ReadImageDocumentDesc* doc = record->documentInfo;
    // ReadDocumentPixels picks the same list, so this count matches the channels it reads.
    int count = doc->mergedCompositeChannels ? ListLength(doc->mergedCompositeChannels)
                                             : ListLength(doc->alphaChannels);
    if (doc->mergedTransparency)
        count += ListLength(doc->mergedTransparency);
    return count;
}

// depthOut is written before the table lookup, so callers get the depth even when the format is
// empty.
PixelFormat GetHostPixelFormat(bool document, int* depthOut)
{
    const FilterRecord* record = CurrentFilterRecord();
    int mode = 0, depth = 0, planes = 0;
    if (document) {
        // Without a document description there is nothing to describe.
        if (!record || !record->documentInfo) {
            if (depthOut) *depthOut = 0;
            return PixelFormat();
        }
        mode = record->documentInfo->imageMode;
        depth = record->documentInfo->depth;
        planes = CountDocumentPlanes();
    } else {
        if (!record) {
            if (depthOut) *depthOut = 0;
            return PixelFormat();
        }
        mode = record->imageMode;
        depth = record->depth;
        planes = record->planes;
    }
    if (depthOut)
        *depthOut = depth;
    const HostFormatRow* row = FindRow(mode, depth);
    if (!row)
        return PixelFormat();
    // A plane count of -1 is taken as the plain format.
    if (planes == row->format.GetChannelCount() || planes == -1)
        return row->format;
    // For the document, any other plane count gives the alpha format. For a layer, only an exact
    // match does, and other counts fall to ComposeLayerFormat.
    if (document)
        return row->withAlpha;
    if (planes == row->withAlpha.GetChannelCount())
        return row->withAlpha;
    return ComposeLayerFormat(mode, depth, planes);
}

// CMYK becomes Argb32 when it has alpha and Rgb24 otherwise; every other model passes through
// unchanged.
PixelFormat GetTransferPixelFormat(const PixelFormat& host)
{
    if (host.GetColorModel(true) != basalt::ColorModelCmyk)
        return host;
    return host.HasAlpha() ? PixelFormat(basalt::PixelFormatArgb32) : PixelFormat(basalt::PixelFormatRgb24);
}

// Modes outside 0..17 give -1.
int MapImageModeToColorSpace(int mode)
{
    static const int kSpaces[18] = {-1, 4, -1, 0, 2, 5, 1, -1, 4, 3, 4, 0, 3, 2, -1, 4, 0, 4};
    if (mode < 0 || mode > 17)
        return -1;
    return kSpaces[mode];
}

// Modes not listed give -1.
int ChannelCountOfMode(int mode)
{
    switch (mode) {
    case 1: case 8: return 1;
    case 3: case 5: case 6: case 9: return 3;
    case 4: return 4;
    case 7: return 0;
    default: return -1;
    }
}

// Rounds up to whole bytes. For example, 1 bit per pixel over 10 pixels gives (10 + 7) / 8 = 2.
uint64_t RowBytes(uint64_t bitsPerPixel, uint64_t width)
{
    return (bitsPerPixel * width + 7) / 8;
}

}  // namespace tarvexplugin
