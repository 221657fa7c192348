// The network on an OpenCL device: set-up, weight upload and the batch.

#include "gfxlib/openclnetwork.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace gfx {

namespace {

// Layer widths are rounded up to a multiple of this; a widest layer of 20 gives a width of 32.
constexpr int32_t kPadding = 16;

// Integer round-up, for example (20 + 15) / 16 * 16 = 32; both arguments are assumed positive.
int32_t RoundUp(int32_t value, int32_t step)
{
    return (value + step - 1) / step * step;
}

// The largest n <= start (at least 1) that divides count.
size_t GroupsDividing(size_t start, size_t count)
{
    // Example: with start 5 and count 12, 12 % 5 is non-zero and 12 % 4 is zero, so the result is
    // 4. A start of 0 is treated as 1.
    size_t n = std::max<size_t>(1, start);
    while (n > 1 && count % n != 0)
        --n;
    return n;
}

}  // namespace

// The batch capacity begins at minimal, or at 1 when minimal is below one.
NeuralNetworkOCL::NeuralNetworkOCL(int32_t optimal, int32_t minimal, int32_t chunk, bool allowProcessorDevice)
    : m_allowProcessorDevice(allowProcessorDevice),
      m_optimal(optimal),
      m_chunk(chunk),
      m_capacity(std::max(1, minimal))
{
}

NeuralNetworkOCL::~NeuralNetworkOCL()
{
    ReleaseDeviceResources();
}

// Device state is rebuilt after each base Init. On any failure everything is released, leaving
// GetBatchSize at 1 and no batch buffer.
void NeuralNetworkOCL::Init(int32_t layerCount, const int32_t* sizes, uint32_t seed, double learningRate,
                            double momentum)
{
    NeuralNetwork::Init(layerCount, sizes, seed, learningRate, momentum);
    ReleaseDeviceResources();
    m_ready = SetUpDevice();
    if (!m_ready)
        ReleaseDeviceResources();
}

// Steps run in order: size the host arrays, get a context, check device limits, create buffers,
// build the program, create the kernels, then fix the work-group size. Any failure returns false,
// and Init releases what was made.
bool NeuralNetworkOCL::SetUpDevice()
{
    const int32_t layers = GetLayerCount();
    if (!IsOpenCLPresent() || layers < 2)
        return false;
    int32_t widest = 0;
    for (int32_t i = 0; i < layers; ++i)
        widest = std::max(widest, GetLayerSize(i));
    m_width = RoundUp(widest, kPadding);
    const size_t w = static_cast<size_t>(m_width);
    const size_t steps = static_cast<size_t>(layers - 1);
    // One w-by-w weight block and one w-long bias row for each layer after the input.
    m_hostWeights.assign(w * w * steps, 0.0f);
    m_hostBiases.assign(w * steps, 0.0f);

    // A context kept from an earlier Init is reused.
    if (!m_opencl.IsInitialised() && !m_opencl.InitBestDevice(m_allowProcessorDevice))
        return false;
    m_context = m_opencl.GetContext();
    m_queue = m_opencl.GetQueue();
    m_device = m_opencl.GetDeviceId();

    // At least one vector's floats must fit in local memory, and global memory must hold w*(w+1)
    // floats per layer. For example, w = 32 with 3 layers needs 4*32*33*3 = 12672 bytes.
    if (m_opencl.GetMaxWorkItemSize(0) < w || m_opencl.GetLocalMemSize() < 4 * w ||
        m_opencl.GetGlobalMemSize() < 4 * w * (w + 1) * static_cast<uint64_t>(layers))
        return false;

    cl_int error = CL_SUCCESS;
    m_biases = oclCreateBuffer(m_context, CL_MEM_READ_ONLY, m_hostBiases.size() * sizeof(float), nullptr, &error);
    if (error != CL_SUCCESS)
        return false;
    m_weights = oclCreateBuffer(m_context, CL_MEM_READ_ONLY, m_hostWeights.size() * sizeof(float), nullptr, &error);
    if (error != CL_SUCCESS || !CreateBatchBuffers())
        return false;

    const char* source = OpenCLNetworkKernelSource();
    const size_t length = std::strlen(source);
    m_program = oclCreateProgramWithSource(m_context, 1, &source, &length, &error);
    if (error != CL_SUCCESS)
        return false;
    const cl_int built = oclBuildProgram(m_program, 1, &m_device, nullptr);
    char log[1024];
    oclGetProgramBuildInfo(m_program, m_device, CL_PROGRAM_BUILD_LOG, sizeof log, log, nullptr);
    // The compiler is unloaded whether or not the build succeeded.
    oclUnloadCompiler();
    if (built != CL_SUCCESS)
        return false;

    m_calcLayer = oclCreateKernel(m_program, "CalcLayer", &error);
    if (error != CL_SUCCESS)
        return false;
    m_calcMultiLayer = oclCreateKernel(m_program, "CalcMultiLayerWithSize", &error);
    if (error != CL_SUCCESS)
        return false;
    m_compact = oclCreateKernel(m_program, "CompactVectors", &error);
    if (error != CL_SUCCESS)
        return false;

    // Starts at the larger of 128 and w, then drops to the smallest kernel limit. For example, w =
    // 32 with all limits at 256 gives 128. The result must hold at least one whole vector of w
    // items.
    uint64_t group = std::max<uint64_t>(128, w);
    for (cl_kernel kernel : {m_calcLayer, m_calcMultiLayer, m_compact})
        group = std::min(group, m_opencl.GetMaxWorkGroupSize(kernel));
    m_workGroupSize = static_cast<int32_t>(group);
    return group >= w;
}

