#include "basalt/prng.h"

#include <bit>
#include <cstring>

namespace basalt {

namespace {

// Each word is a full-period generator modulo 2^32 (multiplier = 1 mod 4,
// odd addend). The values are fixed for good: stored results depend on the
// sequence.
constexpr uint32_t kMultipliers[Prng::kWords] = {
    1664525u, 22695477u, 1103515245u, 134775813u, 214013u, 69069u, 1566083941u,
};
constexpr uint32_t kAddends[Prng::kWords] = {
    1013904223u, 2531011u, 12345u, 1u, 907633385u, 362437u, 3037000493u,
};
constexpr uint32_t kSeedPattern = 0x5Au;

} // namespace

void Prng::Seed(uint32_t seed)
{
    for (int i = 0; i < kWords; ++i)
        m_words[i] = seed ^ (kSeedPattern << (4 * i));
}

uint32_t Prng::Next()
{
    uint32_t result = 0;
    for (int i = 0; i < kWords; ++i) {
        m_words[i] = m_words[i] * kMultipliers[i] + kAddends[i];
        result ^= std::rotr(m_words[i], (11 * i) & 31);
    }
    return result;
}

uint32_t Prng::NextBelow(uint32_t n)
{
    return n == 0 ? 0 : Next() % n;
}

int32_t Prng::NextInt(int32_t a, int32_t b)
{
    // The distance is taken in unsigned 32 bits, where it cannot overflow
    // even for the widest range, and the offset is applied in 64 bits.
    if (a < b) {
        const uint32_t range = static_cast<uint32_t>(b) - static_cast<uint32_t>(a);
        return static_cast<int32_t>(int64_t(a) + Next() % range);
    }
    if (a > b) {
        const uint32_t range = static_cast<uint32_t>(a) - static_cast<uint32_t>(b);
        return static_cast<int32_t>(int64_t(a) - Next() % range);
    }
    return a;
}

double Prng::NextDouble(double a, double b)
{
    return (Next() & 0x7FFFFFFFu) * (1.0 / 2147483648.0) * (b - a) + a;
}

void Prng::FillBytes(void* buffer, size_t n)
{
    auto* dst = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < n / 4; ++i) {
        const uint32_t v = Next();
        std::memcpy(dst, &v, 4);
        dst += 4;
    }
    for (size_t i = 0; i < n % 4; ++i)
        *dst++ = static_cast<uint8_t>(Next());
}

} // namespace basalt
