// The GPU speed optimisation: the network search, the width search per scale
// class and the verdicts it stores, driven by timings the tests choose; the
// synthetic accessor and hosts the filter runs on; and one real run on an
// OpenCL platform when the machine has one.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "basalt/prng.h"
#include "basalt/thread.h"
#include "common/benchmarkhost.h"
#include "common/benchmarkmeasure.h"
#include "common/benchmarkthreads.h"
#include "common/gpubenchmarkinfo.h"
#include "common/interfaceservices.h"
#include "common/oclbenchmark.h"
#include "gfxlib/filter.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/lattixmax.h"
#include "gfxlib/neuralenlarge.h"
#include "gfxlib/neuralnetwork.h"
#include "gfxlib/openclcontext.h"
#include "gfxlib/openclnetwork.h"
#include "support/testenv.h"

namespace {

using commontest::ScopedConfigHome;

// ---- stand-ins ----

// The wizard's log page: thread-safe, records what it is told.
class RecordingLog : public BenchmarkLog {
public:
    // Both questions read one flag, so raising it during a measurement both requests and reports
    // cancellation.
    bool IsCancelled() override { return cancelled.load(); }
    bool IsCancelRequested() override { return cancelled.load(); }
    // The benchmark calls these from its measuring thread, so each list is guarded by the one
    // mutex.
    void SetProgress(double fraction) override
    {
        std::lock_guard<std::mutex> guard(lock);
        progress.push_back(fraction);
    }
    void AddHeading(const wxString& text) override
    {
        std::lock_guard<std::mutex> guard(lock);
        headings.push_back(text.ToStdString());
    }
    void AddParagraph(const wxString& text) override
    {
        std::lock_guard<std::mutex> guard(lock);
        paragraphs.push_back(text.ToStdString());
    }
    // Counted so that tests can check a run calls Finish exactly once, whether it was cancelled or
    // not.
    void Finish() override { ++finished; }
    // Tests expect every refresh to come from the main thread. The hook lets a test inspect stored
    // state while a measurement runs on another thread.
    void Refresh() override
    {
        ++refreshes;
        if (!basalt::IxaThread::IsMainThread())
            ++refreshesOffMain;
        if (onRefresh)
            onRefresh();
    }
    // Matches whole paragraphs only.
    bool Said(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (const std::string& p : paragraphs)
            if (p == text)
                return true;
        return false;
    }

    // Set by a test directly, or by FakeMeasurements when the chosen batch size is tried.
    std::atomic<bool> cancelled{false};
    std::atomic<int> finished{0};
    std::atomic<int> refreshes{0};
    std::atomic<int> refreshesOffMain{0};
    std::function<void()> onRefresh;
    std::mutex lock;
    std::vector<double> progress;
    std::vector<std::string> headings;
    std::vector<std::string> paragraphs;
};

// Timings chosen by the test. Lattix Max speeds come from a function of the
// run; every call is recorded.
class FakeMeasurements : public BenchmarkMeasurements {
public:
    // Type 1 runs use the device and type 0 runs the processor, as DeviceSpeeds and DeviceWidths
    // read them. onMainThread and hadFilter record which thread measured and whether a filter was
    // passed.
    struct FilterRun {
        int32_t width;
        int32_t deviceWidth;
        int32_t optimalEvals;
        int32_t minimalEvals;
        double scale;
        int type;
        bool onMainThread;
        bool hadFilter;
    };

    // Calls are counted so the task tests can tell whether the network search ran. The hook runs
    // before returning, which lets a test make this step slow.
    NetworkTiming TimeProcessorNetwork() override
    {
        ++processorTimings;
        if (onProcessorTiming)
            onProcessorTiming();
        return {NetworkTiming::kTimed, cpuTime};
    }
    // Every size is recorded together with the chunk the search passes. A size missing from
    // deviceTimes reports no network, and the search ends there.
    NetworkTiming TimeDeviceNetwork(int32_t batchSize, int32_t chunk) override
    {
        batchesTried.push_back(batchSize);
        chunksGiven.push_back(chunk);
        // The tests show that no size past this one is tried after the cancel.
        if (cancelAtBatch == batchSize)
            log->cancelled = true;
        const auto found = deviceTimes.find(batchSize);
        if (found == deviceTimes.end())
            return {NetworkTiming::kNoNetwork, 0.0};
        return found->second;
    }
    // Each call is recorded, including its thread and whether a filter was given, before the speed
    // function is asked; without a speed function every run reports 1.0.
    double MeasureLattixMax(gfx::GfxFilter* filter, BenchmarkFilterHost*, int32_t width, int32_t deviceWidth,
                            int32_t optimalEvals, int32_t minimalEvals, double scale, uint8_t type) override
    {
        runs.push_back({width, deviceWidth, optimalEvals, minimalEvals, scale, type,
                        basalt::IxaThread::IsMainThread(), filter != nullptr});
        if (onFilterRun)
            onFilterRun(runs.back());
        return speed ? speed(width, scale, type) : 1.0;
    }

    // Widths tried with the device at one scale, in order.
    std::vector<int32_t> DeviceWidths(double scale) const
    {
        std::vector<int32_t> widths;
        for (const FilterRun& run : runs)
            if (run.type == 1 && run.scale == scale)
                widths.push_back(run.width);
        return widths;
    }

    RecordingLog* log = nullptr;
    double cpuTime = 1.0;
    std::map<int32_t, NetworkTiming> deviceTimes;
    // -1 matches no batch size, so nothing cancels by default.
    int32_t cancelAtBatch = -1;
    std::function<double(int32_t width, double scale, int type)> speed;
    std::function<void(const FilterRun&)> onFilterRun;
    std::function<void()> onProcessorTiming;
    int processorTimings = 0;
    std::vector<int32_t> batchesTried;
    std::vector<int32_t> chunksGiven;
    std::vector<FilterRun> runs;
};

NetworkTiming Timed(double time)
{
    return {NetworkTiming::kTimed, time};
}

// Device times for batches 16 ... 32768 from a list of 12.
std::map<int32_t, NetworkTiming> TimesFrom(const std::vector<double>& times)
{
    std::map<int32_t, NetworkTiming> map;
    int32_t n = 16;
    for (double t : times) {
        map[n] = Timed(t);
        n *= 2;
    }
    return map;
}

// One scale per class, in the order the task measures them. They pair index by index with
// BenchmarkScaleClasses, which the tests address as the scale times 100 (151 for 1.51, 600 for
// 6.0).
const double kScales[6] = {1.51, 2.0, 3.49, 3.5, 4.0, 6.0};

class BenchmarkTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The toolkit must be running before any wx text reaches the log.
        commontest::EnsureToolkit();
        // Gives the measurements a log to cancel through.
        m_fake.log = &m_log;
    }

    // A record whose network search is done: the task goes straight to the
    // width search.
    static std::unique_ptr<GpuBenchmarkInfo> SearchedRecord(int32_t optimal, int32_t minimal, double ratio)
    {
        auto record = std::make_unique<GpuBenchmarkInfo>("Fake-Device");
        record->Reset();  // forget what an earlier case stored
        record->SetOptimalParallelism(optimal);
        record->SetMinimalParallelism(minimal);
        record->SetSpeedRatio(ratio);
        record->Save();
        return record;
    }

    ScopedConfigHome m_home;
    RecordingLog m_log;
    FakeMeasurements m_fake;
};

