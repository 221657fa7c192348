// A layer for one group of lanes is the product of its weight matrix with
// the group's inputs. Blocks of six units are computed together: each
// input is loaded once for the six, each weight once for all lanes, and the
// twelve sums stay in registers, enough of them to keep both multiply-add
// units busy through each one's latency; their sigmoids are then taken side
// by side. The sums keep the order of Evaluate's; each multiply-add rounds
// once instead of twice.

#include "neuralnetwork_blocked.h"

#include <immintrin.h>

#include "gfxlib/neuralnetwork.h"

namespace gfx {

namespace {

constexpr size_t L = NeuralNetwork::kLanes;
static_assert(L == 8, "a group of lanes is two registers of four");

typedef uint64_t QuadBits __attribute__((vector_size(32)));

// The logistic function of N registers, in place; their exponentials are
// taken side by side.
template <int N>
__attribute__((target("avx2,fma"), always_inline)) inline void SigmoidMany(__m256d* x)
{
    __m256d e[N];
#pragma GCC unroll 6
    for (int i = 0; i < N; ++i)
        e[i] = -x[i];
    networkexp::ExpMany<__m256d, QuadBits, N>(e);
#pragma GCC unroll 6
    for (int i = 0; i < N; ++i)
        x[i] = 1.0 / (e[i] + 1.0);
}

// Units first ... first + U - 1 of a layer for one group of lanes.
template <int U>
__attribute__((target("avx2,fma"), always_inline)) inline void LayerBlock(const double* in, size_t inputs,
                                                                          const double* weights,
                                                                          const double* biases, size_t first,
                                                                          double* out)
{
    __m256d low[U], high[U];
#pragma GCC unroll 6
    for (int u = 0; u < U; ++u)
        low[u] = high[u] = _mm256_set1_pd(biases[first + u]);
    const double* w = weights + first * inputs;
    for (size_t k = 0; k < inputs; ++k) {
        const __m256d a = _mm256_loadu_pd(in + k * L);
        const __m256d b = _mm256_loadu_pd(in + k * L + 4);
#pragma GCC unroll 6
        for (int u = 0; u < U; ++u) {
            const __m256d wk = _mm256_set1_pd(w[u * inputs + k]);
            low[u] = _mm256_fmadd_pd(a, wk, low[u]);
            high[u] = _mm256_fmadd_pd(b, wk, high[u]);
        }
    }
    SigmoidMany<U>(low);
    SigmoidMany<U>(high);
#pragma GCC unroll 6
    for (int u = 0; u < U; ++u) {
        _mm256_storeu_pd(out + (first + u) * L, low[u]);
        _mm256_storeu_pd(out + (first + u) * L + 4, high[u]);
    }
}

__attribute__((target("avx2,fma"))) void EvaluateGroups(const int32_t* sizes, size_t layerCount,
                                                        const double* const* weights, const double* const* biases,
                                                        const double* input, size_t count, double* scratchA,
                                                        double* scratchB, double* output)
{
    const size_t n0 = static_cast<size_t>(sizes[0]);
    const size_t groups = (count + L - 1) / L;
    for (size_t g = 0; g < groups; ++g) {
        const double* in = input + g * n0 * L;
        double* buffers[2] = {scratchA, scratchB};
        int which = 0;
        for (size_t i = 1; i < layerCount; ++i) {
            const size_t inputs = static_cast<size_t>(sizes[i - 1]);
            const size_t units = static_cast<size_t>(sizes[i]);
            double* out = buffers[which];
            size_t j = 0;
            for (; j + 6 <= units; j += 6)
                LayerBlock<6>(in, inputs, weights[i], biases[i], j, out);
            for (; j + 4 <= units; j += 4)
                LayerBlock<4>(in, inputs, weights[i], biases[i], j, out);
            for (; j < units; ++j)
                LayerBlock<1>(in, inputs, weights[i], biases[i], j, out);
            in = out;
            which ^= 1;
        }
        for (size_t s = 0; s < L && g * L + s < count; ++s)
            output[g * L + s] = in[s];
    }
}

}  // namespace

bool EvaluateBlocked(const int32_t* sizes, size_t layerCount, const double* const* weights,
                     const double* const* biases, const double* input, size_t count, double* scratchA,
                     double* scratchB, double* output)
{
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (!supported)
        return false;
    EvaluateGroups(sizes, layerCount, weights, biases, input, count, scratchA, scratchB, output);
    return true;
}

}  // namespace gfx
