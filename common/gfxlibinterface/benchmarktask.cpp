// The GPU speed optimisation's run: the network search, then per scale
// class the width search of Lattix Max with the device against a run
// without it.

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/benchmarkhost.h"
#include "common/benchmarkmeasure.h"
#include "common/benchmarkthreads.h"
#include "common/gpubenchmarkinfo.h"
#include "common/interfaceservices.h"
#include "common/oclbenchmark.h"
#include "common/txfilterhost.h"
#include "gfxlib/filter.h"
#include "gfxlib/lattixmax.h"

namespace {

// Widths (pixels per strip handed to the device) the search may try.
constexpr int32_t kSmallestWidth = 128;
constexpr int32_t kLargestWidth = 4096;
// The width of the run without the device.
constexpr int32_t kProcessorWidth = 256;
// Below this a processor speed would make any ratio meaningless.
constexpr double kSlowestProcessorSpeed = 0.1;
// A class recommends the device only when it is clearly faster.
constexpr double kRecommendRatio = 1.1;

constexpr int kClassCount = 6;
constexpr double kClassStep = 0.5 / kClassCount;

struct WidthLimits {
    int32_t maximal;
    int32_t minimal;
};

// From the device's batch sizes: a quarter of the optimal one at most, an
// eighth of the minimal one at least, within 128 ... 4096.
WidthLimits LimitsFor(int32_t optimalParallelism, int32_t minimalParallelism)
{
    int32_t maximal = optimalParallelism / 4;
    int32_t minimal = minimalParallelism / 8;
    minimal = std::max(minimal, kSmallestWidth);
    maximal = std::max(maximal, minimal);
    maximal = std::min(maximal, kLargestWidth);
    minimal = std::min(minimal, maximal);
    return {maximal, minimal};
}

int32_t DoublingsBetween(int32_t from, int32_t to)
{
    int32_t count = 0;
    for (int64_t w = from; w < to; w *= 2)
        ++count;
    return count;
}

wxString ScaleText(double scale, int32_t width)
{
    return wxString::Format("scale %f times with width %d", scale, width);
}

wxString ResultText(double speed)
{
    return wxString::Format("result %g\n", speed);
}

} // namespace

OCLBenchmarkTask::OCLBenchmarkTask(GpuBenchmarkInfo* record, BenchmarkMeasurements* measurements)
    : m_record(record), m_measurements(measurements)
{
    if (!m_measurements) {
        m_ownMeasurements = std::make_unique<DeviceBenchmarkMeasurements>();
        m_measurements = m_ownMeasurements.get();
    }
}

OCLBenchmarkTask::~OCLBenchmarkTask() = default;

bool OCLBenchmarkTask::Run(BenchmarkLog& log)
{
    GpuBenchmarkInfo& record = *m_record;
    // Marked as failed first: a measurement that never returns (a driver
    // that hangs or crashes) leaves the device unused.
    record.SetSupported(0);
    record.SetUse(false);
    record.Save();

    if (record.GetOptimalParallelism() == 0) {
        NNBenchmarkThread search(*m_measurements);
        RunBenchmarkThread(search, log);
        if (!log.IsCancelled()) {
            record.SetOptimalParallelism(search.m_optimalParallelism);
            // A device slower at every batch size ends with a minimal size
            // above the optimal one.
            record.SetMinimalParallelism(std::min(search.m_minimalParallelism, search.m_optimalParallelism));
            record.SetSpeedRatio(search.m_speedRatio);
        }
    }

    if (!log.IsCancelled()) {
        bool recommended = false;
        if (record.NeedsClassWidths())
            recommended = MeasureScaleClasses(log);
        if (!log.IsCancelled()) {
            record.SetSupported(recommended ? 2 : 1);
            record.SetUse(recommended);
            m_gpuRecommended = recommended;
        }
    }

    log.Finish();
    const bool cancelled = log.IsCancelled();
    if (cancelled)
        record.SetSupported(-1);
    record.Save();
    return !cancelled;
}

bool OCLBenchmarkTask::MeasureScaleClasses(BenchmarkLog& log)
{
    GpuBenchmarkInfo& record = *m_record;
    const int32_t optimalEvals = record.GetOptimalParallelism();
    const int32_t minimalEvals = record.GetMinimalParallelism();
    const WidthLimits limits = LimitsFor(optimalEvals, minimalEvals);
    const double searchSteps = 1.0 + DoublingsBetween(limits.minimal, limits.maximal);
    const double processorProgress =
        1.0 - 0.5 / (std::log2(static_cast<double>(limits.maximal)) - std::log2(static_cast<double>(limits.minimal)) + 2.0);

    bool recommended = false;
    for (int i = 0; i < kClassCount; ++i) {
        const int32_t percent = BenchmarkScaleClasses[i];
        if (record.GetOptimalLattixMaxWidth(percent, false) != 0) {
            // Measured by an earlier run: its verdict still counts.
            if (record.GetSpeedRatioForScale(percent, false) > kRecommendRatio)
                recommended = true;
            continue;
        }
        const double scale = percent / 100.0;
        const double base = 0.5 + i * kClassStep;

        txBenchmarkHost host(&log);
        txFilterRegistryRef registry;
        const int32_t entry = txFilterRegistry::IndexOfId(gfx::LattixMax::kId);
        txFilterRegistry::SetHostDefinition(&host, entry);
        std::unique_ptr<gfx::GfxFilter> filter(txFilterRegistry::CreateFilter(&host, entry, 0));
        if (!filter) {
            log.AddParagraph("Lattix Max is not available");
            break;
        }
        const auto measureWithDevice = [&](int32_t width) {
            log.AddParagraph(ScaleText(scale, width));
            LattixMaxBenchmarkThread thread(*m_measurements, filter.get(), &host, width, width, optimalEvals,
                                            minimalEvals, scale, 1);
            RunBenchmarkThread(thread, log);
            log.AddParagraph(ResultText(thread.m_speed));
            return thread.m_speed;
        };

        log.SetProgress(base);
        int32_t width = limits.maximal;
        double best = measureWithDevice(width);
        log.SetProgress(base + kClassStep / searchSteps);
        for (int k = 2; width > 2 * limits.minimal && !log.IsCancelled(); ++k) {
            const int32_t narrower = width / 2;
            const double speed = measureWithDevice(narrower);
            log.SetProgress(base + k * kClassStep / searchSteps);
            if (speed <= best)
                break;
            width = narrower;
            best = speed;
        }

        log.AddParagraph(wxString::Format("scale %f times with width %d without OCL", scale, kProcessorWidth));
        log.SetProgress(processorProgress);
        double processor = m_measurements->MeasureLattixMax(filter.get(), &host, kProcessorWidth, kProcessorWidth,
                                                            optimalEvals, minimalEvals, scale, 0);
        log.AddParagraph(ResultText(processor));
        processor = std::max(processor, kSlowestProcessorSpeed);

        if (log.IsCancelled()) {
            record.SetSupported(-1);
            break;
        }
        const double ratio = best / processor;
        record.SetOptimalLattixMaxWidth(percent, width);
        record.SetMinimalLattixMaxWidth(percent, limits.minimal);
        record.SetSpeedRatioForScale(percent, ratio);
        record.Save();
        if (ratio > kRecommendRatio)
            recommended = true;
    }
    return recommended;
}
