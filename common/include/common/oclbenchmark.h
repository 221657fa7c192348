#pragma once
// The GPU speed optimisation: measures once whether evaluating Lattix Max's
// neural network on the OpenCL device pays off and with which widths, and
// stores the results in the device's benchmark record.

#include <cstdint>
#include <memory>

class BenchmarkLog;
class BenchmarkMeasurements;
class GpuBenchmarkInfo;

class BenchmarkTask {
public:
    virtual ~BenchmarkTask() = default;
    // False when the user cancelled.
    virtual bool Run(BenchmarkLog& log) = 0;
    // After a run: the device pays off.
    virtual bool IsGpuRecommended() const = 0;
};

class OCLBenchmarkTask : public BenchmarkTask {
public:
    // record: not owned, touched on the calling thread only. measurements:
    // not owned; null: the real ones on the best non-processor device.
    explicit OCLBenchmarkTask(GpuBenchmarkInfo* record, BenchmarkMeasurements* measurements = nullptr);
    ~OCLBenchmarkTask() override;

    // Runs on the main thread; each measurement on a thread of its own.
    // Classes measured earlier are kept, and so is the network search when
    // the record holds its result.
    bool Run(BenchmarkLog& log) override;
    // Some scale class ran more than 1.1 times faster with the device.
    bool IsGpuRecommended() const override { return m_gpuRecommended; }

private:
    // The width search of every class not measured yet; true when a class
    // recommends the device.
    bool MeasureScaleClasses(BenchmarkLog& log);

    bool m_gpuRecommended = false;
    GpuBenchmarkInfo* m_record;
    BenchmarkMeasurements* m_measurements;
    std::unique_ptr<BenchmarkMeasurements> m_ownMeasurements;
};
