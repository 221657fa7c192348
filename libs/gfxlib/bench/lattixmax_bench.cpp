// LattixMax through the manager on all processor threads, at 2x and 4x,
// with the network on the processor only and with it on an OpenCL device
// for the first thread's strip (any device, so that a processor device
// such as PoCL counts). Registered into the library's one benchmark program.

#include <benchmark/benchmark.h>

#include <memory>

#include "basalt/image.h"
#include "basalt/prng.h"
#include "basalt/thread.h"
#include "gfxlib/filterdescriptor.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/imageaccessor.h"
#include "gfxlib/lattixmax.h"
#include "gfxlib/multithreadhost.h"
#include "gfxlib/multithreadmanager.h"
#include "gfxlib/neuralenlarge.h"
#include "gfxlib/openclcontext.h"
#include "gfxlib/openclnetwork.h"

namespace {

using namespace gfx;

class LattixHost : public MultiThreadGfxFilterHost {
public:
    LattixHost(MultiThreadGfxFilterManager* manager, ImageAccessor* input)
        : MultiThreadGfxFilterHost(manager, LattixMax::kDescriptor), m_input(input)
    {
    }
    ImageAccessor* GetInput(int32_t input, int32_t) override { return input == 0 ? m_input : nullptr; }

private:
    ImageAccessor* m_input;
};

class LattixManager : public MultiThreadGfxFilterManager {
public:
    explicit LattixManager(ImageAccessor* input) : m_definition(LattixMax::kDescriptor), m_host(this, input) {}
    MultiThreadGfxFilterHost* GetHost() override { return &m_host; }
    GfxFilter* CreateFilter(GfxFilterHost* host, int32_t, int32_t threadIndex) override
    {
        return CreateGfxFilter<LattixMax>(host, threadIndex);
    }
    const FilterDefinition* GetFilterDefinition(int32_t) override { return &m_definition; }
    void ReleaseFilter(int32_t, GfxFilter* filter) override { delete filter; }
    bool CheckAbort() override { return false; }
    void OnProgress(int32_t, double) override {}
    FilterParams& Params() { return m_host.GetParams(); }

private:
    FilterDefinition m_definition;
    LattixHost m_host;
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

bool HasOpenCLPlatform()
{
    OpenCLContext context;
    return IsOpenCLPresent() && context.GetPlatformCount() > 0;
}

// Output megapixels per second; the arguments are the factor and whether
// the first thread's network runs on the device.
void BM_LattixMax(benchmark::State& state)
{
    const int factor = static_cast<int>(state.range(0));
    const bool device = state.range(1) != 0;
    if (device && !HasOpenCLPlatform()) {
        state.SkipWithError("no OpenCL platform");
        return;
    }
    const int width = 1600 / factor;
    const int height = 1200 / factor;
    std::unique_ptr<basalt::IxaImage> source = Photo(width, height);
    const int dw = width * factor;
    const int dh = height * factor;
    std::unique_ptr<basalt::IxaImage> dest(
        basalt::IxaImage::New(dw, dh, basalt::PixelFormat(basalt::PixelFormatArgb64)));
    IxaImageAccessor input(source.get(), 0);
    IxaImageAccessor output(dest.get(), 0);
    RegisterLattixMaxPartitioner();
    SetDeviceNetworkFactory(device ? CreateOpenCLNetworkAnyDevice : nullptr);
    LattixManager manager(&input);
    SetScalerGeometry(manager.Params(), 0, 0, dw, dh, 0, 0, width, height);
    manager.Params().SetIntByName("Type", device ? 1 : 0);
    const int threads = basalt::IxaThread::GetCPUCount();
    manager.SetThreadCount(threads);
    for (auto _ : state) {
        manager.Run(0, output, basalt::Rect(0, 0, dw, dh));
        benchmark::DoNotOptimize(dest->GetRow(dh / 2)[0]);
    }
    SetDeviceNetworkFactory(nullptr);
    state.counters["threads"] = threads;
    state.counters["MPixel/s"] =
        benchmark::Counter(static_cast<double>(dw) * dh * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_LattixMax)
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({2, 1})
    ->Args({4, 1})
    ->ArgNames({"factor", "device"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
