// The OpenCL C source of the network's kernels. Weights of layer l are at
// (l - 1) * W * W + input * W + unit, biases at (l - 1) * W + unit; a vector's
// activations occupy W floats.

#include "gfxlib/openclnetwork.h"

namespace gfx {

namespace {

// Three kernels, each with one work item per float. CalcLayer copies one input float per item into
// local scratch, waits at the barrier, then sums prevLayerSize weights times that vector's inputs,
// stepping the weight pointer by layerStride per input. CalcMultiLayerWithSize repeats this
// numLayers times, reading from buffer1 and buffer2 alternately and writing to the other. Its
// scratch holds layerSize floats per vector, while global rows keep layerStride. CompactVectors
// packs the first vecSize floats of each stride-spaced vector together. For example, with vecSize
// 3 and vecStride 16, item 4 reads input[17].
const char kSource[] = R"CLC(
float Sigmoid(float x)
{
    return 1.0f / (1.0f + exp(-x));
}

__kernel void CalcLayer(__global const float* weights, __global const float* biases, __local float* scratch,
                        __global const float* input, __global float* output, uint layerStride, int layer,
                        uint prevLayerSize)
{
    const size_t tid = get_global_id(0);
    const size_t lid = get_local_id(0);
    const uint neuron = (uint)(tid % layerStride);
    const uint vectorInGroup = (uint)(lid / layerStride);
    scratch[lid] = input[tid];
    barrier(CLK_LOCAL_MEM_FENCE);
    const size_t base = (size_t)(layer - 1) * layerStride;
    __global const float* w = weights + base * layerStride + neuron;
    __local const float* in = scratch + vectorInGroup * layerStride;
    float sum = biases[base + neuron];
    for (uint i = 0; i < prevLayerSize; ++i)
        sum += w[(size_t)i * layerStride] * in[i];
    output[tid] = Sigmoid(sum);
}

__kernel void CalcMultiLayerWithSize(__global const float* weights, __global const float* biases,
                                     __local float* scratch, __global float* buffer1, __global float* buffer2,
                                     uint layerStride, int startLayer, int numLayers, uint layerSize)
{
    const size_t gid = get_global_id(0);
    const size_t lid = get_local_id(0);
    const uint neuron = (uint)(gid % layerSize);
    const size_t vector = gid / layerSize;
    __local const float* in = scratch + (lid / layerSize) * layerSize;
    for (int l = 0; l < numLayers; ++l) {
        __global const float* src = (l & 1) ? buffer2 : buffer1;
        __global float* dst = (l & 1) ? buffer1 : buffer2;
        scratch[lid] = src[vector * layerStride + neuron];
        barrier(CLK_LOCAL_MEM_FENCE | CLK_GLOBAL_MEM_FENCE);
        const size_t base = (size_t)(startLayer + l - 1) * layerStride;
        __global const float* w = weights + base * layerStride + neuron;
        float sum = biases[base + neuron];
        for (uint i = 0; i < layerSize; ++i)
            sum += w[(size_t)i * layerStride] * in[i];
        dst[neuron + vector * layerStride] = Sigmoid(sum);
        barrier(CLK_LOCAL_MEM_FENCE | CLK_GLOBAL_MEM_FENCE);
    }
}

__kernel void CompactVectors(__global const float* input, __global float* output, uint vecSize, uint vecStride)
{
    const size_t tid = get_global_id(0);
    output[tid] = input[(tid / vecSize) * vecStride + tid % vecSize];
}
)CLC";

}  // namespace

// Returns the same static string each time; callers measure it with strlen.
const char* OpenCLNetworkKernelSource()
{
    return kSource;
}

}  // namespace gfx
