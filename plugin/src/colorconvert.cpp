/*
 * Converts rows of four-component pixels to RGB with the host's colour services. The host is
 * sampled once into a CmykProfileInterpolation grid, which is then interpolated for each pixel.
 * Swapped-RGB rows are put into plain RGB order around the conversion and restored afterwards.
 */
#include "colorconvert.h"

#include <cstring>
#include <utility>

#include "cmykprofileinterpolation.h"
#include "hostpixelformat.h"
#include "pluginhost.h"

namespace tarvexplugin {

namespace {

constexpr uint32_t kGridPoints = 12;

double ReadComponent(const uint8_t* pixel, int index, int bits)
{
    if (bits == 16) {
        uint16_t v;
        std::memcpy(&v, pixel + index * 2, 2);
        return v;
    }
    return pixel[index];
}

// Scales 16-bit alpha in a 0..32768 range to 0..255: 32768 gives 32767 >> 7 = 255, and 16384 gives
// 128.
uint8_t ConvertAlpha(const uint8_t* pixel, int index, int bits)
{
    if (bits == 16) {
        uint16_t v;
        std::memcpy(&v, pixel + index * 2, 2);
        return static_cast<uint8_t>((v - (v >> 15)) >> 7);
    }
    return pixel[index];
}

// Truncates toward zero without rounding, so 254.9 becomes 254.
uint8_t ToByte(double v)
{
    const int i = static_cast<int>(v);
    return static_cast<uint8_t>(i);
}

}  // namespace

void SwapRedBlueRow(uint8_t* row, int pixelBytes, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i, row += pixelBytes)
        std::swap(row[0], row[2]);
}

void ConvertPixelsWithColorServices(const uint8_t* source, int sourceMode, int sourceExtras, int sourceBits,
                                    int sourcePixelBytes, uint8_t* destination, int destinationMode,
                                    int destinationExtras, int destinationBits, int destinationPixelBytes,
                                    uint32_t count, qvPluginFrame::CmykProfileInterpolation* grid)
{
    // A swapped-RGB source is reordered in place for the conversion and restored by the last step;
    // a swapped destination is reordered after it is written.
    const bool swapSource = sourceMode == kModeSwappedRgb;
    const bool swapDestination = destinationMode == kModeSwappedRgb;
    if (swapSource) {
        sourceMode = plugInModeRGBColor;
        SwapRedBlueRow(const_cast<uint8_t*>(source), sourcePixelBytes, count);
    }
    if (swapDestination)
        destinationMode = plugInModeRGBColor;

    ColorServicesInfo info{};
    info.infoSize = sizeof(ColorServicesInfo);
    info.selector = plugIncolorServicesConvertColor;
    info.sourceSpace = static_cast<int16_t>(MapImageModeToColorSpace(sourceMode));
    info.resultSpace = static_cast<int16_t>(MapImageModeToColorSpace(destinationMode));

    // The grid is sampled on first use only. For 16-bit sources it spans 0..32768, and Evaluate
    // scales each point back to 0..255 before asking the host: 32768 * 255 >> 15 = 255.
    if (!grid->IsReady()) {
        // The grid keeps a pointer to the record only while it is built.
        grid->SetColorServicesInfo(&info);
        grid->Setup(4, 3, kGridPoints, 0, sourceBits == 16 ? 32768 : 255);
        // Cleared at once, because the record is a local that dies when this call returns.
        grid->SetColorServicesInfo(nullptr);
    }

    const int sourceColorChannels = 4;
    // Alpha sits after the four colour components and is copied only when both sides carry it.
    const bool copyAlpha = (sourceExtras & kExtraAlpha) && (destinationExtras & kExtraAlpha);
    const uint8_t* in = source;
    uint8_t* out = destination;
    for (uint32_t i = 0; i < count; ++i, in += sourcePixelBytes, out += destinationPixelBytes) {
        double components[4];
        for (int c = 0; c < 4; ++c)
            components[c] = ReadComponent(in, c, sourceBits);
        double rgb[3];
        grid->Interpolate(components, rgb);
        out[0] = ToByte(rgb[0]);
        out[1] = ToByte(rgb[1]);
        out[2] = ToByte(rgb[2]);
        if (copyAlpha)
            out[3] = ConvertAlpha(in, sourceColorChannels, sourceBits);
    }
    (void)destinationBits;

    if (swapDestination)
        SwapRedBlueRow(destination, destinationPixelBytes, count);
    if (swapSource)
        SwapRedBlueRow(const_cast<uint8_t*>(source), sourcePixelBytes, count);
}

}  // namespace tarvexplugin
