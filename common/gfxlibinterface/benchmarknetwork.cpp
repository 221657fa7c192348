// Timing the neural network on the processor and on the device, and the
// search for the device's best batch size.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "basalt/stopwatch.h"
#include "common/benchmarkmeasure.h"
#include "common/interfaceservices.h"
#include "gfxlib/neuralnetwork.h"
#include "gfxlib/openclnetwork.h"

namespace {

// Offsets the inputs shift through, so that no two passes see the same data.
constexpr int32_t kInputShifts = 10;
// Single evaluations between two readings of the stopwatch.
constexpr int32_t kEvaluationsPerReading = 128;
// The time a failed batch evaluation counts as (1 ms per vector).
constexpr double kFailedTime = 100.0;

constexpr int32_t kFirstBatchSize = 16;
constexpr int32_t kSearchSteps = 12;  // batch sizes 16 ... 32768
// Larger than any time measured: nothing has been timed yet.
constexpr double kNoTime = 1000.0;

// Maps rand() through sin into the range 0..1.
double RandomInput()
{
    return (std::sin(static_cast<double>(std::rand())) + 1.0) / 2.0;
}

double TimeSingleEvaluations(int32_t durationMs, gfx::NeuralNetworkBase& network)
{
    // kInputShifts extra values keep every shifted window, which starts at evaluations %
    // kInputShifts, inside the vector.
    std::vector<double> data(static_cast<size_t>(network.GetInputCount()) + kInputShifts);
    for (double& value : data)
        value = RandomInput();
    basalt::ElapsedTimer watch;
    int64_t evaluations = 0;
    long elapsed = 0;
    do {
        for (int32_t i = 0; i < kEvaluationsPerReading; ++i, ++evaluations)
            network.Evaluate(&data[static_cast<size_t>(evaluations % kInputShifts)]);
        elapsed = watch.TimeMs();
    } while (elapsed < durationMs);
    // Result is in units of 10 µs per evaluation: for example, 500 ms over 64,000 evaluations
    // gives 0.78.
    return static_cast<double>(elapsed) * 100.0 / static_cast<double>(evaluations);
}

double TimeBatchEvaluations(int32_t durationMs, gfx::NeuralNetworkBase& network, bool* failed)
{
    const size_t batch = static_cast<size_t>(network.GetBatchSize());
    const size_t length = static_cast<size_t>(network.GetInputCount());
    const size_t stride = static_cast<size_t>(network.GetBatchStride());
    std::vector<float> data(batch * length + kInputShifts);
    for (float& value : data)
        value = static_cast<float>(RandomInput());
    basalt::ElapsedTimer watch;
    int64_t passes = 0;
    long elapsed = 0;
    do {
        // The input buffer is fetched again on every pass; a null buffer counts as a failed
        // evaluation.
        float* input = network.GetBatchInput();
        bool ok = input != nullptr;
        if (ok) {
            const size_t shift = static_cast<size_t>(passes % kInputShifts);
            for (size_t k = 0; k < batch; ++k)
                std::copy_n(&data[k * length + shift], length, input + k * stride);
            ok = network.EvaluateBatch();
        }
        if (!ok) {
            if (failed)
                *failed = true;
            // Failure returns at once; the flag is set only when the caller passed one.
            return kFailedTime;
        }
        ++passes;
        elapsed = watch.TimeMs();
    } while (elapsed < durationMs);
    // Time per vector, in the same units as single evaluations: for example, 500 ms, 40 passes and
    // a batch of 1024 give 1.22.
    return static_cast<double>(elapsed) * 100.0 / (static_cast<double>(passes) * static_cast<double>(batch));
}

} // namespace

BenchmarkMeasurements::~BenchmarkMeasurements() = default;

// A missing factory falls back to the OpenCL network.
DeviceBenchmarkMeasurements::DeviceBenchmarkMeasurements(int32_t durationMs, gfx::DeviceNetworkFactory deviceFactory)
    // At least one millisecond, so that every timing is above zero.
    : m_durationMs(durationMs < 1 ? 1 : durationMs),
      m_deviceFactory(deviceFactory ? deviceFactory : &gfx::CreateOpenCLNetwork)
{
}

NetworkTiming DeviceBenchmarkMeasurements::TimeProcessorNetwork()
{
    std::unique_ptr<gfx::NeuralNetwork> network(
        gfx::NeuralNetwork::LoadFromMemory(gfx::BuiltinNetworkBlob(), gfx::BuiltinNetworkBlobSize()));
    if (!network)
        return {};
    return {NetworkTiming::kTimed, TimeNetworkEvaluation(m_durationMs, *network)};
}

