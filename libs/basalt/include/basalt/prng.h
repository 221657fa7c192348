#pragma once
// A small seedable pseudo-random generator: seven 32-bit linear
// congruential words, combined by rotation and exclusive or. Its sequence is
// this system's own and must stay fixed: film grain, network initialisation
// and benchmark images depend on it. Not synchronised; each user keeps its
// own.

#include <cstddef>
#include <cstdint>

namespace basalt {

class Prng {
public:
    static constexpr int kWords = 7;

    explicit Prng(uint32_t seed = 0) { Seed(seed); }

    void Seed(uint32_t seed);
    uint32_t Next();
    // Next() modulo n; 0 without a step when n is 0.
    uint32_t NextBelow(uint32_t n);
    // a <= result < b for a < b; b < result <= a for a > b; a for a == b.
    int32_t NextInt(int32_t a, int32_t b);
    // a <= result < b.
    double NextDouble(double a, double b);
    // Whole words in native byte order, then one step per remaining byte.
    void FillBytes(void* buffer, size_t n);

private:
    uint32_t m_words[kWords];
};

} // namespace basalt
