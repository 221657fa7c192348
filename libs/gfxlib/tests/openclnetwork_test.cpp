// The network on an OpenCL device against the processor network, and the
// enlargement filter through the device seam.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "basalt/prng.h"
#include "gfxlib/neuralenlarge.h"
#include "gfxlib/openclnetwork.h"
#include "support/image_difference.h"
#include "support/mt_fixture.h"
#include "support/opencl_platform.h"

namespace gfx::test {
namespace {

// Checks that a NeuralNetworkOCL loaded with the built-in network blob evaluates batches to within
// 1e-6 of the processor NeuralNetwork. It also checks that committed weight changes reach the
// device, and how a requested batch size is rounded from the optimal, minimal and chunk sizes
// given at construction. DeviceNetwork builds a device network with the last constructor flag true
// and loads the blob into it; callers check IsReady themselves. With that flag false on a machine
// with no non-processor device, the network must stay not ready with a batch size of 1. The second
// half runs NeuralEnlarge through SetDeviceNetworkFactory, and ObservedEnlarge records the chosen
// network's batch size in g_batchSize to show which network ran. Each test resets the factory to
// nullptr afterwards because it is process-wide state.
std::unique_ptr<NeuralNetworkOCL> DeviceNetwork(int32_t optimal = 1024, int32_t minimal = 16, int32_t chunk = 512)
{
    auto network = std::make_unique<NeuralNetworkOCL>(optimal, minimal, chunk, true);
    NeuralNetwork::LoadFromMemory(BuiltinNetworkBlob(), BuiltinNetworkBlobSize(), network.get());
    return network;
}

// Fills every batch slot with a random window and checks each answer
// against the processor network given the same single-precision inputs.
void ExpectMatchesProcessor(NeuralNetworkOCL& device, uint32_t seed)
{
    // The reference network is loaded from the same blob, so both networks hold the same weights
    // and only arithmetic precision can separate their answers.
    std::unique_ptr<NeuralNetwork> cpu(NeuralNetwork::LoadFromMemory(BuiltinNetworkBlob(), BuiltinNetworkBlobSize()));
    ASSERT_TRUE(cpu);
    const int32_t count = device.GetBatchSize();
    // Slots in the device input buffer sit stride floats apart, which can be more than
    // kWindowValues (64 in BatchMatchesProcessor). The processor copy is packed without gaps.
    const int32_t stride = device.GetBatchStride();
    basalt::Prng prng(seed);
    std::vector<double> inputs(static_cast<size_t>(count) * kWindowValues);
    float* in = device.GetBatchInput();
    ASSERT_NE(in, nullptr);
    for (int32_t v = 0; v < count; ++v)
        for (int32_t e = 0; e < kWindowValues; ++e) {
            // Each value is rounded to float before both copies are written, so the double inputs
            // given to the processor equal the device inputs exactly.
            const float value = static_cast<float>(prng.NextDouble(0.0, 1.0));
            in[static_cast<size_t>(v) * stride + e] = value;
            inputs[static_cast<size_t>(v) * kWindowValues + e] = value;
        }
    ASSERT_TRUE(device.EvaluateBatch());
    const float* out = device.GetBatchOutput();
    double worst = 0.0;
    for (int32_t v = 0; v < count; ++v) {
        // The device writes one output per vector, so out is indexed by v, not by the input
        // stride.
        const double expected = cpu->Evaluate(&inputs[static_cast<size_t>(v) * kWindowValues])[0];
        worst = std::max(worst, std::fabs(expected - out[v]));
    }
    EXPECT_LE(worst, 1e-6) << count << " vectors";
}

TEST(NeuralNetworkOCL, BatchMatchesProcessor)
{
    REQUIRE_OPENCL();
    auto network = DeviceNetwork();
    ASSERT_TRUE(network->IsReady()) << network->GetContext().GetErrorText();
    EXPECT_EQ(network->GetBatchStride(), 64);
    // Before any SetBatchSize call the batch size equals the minimal of 16 that DeviceNetwork
    // passes.
    EXPECT_EQ(network->GetBatchSize(), 16);
    ExpectMatchesProcessor(*network, 1);
    // 1000 needs two chunks of 512, so the batch becomes 1024.
    network->SetBatchSize(1000);
    EXPECT_EQ(network->GetBatchSize(), 1024);
    ExpectMatchesProcessor(*network, 2);
    // A second evaluation of the same buffer sees fresh inputs, not old outputs.
    ExpectMatchesProcessor(*network, 3);
}

TEST(NeuralNetworkOCL, WeightChangesReachTheDevice)
{
    REQUIRE_OPENCL();
    auto network = DeviceNetwork();
    ASSERT_TRUE(network->IsReady());
    // Layer 0 is skipped, and every bias of each later layer is raised by 0.25.
    for (int32_t l = 1; l < network->GetLayerCount(); ++l)
        for (double& b : network->Biases(l))
            b += 0.25;
    // The device answer below is compared with the same object's processor Evaluate, which reads
    // the changed doubles, so the device must have received the new biases for the two to agree.
    network->CommitWeights();
    std::vector<double> inputs(kWindowValues, 0.5);
    float* in = network->GetBatchInput();
    // Only slot 0 is filled, and only output 0 is checked.
    for (int32_t e = 0; e < kWindowValues; ++e)
        in[e] = 0.5f;
    ASSERT_TRUE(network->EvaluateBatch());
    EXPECT_NEAR(network->GetBatchOutput()[0], network->Evaluate(inputs.data())[0], 1e-6);
}

struct BatchSizeCase {
    int32_t optimal;
    int32_t chunk;
    int32_t request;
    int32_t expected;
};

TEST(NeuralNetworkOCL, BatchSizeRounding)
{
    REQUIRE_OPENCL();
    const BatchSizeCase cases[] = {
        {1024, 512, 100, 512},    // up to a whole chunk
        {1024, 512, 1000, 1024},  // two chunks fit the optimum
        {1024, 512, 3000, 1024},  // 6 chunks split into parts of 2
        {2048, 512, 5000, 2048},  // 10 chunks split into parts of 4
        {1024, 8, 8, 16},         // below the capacity: unchanged
        {1024, 0, 100, 100},      // a chunk size of 0 counts as 1
        {0, 512, 3000, 512},      // no optimum: one chunk at a time
    };
    for (const BatchSizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.optimal << " " << c.chunk << " " << c.request);
        // The minimal size stays 16 for every case; only the optimum and the chunk vary.
        auto network = DeviceNetwork(c.optimal, 16, c.chunk);
        ASSERT_TRUE(network->IsReady());
        network->SetBatchSize(c.request);
        EXPECT_EQ(network->GetBatchSize(), c.expected);
    }
    // A chunk of 7 and a request of 30 give ceil(30 / 7) = 5 chunks, or 35 vectors. The comparison
    // then runs a whole odd-sized batch through the device.
    auto network = DeviceNetwork(1024, 16, 7);
    network->SetBatchSize(30);  // 35 vectors: groups must divide an odd count
    EXPECT_EQ(network->GetBatchSize(), 35);
    ExpectMatchesProcessor(*network, 4);
}

TEST(NeuralNetworkOCL, NotReadyWithoutAllowedDevice)
{
    REQUIRE_OPENCL();
    OpenCLContext probe;
    // Initialising with false succeeds only when a non-processor device exists. The rest of this
    // test runs only where processor devices are the sole choice.
    if (probe.InitBestDevice(false))
        GTEST_SKIP() << "this machine has a non-processor device";
    // With the flag false, and no other device present, loading the blob still succeeds but no
    // device context is ready.
    NeuralNetworkOCL network(1024, 16, 512, false);
    NeuralNetwork::LoadFromMemory(BuiltinNetworkBlob(), BuiltinNetworkBlobSize(), &network);
    EXPECT_FALSE(network.IsReady());
    EXPECT_EQ(network.GetBatchSize(), 1);
    EXPECT_FALSE(network.EvaluateBatch());
    // The factory with the same sizes gives no network under the same conditions.
    EXPECT_EQ(CreateOpenCLNetwork(1024, 16, 512), nullptr);
    // The processor evaluation still works.
    std::vector<double> inputs(kWindowValues, 0.5);
    EXPECT_NE(network.Evaluate(inputs.data()), nullptr);
}

// The enlargement filter with its network on the device.
std::atomic<int32_t> g_batchSize{0};

// Prepare runs once per filter thread. Only thread index 0, or a negative index, stores the batch
// size, so g_batchSize is written once per run; it is atomic because threads share it.
class ObservedEnlarge : public NeuralEnlarge {
public:
    using NeuralEnlarge::NeuralEnlarge;
    void Prepare() override
    {
        NeuralEnlarge::Prepare();
        if (GetThreadIndex() <= 0)
            g_batchSize = GetNetwork()->GetBatchSize();
    }
};

// Builds a filter run that maps the whole sw x sh source onto a dw x dh destination with the given
// Type, and creates each filter instance as an ObservedEnlarge.
ImagePtr Enlarge(basalt::IxaImage& source, int dw, int dh, int type, int threads = 1)
{
    const int sw = source.GetWidth();
    const int sh = source.GetHeight();
    FilterRun run{NeuralEnlarge::kDescriptor, CreateGfxFilter<ObservedEnlarge>, [=](FilterParams& p) {
                      SetScalerGeometry(p, 0, 0, dw, dh, 0, 0, sw, sh);
                      p.SetIntByName("Type", type);
                  }};
    return run.Run(source, dw, dh, threads);
}

struct EnlargeCase {
    int width;
    int height;
    int destWidth;
    int destHeight;
    int threads;
};

TEST(NeuralEnlargeOnOpenCL, SameImageAsProcessor)
{
    REQUIRE_OPENCL();
    // The cases cover an exact 2x, a 4x with odd sizes, unequal scales on the two axes, and a run
    // on 3 threads.
    const EnlargeCase cases[] = {{40, 30, 80, 60, 1}, {23, 17, 92, 68, 1}, {31, 20, 50, 80, 1}, {40, 36, 80, 72, 3}};
    for (const EnlargeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " -> " << c.destWidth << "x"
                                        << c.destHeight << " on " << c.threads);
        ImagePtr source = PatternImage(c.width, c.height, 7);
        // With no factory the filter uses the processor network, which gives the reference image.
        SetDeviceNetworkFactory(nullptr);
        ImagePtr cpu = Enlarge(*source, c.destWidth, c.destHeight, 1, c.threads);
        SetDeviceNetworkFactory(CreateOpenCLNetworkAnyDevice);
        g_batchSize = 0;
        ImagePtr device = Enlarge(*source, c.destWidth, c.destHeight, 1, c.threads);
        SetDeviceNetworkFactory(nullptr);
        // The processor path gives a batch size of 1, as FallsBackWithoutAllowedDevice shows, so a
        // larger value means the device network ran.
        EXPECT_GT(g_batchSize.load(), 1);  // the device network was used
        // Single precision on the device: within one 8-bit level.
        EXPECT_LE(MaxDifference(*cpu, *device), 257);
    }
}

TEST(NeuralEnlargeOnOpenCL, FallsBackWithoutAllowedDevice)
{
    REQUIRE_OPENCL();
    OpenCLContext probe;
    if (probe.InitBestDevice(false))
        GTEST_SKIP() << "this machine has a non-processor device";
    ImagePtr source = PatternImage(30, 20, 9);
    // The reference run uses Type 0 without a factory; the run below uses Type 1 with a factory,
    // and both must give identical bytes.
    ImagePtr cpu = Enlarge(*source, 60, 40, 0);
    // CreateOpenCLNetwork returned nullptr in NotReadyWithoutAllowedDevice under the same skip
    // condition, so the filter must fall back.
    SetDeviceNetworkFactory(CreateOpenCLNetwork);
    g_batchSize = 0;
    ImagePtr fallback = Enlarge(*source, 60, 40, 1);
    SetDeviceNetworkFactory(nullptr);
    // A batch size of 1 shows the filter's network came from the fallback, not the device.
    EXPECT_EQ(g_batchSize.load(), 1);
    EXPECT_TRUE(SameBytes(*cpu, *fallback));
}

}  // namespace
}  // namespace gfx::test
