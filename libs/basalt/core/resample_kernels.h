// Private helpers of the stretching and area-resampling loops: kernel tap
// sets, coordinate mapping, 22.10 boxes and whole-line pixel access.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "basalt/image.h"
#include "basalt/pixelconvert.h"
#include "basalt/pixelformat.h"
#include "rawpixel.h"

namespace basalt::resample {

constexpr int kWeightOne = 16384;  // kernel weights are 14-bit fractions
constexpr int kBoxOne = 1024;      // boxes are 22.10

// Weights of the neighbours -1, 0, 1 and 2 of a 16.16 position whose
// fraction is given. The truncated kernel weights fall a few units short of
// one; the tap at the pixel itself takes the remainder so that flat areas
// stay flat.
struct Taps4 {
    int w[4];
};

inline Taps4 KernelTaps(uint32_t fraction, uint32_t flags)
{
    Taps4 t;
    int sum = 0;
    for (int c = -1; c <= 2; ++c) {
        t.w[c + 1] = ResampleKernelWeight(c * 65536 - static_cast<int>(fraction), flags);
        sum += t.w[c + 1];
    }
    t.w[1] += kWeightOne - sum;
    return t;
}

// The linear kernel only ever weighs the two inner neighbours.
inline bool KernelHasTwoTaps(uint32_t flags) { return (flags & IxaDrawKernelMask) == IxaDrawKernelLinear; }

inline int ClampCoord(int64_t c, int n) { return c < 0 ? 0 : (c >= n ? n - 1 : static_cast<int>(c)); }

inline int WrapCoord(int64_t c, int n)
{
    const int64_t r = c % n;
    return static_cast<int>(r < 0 ? r + n : r);
}

// Reads clamp to the edge; with the wrap flag they wrap around.
inline int MapCoord(int64_t c, int n, bool wrap) { return wrap ? WrapCoord(c, n) : ClampCoord(c, n); }

// Combined 2-D weight of the 8-bit interpolation: an 18-bit fraction.
inline int CombinedWeight(int wy, int wx) { return wy * wx / 1024; }

// One interpolated 8-bit channel from its signed sum of 18-bit-weighted
// values. Rounded: the truncated 18-bit weights lose up to 16 units of 2^18,
// which a truncating shift would turn into a flat area one level darker.
inline uint32_t InterpolatedChannel8(int32_t sum)
{
    const int32_t v = std::clamp<int32_t>(sum + (1 << 17), 0, (1 << 26) - 1);
    return static_cast<uint32_t>(v >> 18);
}

// One interpolated lane from its sum of 28-bit-weighted values, rounded and
// clamped to the format's range.
inline uint64_t InterpolatedLane(int64_t sum, int64_t maxValue)
{
    const int64_t v = (sum + (int64_t(1) << 27)) >> 28;
    return static_cast<uint64_t>(std::clamp<int64_t>(v, 0, maxValue));
}

using detail::ReadRaw;
using detail::WriteRaw;

// The pixels cols[0..n) of a source row as 32-bit ARGB, as
// IxaImage::GetPixelARGB reads them.
inline void GatherArgb(const uint8_t* row, const PixelFormat& f, const int* cols, int n, uint32_t* out)
{
    const unsigned bpp = f.GetBitsPerPixel();
    if (f.Is(PixelFormatArgb32)) {
        for (int i = 0; i < n; ++i)
            std::memcpy(out + i, row + int64_t(cols[i]) * 4, 4);
    } else if (f.Is(PixelFormatRgb32)) {
        for (int i = 0; i < n; ++i) {
            uint32_t v;
            std::memcpy(&v, row + int64_t(cols[i]) * 4, 4);
            out[i] = v | 0xFF000000u;
        }
    } else if (f.Is(PixelFormatRgb24)) {
        for (int i = 0; i < n; ++i) {
            const uint8_t* p = row + int64_t(cols[i]) * 3;
            out[i] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    } else if (bpp <= 32) {
        for (int i = 0; i < n; ++i)
            out[i] = PixelToArgb(static_cast<uint32_t>(ReadRaw(row, cols[i], bpp)), f);
    } else {
        const PixelFormat argb(PixelFormatArgb32);
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<uint32_t>(ConvertPixelValue(ReadRaw(row, cols[i], bpp), f, argb));
    }
}

// The raw values of the pixels cols[0..n) of a source row.
inline void GatherRaw(const uint8_t* row, unsigned bpp, const int* cols, int n, uint64_t* out)
{
    if (bpp == 64) {
        for (int i = 0; i < n; ++i)
            std::memcpy(out + i, row + int64_t(cols[i]) * 8, 8);
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = ReadRaw(row, cols[i], bpp);
}

// Whether flags draw a pixel as a plain store (no raster operation, no
// source alpha, no weight).
inline bool IsPlainDraw(uint32_t flags) { return (flags & 0x1F) == 0 && IxaDrawWeight(flags) == 0; }

// Puts n 32-bit ARGB pixels at (x0 .. x0 + n - 1, y) of an image; the span
// lies inside it. A plain draw converts straight into the row; otherwise
// every pixel is drawn with IxaImage::DrawPixel.
inline void PutArgbLine(IxaImage& dst, int x0, int y, const uint32_t* argb, int n, uint32_t flags)
{
    if (!IsPlainDraw(flags)) {
        for (int i = 0; i < n; ++i)
            dst.DrawPixel(x0 + i, y, argb[i], flags);
        return;
    }
    const PixelFormat& f = dst.GetFormat();
    const unsigned bpp = f.GetBitsPerPixel();
    uint8_t* row = dst.GetRow(y);
    if (f.Is(PixelFormatArgb32) || f.Is(PixelFormatRgb32)) {
        std::memcpy(row + int64_t(x0) * 4, argb, size_t(n) * 4);
    } else if (bpp <= 32) {
        for (int i = 0; i < n; ++i)
            WriteRaw(row, int64_t(x0) + i, bpp, ArgbToPixel(argb[i], f));
    } else if (bpp == 48 || bpp == 64) {
        const PixelFormat source(PixelFormatArgb32);
        for (int i = 0; i < n; ++i)
            WriteRaw(row, int64_t(x0) + i, bpp, ConvertPixelValue(argb[i], source, f));
    } else {
        for (int i = 0; i < n; ++i)
            dst.SetPixelARGB(x0 + i, y, argb[i]);
    }
}

// Puts n 64-bit ARGB pixels (the layout of PixelFormatArgb64) at (x0 .. x0 + n - 1, y); the
// span lies inside the image. Plain draws of 48- and 64-bit formats convert
// straight into the row; others go through IxaImage::SetPixelARGB64 or
// IxaImage::DrawPixel64.
inline void PutArgb64Line(IxaImage& dst, int x0, int y, const uint64_t* argb64, int n, uint32_t flags)
{
    if (!IsPlainDraw(flags)) {
        for (int i = 0; i < n; ++i)
            dst.DrawPixel64(x0 + i, y, argb64[i], flags);
        return;
    }
    const PixelFormat& f = dst.GetFormat();
    const unsigned bpp = f.GetBitsPerPixel();
    if (bpp == 48 || bpp == 64) {
        const PixelFormat source(PixelFormatArgb64);
        uint8_t* row = dst.GetRow(y);
        for (int i = 0; i < n; ++i)
            WriteRaw(row, int64_t(x0) + i, bpp, ConvertPixelValue(argb64[i], source, f));
        return;
    }
    for (int i = 0; i < n; ++i)
        dst.SetPixelARGB64(x0 + i, y, argb64[i]);
}

// A 22.10 box along one axis, reduced to the pixels it touches after
// clamping to [0, n): `first` .. `first + count - 1`; the end pixels weigh
// `wFirst` and `wLast` (pixels left or right of the image fold into them),
// the pixels between weigh 1024 each. `total` is the box's whole weight.
struct BoxSpan {
    int first = 0;
    int count = 0;  // 0: an empty box
    int64_t wFirst = 0;
    int64_t wLast = 0;
    int64_t total = 0;
};

// The first pixel of a box weighs min(size, 1024 - fraction), whole pixels
// 1024 follow and a last partial pixel takes the rest; so the weight of the
// pixels up to q is min(size, w0 + 1024 * (q - p0)).
inline BoxSpan MakeBoxSpan(int64_t start, int64_t size, int n)
{
    BoxSpan s;
    if (size <= 0 || n <= 0)
        return s;
    const int64_t p0 = start >> 10;
    const int64_t w0 = std::min<int64_t>(size, kBoxOne - (start & (kBoxOne - 1)));
    const int64_t pEnd = p0 + (size - w0 + kBoxOne - 1) / kBoxOne;
    auto prefix = [&](int64_t q) { return q < p0 ? 0 : std::min<int64_t>(size, w0 + kBoxOne * (q - p0)); };
    s.first = ClampCoord(p0, n);
    const int last = ClampCoord(pEnd, n);
    s.count = last - s.first + 1;
    s.total = size;
    if (s.count == 1) {
        s.wFirst = size;
        s.wLast = size;
    } else {
        s.wFirst = prefix(s.first);
        s.wLast = size - prefix(last - 1);
    }
    return s;
}

}  // namespace basalt::resample
