// Row converters for the per-pixel conversions of the blitter: each maps raw
// pixels of one format to raw pixels of another exactly as the single-pixel
// accessors would, with hand-written loops for the common pairs.
#pragma once

#include <cstdint>

#include "basalt/pixelformat.h"

namespace basalt::detail {

enum class RawConversion {
    Value,    // ConvertPixelValue, stored as with SetPixel (source of 16 bits per channel into 8)
    Value64,  // GetPixel64, ConvertPixelValue, SetPixel64 (a side of more than 32 bits per pixel)
    Argb      // GetPixelARGB, then SetPixelARGB (both sides of at most 32 bits per pixel)
};

// Converts n pixels from pixel xs of a source row to pixel xd of a destination row.
using RowConverter = void (*)(const uint8_t* src, int64_t xs, uint8_t* dst, int64_t xd, int64_t n,
                              const PixelFormat& source, const PixelFormat& dest);

RowConverter SelectRowConverter(const PixelFormat& source, const PixelFormat& dest, RawConversion kind);

}  // namespace basalt::detail