// A holds a batch's inputs and B receives layer outputs; the host copy has the same
// capacity-by-width size.
bool NeuralNetworkOCL::CreateBatchBuffers()
{
    const size_t floats = static_cast<size_t>(m_capacity) * static_cast<size_t>(m_width);
    cl_int error = CL_SUCCESS;
    m_bufferA = oclCreateBuffer(m_context, CL_MEM_READ_WRITE, floats * sizeof(float), nullptr, &error);
    if (error != CL_SUCCESS)
        return false;
    m_bufferB = oclCreateBuffer(m_context, CL_MEM_READ_WRITE, floats * sizeof(float), nullptr, &error);
    if (error != CL_SUCCESS)
        return false;
    m_batch.assign(floats, 0.0f);
    return true;
}

// Clearing and shrinking frees the host copy, so GetBatchInput returns null until buffers are
// recreated.
void NeuralNetworkOCL::ReleaseBatchBuffers()
{
    m_batch.clear();
    m_batch.shrink_to_fit();
    for (cl_mem* buffer : {&m_bufferB, &m_bufferA}) {
        if (*buffer)
            oclReleaseMemObject(*buffer);
        *buffer = nullptr;
    }
}

// Kernels go before the program that made them, then all buffers. Each handle is nulled, so
// repeated calls do nothing more.
void NeuralNetworkOCL::ReleaseDeviceResources()
{
    for (cl_kernel* kernel : {&m_compact, &m_calcMultiLayer, &m_calcLayer}) {
        if (*kernel)
            oclReleaseKernel(*kernel);
        *kernel = nullptr;
    }
    if (m_program)
        oclReleaseProgram(m_program);
    m_program = nullptr;
    ReleaseBatchBuffers();
    for (cl_mem* buffer : {&m_weights, &m_biases}) {
        if (*buffer)
            oclReleaseMemObject(*buffer);
        *buffer = nullptr;
    }
    m_hostWeights.clear();
    m_hostBiases.clear();
    m_ready = false;
}

// Transposes each layer: the base stores weights one unit per row (j*inputs+k), the device one
// input per row (k*w+j). For example, with 3 inputs, 2 units and w = 16, weights[5] (unit 1, input
// 2) goes to index 33. Zero fill makes padded inputs and units contribute nothing. A failed upload
// only clears m_ready.
void NeuralNetworkOCL::CommitWeights()
{
    if (!m_ready)
        return;
    const size_t w = static_cast<size_t>(m_width);
    std::fill(m_hostWeights.begin(), m_hostWeights.end(), 0.0f);
    std::fill(m_hostBiases.begin(), m_hostBiases.end(), 0.0f);
    for (int32_t l = 1; l < GetLayerCount(); ++l) {
        const size_t inputs = static_cast<size_t>(GetLayerSize(l - 1));
        const size_t units = static_cast<size_t>(GetLayerSize(l));
        const std::vector<double>& weights = Weights(l);
        const std::vector<double>& biases = Biases(l);
        float* layerWeights = &m_hostWeights[static_cast<size_t>(l - 1) * w * w];
        for (size_t j = 0; j < units; ++j) {
            for (size_t k = 0; k < inputs; ++k)
                layerWeights[k * w + j] = static_cast<float>(weights[j * inputs + k]);
            m_hostBiases[static_cast<size_t>(l - 1) * w + j] = static_cast<float>(biases[j]);
        }
    }
    const bool written =
        oclEnqueueWriteBuffer(m_queue, m_weights, CL_TRUE, 0, m_hostWeights.size() * sizeof(float),
                              m_hostWeights.data()) == CL_SUCCESS &&
        oclEnqueueWriteBuffer(m_queue, m_biases, CL_TRUE, 0, m_hostBiases.size() * sizeof(float),
                              m_hostBiases.data()) == CL_SUCCESS;
    if (!written)
        m_ready = false;
}

