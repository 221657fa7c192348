// Conversion of CMYK rows to RGB through the host's colour services and the
// interpolation grid.
#pragma once

#include <cstdint>

#include "cmykprofileinterpolation.h"
#include "filterhost.h"

namespace tarvexplugin {


// Mode value meaning RGB with the first and third components exchanged.
constexpr int kModeSwappedRgb = 99;

// Extras: bit 0 colour, bit 1 alpha.
constexpr int kExtraColor = 1;
constexpr int kExtraAlpha = 2;

void SwapRedBlueRow(uint8_t* row, int pixelBytes, uint32_t count);

void ConvertPixelsWithColorServices(const uint8_t* source, int sourceMode, int sourceExtras, int sourceBits,
                                    int sourcePixelBytes, uint8_t* destination, int destinationMode,
                                    int destinationExtras, int destinationBits, int destinationPixelBytes,
                                    uint32_t count, qvPluginFrame::CmykProfileInterpolation* grid);

}  // namespace tarvexplugin
