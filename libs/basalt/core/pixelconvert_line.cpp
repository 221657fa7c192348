// Whole-line pixel conversion: copies, the 8/16-bit table paths, the
// pixel-by-pixel fallback and the hand-over to the colour engine.
#include <algorithm>
#include <vector>

#include "basalt/image.h"
#include "basalt/memory.h"
#include "basalt/pixelconvert.h"
#include "colorengine_internal.h"
#include "rawpixel.h"

namespace basalt {

namespace {

const PixelFormat kArgb32(PixelFormatArgb32);
const PixelFormat kArgb64(PixelFormatArgb64);

uint64_t LineBytes(const PixelFormat& f, int64_t n) { return (uint64_t(f.GetBitsPerPixel()) * n + 7) / 8; }

template <int Channels>
void Widen8To16(const uint8_t* s, uint8_t* d, int64_t n, unsigned sStep, unsigned dStep, int channels)
{
    const int c = Channels > 0 ? Channels : channels;
    for (int64_t i = 0; i < n; ++i, s += sStep, d += dStep)
        for (int k = 0; k < c; ++k)
            detail::Store16(d + 2 * k, s[k] * 257u);
}

template <int Channels>
void Narrow16To8(const uint8_t* s, uint8_t* d, int64_t n, unsigned sStep, unsigned dStep, int channels)
{
    const int c = Channels > 0 ? Channels : channels;
    for (int64_t i = 0; i < n; ++i, s += sStep, d += dStep)
        for (int k = 0; k < c; ++k)
            d[k] = NarrowSample(detail::Load16(s + 2 * k));
}

// One model names no order: red comes first in some RGB formats, blue in
// others.
bool SameSlots(const PixelFormat& S, const PixelFormat& D, int channels)
{
    const int colors = std::min(S.GetColorChannelCount(), channels);
    for (int c = 0; c < colors; ++c)
        if (S.GetColorSlot(c) != D.GetColorSlot(c))
            return false;
    for (int k = 0; k < channels - colors; ++k)
        if (S.GetExtraSlot(k) != D.GetExtraSlot(k))
            return false;
    return true;
}

// Same model, samples in another order: each channel to its own place.
void ReorderLine(const PixelFormat& S, const uint8_t* s, uint8_t* d, const PixelFormat& D, int64_t n, int channels)
{
    int from[16], to[16];
    const int colors = std::min(S.GetColorChannelCount(), channels);
    for (int c = 0; c < channels && c < 16; ++c) {
        from[c] = c < colors ? S.GetColorSlot(c) : S.GetExtraSlot(c - colors);
        to[c] = c < colors ? D.GetColorSlot(c) : D.GetExtraSlot(c - colors);
    }
    const unsigned sb = S.GetBitsPerChannel() / 8, db = D.GetBitsPerChannel() / 8;
    const unsigned sStep = S.GetBytesPerPixel(), dStep = D.GetBytesPerPixel();
    for (int64_t i = 0; i < n; ++i, s += sStep, d += dStep)
        for (int c = 0; c < channels && c < 16; ++c) {
            if (from[c] < 0 || to[c] < 0)
                continue;
            const uint32_t v = sb == 1 ? s[from[c]] * 257u : detail::Load16(s + 2 * from[c]);
            if (db == 1)
                d[to[c]] = NarrowSample(v);
            else
                detail::Store16(d + 2 * to[c], v);
        }
}

// Same colour model: every sample (alpha included) widened by x257 or
// rounded to the nearest 8-bit level, or moved to its place when the
// orders differ; padding of the destination is left alone.
bool SameModelLine(const PixelFormat& S, const uint8_t* src, uint8_t* dst, const PixelFormat& D, int64_t n)
{
    const unsigned sb = S.GetBitsPerChannel(), db = D.GetBitsPerChannel();
    const int channels = std::min(S.GetChannelCount(), D.GetChannelCount());
    if (!SameSlots(S, D, channels)) {
        ReorderLine(S, src, dst, D, n, channels);
        return true;
    }
    if (sb == db)
        return false;
    const unsigned sStep = S.GetBytesPerPixel(), dStep = D.GetBytesPerPixel();
    if (sb == 8) {
        if (channels == 3) Widen8To16<3>(src, dst, n, sStep, dStep, 3);
        else if (channels == 4) Widen8To16<4>(src, dst, n, sStep, dStep, 4);
        else Widen8To16<0>(src, dst, n, sStep, dStep, channels);
    } else {
        if (channels == 3) Narrow16To8<3>(src, dst, n, sStep, dStep, 3);
        else if (channels == 4) Narrow16To8<4>(src, dst, n, sStep, dStep, 4);
        else Narrow16To8<0>(src, dst, n, sStep, dStep, channels);
    }
    return true;
}

// Alpha-gray into 32- or 64-bit ARGB.
bool AlphaGrayLine(const PixelFormat& S, const uint8_t* src, uint8_t* dst, const PixelFormat& D, int64_t n)
{
    const unsigned sb = S.GetBitsPerChannel(), db = D.GetBitsPerChannel();
    const unsigned sStep = S.GetBytesPerPixel();
    if (sb == 8 && db == 8) {
        for (int64_t i = 0; i < n; ++i, src += sStep, dst += 4)
            detail::Store32(dst, uint32_t(src[1]) << 24 | src[0] * 0x010101u);
    } else if (sb == 16 && db == 8) {
        for (int64_t i = 0; i < n; ++i, src += sStep, dst += 4)
            detail::Store32(dst, uint32_t(NarrowSample(detail::Load16(src + 2))) << 24 |
                                     NarrowSample(detail::Load16(src)) * 0x010101u);
    } else if (sb == 16 && db == 16) {
        for (int64_t i = 0; i < n; ++i, src += sStep, dst += 8) {
            const uint64_t g = detail::Load16(src), a = detail::Load16(src + 2);
            detail::Store64(dst, g | g << 16 | g << 32 | a << 48);
        }
    } else {
        return false;
    }
    return true;
}

// The conversions between table formats that need no colour engine.
bool TableLine(const PixelFormat& S, const uint8_t* src, uint8_t* dst, const PixelFormat& D, int64_t n)
{
    auto depthOk = [](const PixelFormat& f) { return f.GetBitsPerChannel() == 8 || f.GetBitsPerChannel() == 16; };
    if (!depthOk(S) || !depthOk(D))
        return false;
    if (S.GetColorModelWithAlpha() == D.GetColorModelWithAlpha())
        return SameModelLine(S, src, dst, D, n);
    if (S.GetColorModelWithAlpha() == ColorModelAlphaGray && (D == kArgb32 || D == kArgb64))
        return AlphaGrayLine(S, src, dst, D, n);
    return false;
}

// Pixel by pixel through the blitter, on one-row views of the two lines.
void FallbackLine(const PixelFormat& S, const void* src, void* dst, const PixelFormat& D, int n)
{
    // A stride of 1 stands for "one row": no row after the first is ever addressed.
    const IxaImage from(const_cast<void*>(src), n, 1, S, 1);
    IxaImage to(dst, n, 1, D, 1);
    from.DrawTo(to, 0, 0, 0);
}

bool UsesTablePath(const PixelFormat& S, const PixelFormat& D, bool profile)
{
    if (S.tableOnly || D.tableOnly)
        return true;
    const int dm = D.GetColorModel();
    return !profile && S.GetColorModel() == ColorModelCmyk && (dm == ColorModelRgb || dm == ColorModelBgr);
}

}  // namespace

void ConvertPixelLine(const PixelFormat& S, const void* src, void* dst, const PixelFormat& D, bool copyAlpha, int count,
                      bool pixelFallback, bool useProfile)
{
    if (count <= 0 || !src || !dst)
        return;
    const bool profile = useProfile && detail::ColorProfileOpen();
    if (S == D && !profile) {
        MemCopy(dst, src, LineBytes(S, count));
        return;
    }
    const auto* s = static_cast<const uint8_t*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    if (UsesTablePath(S, D, profile)) {
        if (TableLine(S, s, d, D, count))
            return;
        if (pixelFallback)
            FallbackLine(S, src, dst, D, count);
        return;
    }
    detail::ConvertTypeWordLine(S.lcmsType, s, d, D.lcmsType, count, useProfile);
}

void ConvertPalettedLine(const void* src, void* dst, const PixelFormat& S, const PixelFormat& D, bool copyAlpha,
                         int count, const uint32_t* palette, int paletteSize)
{
    if (count <= 0 || !src || !dst)
        return;
    if (!palette) {
        ConvertPixelLine(S, src, dst, D, copyAlpha, count, true, true);
        return;
    }
    const unsigned bits = S.GetBitsPerPixel();
    if (bits == 0 || bits > 8)
        return;
    // One expansion buffer per thread, kept between lines.
    thread_local std::vector<uint32_t> values;
    if (values.size() < static_cast<size_t>(count))
        values.resize(static_cast<size_t>(count));
    const auto* bytes = static_cast<const uint8_t*>(src);
    // An index from a file may exceed the palette it came with: such pixels
    // read as opaque black instead of memory past the palette.
    auto lookup = [&](unsigned index) {
        return int64_t(index) < paletteSize ? palette[index] : 0xFF000000u;
    };
    if (bits == 8) {
        for (int i = 0; i < count; ++i)
            values[i] = lookup(bytes[i]);
    } else {
        const unsigned mask = (1u << bits) - 1;
        unsigned offset = 0, byte = 0;
        for (int i = 0; i < count; ++i) {
            if (offset == 0)
                byte = *bytes++;
            values[i] = lookup((byte >> offset) & mask);
            offset = (offset + bits) % 8;
        }
    }
    ConvertPixelLine(kArgb32, values.data(), dst, D, true, count, true, true);
}

}  // namespace basalt
