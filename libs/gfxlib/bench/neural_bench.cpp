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
#include "benchsupport.h"
#include "gfxlib/filterparams.h"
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

// Counts the network evaluations of every filter it releases.
class NeuralManager : public bench::MemoryRunManager {
public:
    explicit NeuralManager(ImageAccessor* input)
        : MemoryRunManager(NeuralEnlarge::kDescriptor, CreateGfxFilter<NeuralEnlarge>, input)
    {
    }
    void ReleaseFilter(int32_t index, GfxFilter* filter) override
    {
        evaluations += static_cast<NeuralEnlarge*>(filter)->GetEvaluationCount();
        MemoryRunManager::ReleaseFilter(index, filter);
    }

    std::atomic<int64_t> evaluations{0};
};

// Output megapixels per second; the arguments are the factor and the
// thread count (0: all processor threads).
void BM_NeuralEnlarge(benchmark::State& state)
{
    const int factor = static_cast<int>(state.range(0));
    bench::Enlargement run(factor);
    NeuralManager manager(&run.images.input);
    run.SetGeometry(manager.Params());
    bench::RunEachIteration(state, manager, run.images, bench::ThreadsOf(state, 1));
    // Network evaluations per source pixel: 8 when no line is computed twice.
    state.counters["evals/srcpx"] =
        static_cast<double>(manager.evaluations.load()) /
        (static_cast<double>(run.sourceWidth) * run.sourceHeight * static_cast<double>(state.iterations()));
    bench::CountMegapixels(state, run.DestPixels());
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