// ---- the network search ----

class NetworkSearchTest : public BenchmarkTest {
protected:
    // Progress runs from 0.0 over a span of 0.5.
    void Search()
    {
        RunNeuralNetworkBenchmark(m_log, m_minimal, m_optimal, m_ratio, 0.0, 0.5, m_fake);
    }
    // -7 is a value no search writes, so an untouched output stands out.
    int32_t m_minimal = -7;
    int32_t m_optimal = -7;
    double m_ratio = -7.0;
};

TEST_F(NetworkSearchTest, FindsFastestAndMinimalBatchSize)
{
    struct Case {
        const char* name;
        double cpu;
        std::vector<double> device;  // per batch size 16 ... ; fewer: no device beyond
        int32_t minimal;
        int32_t optimal;
        double ratio;
    } const cases[] = {
        {"faster from 64, fastest at 1024", 1.0, {2.0, 1.5, 0.8, 0.5, 0.3, 0.2, 0.1, 0.15, 0.2, 0.2, 0.2, 0.2},
         64, 1024, 10.0},
        // The last doubling gives the minimal size: 65536.
        {"slower at every size", 0.1, {5, 4.5, 4, 3.5, 3, 2.5, 2, 1.5, 1, 0.9, 0.8, 0.5}, 65536, 32768, 0.2},
        // Slower than the processor at 256 and 512: the minimal size rises
        // above the fastest, and then becomes the size after the last doubling.
        {"slower again after the fastest", 1.0, {0.5, 0.4, 0.3, 0.6, 2.0, 3.0}, 1024, 64, 1.0 / 0.3},
        {"fastest while slower than the processor", 1.0, {1.2, 1.5}, 64, 16, 1.0 / 1.2},
        {"device only up to 256", 1.0, {0.9, 0.8, 0.7, 0.6, 0.5}, 16, 256, 2.0},
        {"no device", 1.0, {}, 0, 0, 0.0},
        {"never below 1000", 1.0, {1500.0, 2000.0}, 0, 0, 0.0},
    };
    // Tracing the first case with the processor at 1.0: 16 (2.0) and 32 (1.5) are slower, and each
    // raises the minimal size to the next doubling, so it ends at 64, the first faster size. The
    // fastest size is 1024 at 0.1, giving a ratio of 1.0 / 0.1 = 10.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_fake.cpuTime = c.cpu;
        m_fake.deviceTimes = TimesFrom(c.device);
        m_fake.batchesTried.clear();
        Search();
        EXPECT_EQ(m_minimal, c.minimal);
        EXPECT_EQ(m_optimal, c.optimal);
        EXPECT_NEAR(m_ratio, c.ratio, 1e-9);
        // The search tries one size past the last device network, up to 12.
        EXPECT_EQ(m_fake.batchesTried.size(), std::min<size_t>(c.device.size() + 1, 12));
    }
}

TEST_F(NetworkSearchTest, ChunkSizeIsTheMinimalSoFar)
{
    m_fake.cpuTime = 1.0;
    m_fake.deviceTimes = TimesFrom({3.0, 2.0, 0.5, 0.4});
    Search();
    EXPECT_EQ(m_fake.batchesTried, (std::vector<int32_t>{16, 32, 64, 128, 256}));
    // At each size the chunk is the minimal size found so far: 16 at first, then 32 and 64 after
    // the two slower sizes, then 64 while the device stays faster.
    EXPECT_EQ(m_fake.chunksGiven, (std::vector<int32_t>{16, 32, 64, 64, 64}));
}

TEST_F(NetworkSearchTest, ReportsToTheLog)
{
    m_fake.cpuTime = 1.0;
    m_fake.deviceTimes = TimesFrom({2.0, 0.5});
    // Progress starts at 0.25 and spans 0.5.
    RunNeuralNetworkBenchmark(m_log, m_minimal, m_optimal, m_ratio, 0.25, 0.5, m_fake);
    EXPECT_EQ(m_log.headings, (std::vector<std::string>{"Timing CPU calculations..."}));
    const std::vector<std::string> expected = {
        "1",
        "Trying 16 parallel calculations...", "2", "fastest so far!", "still slower than cpu, set minimal to 32",
        "Trying 32 parallel calculations...", "0.5", "fastest so far!",
        "Trying 64 parallel calculations...",
    };
    // "1" is the processor time, and "2" and "0.5" are the device times. Size 16 is the fastest so
    // far even though it is slower than the processor. Size 64 has no network, so its line carries
    // no time.
    EXPECT_EQ(m_log.paragraphs, expected);
    // base, then base + i x span / 12 per step, then base + span.
    const std::vector<double> progress = {0.25, 0.25 + 0.5 / 12, 0.25 + 1.0 / 12, 0.25 + 1.5 / 12, 0.75};
    // Three sizes were tried, each adding 0.5 / 12 before the final value of 0.75.
    ASSERT_EQ(m_log.progress.size(), progress.size());
    for (size_t i = 0; i < progress.size(); ++i)
        EXPECT_NEAR(m_log.progress[i], progress[i], 1e-12) << i;
}

TEST_F(NetworkSearchTest, FailedEvaluationRatesTheDeviceUnusable)
{
    // Faster than the processor until an evaluation fails at 64.
    m_fake.cpuTime = 1.0;
    m_fake.deviceTimes = TimesFrom({0.5, 0.2, 0.1, 0.05});
    // The failure reports a time of 100.0, yet the whole result drops to 0 even though 16 and 32
    // were faster than the processor.
    m_fake.deviceTimes[64] = {NetworkTiming::kFailed, 100.0};
    Search();
    EXPECT_EQ(m_minimal, 0);
    EXPECT_EQ(m_optimal, 0);
    EXPECT_EQ(m_ratio, 0.0);
    // Nothing past the failing size is tried.
    EXPECT_EQ(m_fake.batchesTried, (std::vector<int32_t>{16, 32, 64}));
    EXPECT_TRUE(m_log.Said("device evaluation failed"));
}

