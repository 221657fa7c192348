#pragma once
// The measurements of the GPU speed optimisation: how fast the neural
// network evaluates on the processor and on the OpenCL device, the search
// for the device's best batch size, and the speed of the Lattix Max filter.
// The search and the task read their timings through BenchmarkMeasurements,
// so that the decisions can be checked with timings of one's choosing.

#include <cstdint>

#include "gfxlib/neuralenlarge.h"

namespace gfx {
class GfxFilter;
class NeuralNetworkBase;
}
class BenchmarkLog;
class BenchmarkFilterHost;

// Times are hundredths of a millisecond per evaluated input vector.
struct NetworkTiming {
    enum Outcome {
        kTimed,      // time holds the measurement
        kNoNetwork,  // no network could be made, or the device cannot work
        kFailed,     // an evaluation failed (time is then 100)
    };
    Outcome outcome = kNoNetwork;
    double time = 0.0;
};

class BenchmarkMeasurements {
public:
    virtual ~BenchmarkMeasurements();
    // The network on the processor.
    virtual NetworkTiming TimeProcessorNetwork() = 0;
    // The network on the device, batches of batchSize vectors, chunk size chunk.
    virtual NetworkTiming TimeDeviceNetwork(int32_t batchSize, int32_t chunk) = 0;
    // Source pixels per millisecond (MeasureLattixMaxSpeed's arguments).
    virtual double MeasureLattixMax(gfx::GfxFilter* filter, BenchmarkFilterHost* host, int32_t width,
                                    int32_t deviceWidth, int32_t optimalEvals, int32_t minimalEvals, double scale,
                                    uint8_t type) = 0;
};

// The real measurements: each network timing runs for durationMs; device
// networks come from deviceFactory (null: none), the built-in weights loaded.
class DeviceBenchmarkMeasurements : public BenchmarkMeasurements {
public:
    static constexpr int32_t kDefaultDurationMs = 2000;

    explicit DeviceBenchmarkMeasurements(int32_t durationMs = kDefaultDurationMs,
                                         gfx::DeviceNetworkFactory deviceFactory = nullptr);
    NetworkTiming TimeProcessorNetwork() override;
    NetworkTiming TimeDeviceNetwork(int32_t batchSize, int32_t chunk) override;
    double MeasureLattixMax(gfx::GfxFilter* filter, BenchmarkFilterHost* host, int32_t width, int32_t deviceWidth,
                            int32_t optimalEvals, int32_t minimalEvals, double scale, uint8_t type) override;

private:
    int32_t m_durationMs;
    gfx::DeviceNetworkFactory m_deviceFactory;
};

// Evaluates the network on changing inputs until durationMs have passed.
// A failed batch evaluation ends the timing with the time 100 and sets
// *failed when given.
double TimeNetworkEvaluation(int32_t durationMs, gfx::NeuralNetworkBase& network, bool* failed = nullptr);

// Searches the batch size at which the device evaluates fastest (16 to
// 32768, doubling) and the smallest from which it beats the processor;
// reports to the log and moves its progress from progressBase over
// progressSpan. Cancelled: returns at once, the outputs untouched. A device
// whose network cannot be made gives 0 for all three; so does one whose
// evaluation failed, so that it is never taken for a working one.
void RunNeuralNetworkBenchmark(BenchmarkLog& log, int32_t& minimalParallelism, int32_t& optimalParallelism,
                               double& speedRatio, double progressBase, double progressSpan,
                               BenchmarkMeasurements& measurements);

// Renders Lattix Max (filter, made for host) at the given enlargement of a
// synthetic strip (width - 64) x 64 pixels in 64-bit ARGB, with the device
// (type 1) or without (type 0); returns source pixels per millisecond.
// 0 without a filter.
double MeasureLattixMaxSpeed(gfx::GfxFilter* filter, BenchmarkFilterHost* host, int32_t width, int32_t deviceWidth,
                             int32_t optimalEvals, int32_t minimalEvals, double scale, uint8_t type);
