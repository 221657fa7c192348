// The network of the neural enlargement on one core (vector by vector and
// batched by lanes), and the whole filter at 2x and 4x on all processor
// threads through the manager. Registered into the library's one benchmark
// program.

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

#include "basalt/image.h"
#include "basalt/prng.h"
#include "basalt/thread.h"
#include "gfxlib/filterdescriptor.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/imageaccessor.h"
#include "gfxlib/multithreadhost.h"
#include "gfxlib/multithreadmanager.h"
#include "gfxlib/neuralenlarge.h"
#include "gfxlib/neuralnetwork.h"

namespace {

using namespace gfx;

std::unique_ptr<NeuralNetwork> BuiltinNetwork()
{
    return std::unique_ptr<NeuralNetwork>(
        NeuralNetwork::LoadFromMemory(BuiltinNetworkBlob(), BuiltinNetworkBlobSize()));
}

void BM_NetworkEvaluate(benchmark::State& state)
{
    std::unique_ptr<NeuralNetwork> net = BuiltinNetwork();
    basalt::Prng prng(3);
    std::vector<double> input(kWindowValues);
    for (double& v : input)
        v = prng.NextDouble(0.0, 1.0);
    for (auto _ : state) {
        input[0] = input[0] * 0.5 + 0.25;
        benchmark::DoNotOptimize(net->Evaluate(input.data())[0]);
    }
    state.counters["evaluations/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate);
}

// The filter's way: vectors interleaved by lanes, many per call.
void BM_NetworkEvaluateMany(benchmark::State& state)
{
    std::unique_ptr<NeuralNetwork> net = BuiltinNetwork();
    constexpr size_t kCount = 256;
    basalt::Prng prng(4);
    std::vector<double> input(kCount * kWindowValues);
    for (double& v : input)
        v = prng.NextDouble(0.0, 1.0);
    std::vector<double> output(kCount);
    for (auto _ : state) {
        net->EvaluateMany(input.data(), kCount, output.data());
        benchmark::DoNotOptimize(output[kCount - 1]);
    }
    state.counters["evaluations/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kCount),
                                                         benchmark::Counter::kIsRate);
}

class NeuralHost : public MultiThreadGfxFilterHost {
public:
    NeuralHost(MultiThreadGfxFilterManager* manager, const char* descriptor, ImageAccessor* input)
        : MultiThreadGfxFilterHost(manager, descriptor), m_input(input)
    {
    }
    ImageAccessor* GetInput(int32_t input, int32_t) override { return input == 0 ? m_input : nullptr; }

private:
    ImageAccessor* m_input;
};

class NeuralManager : public MultiThreadGfxFilterManager {
public:
    NeuralManager(ImageAccessor* input)
        : m_definition(NeuralEnlarge::kDescriptor), m_host(this, NeuralEnlarge::kDescriptor, input)
    {
    }
    MultiThreadGfxFilterHost* GetHost() override { return &m_host; }
    GfxFilter* CreateFilter(GfxFilterHost* host, int32_t, int32_t threadIndex) override
    {
        return CreateGfxFilter<NeuralEnlarge>(host, threadIndex);
    }
    const FilterDefinition* GetFilterDefinition(int32_t) override { return &m_definition; }
    void ReleaseFilter(int32_t, GfxFilter* filter) override
    {
        evaluations += static_cast<NeuralEnlarge*>(filter)->GetEvaluationCount();
        delete filter;
    }
    bool CheckAbort() override { return false; }
    void OnProgress(int32_t, double) override {}
    FilterParams& Params() { return m_host.GetParams(); }

    std::atomic<int64_t> evaluations{0};

private:
    FilterDefinition m_definition;
    NeuralHost m_host;
};

// A photograph-like 16-bit source: gradients, edges and noise.
std::unique_ptr<basalt::IxaImage> Photo(int width, int height)
{
    std::unique_ptr<basalt::IxaImage> image(
        basalt::IxaImage::New(width, height, basalt::PixelFormat(basalt::PixelFormatArgb64)));
    basalt::Prng prng(9);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(image->GetRow(y));
        for (int x = 0; x < width; ++x) {
            const uint16_t edge = ((x / 37 + y / 23) & 1) ? 20000 : 0;
            row[4 * x + 0] = static_cast<uint16_t>(x * 30 + edge + prng.NextBelow(1024));
            row[4 * x + 1] = static_cast<uint16_t>(y * 40 + edge + prng.NextBelow(1024));
            row[4 * x + 2] = static_cast<uint16_t>((x + y) * 15 + prng.NextBelow(1024));
            row[4 * x + 3] = 65535;
        }
    }
    return image;
}

// Output megapixels per second; the arguments are the factor and the
// thread count (0: all processor threads).
void BM_NeuralEnlarge(benchmark::State& state)
{
    const int factor = static_cast<int>(state.range(0));
    const int width = 1600 / factor;
    const int height = 1200 / factor;
    std::unique_ptr<basalt::IxaImage> source = Photo(width, height);
    const int dw = width * factor;
    const int dh = height * factor;
    std::unique_ptr<basalt::IxaImage> dest(
        basalt::IxaImage::New(dw, dh, basalt::PixelFormat(basalt::PixelFormatArgb64)));
    IxaImageAccessor input(source.get(), 0);
    IxaImageAccessor output(dest.get(), 0);
    NeuralManager manager(&input);
    SetScalerGeometry(manager.Params(), 0, 0, dw, dh, 0, 0, width, height);
    const int threads = state.range(1) == 0 ? basalt::IxaThread::GetCPUCount() : static_cast<int>(state.range(1));
    manager.SetThreadCount(threads);
    for (auto _ : state) {
        manager.Run(0, output, basalt::Rect(0, 0, dw, dh));
        benchmark::DoNotOptimize(dest->GetRow(dh / 2)[0]);
    }
    state.counters["threads"] = threads;
    // Network evaluations per source pixel: 8 when no line is computed twice.
    state.counters["evals/srcpx"] = static_cast<double>(manager.evaluations.load()) /
                                    (static_cast<double>(width) * height * static_cast<double>(state.iterations()));
    state.counters["MPixel/s"] =
        benchmark::Counter(static_cast<double>(dw) * dh * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_NetworkEvaluate);
BENCHMARK(BM_NetworkEvaluateMany);
BENCHMARK(BM_NeuralEnlarge)
    ->Args({2, 1})
    ->Args({2, 0})
    ->Args({4, 0})
    ->ArgNames({"factor", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
