// IxaImage: copying a rectangle into another image with clipping, format
// conversion and blending.
#include <algorithm>

#include "basalt/image.h"
#include "basalt/memory.h"
#include "basalt/pixelconvert.h"
#include "rawpixel.h"
#include "rowconvert.h"

namespace basalt {

using detail::Load32;
using detail::Store32;

namespace {

// Formats compared against in BlitTo; kArgb64 is the target when widening 16-bit pixels.
const PixelFormat kBgr24(PixelFormatBgr24);
const PixelFormat kRgb32(PixelFormatRgb32);
const PixelFormat kArgb32(PixelFormatArgb32);
const PixelFormat kArgb64(PixelFormatArgb64);

// Clamps a channel sum to 255 for AddScaled.
inline uint32_t Sat(uint32_t v) { return v > 255 ? 255 : v; }

// B, G, R = d + s x c / 256 per channel, saturating; alpha 0.
inline uint32_t AddScaled(uint32_t d, uint32_t s, uint32_t c)
{
    uint32_t out = 0;
    // Example: d channel 200, s channel 100 and c 256 give 300, saturated to 255; c 128 gives 250.
    for (int shift = 0; shift < 24; shift += 8)
        out |= Sat(((d >> shift) & 0xFF) + ((s >> shift) & 0xFF) * c / 256) << shift;
    return out;
}

// B, G, R = (d x (256 - c) + s x c) / 256, two channels at a time; d's alpha kept.
inline uint32_t BlendColor(uint32_t d, uint32_t s, uint32_t c)
{
    // Each lane times at most 256, with both products added, stays at or below 0xFF00, so red and
    // blue share one multiply without carrying into each other; c 256 yields s and c 0 yields d.
    const uint32_t rb = (((d & 0xFF00FF) * (256 - c) + (s & 0xFF00FF) * c) >> 8) & 0xFF00FF;
    const uint32_t g = (((d & 0x00FF00) * (256 - c) + (s & 0x00FF00) * c) >> 8) & 0x00FF00;
    return (d & 0xFF000000) | rb | g;
}

// All four channels (d x w + s x v) / 256 with v = 256 - w.
inline uint32_t MixAll(uint32_t d, uint32_t s, uint32_t w)
{
    // w is d's share: w 0 returns s exactly and w 128 averages both, alpha included.
    const uint32_t v = 256 - w;
    const uint32_t rb = (((d & 0x00FF00FF) * w + (s & 0x00FF00FF) * v) >> 8) & 0x00FF00FF;
    const uint32_t ag = ((((d >> 8) & 0x00FF00FF) * w + ((s >> 8) & 0x00FF00FF) * v) >> 8) & 0x00FF00FF;
    return rb | ag << 8;
}

// Source corner, destination corner and size in 64 bits, so the clipping sums cannot overflow int.
struct BlitArea {
    int64_t sx, sy, dx, dy, width, height;
};

// Clips the source rectangle and the destination position to both images.
bool ClipBlit(const IxaImage& src, const Rect& r, const IxaImage& dst, int dx, int dy, BlitArea& a)
{
    // Example: dx -3 with width 10 moves the source start right by 3 and leaves width 7 at dx 0; a
    // negative source corner likewise moves the destination. Returns false when nothing overlaps.
    a = {r.x, r.y, dx, dy, r.width, r.height};
    if (a.dx >= dst.m_width || a.dy >= dst.m_height || a.dx + a.width <= 0 || a.dy + a.height <= 0)
        return false;
    if (a.dx < 0) { a.sx -= a.dx; a.width += a.dx; a.dx = 0; }
    if (a.dy < 0) { a.sy -= a.dy; a.height += a.dy; a.dy = 0; }
    if (a.sx < 0) { a.dx -= a.sx; a.width += a.sx; a.sx = 0; }
    if (a.sy < 0) { a.dy -= a.sy; a.height += a.sy; a.sy = 0; }
    a.width = std::min({a.width, int64_t(src.m_width) - a.sx, int64_t(dst.m_width) - a.dx});
    a.height = std::min({a.height, int64_t(src.m_height) - a.sy, int64_t(dst.m_height) - a.dy});
    return a.width >= 1 && a.height >= 1;
}

void CopyRows(const IxaImage& src, IxaImage& dst, const BlitArea& a)
{
    const unsigned bpp = src.m_format.GetBitsPerPixel();
    const int64_t sBit = a.sx * bpp, dBit = a.dx * bpp, bits = a.width * bpp;
    // Whole-byte copies need the start in both images and the span to fall on byte boundaries: at
    // 4 bits per pixel, sx 1 starts at bit 4 and takes the per-pixel loop.
    if (sBit % 8 == 0 && dBit % 8 == 0 && bits % 8 == 0) {
        MemCopy2D(dst.GetRow(static_cast<int>(a.dy)) + dBit / 8, src.GetRow(static_cast<int>(a.sy)) + sBit / 8,
                  static_cast<uint64_t>(bits / 8), static_cast<uint64_t>(a.height), dst.m_stride, src.m_stride);
        return;
    }
    // Packed pixels that do not start or end on a byte: move them one by one.
    for (int64_t j = 0; j < a.height; ++j) {
        const uint8_t* s = src.GetRow(static_cast<int>(a.sy + j));
        uint8_t* d = dst.GetRow(static_cast<int>(a.dy + j));
        for (int64_t i = 0; i < a.width; ++i)
            detail::WriteRaw(d, a.dx + i, bpp, detail::ReadRaw(s, a.sx + i, bpp));
    }
}

// Writes bytes 2, 1 and 0 of each 4-byte source pixel, reversing their order and dropping the
// fourth byte.
void SwapToBgr24(const IxaImage& src, IxaImage& dst, const BlitArea& a)
{
    for (int64_t j = 0; j < a.height; ++j) {
        const uint8_t* s = src.GetRow(static_cast<int>(a.sy + j)) + a.sx * 4;
        uint8_t* d = dst.GetRow(static_cast<int>(a.dy + j)) + a.dx * 3;
        for (int64_t i = 0; i < a.width; ++i, s += 4, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
}

void ConvertRows(const IxaImage& src, IxaImage& dst, const BlitArea& a, detail::RawConversion kind)
{
    // The converter is picked once and reused for every row.
    const detail::RowConverter convert = detail::SelectRowConverter(src.m_format, dst.m_format, kind);
    for (int64_t j = 0; j < a.height; ++j)
        convert(src.GetRow(static_cast<int>(a.sy + j)), a.sx, dst.GetRow(static_cast<int>(a.dy + j)), a.dx, a.width,
                src.m_format, dst.m_format);
}

}  // namespace

// w is the destination's share and v the source's. Without add or alpha the pixels are mixed; with
// alpha, the source alpha, scaled by v when weighted, drives the colour blend and alpha 0 skips
// the pixel; with add the source is added scaled by v, its alpha or both. Example: alpha 255 and w
// 0 give c 256, a full replace.
void BlendRowArgb32(uint8_t* dst, const uint8_t* src, int n, uint32_t flags, bool alphaBlend)
{
    const uint32_t w = IxaDrawWeight(flags);
    if (w >= 256)
        return;
    const uint32_t v = 256 - w;
    const bool add = (flags & IxaDrawRopMask) == IxaRopAdd;
    for (int i = 0; i < n; ++i, dst += 4, src += 4) {
        const uint32_t s = Load32(src), d = Load32(dst);
        const uint32_t A = s >> 24;
        if (!add && !alphaBlend) {
            Store32(dst, w == 0 ? s : MixAll(d, s, w));
        } else if (!add) {
            const uint32_t a = w == 0 ? A : A * v / 256;
            if (a != 0)
                Store32(dst, BlendColor(d, s, a + 1));
        } else if (!alphaBlend) {
            Store32(dst, AddScaled(d, s, v));
        } else if (w == 0) {
            if (A != 0)
                Store32(dst, AddScaled(d, s, A + 1));
        } else {
            Store32(dst, AddScaled(d, s, (A + 1) * v / 256));
        }
    }
}

void IxaImage::DrawTo(IxaImage& dest, int dx, int dy, uint32_t flags) const
{
    BlitTo(Rect(0, 0, m_width, m_height), dest, dx, dy, flags);
}

// Takes the first path that fits: raw copy or 32-bit row blend for matching layouts, 16-to-8-bit
// conversion, swap to Bgr24, plain conversion when flags are 0, else one DrawPixel per pixel.
void IxaImage::BlitTo(const Rect& source, IxaImage& dest, int dx, int dy, uint32_t flags) const
{
    BlitArea a;
    // A weight of 256 or more, missing pixels or no overlap draws nothing.
    if (IxaDrawWeight(flags) >= 256 || !m_firstRow || !dest.m_firstRow || !ClipBlit(*this, source, dest, dx, dy, a))
        return;
    const PixelFormat& s = m_format;
    const PixelFormat& d = dest.m_format;
    // Source alpha is honoured only when the source format has an alpha channel.
    const bool alphaBlend = s.HasAlpha() && (flags & IxaDrawSourceAlpha);
    const uint32_t rop = flags & IxaDrawRopMask;
    const unsigned sbpp = s.GetBitsPerPixel(), dbpp = d.GetBitsPerPixel();

    if (s.SameLayoutIgnoringAlpha(d)) {
        if (rop == 0 && !alphaBlend && IxaDrawWeight(flags) == 0) {
            CopyRows(*this, dest, a);
            return;
        }
        // Only copy and add have a 32-bit row loop; other operations fall through to the later
        // paths.
        if (sbpp == 32 && (rop == IxaRopCopy || rop == IxaRopAdd)) {
            for (int64_t j = 0; j < a.height; ++j)
                BlendRowArgb32(dest.GetRow(static_cast<int>(a.dy + j)) + a.dx * 4,
                               GetRow(static_cast<int>(a.sy + j)) + a.sx * 4, static_cast<int>(a.width), flags,
                               alphaBlend);
            return;
        }
    }
    if (s.GetBitsPerChannel() == 16 && d.GetBitsPerChannel() == 8) {
        if (!alphaBlend) {
            ConvertRows(*this, dest, a, detail::RawConversion::Value);
            return;
        }
        // With source alpha each pixel is widened to Argb64 and drawn through DrawPixel64, which
        // applies the alpha and weight.
        for (int64_t j = 0; j < a.height; ++j)
            for (int64_t i = 0; i < a.width; ++i) {
                const uint64_t raw = GetPixel64(static_cast<int>(a.sx + i), static_cast<int>(a.sy + j));
                dest.DrawPixel64(static_cast<int>(a.dx + i), static_cast<int>(a.dy + j),
                                 ConvertPixelValue(raw, s, kArgb64), flags);
            }
        return;
    }
    if (rop == 0 && !alphaBlend && (s == kRgb32 || s == kArgb32) && d == kBgr24) {
        SwapToBgr24(*this, dest, a);
        return;
    }
    if (flags == 0) {
        // Conversions where either side exceeds 32 bits per pixel use 64-bit values.
        ConvertRows(*this, dest, a,
                    (sbpp > 32 || dbpp > 32) ? detail::RawConversion::Value64 : detail::RawConversion::Argb);
        return;
    }
    // All remaining cases go through ARGB one pixel at a time, with DrawPixel applying the raster
    // operation and weights.
    for (int64_t j = 0; j < a.height; ++j)
        for (int64_t i = 0; i < a.width; ++i)
            dest.DrawPixel(static_cast<int>(a.dx + i), static_cast<int>(a.dy + j),
                           GetPixelARGB(static_cast<int>(a.sx + i), static_cast<int>(a.sy + j)), flags);
}

}  // namespace basalt
