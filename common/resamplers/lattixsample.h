#pragma once
// How the Lattix engine samples its 8-bit images: the 2-D weights of one
// pair of phases, and the weighted sum of all four channels of a pixel at
// once, plainly or with AVX2. Both samplers give the same integers.

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace lattix {

constexpr int32_t kOne = 16384;

inline int Clamp255(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, 0, 255));
}

// The weights (wy[i] * wx[k]) >> 14 of a taps x taps sample as 16-bit
// integers, laid out for multiply-adds of tap pairs: for row i and pair m,
// w(i, 2m) and w(i, 2m + 1) side by side, four times (once per channel).
// Every product fits: the tables stay within -0.2 ... 1.01 in 14-bit
// units. taps is even.
inline void SpreadWeights(const int32_t* wy, const int32_t* wx, int taps, int16_t* out)
{
    for (int i = 0; i < taps; ++i)
        for (int m = 0; m < taps / 2; ++m) {
            const int16_t a = static_cast<int16_t>((wy[i] * wx[2 * m]) >> 14);
            const int16_t b = static_cast<int16_t>((wy[i] * wx[2 * m + 1]) >> 14);
            for (int c = 0; c < 4; ++c) {
                *out++ = a;
                *out++ = b;
            }
        }
}

// out[c] = the 8-bit sum of channel c over Taps x Taps pixels, rows[i]
// from column col, under spread weights w. A sum stays below 2^31: the
// weights add up to at most about 1.3^2 in magnitude, times 255.
struct PlainSampler {
    template <int Taps>
    static void Sample(const uint8_t* const* rows, int col, const int16_t* w, int* out)
    {
        int32_t acc[4] = {0, 0, 0, 0};
        for (int i = 0; i < Taps; ++i) {
            const uint8_t* r = rows[i] + static_cast<size_t>(col) * 4;
            const int16_t* wr = w + i * Taps * 4;
            for (int k = 0; k < Taps; ++k) {
                const int32_t wk = wr[(k >> 1) * 8 + (k & 1)];
                for (int c = 0; c < 4; ++c)
                    acc[c] += wk * r[k * 4 + c];
            }
        }
        for (int c = 0; c < 4; ++c)
            out[c] = Clamp255((acc[c] + 8192) >> 14);
    }
};

struct Avx2Sampler {
    template <int Taps>
    __attribute__((target("avx2"))) static void Sample(const uint8_t* const* rows, int col, const int16_t* w,
                                                        int* out)
    {
        static_assert(Taps == 4 || Taps == 6);
        // Pixel bytes p0c0 p0c1 ... p3c3 to p0c0 p1c0 p0c1 p1c1 ...: the
        // pairs the weights expect.
        const __m128i pairs = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
        __m256i acc = _mm256_setzero_si256();
        __m128i tail = _mm_setzero_si128();
#pragma GCC unroll 6
        for (int i = 0; i < Taps; ++i) {
            const uint8_t* r = rows[i] + static_cast<size_t>(col) * 4;
            const int16_t* wr = w + i * Taps * 4;
            const __m128i px = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r)), pairs);
            acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_cvtepu8_epi16(px),
                                                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(wr))));
            if constexpr (Taps == 6) {
                const __m128i last =
                    _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + 16)), pairs);
                tail = _mm_add_epi32(tail, _mm_madd_epi16(_mm_cvtepu8_epi16(last),
                                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(wr + 16))));
            }
        }
        __m128i sum = _mm_add_epi32(_mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1)), tail);
        sum = _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(8192)), 14);
        sum = _mm_min_epi32(_mm_max_epi32(sum, _mm_setzero_si128()), _mm_set1_epi32(255));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), sum);
    }
};

} // namespace lattix
