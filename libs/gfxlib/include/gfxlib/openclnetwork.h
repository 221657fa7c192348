#pragma once
// NeuralNetworkOCL evaluates a whole batch of input vectors on an OpenCL
// device; training and single vectors stay on the processor.

#include <cstdint>
#include <vector>

#include "gfxlib/neuralnetwork.h"
#include "gfxlib/openclcontext.h"

namespace gfx {

class NeuralNetworkOCL : public NeuralNetwork {
public:
    // allowProcessorDevice lets the network run on a processor device (the
    // application never asks for one).
    NeuralNetworkOCL(int32_t optimal, int32_t minimal, int32_t chunk, bool allowProcessorDevice = false);
    ~NeuralNetworkOCL() override;

    void Init(int32_t layerCount, const int32_t* sizes, uint32_t seed, double learningRate,
              double momentum) override;
    void CommitWeights() override;
    const double* Evaluate(const double* input) override;
    int32_t GetBatchSize() const override;
    float* GetBatchInput() override;
    int32_t GetBatchStride() const override;
    const float* GetBatchOutput() override;
    void SetBatchSize(int32_t count) override;
    bool EvaluateBatch() override;

    bool IsReady() const { return m_ready; }
    const OpenCLContext& GetContext() const { return m_opencl; }

private:
    bool SetUpDevice();
    bool CreateBatchBuffers();
    void ReleaseBatchBuffers();
    void ReleaseDeviceResources();
    bool Launch(cl_kernel kernel, size_t global, size_t local);

    OpenCLContext m_opencl;
    bool m_allowProcessorDevice;
    cl_context m_context = nullptr;
    cl_command_queue m_queue = nullptr;
    cl_device_id m_device = nullptr;
    bool m_ready = false;
    int32_t m_width = 0;  // W: the widest layer rounded up to 16
    int32_t m_workGroupSize = 0;
    cl_program m_program = nullptr;
    cl_kernel m_calcLayer = nullptr;
    cl_kernel m_calcMultiLayer = nullptr;
    cl_kernel m_compact = nullptr;
    cl_mem m_weights = nullptr;
    cl_mem m_biases = nullptr;
    cl_mem m_bufferA = nullptr;
    cl_mem m_bufferB = nullptr;
    std::vector<float> m_hostWeights;
    std::vector<float> m_hostBiases;
    std::vector<float> m_batch;
    int32_t m_optimal;
    int32_t m_chunk;
    int32_t m_capacity;
};

// The OpenCL kernel source the system carries.
const char* OpenCLNetworkKernelSource();

// Factories for NeuralEnlarge's device seam (SetDeviceNetworkFactory): a
// network with the built-in weights on the best non-processor device, or
// null when there is none. The second also takes a processor device.
NeuralNetwork* CreateOpenCLNetwork(int32_t optimal, int32_t minimal, int32_t chunk);
NeuralNetwork* CreateOpenCLNetworkAnyDevice(int32_t optimal, int32_t minimal, int32_t chunk);

}  // namespace gfx
