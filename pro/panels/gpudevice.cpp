#include "panels/gpudevice.h"

#include "common/benchmarkmeasure.h"
#include "gfxlib/neuralenlarge.h"
#include "gfxlib/openclnetwork.h"

namespace {
bool g_processorAllowed = false;
int g_timingMs = 0;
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

void SetBenchmarkTimingMs(int milliseconds)
{
    g_timingMs = milliseconds > 0 ? milliseconds : 0;
}

int GetBenchmarkTimingMs()
{
    return g_timingMs > 0 ? g_timingMs : DeviceBenchmarkMeasurements::kDefaultDurationMs;
}
