#pragma once
// The network's batch evaluation as blocked matrix products, for processors
// with AVX2 and fused multiply-add.

#include <cstddef>
#include <cstdint>

namespace gfx {

// Evaluates count input vectors, laid out as NeuralNetwork::EvaluateMany
// takes them, through layers 1 ... layerCount - 1 (weights[i] units x
// inputs row by row, biases[i]); scratchA and scratchB hold a group of
// lanes of the widest layer each. false, with nothing written, where the
// processor lacks AVX2 or FMA.
bool EvaluateBlocked(const int32_t* sizes, size_t layerCount, const double* const* weights,
                     const double* const* biases, const double* input, size_t count, double* scratchA,
                     double* scratchB, double* output);

}  // namespace gfx