TEST_F(NetworkSearchTest, CancelLeavesOutputsUntouched)
{
    m_fake.deviceTimes = TimesFrom({0.5, 0.2, 0.1, 0.05, 0.04});
    // The cancel is raised while size 64 is timed.
    m_fake.cancelAtBatch = 64;
    Search();
    // A cancelled search writes none of its outputs.
    EXPECT_EQ(m_minimal, -7);
    EXPECT_EQ(m_optimal, -7);
    EXPECT_EQ(m_ratio, -7.0);
    EXPECT_EQ(m_fake.batchesTried.back(), 64);
}

// ---- network timing ----

// A network that records what it is given; a batch network when batch > 1.
class ProbeNetwork : public gfx::NeuralNetworkBase {
public:
    // The buffer holds one vector per batch entry at the given stride, or one vector for a single
    // network. It is pre-filled so that unwritten floats can be told apart.
    ProbeNetwork(int32_t batch, int32_t stride) : m_batch(batch), m_stride(stride)
    {
        m_input.assign(static_cast<size_t>(std::max(batch, 1)) * stride, kUntouched);
    }
    // Outside the 0 to 1 range that written inputs take.
    static constexpr float kUntouched = -5.0f;

    void Train(const double*, const double*) override {}
    // The pointer shows where in the timing's data the vector starts; the values of the first 20
    // vectors are also copied.
    const double* Evaluate(const double* input) override
    {
        singleInputs.push_back(input);
        if (singleValues.size() < 20)
            singleValues.emplace_back(input, input + kInputs);
        return &m_output;
    }
    int32_t GetBatchSize() const override { return m_batch; }
    float* GetBatchInput() override { return m_input.data(); }
    int32_t GetBatchStride() const override { return m_stride; }
    // Each pass keeps the whole buffer. The pass whose 1-based count equals failAtPass reports
    // failure, and -1 never matches.
    bool EvaluateBatch() override
    {
        passes.push_back(m_input);
        return static_cast<int32_t>(passes.size()) != failAtPass;
    }
    void Init(int32_t, const int32_t*, uint32_t, double, double) override {}
    uint32_t Serialise(uint8_t*) override { return 0; }
    int32_t GetInputCount() const override { return kInputs; }
    int32_t GetOutputCount() const override { return 1; }

    // Five inputs per vector; with a stride of 8, the last three floats of each slot are a gap.
    static constexpr int32_t kInputs = 5;
    std::vector<const double*> singleInputs;  // only compared, never read
    std::vector<std::vector<double>> singleValues;
    std::vector<std::vector<float>> passes;
    int failAtPass = -1;

private:
    int32_t m_batch;
    int32_t m_stride;
    std::vector<float> m_input;
    double m_output = 0.5;
};

TEST(NetworkTiming, SingleVectorsShiftThroughTenOffsets)
{
    commontest::EnsureToolkit();
    ProbeNetwork network(1, ProbeNetwork::kInputs);
    // The result is per evaluation, in hundredths of a millisecond. With 256 evaluations over at
    // least 3 ms, it is at least 300 / 256, about 1.17.
    const double time = TimeNetworkEvaluation(3, network);
    const auto& inputs = network.singleInputs;
    ASSERT_GE(inputs.size(), 128u);
    EXPECT_EQ(inputs.size() % 128, 0u);  // 128 evaluations between readings
    for (size_t i = 0; i < inputs.size(); ++i)
        ASSERT_EQ(inputs[i] - inputs[0], static_cast<ptrdiff_t>(i % 10)) << i;
    const auto& values = network.singleValues;
    ASSERT_EQ(values.size(), 20u);
    // Within a run of ten, vector i + 1 is vector i shifted by one. Across the wrap, where i % 10
    // is 9, no relation is required.
    for (size_t i = 0; i < values.size(); ++i) {
        for (double value : values[i])
            ASSERT_TRUE(value >= 0.0 && value <= 1.0) << value;
        // One data run, one value further per evaluation.
        if (i % 10 != 9) {
            for (int e = 0; e + 1 < ProbeNetwork::kInputs; ++e)
                ASSERT_EQ(values[i + 1][e], values[i][e + 1]) << i;
        }
    }
    // At least 3 ms over the evaluations, in hundredths of a millisecond.
    EXPECT_GE(time, 300.0 / static_cast<double>(inputs.size()));
}

TEST(NetworkTiming, BatchVectorsShiftPerPassAndKeepTheStride)
{
    commontest::EnsureToolkit();
    const int32_t batch = 4;
    const int32_t stride = 8;
    ProbeNetwork network(batch, stride);
    bool failed = false;
    // The flag reports whether a batch pass failed.
    const double time = TimeNetworkEvaluation(3, network, &failed);
    EXPECT_FALSE(failed);
    EXPECT_GT(time, 0.0);
    const auto& passes = network.passes;
    ASSERT_GE(passes.size(), 2u);
    const int32_t n = ProbeNetwork::kInputs;
    for (size_t p = 0; p < passes.size(); ++p) {
        for (int32_t k = 0; k < batch; ++k) {
            // Vector k of pass p sits at k times the stride.
            const float* v = &passes[p][static_cast<size_t>(k) * stride];
            for (int32_t e = n; e < stride; ++e)
                ASSERT_EQ(v[e], ProbeNetwork::kUntouched);  // the gap between vectors stays
            for (int32_t e = 0; e < n; ++e)
                ASSERT_TRUE(v[e] >= 0.0f && v[e] <= 1.0f);
            // Vector k starts at k x length + (pass modulo 10) of one data run.
            if (p % 10 != 0) {
                for (int32_t e = 0; e + 1 < n; ++e)
                    ASSERT_EQ(v[e], passes[p - 1][static_cast<size_t>(k) * stride + e + 1]) << p << " " << k;
            }
            // ... so the last value of vector k one pass later is the first
            // of vector k + 1 now.
            if (k + 1 < batch && p + 1 < passes.size() && (p + 1) % 10 != 0) {
                // With five inputs: vector 0 at pass 3 covers data 3 to 7, and its last value,
                // data 7, is where vector 1 starts at pass 2 (5 + 2).
                ASSERT_EQ(passes[p + 1][static_cast<size_t>(k) * stride + n - 1],
                          passes[p][static_cast<size_t>(k + 1) * stride]);
            }
        }
    }
}

