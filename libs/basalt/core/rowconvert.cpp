/*
 * Chooses a function that converts a run of n pixels from one row to another for one of three
 * conversion kinds, starting at pixel offsets xs and xd. A few pairs of fixed table formats get
 * unrolled byte or word loops. Everything else, including custom formats, falls back to per-pixel
 * loops that read raw values with ReadRaw, convert them with ConvertPixelValue or through 32-bit
 * ARGB, and write them with WriteRaw. The generic loops return without writing when a side is
 * wider than they handle.
 */
#include "rowconvert.h"

#include "basalt/pixelconvert.h"
#include "rawpixel.h"

namespace basalt::detail {

namespace {

// This is the 32-bit ARGB format through which the 64-bit loop narrows small destinations.
const PixelFormat kArgb32(PixelFormatArgb32);

// The raw value GetPixel64 gives for a pixel (0 for sizes it does not read).
inline uint64_t Read64(const uint8_t* row, int64_t x, unsigned bpp)
{
    return (bpp <= 32 || bpp == 48 || bpp == 64) ? ReadRaw(row, x, bpp) : 0;
}

void GenericValue(const uint8_t* src, int64_t xs, uint8_t* dst, int64_t xd, int64_t n, const PixelFormat& s,
                  const PixelFormat& d)
{
    const unsigned sbpp = s.GetBitsPerPixel(), dbpp = d.GetBitsPerPixel();
    // Values wider than 32 bits are not written here, so such destinations are left untouched.
    if (dbpp > 32)
        return;
    for (int64_t i = 0; i < n; ++i)
        WriteRaw(dst, xd + i, dbpp, ConvertPixelValue(Read64(src, xs + i, sbpp), s, d));
}

void GenericValue64(const uint8_t* src, int64_t xs, uint8_t* dst, int64_t xd, int64_t n, const PixelFormat& s,
                    const PixelFormat& d)
{
    const unsigned sbpp = s.GetBitsPerPixel(), dbpp = d.GetBitsPerPixel();
    // 48- and 64-bit destinations take the converted value as it is.
    const bool wide = dbpp == 48 || dbpp == 64;
    if (!wide && dbpp > 32)
        return;
    for (int64_t i = 0; i < n; ++i) {
        uint64_t v = ConvertPixelValue(Read64(src, xs + i, sbpp), s, d);
        if (!wide)  // SetPixel64 stores narrow formats through ARGB
            v = ArgbToPixel(static_cast<uint32_t>(ConvertPixelValue(v, d, kArgb32)), d);
        WriteRaw(dst, xd + i, dbpp, v);
    }
}

void GenericArgb(const uint8_t* src, int64_t xs, uint8_t* dst, int64_t xd, int64_t n, const PixelFormat& s,
                 const PixelFormat& d)
{
    const unsigned sbpp = s.GetBitsPerPixel(), dbpp = d.GetBitsPerPixel();
    // Both sides pass through a 32-bit ARGB value, so if either side is wider than 32 bits the run
    // is skipped.
    if (sbpp > 32 || dbpp > 32)
        return;
    for (int64_t i = 0; i < n; ++i)
        WriteRaw(dst, xd + i, dbpp, ArgbToPixel(PixelToArgb(static_cast<uint32_t>(ReadRaw(src, xs + i, sbpp)), s), d));
}

// Byte-order helpers for the specialised loops: b0..b2 are the bytes of a
// pixel, w0..w3 the words.
template <int SrcBytes, int B, int G, int R, int A>  // A < 0: opaque
void Bytes8ToArgb64(const uint8_t* src, int64_t xs, uint8_t* dst, int64_t xd, int64_t n, const PixelFormat&,
                    const PixelFormat&)
{
    const uint8_t* s = src + xs * SrcBytes;
    uint8_t* out = dst + xd * 8;
    for (int64_t i = 0; i < n; ++i, s += SrcBytes, out += 8) {
        // Multiplying by 257 spreads 8 bits over 16: 0xFF becomes 0xFFFF and 0x80 becomes 0x8080.
        const uint64_t a = A < 0 ? 0xFFFF : s[A] * 257u;
        // The lanes run from low to high as blue, green, red and alpha, 16 bits each.
        Store64(out, s[B] * 257u | uint64_t(s[G] * 257u) << 16 | uint64_t(s[R] * 257u) << 32 | a << 48);
    }
}

template <int SrcWords, int B, int G, int R>
void Words16ToArgb64(const uint8_t* src, int64_t xs, uint8_t* dst, int64_t xd, int64_t n, const PixelFormat&,
                     const PixelFormat&)
{
    const uint8_t* s = src + xs * SrcWords * 2;
    uint8_t* out = dst + xd * 8;
    // The 16-bit words are copied unchanged and alpha is set opaque.
    for (int64_t i = 0; i < n; ++i, s += SrcWords * 2, out += 8)
        Store64(out, Load16(s + 2 * B) | uint64_t(Load16(s + 2 * G)) << 16 | uint64_t(Load16(s + 2 * R)) << 32 |
                         uint64_t(0xFFFF) << 48);
}

// Row 27 (words B, G, R, A) to the nearest 8-bit levels in the order given;
// A < 0: not stored.
template <int DstBytes, int B, int G, int R, int A>
void Argb64ToBytes8(const uint8_t* src, int64_t xs, uint8_t* dst, int64_t xd, int64_t n, const PixelFormat&,
                    const PixelFormat&)
{
    const uint8_t* s = src + xs * 8;
    uint8_t* out = dst + xd * DstBytes;
    for (int64_t i = 0; i < n; ++i, s += 8, out += DstBytes) {
        out[B] = NarrowSample(Load16(s));
        out[G] = NarrowSample(Load16(s + 2));
        out[R] = NarrowSample(Load16(s + 4));
        if constexpr (A >= 0)
            out[A] = NarrowSample(Load16(s + 6));
    }
}

void Rgb24ToRgb32(const uint8_t* src, int64_t xs, uint8_t* dst, int64_t xd, int64_t n, const PixelFormat&,
                  const PixelFormat&)
{
    const uint8_t* s = src + xs * 3;
    uint8_t* out = dst + xd * 4;
    for (int64_t i = 0; i < n; ++i, s += 3, out += 4) {
        out[0] = s[0];
        out[1] = s[1];
        out[2] = s[2];
        // The fourth byte is made opaque.
        out[3] = 0xFF;
    }
}

void Rgb32ToRgb24(const uint8_t* src, int64_t xs, uint8_t* dst, int64_t xd, int64_t n, const PixelFormat&,
                  const PixelFormat&)
{
    const uint8_t* s = src + xs * 4;
    uint8_t* out = dst + xd * 3;
    for (int64_t i = 0; i < n; ++i, s += 4, out += 3) {
        // The fourth byte of each source pixel is dropped.
        out[0] = s[0];
        out[1] = s[1];
        out[2] = s[2];
    }
}

RowConverter SelectValue64(int s, int d)
{
    // Only conversions into the 64-bit ARGB row have loops. BGR sources swap the byte or word read
    // for blue and red.
    if (d != PixelFormatArgb64)
        return nullptr;
    switch (s) {
    case PixelFormatRgb24: return Bytes8ToArgb64<3, 0, 1, 2, -1>;
    case PixelFormatRgb32: return Bytes8ToArgb64<4, 0, 1, 2, -1>;
    case PixelFormatArgb32: return Bytes8ToArgb64<4, 0, 1, 2, 3>;
    case PixelFormatBgr24: return Bytes8ToArgb64<3, 2, 1, 0, -1>;
    case PixelFormatBgr48: return Words16ToArgb64<3, 2, 1, 0>;
    case PixelFormatRgb48: return Words16ToArgb64<3, 0, 1, 2>;
    case PixelFormatRgb64: return Words16ToArgb64<4, 0, 1, 2>;
    default: return nullptr;
    }
}

RowConverter SelectValue(int s, int d)
{
    // Only conversions out of the 64-bit ARGB row have loops. The 32-bit RGB row keeps the alpha
    // word in its fourth byte.
    if (s != PixelFormatArgb64)
        return nullptr;
    switch (d) {
    case PixelFormatRgb24: return Argb64ToBytes8<3, 0, 1, 2, -1>;
    case PixelFormatRgb32: return Argb64ToBytes8<4, 0, 1, 2, 3>;
    case PixelFormatBgr24: return Argb64ToBytes8<3, 2, 1, 0, -1>;
    default: return nullptr;
    }
}

RowConverter SelectArgb(int s, int d)
{
    // Among ARGB conversions, only 24- and 32-bit RGB are specialised, in both directions.
    if (s == PixelFormatRgb24 && d == PixelFormatRgb32)
        return Rgb24ToRgb32;
    if (s == PixelFormatRgb32 && d == PixelFormatRgb24)
        return Rgb32ToRgb24;
    return nullptr;
}

}  // namespace

RowConverter SelectRowConverter(const PixelFormat& source, const PixelFormat& dest, RawConversion kind)
{
    // Custom formats take the generic loops: the single-value converters treat
    // them by their type word, not as the row they may equal.
    const int s = source.formatId, d = dest.formatId;
    RowConverter special = nullptr;
    switch (kind) {
    case RawConversion::Value: special = SelectValue(s, d); break;
    case RawConversion::Value64: special = SelectValue64(s, d); break;
    case RawConversion::Argb: special = SelectArgb(s, d); break;
    }
    // A specialised loop wins; otherwise the generic loop of the kind is used.
    if (special)
        return special;
    switch (kind) {
    case RawConversion::Value: return GenericValue;
    case RawConversion::Value64: return GenericValue64;
    // Argb and any other kind take the ARGB loop.
    default: return GenericArgb;
    }
}

}  // namespace basalt::detail
