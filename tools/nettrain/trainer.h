#pragma once
// Mini-batch training with Adam in double precision of an all-sigmoid
// network, started from and exported to gfx::NeuralNetwork.

#include <cstdint>
#include <functional>
#include <vector>

#include "gfxlib/neuralnetwork.h"
#include "photo.h"

namespace nettrain {

struct TrainOptions {
    uint32_t seed = 20261212;
    int64_t steps = 40000;
    int32_t windowsPerBatch = 64;  // each gives its 8 variants
    int32_t threads = 3;
    double learningRate = 2e-3;
    double finalLearningRate = 2e-5;
    double minRange = 0.01;  // windows flatter than this are left out
    // Each sampled window is seen with its 8-bit values scaled by a factor
    // drawn from this range (rounded and clamped), before the reduction.
    double minExposure = 0.6;
    double maxExposure = 1.4;
    // Called every checkpointEvery steps with the network as it stands, so
    // that a run cut short still leaves usable weights.
    int64_t checkpointEvery = 0;
    std::function<void(int64_t step, gfx::NeuralNetwork& network)> checkpoint;
};

// Trains network (already initialised, 49 inputs, one output) on windows
// of the 8-bit photos; reduced holds their luminance after the 2 x 2
// reduction, from which the windows are drawn.
void Train(gfx::NeuralNetwork& network, const std::vector<RgbImage>& photos, const std::vector<Plane>& reduced,
           const TrainOptions& options);

}  // namespace nettrain