NetworkTiming DeviceBenchmarkMeasurements::TimeDeviceNetwork(int32_t batchSize, int32_t chunk)
{
    std::unique_ptr<gfx::NeuralNetwork> network(m_deviceFactory(batchSize, batchSize, chunk));
    // A network that cannot be made, or that evaluates one vector at a time, returns an empty
    // timing without any evaluation.
    if (!network || network->GetBatchSize() <= 1)
        return {};
    bool failed = false;
    const double time = TimeNetworkEvaluation(m_durationMs, *network, &failed);
    return {failed ? NetworkTiming::kFailed : NetworkTiming::kTimed, time};
}

// Batch size decides the path: below 2 the network is timed one vector at a time, and in that path
// failed is never set.
double TimeNetworkEvaluation(int32_t durationMs, gfx::NeuralNetworkBase& network, bool* failed)
{
    if (network.GetBatchSize() < 2)
        return TimeSingleEvaluations(durationMs, network);
    return TimeBatchEvaluations(durationMs, network, failed);
}

// Times the processor once, then the device at batch sizes 16, 32, ... for up to kSearchSteps
// doublings, keeping the fastest. It reports that size, a minimal size and the processor-to-device
// time ratio. A cancelled run returns without writing the outputs.
void RunNeuralNetworkBenchmark(BenchmarkLog& log, int32_t& minimalParallelism, int32_t& optimalParallelism,
                               double& speedRatio, double progressBase, double progressSpan,
                               BenchmarkMeasurements& measurements)
{
    log.AddHeading("Timing CPU calculations...");
    log.SetProgress(progressBase);
    const NetworkTiming cpu = measurements.TimeProcessorNetwork();
    if (log.IsCancelled())
        return;
    const auto finishWithoutDevice = [&] {
        log.SetProgress(progressBase + progressSpan);
        minimalParallelism = 0;
        optimalParallelism = 0;
        speedRatio = 0.0;
    };
    if (cpu.outcome != NetworkTiming::kTimed) {
        finishWithoutDevice();
        return;
    }
    log.AddParagraph(wxString::Format("%g", cpu.time));

    int32_t n = kFirstBatchSize;
    int32_t minimal = kFirstBatchSize;
    double bestTime = kNoTime;
    int32_t bestSize = kFirstBatchSize;
    for (int32_t step = 1; step <= kSearchSteps; ++step) {
        if (log.IsCancelled())
            return;
        log.SetProgress(progressBase + step * progressSpan / kSearchSteps);
        log.AddParagraph(wxString::Format("Trying %d parallel calculations...", n));
        // The current minimal batch size is passed as the factory's chunk argument.
        const NetworkTiming device = measurements.TimeDeviceNetwork(n, minimal);
        if (log.IsCancelled())
            return;
        // A size with no network ends the search but keeps the results gathered so far.
        if (device.outcome == NetworkTiming::kNoNetwork)
            break;
        if (device.outcome == NetworkTiming::kFailed) {
            // A device that computes wrongly or not at all must not be
            // rated by the time its failure took.
            log.AddParagraph("device evaluation failed");
            finishWithoutDevice();
            return;
        }
        log.AddParagraph(wxString::Format("%g", device.time));
        if (device.time < bestTime) {
            log.AddParagraph("fastest so far!");
            bestTime = device.time;
            bestSize = n;
        }
        // Example: the device is slower than the processor at 16 and 32 and faster at 64, so
        // minimal ends at 64.
        if (device.time > cpu.time) {
            minimal = 2 * n;
            log.AddParagraph(wxString::Format("still slower than cpu, set minimal to %d", minimal));
        }
        n *= 2;
    }
    double ratio = 0.0;
    if (bestTime == kNoTime) {
        // Nothing timed: no device, and no ratio either.
        minimal = 0;
        bestSize = 0;
    } else {
        // After a full search n is 65536, one doubling past the last size tried; after an early
        // break it is the size that produced no network.
        if (bestSize < minimal)
            minimal = n;
        // Above 1 means the device is faster per vector: processor 2.0 and best 0.5 give 4.
        ratio = cpu.time / bestTime;
    }
    log.SetProgress(progressBase + progressSpan);
    minimalParallelism = minimal;
    optimalParallelism = bestSize;
    speedRatio = ratio;
}
