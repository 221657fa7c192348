/*
 * Hashes a byte range to 32 bits: starting from the length, each little-endian 4-byte word, then
 * each leftover byte, is mixed with a running sum and a rotation that depends on the data.
 */
#include "basalt/hash.h"

#include <bit>
#include <cstring>

namespace basalt {

uint32_t HashBytes(const void* bytes, size_t length)
{
    const auto* b = static_cast<const uint8_t*>(bytes);
    uint32_t h = static_cast<uint32_t>(length);
    uint32_t sum = 0;
    size_t i = 0;
    while (i < length) {
        uint32_t w;
        // A 6-byte input mixes one word, then its last two bytes one at a time.
        if (length - i >= 4) {
            w = uint32_t(b[i]) | uint32_t(b[i + 1]) << 8 | uint32_t(b[i + 2]) << 16 |
                uint32_t(b[i + 3]) << 24;
            i += 4;
        } else {
            w = b[i];
            i += 1;
        }
        const uint32_t x = (w - sum) ^ h;
        h = std::rotl(x, static_cast<int>((x + 19) & 31));
        sum += w;
    }
    return h;
}

} // namespace basalt
