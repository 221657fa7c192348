#include "common/benchmarkthreads.h"

#include <wx/app.h>

#include "common/benchmarkhost.h"
#include "common/benchmarkmeasure.h"
#include "common/interfaceservices.h"

namespace {

constexpr int kMeasuringPriority = 5;
constexpr uint32_t kRefreshIntervalMs = 200;
// The wait between two refreshes is sliced so that a finished thread is
// noticed soon after it ends.
constexpr uint32_t kWaitSliceMs = 10;

void ProcessToolkitEvents()
{
    // Tools and tests may run the benchmark without an application object,
    // or with a console one.
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app)
        return;
    app->ProcessPendingEvents();
    // Lets the page repaint and its cancel button be pressed.
    app->Yield(true);
}

} // namespace

void BenchmarkThread::Run()
{
    RunBody();
    m_finished.store(true, std::memory_order_release);
}

void NNBenchmarkThread::RunBody()
{
    m_minimalParallelism = 0;
    m_optimalParallelism = 0;
    RunNeuralNetworkBenchmark(*m_log, m_minimalParallelism, m_optimalParallelism, m_speedRatio, 0.0, 0.5,
                              m_measurements);
}

LattixMaxBenchmarkThread::LattixMaxBenchmarkThread(BenchmarkMeasurements& measurements, gfx::GfxFilter* filter,
                                                   txBenchmarkHost* host, int32_t width, int32_t deviceWidth,
                                                   int32_t optimalEvals, int32_t minimalEvals, double scale,
                                                   uint8_t type)
    : m_filter(filter),
      m_host(host),
      m_width(width),
      m_deviceWidth(deviceWidth),
      m_optimalEvals(optimalEvals),
      m_minimalEvals(minimalEvals),
      m_scale(scale),
      m_type(type),
      m_measurements(measurements)
{
}

void LattixMaxBenchmarkThread::RunBody()
{
    m_speed = m_measurements.MeasureLattixMax(m_filter, m_host, m_width, m_deviceWidth, m_optimalEvals,
                                              m_minimalEvals, m_scale, m_type);
}

void RunBenchmarkThread(BenchmarkThread& thread, BenchmarkLog& log)
{
    thread.SetLog(&log);
    if (thread.Start(kMeasuringPriority) != 0 && !thread.IsFinished()) {
        // No thread could be made: measure here rather than wait forever.
        thread.Run();
        log.Refresh();
        return;
    }
    while (!thread.IsFinished()) {
        for (uint32_t waited = 0; waited < kRefreshIntervalMs && !thread.IsFinished(); waited += kWaitSliceMs)
            basalt::IxaThread::Sleep(kWaitSliceMs);
        log.Refresh();
        ProcessToolkitEvents();
    }
}
