// Film grain, unsharp masking and the down-sampler over a 12-megapixel
// 16-bit image, through the multi-threaded manager on 1, 2, 4 and all
// processor threads. Wall-clock time: the work happens on the workers.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <wx/init.h>

#include <memory>

#include "basalt/image.h"
#include "basalt/prng.h"
#include "benchsupport.h"
#include "gfxlib/downsampler.h"
#include "gfxlib/filmgrain.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/unsharpmasking.h"

namespace {

using namespace gfx;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A photograph-like source: smooth gradients with noise.
basalt::IxaImage& Source()
{
    static std::unique_ptr<basalt::IxaImage> image = [] {
        std::unique_ptr<basalt::IxaImage> made(
            basalt::IxaImage::New(kWidth, kHeight, basalt::PixelFormat(basalt::PixelFormatArgb64)));
        basalt::Prng prng(1);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(made->GetRow(y));
            for (int x = 0; x < kWidth; ++x) {
                row[4 * x + 0] = static_cast<uint16_t>(x * 16 + prng.NextBelow(2048));
                row[4 * x + 1] = static_cast<uint16_t>(y * 21 + prng.NextBelow(2048));
                row[4 * x + 2] = static_cast<uint16_t>((x + y) * 9 + prng.NextBelow(2048));
                row[4 * x + 3] = 65535;
            }
        }
        return made;
    }();
    return *image;
}

double ProcessCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

template <class Filter>
void RunFilter(benchmark::State& state, int destWidth, int destHeight, void (*setParams)(FilterParams&))
{
    bench::MemoryRunImages images(Source(), destWidth, destHeight);
    bench::MemoryRunManager manager(Filter::kDescriptor, CreateGfxFilter<Filter>, &images.input);
    setParams(manager.Params());
    const double cpuBefore = ProcessCpuMs();
    bench::RunEachIteration(state, manager, images, bench::ThreadsOf(state, 0));
    // Processor time of all threads per run: what the run costs the machine,
    // whatever else shares it.
    state.counters["cpu_ms"] = (ProcessCpuMs() - cpuBefore) / static_cast<double>(state.iterations());
    bench::CountMegapixels(state, static_cast<double>(kWidth) * kHeight);
}

void BM_FilmGrain(benchmark::State& state)
{
    RunFilter<FilmGrain>(state, kWidth, kHeight, [](FilterParams& p) { p.SetDoubleByName("Film Grain", 25); });
}

void BM_UnsharpMasking(benchmark::State& state)
{
    RunFilter<UnsharpMasking>(state, kWidth, kHeight, [](FilterParams& p) {
        p.SetDoubleByName("radius", 2);
        p.SetDoubleByName("intensity", 1);
        p.SetDoubleByName("blur", 0.5);
    });
}

// Reduction to a third in area: the common case of a general factor.
void BM_DownSampler(benchmark::State& state)
{
    constexpr int kDestWidth = 2309;
    constexpr int kDestHeight = 1732;
    RunFilter<DownSampler>(state, kDestWidth, kDestHeight, [](FilterParams& p) {
        SetScalerGeometry(p, 0, 0, kDestWidth, kDestHeight, 0.0, 0.0, kWidth, kHeight);
    });
}

// 0 stands for all processor threads.
void ThreadCounts(benchmark::internal::Benchmark* b)
{
    for (const int threads : {1, 2, 4, 0})
        b->Arg(threads);
    b->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FilmGrain)->Apply(ThreadCounts);
BENCHMARK(BM_UnsharpMasking)->Apply(ThreadCounts);
BENCHMARK(BM_DownSampler)->Apply(ThreadCounts);

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer toolkit;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
