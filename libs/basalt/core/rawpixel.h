// Raw pixel reads and writes inside one row, shared by the image accessors,
// the blitter and the line converters. Private to the base library.
#pragma once

#include <cstdint>
#include <cstring>

namespace basalt::detail {

inline uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Load24(const uint8_t* p) { return p[0] | p[1] << 8 | uint32_t(p[2]) << 16; }
inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint64_t Load48(const uint8_t* p) { return Load32(p) | uint64_t(Load16(p + 4)) << 32; }
inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void Store16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Store24(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void Store48(uint8_t* p, uint64_t v)
{
    Store32(p, static_cast<uint32_t>(v));
    Store16(p + 4, static_cast<uint32_t>(v >> 32));
}
inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Pixel x of a row of bpp bits per pixel as a raw value; packed formats hold
// the first pixel in the lowest bits. Sizes other than 1, 2, 4, 8, 16, 24,
// 32, 48 and 64 bits read as 0.
inline uint64_t ReadRaw(const uint8_t* row, int64_t x, unsigned bpp)
{
    switch (bpp) {
    case 1:
    case 2:
    case 4: {
        const int64_t bit = x * bpp;
        return (row[bit >> 3] >> (bit & 7)) & ((1u << bpp) - 1);
    }
    case 8: return row[x];
    case 16: return Load16(row + 2 * x);
    case 24: return Load24(row + 3 * x);
    case 32: return Load32(row + 4 * x);
    case 48: return Load48(row + 6 * x);
    case 64: return Load64(row + 8 * x);
    default: return 0;
    }
}

// Stores a raw value in the same layouts; packed sizes replace only the
// pixel's bits; other sizes write nothing.
inline void WriteRaw(uint8_t* row, int64_t x, unsigned bpp, uint64_t v)
{
    switch (bpp) {
    case 1:
    case 2:
    case 4: {
        const int64_t bit = x * bpp;
        const unsigned shift = bit & 7;
        const unsigned mask = ((1u << bpp) - 1) << shift;
        uint8_t& byte = row[bit >> 3];
        byte = static_cast<uint8_t>((byte & ~mask) | ((static_cast<unsigned>(v) << shift) & mask));
        break;
    }
    case 8: row[x] = static_cast<uint8_t>(v); break;
    case 16: Store16(row + 2 * x, static_cast<uint32_t>(v)); break;
    case 24: Store24(row + 3 * x, static_cast<uint32_t>(v)); break;
    case 32: Store32(row + 4 * x, static_cast<uint32_t>(v)); break;
    case 48: Store48(row + 6 * x, v); break;
    case 64: Store64(row + 8 * x, v); break;
    default: break;
    }
}

// Maps a coordinate into [0, n): the non-negative remainder.
inline int WrapCoord(int c, int n)
{
    const int r = c % n;
    return r < 0 ? r + n : r;
}

inline int ClampCoord(int c, int n) { return c < 0 ? 0 : (c >= n ? n - 1 : c); }

}  // namespace basalt::detail
