// Single pixel values: to and from 32-bit ARGB, and between any two formats
// through 16-bit channels.
#include "basalt/pixelconvert.h"

#include <algorithm>

namespace basalt {

namespace {

using namespace lcmstype;

inline uint32_t B8(uint32_t argb) { return argb & 0xFF; }
inline uint32_t G8(uint32_t argb) { return (argb >> 8) & 0xFF; }
inline uint32_t R8(uint32_t argb) { return (argb >> 16) & 0xFF; }
inline uint32_t A8(uint32_t argb) { return argb >> 24; }

// The weights sum to 64, so the result stays in 0..255; white gives (16 + 27 + 21) * 255 / 64 =
// 255.
inline uint32_t GrayOf(uint32_t argb) { return (16 * B8(argb) + 27 * G8(argb) + 21 * R8(argb)) / 64; }

// Each argument must fit in 8 bits, or it spills into the next channel.
inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Widens 5 bits to 8 so that 0 maps to 0 and 31 to 31 * 33 / 4 = 255. Expand6 does the same for 6
// bits: 63 * 65 / 16 = 255.
inline uint32_t Expand5(uint32_t c) { return (c * 33) / 4; }
inline uint32_t Expand6(uint32_t c) { return (c * 65) / 16; }

uint32_t CmykBytesToArgb(uint32_t c, uint32_t m, uint32_t y, uint32_t k)
{
    // Each colour is 255 minus its ink minus black, floored at 0. For example, c = 100 with k =
    // 200 gives 0, not a wrapped unsigned value.
    auto ink = [k](uint32_t v) { return static_cast<uint32_t>(std::max(0, 255 - int(v) - int(k))); };
    return Argb(0xFF, ink(c), ink(m), ink(y));
}

uint32_t ArgbToCmykBytes(uint32_t r, uint32_t g, uint32_t b, uint32_t full)
{
    // full is the channel maximum; the result holds four samples of 8 bits.
    const uint32_t m = std::max({r, g, b});
    // Black takes what the brightest channel lacks, and each ink takes the gap to that channel, so
    // CmykBytesToArgb undoes this exactly when full is 255. For example, r, g, b = 200, 100, 50
    // give C 0, M 100, Y 150, K 55, and 255 - 100 - 55 = 100.
    return (m - r) | (m - g) << 8 | (m - b) << 16 | (full - m) << 24;
}

// 16-bit channels of one pixel.
struct Channels16 {
    uint32_t r, g, b, a;
};

// Word and Byte pick lane i of a packed value, counting from the least significant end.
inline uint32_t Word(uint64_t v, int i) { return static_cast<uint32_t>(v >> (16 * i)) & 0xFFFF; }
inline uint32_t Byte(uint64_t v, int i) { return static_cast<uint32_t>(v >> (8 * i)) & 0xFF; }

Channels16 Cmyk16ToChannels(uint32_t c, uint32_t m, uint32_t y, uint32_t k)
{
    auto ink = [k](uint32_t v) { return static_cast<uint32_t>(std::max(0, 65535 - int(v) - int(k))); };
    return {ink(c), ink(m), ink(y), 0xFFFF};
}

// Brings any handled pixel value to 16-bit channels, each stretched over the full 0..65535 range.
// The multipliers are x257 for 8 bits, 0x5555 for 2 bits and 0x1111 for 4 bits, so the top level
// lands on 0xFFFF.
Channels16 Decode(uint64_t v, const PixelFormat& f)
{
    if (f.IsCustom()) {
        switch (f.lcmsType) {
        case Cmyk8:
        case Kymc8: {
            // Eight-bit CMYK goes through PixelToArgb, so it shares the clamped subtraction used
            // there.
            const uint32_t argb = PixelToArgb(static_cast<uint32_t>(v), f);
            return {R8(argb) * 257, G8(argb) * 257, B8(argb) * 257, 0xFFFF};
        }
        case Cmyk16: return Cmyk16ToChannels(Word(v, 0), Word(v, 1), Word(v, 2), Word(v, 3));
        // Words K, Y, M, C: reverse the word order (the bytes of each word stay).
        case Kymc16: return Cmyk16ToChannels(Word(v, 3), Word(v, 2), Word(v, 1), Word(v, 0));
        default: return {0, 0, 0, 0};
        }
    }
    switch (f.formatId) {
    case PixelFormatPaletted1:
    case PixelFormatGray1: {
        // Paletted formats are read as gray levels here: the index itself is scaled, since no
        // palette is at hand.
        const uint32_t g = static_cast<uint32_t>(v & 1) * 0xFFFF;
        return {g, g, g, 0xFFFF};
    }
    case PixelFormatPaletted2:
    case PixelFormatGray2: {
        const uint32_t g = static_cast<uint32_t>(v & 3) * 0x5555;
        return {g, g, g, 0xFFFF};
    }
    case PixelFormatPaletted4:
    case PixelFormatGray4: {
        const uint32_t g = static_cast<uint32_t>(v & 15) * 0x1111;
        return {g, g, g, 0xFFFF};
    }
    case PixelFormatPaletted8:
    case PixelFormatGray8: {
        const uint32_t g = Byte(v, 0) * 257;
        return {g, g, g, 0xFFFF};
    }
    case PixelFormatGray16: {
        const uint32_t g = Word(v, 0);
        return {g, g, g, 0xFFFF};
    }
    case PixelFormatAlphaGray8: {
        const uint32_t g = Byte(v, 0) * 257;
        return {g, g, g, Byte(v, 1) * 257};
    }
    case PixelFormatAlphaGray16: {
        const uint32_t g = Word(v, 0);
        return {g, g, g, Word(v, 1)};
    }
    case PixelFormatRgb444:
    case PixelFormatArgb4444: {
        const uint32_t p = static_cast<uint32_t>(v);
        const uint32_t a = f.formatId == PixelFormatArgb4444 ? ((p >> 12) & 15) * 0x1111 : 0xFFFF;
        return {((p >> 8) & 15) * 0x1111, ((p >> 4) & 15) * 0x1111, (p & 15) * 0x1111, a};
    }
    case PixelFormatRgb555:
    case PixelFormatArgb1555: {
        const uint32_t p = static_cast<uint32_t>(v);
        const uint32_t a = f.formatId == PixelFormatArgb1555 ? ((p & 0x8000) ? 0xFFFF : 0) : 0xFFFF;
        // Five bits are spread with 0x8421 and shifted down by 4: 31 * 0x8421 / 16 = 65535.
        return {((p >> 10) & 31) * 0x8421 / 16, ((p >> 5) & 31) * 0x8421 / 16, (p & 31) * 0x8421 / 16, a};
    }
    case PixelFormatRgb565: {
        // 0x41041 spreads the six bits over 24; the top 16 of those are the
        // sample (dividing by 16 would overflow 16 bits).
        const uint32_t p = static_cast<uint32_t>(v);
        return {((p >> 11) & 31) * 0x8421 / 16, ((p >> 5) & 63) * 0x41041 / 256, (p & 31) * 0x8421 / 16, 0xFFFF};
    }
    // Bgr24 keeps red in the lowest byte, while the Rgb formats keep blue there.
    case PixelFormatBgr24: return {Byte(v, 0) * 257, Byte(v, 1) * 257, Byte(v, 2) * 257, 0xFFFF};
    case PixelFormatRgb24:
    case PixelFormatRgb32: return {Byte(v, 2) * 257, Byte(v, 1) * 257, Byte(v, 0) * 257, 0xFFFF};
    case PixelFormatArgb32: return {Byte(v, 2) * 257, Byte(v, 1) * 257, Byte(v, 0) * 257, Byte(v, 3) * 257};
    case PixelFormatCmyk32: {
        const uint32_t argb = CmykBytesToArgb(Byte(v, 0), Byte(v, 1), Byte(v, 2), Byte(v, 3));
        return {R8(argb) * 257, G8(argb) * 257, B8(argb) * 257, 0xFFFF};
    }
    case PixelFormatBgr48: return {Word(v, 0), Word(v, 1), Word(v, 2), 0xFFFF};
    case PixelFormatRgb48:
    case PixelFormatRgb64: return {Word(v, 2), Word(v, 1), Word(v, 0), 0xFFFF};
    case PixelFormatArgb64: return {Word(v, 2), Word(v, 1), Word(v, 0), Word(v, 3)};
    case PixelFormatCmyk64: return Cmyk16ToChannels(Word(v, 0), Word(v, 1), Word(v, 2), Word(v, 3));
    default: return {0, 0, 0, 0};  // unknown: black with alpha 0
    }
}

// The 16-bit form of ArgbToCmykBytes: black is 65535 minus the largest channel and each ink is the
// gap to it, one word each from the low end.
uint64_t Cmyk16Words(const Channels16& c)
{
    const uint64_t m = std::max({c.r, c.g, c.b});
    return (m - c.r) | (m - c.g) << 16 | (m - c.b) << 32 | (65535 - m) << 48;
}

// Packs 16-bit channels into the destination layout, mirroring Decode for each format it handles.
// Custom types other than Cmyk8 and Cmyk16, and unknown formats, give 0.
uint64_t Encode(const Channels16& c, const PixelFormat& f)
{
    // The weights sum to 64, so intensity stays below 2^22 (at most 64 * 65535). Shifting by 21,
    // 20, 19, 14 or 6 leaves the top 1, 2, 4, 8 or 16 bits of gray.
    const uint32_t intensity = 16 * c.b + 27 * c.g + 21 * c.r;
    const uint64_t gray16 = intensity >> 6;
    if (f.IsCustom()) {
        switch (f.lcmsType) {
        case Cmyk8: return ArgbToCmykBytes(NarrowSample(c.r), NarrowSample(c.g), NarrowSample(c.b), 255);
        case Cmyk16: return Cmyk16Words(c);
        default: return 0;
        }
    }
    switch (f.formatId) {
    case PixelFormatPaletted1:
    case PixelFormatGray1: return intensity >> 21;
    case PixelFormatPaletted2:
    case PixelFormatGray2: return intensity >> 20;
    case PixelFormatPaletted4:
    case PixelFormatGray4: return intensity >> 19;
    case PixelFormatPaletted8:
    case PixelFormatGray8: return intensity >> 14;
    case PixelFormatGray16: return gray16;
    case PixelFormatAlphaGray8: return NarrowSample(uint32_t(gray16)) | NarrowSample(c.a) << 8;
    case PixelFormatAlphaGray16: return gray16 | uint64_t(c.a) << 16;
    case PixelFormatRgb444: return (c.b >> 12) | (c.g >> 12) << 4 | (c.r >> 12) << 8;
    case PixelFormatArgb4444: return (c.b >> 12) | (c.g >> 12) << 4 | (c.r >> 12) << 8 | (c.a >> 12) << 12;
    case PixelFormatRgb555: return (c.b >> 11) | (c.g >> 11) << 5 | (c.r >> 11) << 10;
    case PixelFormatArgb1555: return (c.b >> 11) | (c.g >> 11) << 5 | (c.r >> 11) << 10 | (c.a >> 15) << 15;
    case PixelFormatRgb565: return (c.b >> 11) | (c.g >> 10) << 5 | (c.r >> 11) << 11;
    case PixelFormatBgr24: return NarrowSample(c.r) | NarrowSample(c.g) << 8 | NarrowSample(c.b) << 16;
    case PixelFormatRgb24:
    case PixelFormatRgb32:
    // The three 32-bit variants share one packing, alpha byte included.
    case PixelFormatArgb32: return NarrowSample(c.b) | NarrowSample(c.g) << 8 | NarrowSample(c.r) << 16 | uint64_t(NarrowSample(c.a)) << 24;
    case PixelFormatCmyk32: return ArgbToCmykBytes(NarrowSample(c.r), NarrowSample(c.g), NarrowSample(c.b), 255);
    case PixelFormatBgr48: return c.r | uint64_t(c.g) << 16 | uint64_t(c.b) << 32;
    case PixelFormatRgb48:
    case PixelFormatRgb64: return c.b | uint64_t(c.g) << 16 | uint64_t(c.r) << 32;
    case PixelFormatArgb64: return c.b | uint64_t(c.g) << 16 | uint64_t(c.r) << 32 | uint64_t(c.a) << 48;
    case PixelFormatCmyk64: return Cmyk16Words(c);
    default: return 0;
    }
}

}  // namespace

// Packs an 8-bit ARGB colour straight into a format of at most 32 bits, without the 16-bit detour;
// custom formats give 0.
uint32_t ArgbToPixel(uint32_t argb, const PixelFormat& f)
{
    if (f.IsCustom())
        return 0;
    const uint32_t r = R8(argb), g = G8(argb), b = B8(argb), a = A8(argb);
    switch (f.formatId) {
    case PixelFormatPaletted1:
    case PixelFormatGray1: return GrayOf(argb) / 128;
    case PixelFormatPaletted2:
    case PixelFormatGray2: return GrayOf(argb) / 64;
    case PixelFormatPaletted4:
    case PixelFormatGray4: return GrayOf(argb) / 16;
    case PixelFormatPaletted8:
    case PixelFormatGray8: return GrayOf(argb);
    // The weights sum to 257, so 8-bit white gives 257 * 255 = 65535.
    case PixelFormatGray16: return 108 * g + 84 * r + 65 * b;
    case PixelFormatAlphaGray8: return GrayOf(argb) | a << 8;
    case PixelFormatAlphaGray16: return GrayOf(argb) * 257 | (a * 257) << 16;
    case PixelFormatRgb444: return (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
    case PixelFormatArgb4444: return (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
    case PixelFormatRgb555: return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    case PixelFormatArgb1555: return (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    case PixelFormatRgb565: return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case PixelFormatBgr24: return b << 16 | g << 8 | r;
    case PixelFormatRgb24:
    case PixelFormatRgb32:
    // These layouts match ARGB bit for bit, so the value passes unchanged, alpha byte included.
    case PixelFormatArgb32: return argb;
    case PixelFormatCmyk32: return ArgbToCmykBytes(r, g, b, 255);
    default: return 0;
    }
}

// Unpacks a pixel of at most 32 bits to 8-bit ARGB. Of the custom types, only Cmyk8 and Kymc8 are
// handled, the latter with its bytes in reverse order.
uint32_t PixelToArgb(uint32_t p, const PixelFormat& f)
{
    if (f.IsCustom()) {
        if (f.lcmsType == Cmyk8)
            return CmykBytesToArgb(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF, p >> 24);
        if (f.lcmsType == Kymc8)
            return CmykBytesToArgb(p >> 24, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        return 0;
    }
    switch (f.formatId) {
    case PixelFormatPaletted1:
    // Multiplying by a repeated-byte constant copies the gray level into red, green and blue: the
    // 2-bit value 2 gives 2 * 0x555555 = 0xAAAAAA.
    case PixelFormatGray1: return 0xFF000000 | (p & 1) * 0xFFFFFF;
    case PixelFormatPaletted2:
    case PixelFormatGray2: return 0xFF000000 | (p & 3) * 0x555555;
    case PixelFormatPaletted4:
    case PixelFormatGray4: return 0xFF000000 | (p & 15) * 0x111111;
    case PixelFormatPaletted8:
    case PixelFormatGray8: return 0xFF000000 | (p & 0xFF) * 0x010101;
    case PixelFormatGray16: return 0xFF000000 | NarrowSample(p & 0xFFFF) * 0x010101u;
    case PixelFormatAlphaGray8: return ((p >> 8) & 0xFF) << 24 | (p & 0xFF) * 0x010101;
    case PixelFormatAlphaGray16: return uint32_t(NarrowSample(p >> 16)) << 24 | NarrowSample(p & 0xFFFF) * 0x010101u;
    case PixelFormatRgb444:
    case PixelFormatArgb4444: {
        const uint32_t a = f.formatId == PixelFormatArgb4444 ? ((p >> 12) & 15) * 17 : 0xFF;
        return Argb(a, ((p >> 8) & 15) * 17, ((p >> 4) & 15) * 17, (p & 15) * 17);
    }
    case PixelFormatRgb555:
    case PixelFormatArgb1555: {
        const uint32_t a = f.formatId == PixelFormatArgb1555 ? ((p & 0x8000) ? 0xFF : 0) : 0xFF;
        return Argb(a, Expand5((p >> 10) & 31), Expand5((p >> 5) & 31), Expand5(p & 31));
    }
    case PixelFormatRgb565: return Argb(0xFF, Expand5((p >> 11) & 31), Expand6((p >> 5) & 63), Expand5(p & 31));
    case PixelFormatBgr24: return Argb(0xFF, p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF);
    case PixelFormatRgb24:
    // Formats without alpha come back fully opaque.
    case PixelFormatRgb32: return 0xFF000000 | (p & 0xFFFFFF);
    case PixelFormatArgb32: return p;
    case PixelFormatCmyk32: return CmykBytesToArgb(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF, p >> 24);
    default: return 0;
    }
}

uint64_t ConvertPixelValue(uint64_t value, const PixelFormat& source, const PixelFormat& dest)
{
    // Equal formats return the value untouched, skipping the 16-bit round trip.
    if (source == dest)
        return value;
    // Any other pair is decoded to 16-bit channels and then re-encoded for dest.
    return Encode(Decode(value, source), dest);
}

uint32_t LerpArgb(uint32_t a, uint32_t b, int weight)
{
    // Weight 0 keeps a and 256 gives b. Each byte mixes as (a * (256 - w) + b * w) / 256, so 0x00
    // and 0xFF at w = 128 give 127, and no channel can exceed 255 or carry into the next.
    const uint32_t w = static_cast<uint32_t>(std::clamp(weight, 0, 256));
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        result |= ((ca * (256 - w) + cb * w) / 256) << shift;
    }
    return result;
}

}  // namespace basalt
