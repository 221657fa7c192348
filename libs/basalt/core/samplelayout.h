// Where the samples of a type word lie in a line, and reading and writing
// them as 16-bit values. Private to the base library.
#pragma once

#include <cstdint>

#include "basalt/pixelconvert.h"
#include "basalt/pixelformat.h"

namespace basalt::detail {

struct SampleLayout {
    unsigned bytes = 0;        // per sample
    unsigned colors = 0;       // colour channels
    unsigned extras = 0;       // extra (alpha) channels
    bool bigEndian = false;
    bool planar = false;
    bool minIsWhite = false;
    int colorSlot[16] = {};    // memory slot of logical colour channel c
    int extraSlot[8] = {};     // memory slot of extra channel k

    explicit SampleLayout(uint32_t type);
    unsigned Samples() const { return colors + extras; }
    // Byte offset of memory slot j of pixel p in a line of n pixels.
    int64_t Offset(int64_t p, int slot, int64_t n) const
    {
        return planar ? (int64_t(slot) * n + p) * bytes : (p * Samples() + slot) * int64_t(bytes);
    }
};

// The top 16 bits of a sample (1-byte samples x257).
inline uint32_t ReadSample16(const uint8_t* p, unsigned bytes, bool bigEndian)
{
    if (bytes == 1)
        return p[0] * 257u;
    return bigEndian ? (uint32_t(p[0]) << 8 | p[1]) : (uint32_t(p[bytes - 1]) << 8 | p[bytes - 2]);
}

// Writes a 16-bit value as a sample: 1 byte rounds, wider samples repeat
// the value's two bytes.
inline void WriteSample16(uint8_t* p, unsigned bytes, bool bigEndian, uint32_t v)
{
    if (bytes == 1) {
        p[0] = NarrowSample(v);
        return;
    }
    const uint8_t hi = static_cast<uint8_t>(v >> 8), lo = static_cast<uint8_t>(v);
    for (unsigned i = 0; i < bytes; ++i) {
        const uint8_t b = (i % 2 == 0) ? hi : lo;
        p[bigEndian ? i : bytes - 1 - i] = b;
    }
}

}  // namespace basalt::detail