TEST(NetworkTiming, FailedBatchCountsAsOneMillisecondPerVector)
{
    commontest::EnsureToolkit();
    ProbeNetwork network(16, 8);
    // The third pass fails.
    network.failAtPass = 3;
    bool failed = false;
    // A failed batch returns 100.0, one millisecond per vector in hundredths, whatever time was
    // requested. Timing stops after the failing pass.
    EXPECT_EQ(TimeNetworkEvaluation(1000, network, &failed), 100.0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(network.passes.size(), 3u);
}

// ---- the task ----

class TaskTest : public BenchmarkTest {
protected:
    // Run returns false when cancelled; the recommendation is read from the task after the run.
    bool RunTask(GpuBenchmarkInfo& record)
    {
        OCLBenchmarkTask task(&record, &m_fake);
        const bool done = task.Run(m_log);
        m_recommended = task.IsGpuRecommended();
        return done;
    }
    // Device runs at speed speeds[width] (0 when absent), processor runs at 1.
    void DeviceSpeeds(std::map<int32_t, double> speeds)
    {
        m_fake.speed = [speeds](int32_t width, double, int type) {
            if (type == 0)
                return 1.0;
            const auto found = speeds.find(width);
            return found == speeds.end() ? 0.0 : found->second;
        };
    }
    static void ExpectStoredEqual(const GpuBenchmarkInfo& record)
    {
        // A new record on the same key reads what the task saved, so this compares storage with
        // memory. Ratios only need to agree within 1e-4.
        GpuBenchmarkInfo stored(record.GetDeviceKey());
        EXPECT_EQ(stored.GetSupported(), record.GetSupported());
        EXPECT_EQ(stored.GetUse(), record.GetUse());
        EXPECT_EQ(stored.GetOptimalParallelism(), record.GetOptimalParallelism());
        EXPECT_EQ(stored.GetMinimalParallelism(), record.GetMinimalParallelism());
        EXPECT_NEAR(stored.GetSpeedRatio(), record.GetSpeedRatio(), 1e-4);
        for (int scale : BenchmarkScaleClasses) {
            EXPECT_EQ(stored.GetOptimalLattixMaxWidth(scale, false), record.GetOptimalLattixMaxWidth(scale, false));
            EXPECT_EQ(stored.GetMinimalLattixMaxWidth(scale, false), record.GetMinimalLattixMaxWidth(scale, false));
            EXPECT_NEAR(stored.GetSpeedRatioForScale(scale, false), record.GetSpeedRatioForScale(scale, false), 1e-4);
        }
    }
    bool m_recommended = false;
};

TEST_F(TaskTest, WidthSearchHalvesWhileFaster)
{
    struct Case {
        const char* name;
        int32_t optimal;
        int32_t minimal;
        std::map<int32_t, double> speeds;
        std::vector<int32_t> tried;
        int32_t width;
        int32_t minimalWidth;
    } const cases[] = {
        {"4096 and 512: stops halving at 256", 4096, 512, {{1024, 10}, {512, 20}, {256, 30}, {128, 40}},
         {1024, 512, 256}, 256, 128},
        {"slower at half width", 4096, 512, {{1024, 10}, {512, 9}}, {1024, 512}, 1024, 128},
        {"as fast at half width", 4096, 512, {{1024, 10}, {512, 10}}, {1024, 512}, 1024, 128},
        {"256 and 64: no halving", 256, 64, {{128, 10}}, {128}, 128, 128},
        {"widest is 4096", 65536, 64, {{4096, 1}, {2048, 2}, {1024, 3}, {512, 4}, {256, 5}, {128, 6}},
         {4096, 2048, 1024, 512, 256}, 256, 128},
        {"narrowest from the minimal size", 8192, 4096, {{2048, 1}, {1024, 2}, {512, 3}}, {2048, 1024}, 1024, 512},
        {"minimal size above the optimal", 512, 8192, {{1024, 1}}, {1024}, 1024, 1024},
    };
    // A half width is tried only while it stays above the minimal width, and it is kept only when
    // strictly faster. In the first case 1024, 512 and 256 each get faster; 128, the minimal
    // width, is never tried, so 256 wins. Equal speed at half width keeps the wider one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_fake.runs.clear();
        // The network results are already stored, so only the width search runs.
        auto record = SearchedRecord(c.optimal, c.minimal, 2.0);
        DeviceSpeeds(c.speeds);
        ASSERT_TRUE(RunTask(*record));
        EXPECT_EQ(m_fake.processorTimings, 0);  // the network search was done
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(kScales[k]);
            const int scale = BenchmarkScaleClasses[k];
            EXPECT_EQ(m_fake.DeviceWidths(kScales[k]), c.tried);
            EXPECT_EQ(record->GetOptimalLattixMaxWidth(scale, false), c.width);
            EXPECT_EQ(record->GetMinimalLattixMaxWidth(scale, false), c.minimalWidth);
            // With the processor at 1, each class's ratio is the device speed at the chosen width.
            EXPECT_FLOAT_EQ(record->GetSpeedRatioForScale(scale, false), c.speeds.at(c.width));
        }
        for (const FakeMeasurements::FilterRun& run : m_fake.runs) {
            EXPECT_TRUE(run.hadFilter);
            EXPECT_EQ(run.optimalEvals, c.optimal);
            EXPECT_EQ(run.minimalEvals, c.minimal);
            // The device width handed to the measurement always equals the width being measured.
            EXPECT_EQ(run.deviceWidth, run.width);
            if (run.type == 1) {
                EXPECT_FALSE(run.onMainThread);
            } else {
                EXPECT_EQ(run.type, 0);
                // The processor is measured once per class, at width 256 and on the main thread,
                // while the device runs happen off the main thread.
                EXPECT_EQ(run.width, 256);
                EXPECT_TRUE(run.onMainThread);
            }
        }
        ExpectStoredEqual(*record);
    }
}

