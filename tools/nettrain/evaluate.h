#pragma once
// Doubling references and the luminance PSNR used to judge the network.

#include "gfxlib/neuralnetwork.h"
#include "photo.h"

namespace nettrain {

// The neural doubling as the enlargement filter's first step computes it.
Plane NeuralDouble(gfx::NeuralNetwork& network, const Plane& source);
// Separable Lanczos-3 doubling in double precision, pixel centres aligned,
// edges repeated.
Plane LanczosDouble(const Plane& source);
// PSNR in dB of a against b (peak 1), leaving out a border of 8 pixels.
double Psnr(const Plane& a, const Plane& b);

}  // namespace nettrain
