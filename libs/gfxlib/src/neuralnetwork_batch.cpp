// Evaluation of many input vectors at once. The vectors are interleaved by
// lanes, so that every multiply-add runs over kLanes independent vectors in
// vector registers while each vector keeps exactly the order of additions
// and the exponential of Evaluate. Processors with AVX2 and FMA take the
// blocked kernel instead, which rounds each multiply-add once.

#include <bit>
#include <cstring>

#include "gfxlib/neuralnetwork.h"
#include "neuralnetwork_blocked.h"

namespace gfx {

namespace {

constexpr size_t L = NeuralNetwork::kLanes;

// One value per lane. GCC and Clang split the type into whatever vector
// registers the target has, so the lanes always run together.
typedef double Lanes __attribute__((vector_size(L * sizeof(double))));
typedef uint64_t LaneBits __attribute__((vector_size(L * sizeof(double))));

Lanes Broadcast(double v)
{
    return Lanes{} + v;
}

// out[j][s] = sigmoid(b[j] + sum_k in[k][s] w[j][k]) for one group of lanes.
void LayerLanes(const double* in, size_t inputs, const double* weights, const double* biases, size_t units,
                double* out)
{
    for (size_t j = 0; j < units; ++j) {
        const double* w = weights + j * inputs;
        Lanes acc = Broadcast(biases[j]);
        for (size_t k = 0; k < inputs; ++k) {
            Lanes a;
            std::memcpy(&a, in + k * L, sizeof a);
            acc += a * w[k];
        }
        const Lanes o = 1.0 / (networkexp::ExpVector<Lanes, LaneBits>(-acc) + 1.0);
        std::memcpy(out + j * L, &o, sizeof o);
    }
}

}  // namespace

void NeuralNetwork::EvaluateMany(const double* input, size_t count, double* output)
{
    if (m_layers.size() < 2 || m_sizes.back() != 1)
        return;
    if (EvaluateBlocked(m_sizes.data(), m_sizes.size(), m_layerWeights.data(), m_layerBiases.data(), input, count,
                        m_laneA.data(), m_laneB.data(), output))
        return;
    const size_t n0 = static_cast<size_t>(m_sizes[0]);
    const size_t groups = (count + L - 1) / L;
    for (size_t g = 0; g < groups; ++g) {
        const double* in = input + g * n0 * L;
        double* buffers[2] = {m_laneA.data(), m_laneB.data()};
        int which = 0;
        for (size_t i = 1; i < m_layers.size(); ++i) {
            const Layer& layer = m_layers[i];
            const size_t inputs = static_cast<size_t>(m_sizes[i - 1]);
            const size_t units = static_cast<size_t>(m_sizes[i]);
            LayerLanes(in, inputs, layer.weights.data(), layer.biases.data(), units, buffers[which]);
            in = buffers[which];
            which ^= 1;
        }
        const size_t first = g * L;
        for (size_t s = 0; s < L && first + s < count; ++s)
            output[first + s] = in[s];
    }
}

}  // namespace gfx
