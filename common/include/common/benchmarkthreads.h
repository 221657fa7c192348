#pragma once
// The benchmark's measuring threads, and how the main thread waits for one
// while keeping the wizard's page alive.

#include <atomic>
#include <cstdint>

#include "basalt/thread.h"

namespace gfx {
class GfxFilter;
}
class BenchmarkLog;
class BenchmarkMeasurements;
class txBenchmarkHost;

class BenchmarkThread : public basalt::IxaThread {
public:
    // Runs the body, then marks the thread finished.
    void Run() final;
    virtual void RunBody() = 0;

    void SetLog(BenchmarkLog* log) { m_log = log; }
    BenchmarkLog* GetLog() const { return m_log; }
    bool IsFinished() const { return m_finished.load(std::memory_order_acquire); }

protected:
    BenchmarkLog* m_log = nullptr;  // not owned

private:
    std::atomic<bool> m_finished{false};
};

// The batch-size search of the network (first half of the progress).
class NNBenchmarkThread : public BenchmarkThread {
public:
    explicit NNBenchmarkThread(BenchmarkMeasurements& measurements) : m_measurements(measurements) {}
    void RunBody() override;

    int32_t m_minimalParallelism = 0;
    int32_t m_optimalParallelism = 0;
    double m_speedRatio = 0.0;

private:
    BenchmarkMeasurements& m_measurements;
};

// One speed measurement of Lattix Max.
class LattixMaxBenchmarkThread : public BenchmarkThread {
public:
    LattixMaxBenchmarkThread(BenchmarkMeasurements& measurements, gfx::GfxFilter* filter, txBenchmarkHost* host,
                             int32_t width, int32_t deviceWidth, int32_t optimalEvals, int32_t minimalEvals,
                             double scale, uint8_t type);
    void RunBody() override;

    double m_speed = 1.0;  // source pixels per millisecond
    gfx::GfxFilter* m_filter;
    txBenchmarkHost* m_host;
    int32_t m_width;
    int32_t m_deviceWidth;
    int32_t m_optimalEvals;
    int32_t m_minimalEvals;
    double m_scale;
    uint8_t m_type;  // 1: with the device, 0: without

private:
    BenchmarkMeasurements& m_measurements;
};

// Gives the thread the log, starts it at priority level 5 and returns when
// it has finished; meanwhile the calling (main) thread refreshes the log
// every 200 ms and lets the toolkit process pending events.
void RunBenchmarkThread(BenchmarkThread& thread, BenchmarkLog& log);
