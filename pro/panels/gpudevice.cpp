/*
 * Holds the processor-device switch and an optional measurements maker in file-scope state. The
 * switch chooses between two OpenCL network factories: it installs one as the device network
 * factory at once, and MakeBenchmarkMeasurements uses it when no maker is set.
 */
#include "panels/gpudevice.h"

#include "common/benchmarkmeasure.h"
#include "gfxlib/neuralenlarge.h"
#include "gfxlib/openclnetwork.h"

namespace {
bool g_processorAllowed = false;
BenchmarkMeasurementsMaker g_maker;
}  // namespace

void SetProcessorDeviceAllowed(bool allowed)
{
    g_processorAllowed = allowed;
    gfx::SetDeviceNetworkFactory(allowed ? gfx::CreateOpenCLNetworkAnyDevice : gfx::CreateOpenCLNetwork);
}

bool IsProcessorDeviceAllowed()
{
    return g_processorAllowed;
}

void SetBenchmarkMeasurementsMaker(BenchmarkMeasurementsMaker maker)
{
    // Moving in an empty function clears g_maker, so the default measurements return.
    g_maker = std::move(maker);
}

std::unique_ptr<BenchmarkMeasurements> MakeBenchmarkMeasurements()
{
    // A set maker takes precedence over the processor switch.
    if (g_maker)
        return g_maker();
    return std::make_unique<DeviceBenchmarkMeasurements>(
        DeviceBenchmarkMeasurements::kDefaultDurationMs,
        g_processorAllowed ? gfx::CreateOpenCLNetworkAnyDevice : gfx::CreateOpenCLNetwork);
}