TEST_F(TaskTest, Verdicts)
{
    // The processor runs at 10 source pixels per millisecond.
    struct Case {
        const char* name;
        double ratio;
        int32_t minimal;
        double deviceSpeed;     // every class but 400
        double device400Speed;
        bool widthSearch;
        int supported;
        bool use;
    } const cases[] = {
        {"network ratio exactly 1 skips the widths", 1.0, 512, 20.0, 20.0, false, 1, false},
        // Kept as 1.0 once stored: the next start must still find it done.
        {"network ratio just below 1 skips the widths", 0.99999999, 512, 20.0, 20.0, false, 1, false},
        {"minimal size exactly 8 skips the widths", 2.0, 8, 20.0, 20.0, false, 1, false},
        {"minimal size 9 searches", 2.0, 9, 20.0, 20.0, true, 2, true},
        {"class ratio exactly 1.1 does not recommend", 2.0, 512, 11.0, 11.0, true, 1, false},
        {"one class above 1.1 recommends", 2.0, 512, 10.0, 12.0, true, 2, true},
        {"slower with the device", 2.0, 512, 5.0, 5.0, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_fake.runs.clear();
        m_log.finished = 0;
        // The optimal size is 256 throughout; each case sets the network ratio and the minimal
        // size.
        auto record = SearchedRecord(256, c.minimal, c.ratio);
        // Scale 4.0 is the class at 400. The processor runs at 10 in every class.
        m_fake.speed = [c](int32_t, double scale, int type) {
            if (type == 0)
                return 10.0;
            return scale == 4.0 ? c.device400Speed : c.deviceSpeed;
        };
        ASSERT_TRUE(RunTask(*record));
        // A network ratio of 1 or just below, or a minimal size of 8, skips the width search,
        // while a minimal size of 9 searches.
        EXPECT_EQ(!m_fake.runs.empty(), c.widthSearch);
        // Supported 2 means recommended, and 1 means measured but not recommended. Some class
        // ratio must exceed 1.1: 12 / 10 does, but exactly 11 / 10 is not enough.
        EXPECT_EQ(record->GetSupported(), c.supported);
        EXPECT_EQ(record->GetUse(), c.use);
        EXPECT_EQ(m_recommended, c.use);
        EXPECT_EQ(m_log.finished.load(), 1);
        // A finished run is not offered again, whichever way it went.
        EXPECT_TRUE(record->IsComplete());
        EXPECT_TRUE(GpuBenchmarkInfo(record->GetDeviceKey()).IsComplete());
        ExpectStoredEqual(*record);
    }
}

TEST_F(TaskTest, FullRunFromAnEmptyRecord)
{
    m_fake.cpuTime = 1.0;
    // These are the timings of the first network case, so the search stores 1024, 64 and 10.
    m_fake.deviceTimes = TimesFrom({2.0, 1.5, 0.8, 0.5, 0.3, 0.2, 0.1, 0.15, 0.2, 0.2, 0.2, 0.2});
    // Only width 256 gets device speed 2, twice the processor's 1, which is enough to recommend
    // the device.
    DeviceSpeeds({{256, 2.0}});
    GpuBenchmarkInfo record("Fake-Device");
    ASSERT_TRUE(RunTask(record));
    EXPECT_EQ(m_fake.processorTimings, 1);
    EXPECT_EQ(record.GetOptimalParallelism(), 1024);
    EXPECT_EQ(record.GetMinimalParallelism(), 64);
    EXPECT_DOUBLE_EQ(record.GetSpeedRatio(), 10.0);
    EXPECT_EQ(m_fake.runs.size(), 12u);  // one width with and one without the device per class
    EXPECT_EQ(record.GetSupported(), 2);
    EXPECT_TRUE(record.GetUse());
    EXPECT_TRUE(record.IsComplete());
    for (double progress : m_log.progress) {
        EXPECT_GE(progress, 0.0);
        EXPECT_LE(progress, 1.0);
    }
    ExpectStoredEqual(record);
}

TEST_F(TaskTest, RecordIsMarkedFailedBeforeMeasuring)
{
    {
        GpuBenchmarkInfo earlier("Fake-Device");
        earlier.SetSupported(2);
        earlier.SetUse(true);
        earlier.Save();
    }
    // Seen from the main thread while the network is being timed.
    int storedSupported = 99;
    bool storedUse = true;
    // Only the first refresh is recorded; 99 marks that none has happened yet.
    m_log.onRefresh = [&] {
        if (storedSupported != 99)
            return;
        GpuBenchmarkInfo stored("Fake-Device");
        storedSupported = stored.GetSupported();
        storedUse = stored.GetUse();
    };
    // The 250 ms sleep outlasts the 200 ms refresh interval, so a refresh happens during processor
    // timing.
    m_fake.onProcessorTiming = [] { basalt::IxaThread::Sleep(250); };
    GpuBenchmarkInfo record("Fake-Device");
    RunTask(record);
    // Before measuring, the stored record is rewritten with supported 0 and use off, replacing the
    // earlier 2 and true.
    EXPECT_EQ(storedSupported, 0);
    EXPECT_FALSE(storedUse);
    EXPECT_GE(m_log.refreshes.load(), 1);
    EXPECT_EQ(m_log.refreshesOffMain.load(), 0);
}

TEST_F(TaskTest, DeviceSlowerAtEveryBatchSizeStoresMinimalAsOptimal)
{
    m_fake.cpuTime = 0.1;
    // With the processor at 0.1, every size is slower, so the network search ends with minimal
    // 65536 and optimal 32768.
    m_fake.deviceTimes = TimesFrom({5, 4.5, 4, 3.5, 3, 2.5, 2, 1.5, 1, 0.9, 0.8, 0.5});
    GpuBenchmarkInfo record("Fake-Device");
    ASSERT_TRUE(RunTask(record));
    EXPECT_EQ(record.GetOptimalParallelism(), 32768);
    // The record stores the smaller of the two, so both are 32768.
    EXPECT_EQ(record.GetMinimalParallelism(), 32768);
    // 0.1 / 0.5 = 0.2, which is below 1, so no width search runs and the device is not
    // recommended.
    EXPECT_DOUBLE_EQ(record.GetSpeedRatio(), 0.2);
    EXPECT_EQ(record.GetSupported(), 1);
    EXPECT_FALSE(record.GetUse());
    EXPECT_TRUE(m_fake.runs.empty());
    EXPECT_TRUE(record.IsComplete());  // a slow device needs no widths
    ExpectStoredEqual(record);
}

TEST_F(TaskTest, DeviceWithoutNetworkOrWithFailingEvaluationIsNeverUsed)
{
    struct Case {
        const char* name;
        std::map<int32_t, NetworkTiming> device;
    } const cases[] = {
        {"no device", {}},
        {"failing evaluation", {{16, Timed(0.01)}, {32, {NetworkTiming::kFailed, 100.0}}}},
        {"failing at once", {{16, {NetworkTiming::kFailed, 100.0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_fake.runs.clear();
        m_fake.cpuTime = 1000.0;  // the failure's time would look fast
        m_fake.deviceTimes = c.device;
        GpuBenchmarkInfo record("Fake-Device");
        ASSERT_TRUE(RunTask(record));
        EXPECT_EQ(record.GetSupported(), 1);
        EXPECT_FALSE(record.GetUse());
        EXPECT_FALSE(m_recommended);
        // Optimal 0 and ratio 0 mark a device with no usable network.
        EXPECT_EQ(record.GetOptimalParallelism(), 0);
        EXPECT_EQ(record.GetSpeedRatio(), 0.0);
        EXPECT_TRUE(m_fake.runs.empty());
        ExpectStoredEqual(record);
    }
}

TEST_F(TaskTest, CancelInTheWidthSearchKeepsMeasuredClasses)
{
    // Optimal 256 and minimal 64 leave 128 as the only device width, measured at ratio 3.0 per
    // class.
    auto record = SearchedRecord(256, 64, 2.0);
    DeviceSpeeds({{128, 3.0}});
    m_fake.onFilterRun = [this](const FakeMeasurements::FilterRun& run) {
        // Scale 3.5 is the fourth class, so the first three finish before the cancel; the
        // cancelled class's own run is not stored.
        if (run.scale == 3.5 && run.type == 1)
            m_log.cancelled = true;
    };
    EXPECT_FALSE(RunTask(*record));
    // Supported -1 marks a cancelled run, and Finish is still called once.
    EXPECT_EQ(record->GetSupported(), -1);
    EXPECT_FALSE(record->GetUse());
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(BenchmarkScaleClasses[k]);
        const bool measured = k < 3;
        EXPECT_EQ(record->GetOptimalLattixMaxWidth(BenchmarkScaleClasses[k], false), measured ? 128 : 0);
        EXPECT_EQ(record->GetMinimalLattixMaxWidth(BenchmarkScaleClasses[k], false), measured ? 128 : 0);
        EXPECT_FLOAT_EQ(record->GetSpeedRatioForScale(BenchmarkScaleClasses[k], false), measured ? 3.0f : 0.0f);
    }
    EXPECT_TRUE(m_fake.DeviceWidths(4.0).empty());
    EXPECT_TRUE(m_fake.DeviceWidths(6.0).empty());
    EXPECT_EQ(m_log.finished.load(), 1);
    ExpectStoredEqual(*record);
}

TEST_F(TaskTest, CancelInTheNetworkSearchStoresNoNetworkResult)
{
    m_fake.deviceTimes = TimesFrom({0.5, 0.2, 0.1, 0.05, 0.04});
    m_fake.cancelAtBatch = 64;
    GpuBenchmarkInfo record("Fake-Device");
    EXPECT_FALSE(RunTask(record));
    EXPECT_EQ(record.GetSupported(), -1);
    EXPECT_EQ(record.GetOptimalParallelism(), 0);
    EXPECT_TRUE(m_fake.runs.empty());
    ExpectStoredEqual(record);
}

TEST_F(TaskTest, LaterRunContinuesWithUnmeasuredClasses)
{
    {
        auto record = SearchedRecord(256, 64, 2.0);
        // Three classes are already measured, as if by an earlier run that was cancelled.
        for (int scale : {151, 200, 349}) {
            record->SetOptimalLattixMaxWidth(scale, 128);
            record->SetMinimalLattixMaxWidth(scale, 128);
            record->SetSpeedRatioForScale(scale, 2.0);
        }
        record->SetSupported(-1);  // the earlier run was cancelled
        record->Save();
    }
    GpuBenchmarkInfo record("Fake-Device");
    // The remaining classes gain nothing from the device.
    m_fake.speed = [](int32_t, double, int) { return 5.0; };
    ASSERT_TRUE(RunTask(record));
    // Stored network results and already measured classes are not measured again.
    EXPECT_EQ(m_fake.processorTimings, 0);
    EXPECT_TRUE(m_fake.batchesTried.empty());
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(m_fake.DeviceWidths(kScales[k]).empty()) << kScales[k];
    for (int k = 3; k < 6; ++k)
        EXPECT_EQ(m_fake.DeviceWidths(kScales[k]), std::vector<int32_t>{128}) << kScales[k];
    EXPECT_FLOAT_EQ(record.GetSpeedRatioForScale(200, false), 2.0f);
    EXPECT_FLOAT_EQ(record.GetSpeedRatioForScale(600, false), 1.0f);
    // The classes measured earlier still recommend the device.
    EXPECT_EQ(record.GetSupported(), 2);
    EXPECT_TRUE(record.GetUse());
    EXPECT_TRUE(record.IsComplete());
    ExpectStoredEqual(record);
}

// ---- waiting for a measuring thread ----

class SleepingThread : public BenchmarkThread {
public:
    explicit SleepingThread(uint32_t ms) : m_ms(ms) {}
    // Runs on the benchmark's own thread. It records the log it was handed and whether it ran off
    // the main thread.
    void RunBody() override
    {
        sawLog = GetLog();
        basalt::IxaThread::Sleep(m_ms);
        onOtherThread = !basalt::IxaThread::IsMainThread();
    }
    BenchmarkLog* sawLog = nullptr;
    bool onOtherThread = false;

private:
    uint32_t m_ms;
};

TEST_F(BenchmarkTest, RunBenchmarkThreadRefreshesTheLogUntilTheThreadEnds)
{
    SleepingThread thread(450);
    // Blocks on the main thread, refreshing the log while the thread runs.
    RunBenchmarkThread(thread, m_log);
    EXPECT_TRUE(thread.IsFinished());
    EXPECT_TRUE(thread.onOtherThread);
    EXPECT_EQ(thread.sawLog, &m_log);
    // The priority given to the measuring thread.
    EXPECT_EQ(thread.GetPriority(), 5);
    // Every 200 ms: two refreshes while it sleeps 450 ms, then the last.
    EXPECT_GE(m_log.refreshes.load(), 2);
    EXPECT_LE(m_log.refreshes.load(), 4);
    EXPECT_EQ(m_log.refreshesOffMain.load(), 0);
}

TEST_F(BenchmarkTest, RunBenchmarkThreadReturnsSoonAfterAShortThread)
{
    SleepingThread thread(0);
    RunBenchmarkThread(thread, m_log);
    EXPECT_TRUE(thread.IsFinished());
    // A thread that ends at once still gets exactly one refresh, the last one.
    EXPECT_EQ(m_log.refreshes.load(), 1);
}

// ---- the synthetic accessor and the hosts ----

std::vector<uint8_t> SeededBytes(size_t n)
{
    std::vector<uint8_t> bytes(n);
    // Seed 13 gives the same bytes the accessor serves, so the tests can rebuild the expected
    // rows.
    basalt::Prng(13).FillBytes(bytes.data(), n);
    return bytes;
}

TEST(DummyImageAccessor, RowsComeFromTheSeededGenerator)
{
    struct Case {
        int format;
        int32_t width;
        int32_t x;
        int32_t y;
        int32_t count;
    } const cases[] = {
        {basalt::PixelFormatArgb32, 20, 0, 0, 20}, {basalt::PixelFormatArgb32, 20, 7, 2, 10},
        {basalt::PixelFormatArgb32, 20, 0, 1, 20}, {basalt::PixelFormatArgb32, 20, 3, 5, 20},
        {basalt::PixelFormatArgb64, 20, 0, 0, 20}, {basalt::PixelFormatArgb64, 20, 0, 3, 17},
        // Wider than the image: served, never read past the row data.
        {basalt::PixelFormatArgb32, 20, 0, 1, 50}, {basalt::PixelFormatArgb64, 4, 0, 0, 9},
    };
    // Even rows read from the start of the seeded bytes and odd rows from 128 bytes in. The x
    // coordinate does not shift the data, as the cases at x 7 and x 3 show.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " y " << c.y << " count " << c.count);
        DummyImageAccessor accessor(c.width, 8);
        EXPECT_EQ(accessor.GetWidth(), c.width);
        EXPECT_EQ(accessor.GetHeight(), 8);
        accessor.SetPixelFormat(basalt::PixelFormat(c.format));
        // 4 bytes per ARGB32 pixel and 8 per ARGB64, for example 20 x 4 = 80 bytes.
        const size_t bytes = static_cast<size_t>(c.count) * basalt::PixelFormat(c.format).GetBytesPerPixel();
        std::vector<uint8_t> row(bytes);
        accessor.ReadPixels(c.x, c.y, c.count, row.data(), nullptr);
        // The 128 extra bytes cover the odd-row offset.
        const std::vector<uint8_t> seeded = SeededBytes(bytes + 128);
        const size_t offset = (c.y % 2) ? 128 : 0;
        EXPECT_TRUE(std::equal(row.begin(), row.end(), seeded.begin() + static_cast<ptrdiff_t>(offset)));
    }
}

TEST(DummyImageAccessor, FormatChangeRemakesTheRows)
{
    DummyImageAccessor accessor(16, 4);
    EXPECT_TRUE(accessor.GetPixelFormat().Is(basalt::PixelFormatArgb32));
    std::vector<uint8_t> narrow(16 * 4);
    accessor.ReadPixels(0, 0, 16, narrow.data(), nullptr);
    // After the change, the rows hold 8-byte pixels, so row 1 yields 128 bytes starting at offset
    // 128.
    accessor.SetPixelFormat(basalt::PixelFormat(basalt::PixelFormatArgb64));
    std::vector<uint8_t> wide(16 * 8);
    accessor.ReadPixels(0, 1, 16, wide.data(), nullptr);
    const std::vector<uint8_t> seeded = SeededBytes(16 * 8 + 128);
    EXPECT_TRUE(std::equal(wide.begin(), wide.end(), seeded.begin() + 128));
    // Writes are swallowed.
    accessor.WritePixels(0, 0, 16, wide.data(), nullptr);
}

TEST(BenchmarkFilterHost, HandsOutOneDummyAccessor)
{
    BenchmarkFilterHost host;
    // Any index, input or output, reaches the same accessor, which is 10 by 10 ARGB32 at first.
    gfx::ImageAccessor* first = host.GetInput(0, -1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, host.GetOutput(0, -1));
    EXPECT_EQ(first->GetWidth(), 10);
    EXPECT_EQ(first->GetHeight(), 10);
    EXPECT_TRUE(first->GetPixelFormat().Is(basalt::PixelFormatArgb32));
    // Resizes and reformats the accessor the host hands out.
    host.SetInput(192, 64, basalt::PixelFormat(basalt::PixelFormatArgb64));
    gfx::ImageAccessor* second = host.GetInput(0, 3);
    EXPECT_EQ(second, host.GetOutput(1, 0));
    EXPECT_EQ(second->GetWidth(), 192);
    EXPECT_EQ(second->GetHeight(), 64);
    EXPECT_TRUE(second->GetPixelFormat().Is(basalt::PixelFormatArgb64));
}

TEST(BenchmarkFilterHost, BenchmarkHostAbortsWhenTheLogIsCancelled)
{
    RecordingLog log;
    txBenchmarkHost host(&log);
    EXPECT_FALSE(host.IsAborted());
    log.cancelled = true;
    // The host reads the log's cancel flag on each call.
    EXPECT_TRUE(host.IsAborted());
}

// ---- one filter speed measurement ----

// Counts the rows it is asked for and remembers the destination.
class ProbeFilter : public gfx::GfxFilter {
public:
    using GfxFilter::GfxFilter;
    // Called once per destination row; it keeps the destination's size and format.
    void ProcessLine(int32_t, int32_t, int32_t, gfx::ImageAccessor& dest) override
    {
        ++rows;
        destWidth = dest.GetWidth();
        destHeight = dest.GetHeight();
        destFormat = dest.GetPixelFormat();
    }
    int32_t rows = 0;
    int32_t destWidth = 0;
    int32_t destHeight = 0;
    basalt::PixelFormat destFormat;
};

TEST(MeasureLattixMaxSpeed, SetsUpStripParametersAndDestination)
{
    commontest::EnsureToolkit();
    struct Case {
        int32_t width;
        double scale;
        int type;
        int32_t destWidth;      // parameter: (width - 64) x scale
        int32_t destHeight;     // parameter and accessor: 64 x scale
        int32_t accessorWidth;  // width x scale
    } const cases[] = {
        {256, 1.51, 0, 289, 96, 386},
        {128, 3.49, 1, 223, 223, 446},
        {1024, 6.0, 1, 5760, 384, 6144},
    };
    // Tracing the first case: the strip is 256 - 64 = 192 source pixels wide and 64 high. 192 x
    // 1.51 = 289.92 gives destWidth 289, 64 x 1.51 = 96.64 gives 96, and the accessor's 256 x 1.51
    // = 386.56 gives 386, so fractions are dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " at " << c.scale);
        BenchmarkFilterHost host;
        host.SetFilterDefinition(gfx::LattixMax::kDescriptor);
        ProbeFilter filter(&host, 0);
        filter.Init();
        // 333 is the device width, which the parameters carry as both the maximal and the minimal
        // width.
        const double speed = MeasureLattixMaxSpeed(&filter, &host, c.width, 333, 4096, 512, c.scale,
                                                   static_cast<uint8_t>(c.type));
        EXPECT_GT(speed, 0.0);
        EXPECT_LE(speed, c.width * 64.0);
        const gfx::ImageAccessor* input = host.GetInput(0, 0);
        EXPECT_EQ(input->GetWidth(), c.width - 64);
        EXPECT_EQ(input->GetHeight(), 64);
        EXPECT_TRUE(input->GetPixelFormat().Is(basalt::PixelFormatArgb64));
        const gfx::FilterParams& params = host.GetParams();
        EXPECT_EQ(params.GetDoubleByName("sourceX"), 0.0);
        EXPECT_EQ(params.GetDoubleByName("sourceWidth"), c.width - 64.0);
        EXPECT_EQ(params.GetDoubleByName("sourceHeight"), 64.0);
        EXPECT_EQ(params.GetIntByName("destWidth"), c.destWidth);
        EXPECT_EQ(params.GetIntByName("destHeight"), c.destHeight);
        EXPECT_EQ(params.GetIntByName("Type"), c.type);
        EXPECT_EQ(params.GetIntByName("OCLNeuralMaximalWidth"), 333);
        EXPECT_EQ(params.GetIntByName("OCLNeuralMinimalWidth"), 333);
        EXPECT_EQ(params.GetIntByName("OCLNeuralOptimalEvals"), 4096);
        EXPECT_EQ(params.GetIntByName("OCLNeuralMinimalEvals"), 512);
        EXPECT_EQ(filter.destWidth, c.accessorWidth);
        EXPECT_EQ(filter.destHeight, c.destHeight);
        // One line is processed per destination row.
        EXPECT_EQ(filter.rows, c.destHeight);
        EXPECT_TRUE(filter.destFormat.Is(basalt::PixelFormatArgb64));
    }
}

TEST(MeasureLattixMaxSpeed, NoFilterMeasuresNothing)
{
    BenchmarkFilterHost host;
    // Without a filter the measured speed is 0.
    EXPECT_EQ(MeasureLattixMaxSpeed(nullptr, &host, 256, 256, 16, 16, 2.0, 0), 0.0);
}

// ---- a real run ----

bool HasOpenCLPlatform()
{
    gfx::OpenCLContext context;
    // Needs both the OpenCL runtime and at least one platform.
    return gfx::IsOpenCLPresent() && context.GetPlatformCount() > 0;
}

// The network search for real, with short timings, on whatever device the
// platform offers (a processor device too). What it finds depends on the
// machine; the results must hang together.
TEST_F(NetworkSearchTest, RealNetworkSearch)
{
    // A missing platform fails the test rather than skipping it.
    if (!HasOpenCLPlatform())
        FAIL() << "no OpenCL platform on this machine" << " (scripts/install-deps.sh --tests and the build provide it)";
    // A device of any kind counts, a processor device included.
    DeviceBenchmarkMeasurements measurements(20, gfx::CreateOpenCLNetworkAnyDevice);
    int32_t minimal = -1;
    int32_t optimal = -1;
    double ratio = -1.0;
    RunNeuralNetworkBenchmark(m_log, minimal, optimal, ratio, 0.0, 0.5, measurements);
    ASSERT_GT(optimal, 0) << "the device was found but not timed";
    // A power of two from 16 to 32768.
    EXPECT_TRUE(optimal >= 16 && optimal <= 32768 && (optimal & (optimal - 1)) == 0) << optimal;
    // The minimal size may end above the optimal one (the task stores the smaller).
    EXPECT_TRUE(minimal >= 16 && minimal <= 65536 && (minimal & (minimal - 1)) == 0) << minimal;
    EXPECT_GT(ratio, 0.0);
    EXPECT_FALSE(m_log.Said("device evaluation failed"));
    // The last progress value is the base 0.0 plus the span 0.5.
    EXPECT_EQ(m_log.progress.back(), 0.5);
}

// The rest of a run for real, continuing from a stored network result with
// small batch sizes so that every class measures Lattix Max once at the
// narrowest width, with the device network and without it.
TEST_F(TaskTest, RealRunLeavesAConsistentRecord)
{
    if (!HasOpenCLPlatform())
        FAIL() << "no OpenCL platform on this machine" << " (scripts/install-deps.sh --tests and the build provide it)";
    // The factory is installed for this run and cleared again before the first assertion, because
    // a failing ASSERT returns from the test at once.
    gfx::SetDeviceNetworkFactory(gfx::CreateOpenCLNetworkAnyDevice);
    DeviceBenchmarkMeasurements measurements(20, gfx::CreateOpenCLNetworkAnyDevice);
    auto record = SearchedRecord(256, 64, 2.0);
    OCLBenchmarkTask task(record.get(), &measurements);
    const bool done = task.Run(m_log);
    gfx::SetDeviceNetworkFactory(nullptr);
    ASSERT_TRUE(done);
    EXPECT_EQ(m_log.finished.load(), 1);
    EXPECT_EQ(m_log.refreshesOffMain.load(), 0);
    for (double progress : m_log.progress) {
        EXPECT_GE(progress, 0.0);
        EXPECT_LE(progress, 1.0);
    }
    ASSERT_TRUE(record->GetSupported() == 1 || record->GetSupported() == 2) << record->GetSupported();
    EXPECT_EQ(record->GetUse(), record->GetSupported() == 2);
    EXPECT_EQ(task.IsGpuRecommended(), record->GetUse());
    bool classRecommends = false;
    for (int scale : BenchmarkScaleClasses) {
        SCOPED_TRACE(scale);
        // Optimal 256 and minimal 64 leave 128 as the only device width in every class.
        EXPECT_EQ(record->GetOptimalLattixMaxWidth(scale, false), 128);
        EXPECT_EQ(record->GetMinimalLattixMaxWidth(scale, false), 128);
        const float ratio = record->GetSpeedRatioForScale(scale, false);
        EXPECT_GT(ratio, 0.0f);
        EXPECT_TRUE(std::isfinite(ratio));
        // Any class ratio above 1.1 is what recommends the device.
        classRecommends = classRecommends || ratio > 1.1f;
    }
    EXPECT_EQ(record->GetUse(), classRecommends);
    EXPECT_TRUE(record->IsComplete());
    ExpectStoredEqual(*record);
}

}  // namespace
