// Pixel conversion between the formats of pixelformat.h: single values and
// whole lines (the latter through the colour engine where type words allow).
#pragma once

#include <cstdint>

#include "basalt/pixelformat.h"

namespace basalt {

// 32-bit ARGB is the integer 0xAARRGGBB; 64-bit ARGB is row 27's layout
// (words B, G, R, A from the low end).

// A 16-bit sample as the nearest 8-bit level: (v x 255 + 32767) / 65535
// without the division, so a level widened by x257 comes back exactly.
constexpr uint8_t NarrowSample(uint32_t v)
{
    return static_cast<uint8_t>((v * 255u + 32895u) >> 16);
}

// Pixel value of a format of up to 32 bits per pixel (0 for others).
uint32_t ArgbToPixel(uint32_t argb, const PixelFormat& format);
// ARGB of a pixel of up to 32 bits per pixel (0 for others).
uint32_t PixelToArgb(uint32_t pixel, const PixelFormat& format);
// Any value through 16-bit channels; equal formats pass it unchanged.
uint64_t ConvertPixelValue(uint64_t value, const PixelFormat& source, const PixelFormat& dest);
// Per 8-bit channel (a x (256 - w) + b x w) / 256, w in 0..256.
uint32_t LerpArgb(uint32_t a, uint32_t b, int weight);

// Converts count pixels. pixelFallback: combinations without a fast path
// are converted pixel by pixel (else the destination is left untouched).
// useProfile: apply the current colour profile (see colorengine.h).
void ConvertPixelLine(const PixelFormat& source, const void* src, void* dst, const PixelFormat& dest, bool copyAlpha,
                      int count, bool pixelFallback = true, bool useProfile = true);

// Expands palette indexes to ARGB and converts them to dest. Indexes at or
// above paletteSize give opaque black. Without a palette the source is
// converted as gray levels (ConvertPixelLine).
void ConvertPalettedLine(const void* src, void* dst, const PixelFormat& source, const PixelFormat& dest,
                         bool copyAlpha, int count, const uint32_t* palette, int paletteSize);

}  // namespace basalt