// Single vectors are evaluated on the host by the base class.
const double* NeuralNetworkOCL::Evaluate(const double* input)
{
    return NeuralNetwork::Evaluate(input);
}

int32_t NeuralNetworkOCL::GetBatchSize() const
{
    return m_ready ? m_capacity : 1;
}

// Callers write each input vector at GetBatchStride floats apart; null when no buffer exists.
float* NeuralNetworkOCL::GetBatchInput()
{
    return m_batch.empty() ? nullptr : m_batch.data();
}

int32_t NeuralNetworkOCL::GetBatchStride() const
{
    return m_width;
}

// The same host buffer holds the results after EvaluateBatch, packed GetOutputCount floats per
// vector rather than at the stride.
const float* NeuralNetworkOCL::GetBatchOutput()
{
    return GetBatchInput();
}

void NeuralNetworkOCL::SetBatchSize(int32_t count)
{
    if (!m_ready)
        return;
    // A chunk size or optimal parallelism below one chunk would divide by zero.
    const int64_t chunk = std::max(1, m_chunk);
    const int64_t optimalChunks = std::max<int64_t>(1, m_optimal / chunk);
    int64_t n = (std::max<int64_t>(1, count) + chunk - 1) / chunk * chunk;
    const int64_t chunks = n / chunk;
    // The count is rounded up to whole chunks, and batches above the optimal number of chunks are
    // spread out. For example, with chunk 64 and optimal 256 (4 chunks), a count of 300 gives 320,
    // which is 5 chunks. Then 64*(5/(5/4+1)+1) = 192, which still passes the capacity check below.
    // Capacity only grows; if recreation fails, the whole device side is torn down.
    if (chunks > optimalChunks)
        n = chunk * (chunks / (chunks / optimalChunks + 1) + 1);
    if (n <= m_capacity || n > INT32_MAX)
        return;
    ReleaseBatchBuffers();
    m_capacity = static_cast<int32_t>(n);
    if (!CreateBatchBuffers()) {
        ReleaseDeviceResources();
        return;
    }
}

// One-dimensional launch; the global size must be a multiple of the local size.
bool NeuralNetworkOCL::Launch(cl_kernel kernel, size_t global, size_t local)
{
    return oclEnqueueNDRangeKernel(m_queue, kernel, global, local) == CL_SUCCESS;
}

