#pragma once
// Helpers of the filters that work on 16-bit samples.

#include <cstdint>
#include <cstring>

#include "basalt/pixelformat.h"
#include "gfxlib/imageaccessor.h"

namespace gfx {

// The format with 16 bits per channel. A row of the format table gets the
// table's 16-bit row of its model (rather than a colour-engine type word,
// which the table's 16-bit formats do not convert from); formats without a
// 16-bit variant (paletted ones) work as 64-bit ARGB.
inline basalt::PixelFormat Format16(const basalt::PixelFormat& format)
{
    basalt::PixelFormat row = format;
    if (!row.IsCustom())
        row.tableOnly = 1;
    basalt::PixelFormat deep = row.WithBitsPerChannel(16);
    if (deep.GetBitsPerChannel() != 16 || deep.GetBytesPerPixel() < 2)
        deep = basalt::PixelFormat(basalt::PixelFormatArgb64);
    return deep;
}

// Sets an accessor's working format. Workers share the destination
// accessor: it is only written when it changes.
inline void UseFormat(ImageAccessor& accessor, const basalt::PixelFormat& format)
{
    if (accessor.GetPixelFormat() != format)
        accessor.SetPixelFormat(format);
}

// A row the filter cannot render is written black, so that the row of a
// multi-threaded run still completes.
inline void WriteBlankRow(ImageAccessor& output, GfxFilter* filter, int32_t x, int32_t y, int32_t count)
{
    uint8_t* out = output.BeginWrite(x, y, count, filter);
    if (!out)
        return;
    std::memset(out, 0, static_cast<size_t>(count) * output.GetPixelFormat().GetBytesPerPixel());
    output.EndWrite(filter);
}

inline uint16_t ClampSample(int64_t v)
{
    return static_cast<uint16_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v));
}

}  // namespace gfx
