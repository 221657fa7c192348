// Evaluation of many input vectors at once. The vectors are interleaved by
// lanes, so that every multiply-add runs over kLanes independent vectors
// with a fixed trip count: the compiler turns the lane loops into vector
// instructions while each vector keeps exactly the order of additions of
// Evaluate, so both give the same bits.

#include <cmath>

#include "gfxlib/neuralnetwork.h"

namespace gfx {

namespace {

constexpr size_t L = NeuralNetwork::kLanes;

// out[j][s] = sigmoid(b[j] + sum_k in[k][s] w[j][k]) for one group of lanes.
void LayerLanes(const double* in, size_t inputs, const double* weights, const double* biases, size_t units,
                double* out)
{
    for (size_t j = 0; j < units; ++j) {
        const double* w = weights + j * inputs;
        double acc[L];
        for (size_t s = 0; s < L; ++s)
            acc[s] = biases[j];
        for (size_t k = 0; k < inputs; ++k) {
            const double wk = w[k];
            const double* a = in + k * L;
            for (size_t s = 0; s < L; ++s)
                acc[s] += a[s] * wk;
        }
        double* o = out + j * L;
        for (size_t s = 0; s < L; ++s)
            o[s] = 1.0 / (std::exp(-acc[s]) + 1.0);
    }
}

}  // namespace

void NeuralNetwork::EvaluateMany(const double* input, size_t count, double* output)
{
    if (m_layers.size() < 2 || m_sizes.back() != 1)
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