// Uploads the whole host batch into A and binds the weights and biases to both layer kernels. It
// then walks the layers, swapping the two buffers so input always holds the latest activations.
// Finally it compacts the output, waits for the queue and reads back only the packed floats. Any
// failed step skips the rest and returns false.
bool NeuralNetworkOCL::EvaluateBatch()
{
    if (!m_ready)
        return false;
    const size_t n = static_cast<size_t>(m_capacity);
    const cl_uint w = static_cast<cl_uint>(m_width);
    const size_t group = static_cast<size_t>(m_workGroupSize);
    bool ok = oclEnqueueWriteBuffer(m_queue, m_bufferA, CL_TRUE, 0, m_batch.size() * sizeof(float),
                                    m_batch.data()) == CL_SUCCESS;
    for (cl_kernel kernel : {m_calcLayer, m_calcMultiLayer}) {
        ok = ok && oclSetKernelArg(kernel, 0, sizeof(cl_mem), &m_weights) == CL_SUCCESS;
        ok = ok && oclSetKernelArg(kernel, 1, sizeof(cl_mem), &m_biases) == CL_SUCCESS;
    }
    cl_mem input = m_bufferA;
    cl_mem output = m_bufferB;
    const int32_t layers = GetLayerCount();
    for (int32_t a = 1; ok && a < layers;) {
        const int32_t size = GetLayerSize(a);
        // A run starts at a layer as wide as the one before it and covers the equal-width layers
        // that follow. For sizes 8,16,16,16,4: layer 1 uses CalcLayer, layers 2 and 3 form a run
        // of 2, and layer 4 uses CalcLayer again.
        if (size == GetLayerSize(a - 1)) {
            int32_t run = 1;
            while (a + run < layers && GetLayerSize(a + run) == size)
                ++run;
            // perGroup is the number of vectors per work group, reduced until it divides n so the
            // global size n*d is a multiple of the local size. For example, with group 128, d = 16
            // and n = 100, it starts at 8 and steps down to 5, giving a local size of 80.
            const size_t d = static_cast<size_t>(RoundUp(size, kPadding));
            const size_t perGroup = GroupsDividing(group / d, n);
            const cl_uint layerSize = static_cast<cl_uint>(d);
            const cl_int start = a;
            const cl_int count = run;
            cl_kernel k = m_calcMultiLayer;
            // A null value with a size allocates that many bytes of local scratch: 4 bytes per
            // float for every vector in the group.
            ok = oclSetKernelArg(k, 2, 4 * d * perGroup, nullptr) == CL_SUCCESS &&
                 oclSetKernelArg(k, 3, sizeof(cl_mem), &input) == CL_SUCCESS &&
                 oclSetKernelArg(k, 4, sizeof(cl_mem), &output) == CL_SUCCESS &&
                 oclSetKernelArg(k, 5, sizeof w, &w) == CL_SUCCESS &&
                 oclSetKernelArg(k, 6, sizeof start, &start) == CL_SUCCESS &&
                 oclSetKernelArg(k, 7, sizeof count, &count) == CL_SUCCESS &&
                 oclSetKernelArg(k, 8, sizeof layerSize, &layerSize) == CL_SUCCESS &&
                 Launch(k, n * d, d * perGroup);
            // An odd run ends in the second buffer, an even one in the first.
            if (run % 2 != 0)
                std::swap(input, output);
            a += run;
        } else {
            const size_t perGroup = GroupsDividing(group / w, n);
            const cl_int layer = a;
            const cl_uint previous = static_cast<cl_uint>(GetLayerSize(a - 1));
            cl_kernel k = m_calcLayer;
            ok = oclSetKernelArg(k, 2, 4 * w * perGroup, nullptr) == CL_SUCCESS &&
                 oclSetKernelArg(k, 3, sizeof(cl_mem), &input) == CL_SUCCESS &&
                 oclSetKernelArg(k, 4, sizeof(cl_mem), &output) == CL_SUCCESS &&
                 oclSetKernelArg(k, 5, sizeof w, &w) == CL_SUCCESS &&
                 oclSetKernelArg(k, 6, sizeof layer, &layer) == CL_SUCCESS &&
                 oclSetKernelArg(k, 7, sizeof previous, &previous) == CL_SUCCESS &&
                 Launch(k, n * w, w * perGroup);
            // This layer's output becomes the next layer's input.
            std::swap(input, output);
            ++a;
        }
    }
    // c is the total of packed output floats. The group size drops by 32 while it is still above
    // vecSize + 32, then by 1 until it divides c. For example, n = 256 and vecSize = 3 give c =
    // 768, which 128 already divides.
    const cl_uint vecSize = static_cast<cl_uint>(GetOutputCount());
    const size_t c = n * vecSize;
    size_t compactGroup = group;
    while (c % compactGroup != 0 && compactGroup > vecSize + 32)
        compactGroup -= 32;
    while (compactGroup > 1 && c % compactGroup != 0)
        --compactGroup;
    // input holds the last layer's activations, so the free output buffer receives the packed
    // result.
    ok = ok && oclSetKernelArg(m_compact, 0, sizeof(cl_mem), &input) == CL_SUCCESS &&
         oclSetKernelArg(m_compact, 1, sizeof(cl_mem), &output) == CL_SUCCESS &&
         oclSetKernelArg(m_compact, 2, sizeof vecSize, &vecSize) == CL_SUCCESS &&
         oclSetKernelArg(m_compact, 3, sizeof w, &w) == CL_SUCCESS && Launch(m_compact, c, compactGroup);
    ok = ok && oclFinish(m_queue) == CL_SUCCESS;
    // Only the first c floats of the host buffer are overwritten; the rest keeps its earlier
    // contents.
    ok = ok && oclEnqueueReadBuffer(m_queue, output, CL_TRUE, 0, c * sizeof(float), m_batch.data()) == CL_SUCCESS;
    return ok;
}

namespace {

// Loads the built-in network into a new device-backed network. It returns null when loading fails
// or the device side is not ready; otherwise the caller owns the result.
NeuralNetwork* CreateNetwork(int32_t optimal, int32_t minimal, int32_t chunk, bool allowProcessorDevice)
{
    auto network = std::make_unique<NeuralNetworkOCL>(optimal, minimal, chunk, allowProcessorDevice);
    if (!NeuralNetwork::LoadFromMemory(BuiltinNetworkBlob(), BuiltinNetworkBlobSize(), network.get()) ||
        !network->IsReady())
        return nullptr;
    return network.release();
}

}  // namespace

// Processor-type devices are refused.
NeuralNetwork* CreateOpenCLNetwork(int32_t optimal, int32_t minimal, int32_t chunk)
{
    return CreateNetwork(optimal, minimal, chunk, false);
}

// Processor-type devices are permitted.
NeuralNetwork* CreateOpenCLNetworkAnyDevice(int32_t optimal, int32_t minimal, int32_t chunk)
{
    return CreateNetwork(optimal, minimal, chunk, true);
}

}  // namespace gfx
