// LattixMax through the manager on all processor threads, at 2x and 4x,
// with the network on the processor only and with it on an OpenCL device
// for the first thread's strip (any device, so that a processor device
// such as PoCL counts). Registered into the library's one benchmark program.

#include <benchmark/benchmark.h>

#include "basalt/thread.h"
#include "benchsupport.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/lattixmax.h"
#include "gfxlib/neuralenlarge.h"
#include "gfxlib/openclcontext.h"
#include "gfxlib/openclnetwork.h"

namespace {

using namespace gfx;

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
    bench::Enlargement run(factor);
    RegisterLattixMaxPartitioner();
    SetDeviceNetworkFactory(device ? CreateOpenCLNetworkAnyDevice : nullptr);
    bench::MemoryRunManager manager(LattixMax::kDescriptor, CreateGfxFilter<LattixMax>, &run.images.input);
    run.SetGeometry(manager.Params());
    manager.Params().SetIntByName("Type", device ? 1 : 0);
    bench::RunEachIteration(state, manager, run.images, basalt::IxaThread::GetCPUCount());
    SetDeviceNetworkFactory(nullptr);
    bench::CountMegapixels(state, run.DestPixels());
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
