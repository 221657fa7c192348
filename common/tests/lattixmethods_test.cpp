// The Lattix XL and Lattix Max methods: what they pass to the library from
// their settings (and, for Lattix Max, from the OpenCL device's benchmark
// record), how rows reach the destination, and whole runs through the
// multi-threaded manager: size, flat images, stop requests.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/enginestartup.h"
#include "common/filterlattixmax.h"
#include "common/filterlattixxl.h"
#include "common/gpubenchmarkinfo.h"
#include "common/mphviewimageaccessor.h"
#include "common/previewcache.h"
#include "common/resizeabort.h"
#include "common/resizemethods.h"
#include "common/rowworkers.h"
#include "common/txfilterhost.h"
#include "common/unsharpmask.h"
#include "gfxlib/filterparams.h"
#include "imagecodec/codecregistry.h"
#include "support/memoryaccessor.h"
#include "support/rowstop.h"
#include "support/testenv.h"
#include "support/testphoto.h"

namespace {

using commontest::ScopedConfigHome;
using commontest::StopAfterRows;
using commontest::StopWhenEnoughRows;
using commontest::TestAppServices;

// A working copy of the registered method with that preset's values.
template <class M>
std::unique_ptr<M> WithPreset(const char* key, const char* preset)
{
    // Only the registered prototype with that key counts. The test works on a clone, so the
    // prototype's own values stay as they are. A missing preset is a failure, but the clone is
    // still returned without its values. An unknown key gives nullptr. The static_cast requires
    // the prototype to be an M.
    for (int i = 0; i < Filter::GetMethodCount(); ++i) {
        Filter* prototype = Filter::GetMethod(i);
        if (prototype->GetKey() != key)
            continue;
        std::unique_ptr<M> method(static_cast<M*>(prototype->Clone()));
        const txMethodPreset* values = prototype->FindPreset(preset, false);
        EXPECT_NE(values, nullptr) << preset;
        if (values)
            method->AppendCopiesOf(*values);
        return method;
    }
    ADD_FAILURE() << key;
    return nullptr;
}

class LattixMethodsTest : public ::testing::Test {
protected:
    // Methods are registered only when none exist yet, and TearDown unregisters them all, so each
    // test starts from a fresh set.
    void SetUp() override
    {
        commontest::EnsureToolkit();
        if (Filter::GetMethodCount() == 0)
            CreateResizeMethods(nullptr);
    }
    void TearDown() override
    {
        // Puts back every global a test may change: the device record, the abort query, the worker
        // count (-1) and the registered methods, so no test inherits another's.
        SetCurrentDeviceBenchmarkInfo(nullptr);
        SetResizeAbortQuery(nullptr);
        txFilterRegistry::SetWorkerThreadCount(-1);
        Filter::UnregisterAll();
    }

    static std::unique_ptr<FilterLattixXLMT> XL(const char* preset = "Generic")
    {
        return WithPreset<FilterLattixXLMT>("lattixxl", preset);
    }
    static std::unique_ptr<FilterLattixMax> Max(const char* preset = "Generic")
    {
        return WithPreset<FilterLattixMax>("lattixmax", preset);
    }
    // Finds the first row whose short key matches, switches it on (state 1) and sets its value. A
    // key that is not found fails the test.
    static void SetByKey(Filter& method, const wchar_t* key, float value)
    {
        for (int i = 0; i < method.GetValueCount(); ++i) {
            if (std::wstring(method.GetValueAt(i)->GetRow()->shortKey) == key) {
                method.SetState(i, 1);
                method.SetValue(i, value);
                return;
            }
        }
        ADD_FAILURE() << "no row";
    }

    // Fresh parameters of a registry entry, as a host holds them.
    static std::unique_ptr<gfx::FilterParams> ParamsOf(int32_t entry)
    {
        // Built from the entry's declarations alone, so every parameter holds its declared default
        // until WriteParams changes it.
        return std::make_unique<gfx::FilterParams>(txFilterRegistry::GetParamDeclarations(entry));
    }

    txFilterRegistryRef m_registry;
};

// ---- Lattix XL: parameters and destination ----

TEST_F(LattixMethodsTest, XLSharpnessIsTheRootOfShScaled)
{
    struct Case {
        float sh;
        double sharpness;
    };
    // Sharpness is 1.5 * sqrt(sh / 100): 25 gives 1.5 * 0.5 = 0.75, 64 gives 1.5 * 0.8 = 1.2, and
    // 0 gives 0.
    const Case cases[] = {{100, 1.5}, {0, 0}, {25, 0.75}, {64, 1.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sh);
        auto method = XL();
        SetByKey(*method, L"sh", c.sh);
        auto params = ParamsOf(FilterLattixXLMT::kRegistryEntry);
        method->WriteParams(*params, {0, 0, 10, 10}, {0, 0, 30, 30});
        EXPECT_NEAR(params->GetDoubleByName("sharpness"), c.sharpness, 1e-6);
    }
}

TEST_F(LattixMethodsTest, XLPassesBoostsSkinFilterAndRectangles)
{
    // The boosts arrive divided by 100 (35 becomes 0.35). Both rectangles pass unchanged: the
    // fractional source as doubles and the destination as integers.
    auto method = XL("Photo - Detailed");  // eb 35, db 45
    auto params = ParamsOf(FilterLattixXLMT::kRegistryEntry);
    method->WriteParams(*params, {0.5f, 1.25f, 20.5f, 10.75f}, {2, 3, 60, 40});
    EXPECT_NEAR(params->GetDoubleByName("edgeBoost"), 0.35, 1e-6);
    EXPECT_NEAR(params->GetDoubleByName("detailBoost"), 0.45, 1e-6);
    EXPECT_EQ(params->GetIntByName("skinFilter"), 1);
    EXPECT_DOUBLE_EQ(params->GetDoubleByName("sourceX"), 0.5);
    EXPECT_DOUBLE_EQ(params->GetDoubleByName("sourceY"), 1.25);
    EXPECT_DOUBLE_EQ(params->GetDoubleByName("sourceWidth"), 20.5);
    EXPECT_DOUBLE_EQ(params->GetDoubleByName("sourceHeight"), 10.75);
    EXPECT_EQ(params->GetIntByName("destX"), 2);
    EXPECT_EQ(params->GetIntByName("destY"), 3);
    EXPECT_EQ(params->GetIntByName("destWidth"), 60);
    EXPECT_EQ(params->GetIntByName("destHeight"), 40);
}

TEST_F(LattixMethodsTest, XLDestinationGetsPostProcessOrNoise)
{
    struct Case {
        const char* preset;
        int formatId;
        bool postProcess;
        int32_t noiseAmplitude;  // of the adapter; 0: no noise
        double intensity, radius;
    };
    // de 20 becomes a fraction of full scale: 0.2 * 65535 = 13107 for 16-bit rows and 0.2 * 255 =
    // 51 for 8-bit rows. Graphics adds no noise. Photo - Soft leaves the adapter's noise off and
    // gives the post-process the 16-bit amplitude.
    const Case cases[] = {
        // Artificial detail 20 without unsharp masking: noise on the rows.
        {"Generic", basalt::PixelFormatRgb48, false, 13107, 0, 0},
        {"Generic", basalt::PixelFormatRgb24, false, 51, 0, 0},
        {"Graphics", basalt::PixelFormatRgb48, false, 0, 0, 0},
        // With unsharp masking the post-process adds the noise itself.
        {"Photo - Soft", basalt::PixelFormatRgb48, true, 0, 0.75, 1.875},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        auto method = XL(c.preset);
        MemoryAccessor destination(40, 30, c.formatId);
        MphViewImageAccessor adapter(&destination);
        auto postProcess = method->SetUpDestination(adapter, {0, 0, 40, 30});
        EXPECT_EQ(postProcess != nullptr, c.postProcess);
        // The adapter must hold exactly the post-process that was returned, or none when nothing
        // came back.
        EXPECT_EQ(adapter.GetPostProcess(), postProcess.get());
        EXPECT_EQ(adapter.GetNoise(), c.noiseAmplitude != 0);
        if (c.noiseAmplitude != 0) {
            EXPECT_EQ(adapter.GetNoiseAmplitude(), c.noiseAmplitude);
        }
        if (postProcess) {
            EXPECT_DOUBLE_EQ(postProcess->GetRadius(), c.radius);
            // Prepare adds one to the intensity it was given.
            EXPECT_DOUBLE_EQ(postProcess->GetIntensity(), c.intensity + 1.0);
            EXPECT_EQ(postProcess->GetNoiseAmplitude(), 13107);  // de 20
            EXPECT_TRUE(postProcess->IsActive());
        }
    }
}

// ---- Lattix Max: parameters ----

class LattixMaxParamsTest : public LattixMethodsTest {
protected:
    // Home and services exist before any method writes parameters in these tests.
    void SetUp() override
    {
        LattixMethodsTest::SetUp();
        m_home = std::make_unique<ScopedConfigHome>();
        m_services = std::make_unique<TestAppServices>();
    }
    // Torn down in reverse: first the base clears methods and globals, then the services go, then
    // the home.
    void TearDown() override
    {
        LattixMethodsTest::TearDown();
        m_services.reset();
        m_home.reset();
    }

    // Defaults that pass every rule below: use on, supported 2, every figure above its floor, and
    // ratio 2.5.
    struct Record {
        bool use = true;
        int32_t supported = 2;
        int32_t optimalWidth = 512;
        int32_t minimalWidth = 256;
        int32_t optimalEvals = 4096;
        int32_t minimalEvals = 512;
        double ratio = 2.5;
    };
    // Installs a record for the current device, the same in every class.
    static void InstallRecord(const Record& r)
    {
        // The same figures go into every scale class, so the run's scale cannot change them.
        // Ownership passes to SetCurrentDeviceBenchmarkInfo, which replaces any earlier record.
        auto* info = new GpuBenchmarkInfo("test device");
        info->SetUse(r.use);
        info->SetSupported(r.supported);
        info->SetOptimalParallelism(r.optimalEvals);
        info->SetMinimalParallelism(r.minimalEvals);
        for (int32_t scale : BenchmarkScaleClasses) {
            info->SetOptimalLattixMaxWidth(scale, r.optimalWidth);
            info->SetMinimalLattixMaxWidth(scale, r.minimalWidth);
            info->SetSpeedRatioForScale(scale, r.ratio);
        }
        SetCurrentDeviceBenchmarkInfo(std::unique_ptr<GpuBenchmarkInfo>(info));
    }
    // The parameters for enlarging 100 x 100 pixels to size x size.
    std::unique_ptr<gfx::FilterParams> Enlarge(int32_t size, const char* preset = "Generic")
    {
        // The source is 100 x 100, so size is also the scale in percent: 150 means 1.5x.
        auto method = Max(preset);
        auto params = ParamsOf(FilterLattixMax::kRegistryEntry);
        method->WriteParams(*params, {0, 0, 100, 100}, {0, 0, size, size});
        return params;
    }

    std::unique_ptr<ScopedConfigHome> m_home;
    std::unique_ptr<TestAppServices> m_services;
};

TEST_F(LattixMaxParamsTest, OpenCLFromOneAndAHalfTimesWhenTheRecordAllows)
{
    struct Case {
        const char* what;
        bool record;
        bool use;
        int32_t supported;
        int32_t size;
        int32_t type;
    };
    // Type 1 needs a record with use on, supported 2 and a scale of at least 1.5. 150 % qualifies
    // and 149 % does not; each of the other zero rows fails exactly one condition.
    const Case cases[] = {
        {"150 %", true, true, 2, 150, 1},
        {"149 %", true, true, 2, 149, 0},
        {"400 %", true, true, 2, 400, 1},
        {"reduction", true, true, 2, 50, 0},
        {"use off", true, false, 2, 200, 0},
        {"not supported", true, true, 1, 200, 0},
        {"not tested", true, true, -1, 200, 0},
        {"no record", false, true, 2, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared each round so the previous case's record cannot decide this one.
        SetCurrentDeviceBenchmarkInfo(nullptr);
        if (c.record) {
            Record r;
            r.use = c.use;
            r.supported = c.supported;
            InstallRecord(r);
        }
        auto params = Enlarge(c.size);
        EXPECT_EQ(params->GetIntByName("Type"), c.type);
        if (c.type == 1) {
            EXPECT_EQ(params->GetIntByName("OCLNeuralMaximalWidth"), 512);
            EXPECT_EQ(params->GetIntByName("OCLNeuralMinimalWidth"), 256);
            EXPECT_EQ(params->GetIntByName("OCLNeuralOptimalEvals"), 4096);
            EXPECT_EQ(params->GetIntByName("OCLNeuralMinimalEvals"), 512);
            // 512 / 8, the rule shown in the floors test below.
            EXPECT_EQ(params->GetIntByName("OCLNeuralChunkSize"), 64);
            EXPECT_NEAR(params->GetDoubleByName("OCLSpeedRatio"), 2.5, 1e-6);
        } else {
            // The declared defaults stay: nothing of the device is written.
            auto fresh = ParamsOf(FilterLattixMax::kRegistryEntry);
            for (const char* name : {"OCLNeuralMaximalWidth", "OCLNeuralMinimalWidth", "OCLNeuralOptimalEvals",
                                     "OCLNeuralMinimalEvals", "OCLNeuralChunkSize"})
                EXPECT_EQ(params->GetIntByName(name), fresh->GetIntByName(name)) << name;
            EXPECT_EQ(params->GetDoubleByName("OCLSpeedRatio"), fresh->GetDoubleByName("OCLSpeedRatio"));
        }
    }
}

TEST_F(LattixMaxParamsTest, SmallDeviceFiguresAreRaisedToTheFloors)
{
    struct Case {
        int32_t optimalWidth, minimalWidth, optimalEvals, minimalEvals;
        int32_t maxWidth, minWidth, optEvals, minEvals, chunk;
    };
    // Read from the rows: both widths are at least 128, optimal evals at least 1024 and minimal
    // evals at least 256. The chunk is the maximal width divided by 8, but not below 32 (1000 / 8
    // = 125, while 128 / 8 = 16 becomes 32). The last row is above every floor and passes through
    // unchanged.
    const Case cases[] = {
        {64, 64, 4096, 100, 128, 128, 4096, 256, 32},
        {0, 100, 100, 0, 128, 128, 1024, 256, 32},
        {128, 128, 1024, 256, 128, 128, 1024, 256, 32},
        {1000, 300, 2048, 1000, 1000, 300, 2048, 1000, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.optimalWidth);
        Record r;
        r.optimalWidth = c.optimalWidth;
        r.minimalWidth = c.minimalWidth;
        r.optimalEvals = c.optimalEvals;
        r.minimalEvals = c.minimalEvals;
        InstallRecord(r);
        auto params = Enlarge(300);
        EXPECT_EQ(params->GetIntByName("Type"), 1);
        EXPECT_EQ(params->GetIntByName("OCLNeuralMaximalWidth"), c.maxWidth);
        EXPECT_EQ(params->GetIntByName("OCLNeuralMinimalWidth"), c.minWidth);
        EXPECT_EQ(params->GetIntByName("OCLNeuralOptimalEvals"), c.optEvals);
        EXPECT_EQ(params->GetIntByName("OCLNeuralMinimalEvals"), c.minEvals);
        EXPECT_EQ(params->GetIntByName("OCLNeuralChunkSize"), c.chunk);
    }
}

TEST_F(LattixMaxParamsTest, WidthsAndSpeedRatioComeFromTheScaleClass)
{
    // Every class gets its own figures; the run's scale picks them.
    auto* info = new GpuBenchmarkInfo("per class");
    info->SetUse(true);
    info->SetSupported(2);
    for (int32_t scale : BenchmarkScaleClasses) {
        // Every figure is made from its class (1000 + scale, 500 + scale, scale / 100), so a
        // wrongly picked class shows up as a wrong number.
        info->SetOptimalLattixMaxWidth(scale, 1000 + scale);
        info->SetMinimalLattixMaxWidth(scale, 500 + scale);
        info->SetSpeedRatioForScale(scale, scale / 100.0);
    }
    SetCurrentDeviceBenchmarkInfo(std::unique_ptr<GpuBenchmarkInfo>(info));
    // Sizes whose scale times 100 is exact in single precision.
    for (int32_t size : {150, 250, 425, 700}) {
        SCOPED_TRACE(size);
        auto params = Enlarge(size);
        // The expected values come from the record's own lookup at the same percentage. The test
        // therefore checks which class the run picks, not how the classes are laid out.
        EXPECT_EQ(params->GetIntByName("OCLNeuralMaximalWidth"), info->GetOptimalLattixMaxWidth(size, true));
        EXPECT_EQ(params->GetIntByName("OCLNeuralMinimalWidth"), info->GetMinimalLattixMaxWidth(size, true));
        EXPECT_NEAR(params->GetDoubleByName("OCLSpeedRatio"), info->GetSpeedRatioForScale(size, true), 1e-6);
    }
}

// The render and save threads read the record while the main thread (the
// Processing page, the GPU optimisation) replaces it: each read sees one
// whole record, never a freed one.
TEST_F(LattixMaxParamsTest, ARecordReplacedWhileAThreadReadsItStaysWhole)
{
    Record first;
    first.optimalWidth = 512;
    Record second;
    second.optimalWidth = 1024;
    InstallRecord(first);
    auto method = Max();
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    // Each pass writes the parameters afresh and checks that they come whole from one of the two
    // records: Type 1 and a width of 512 or 1024. Anything else counts as torn.
    std::thread reader([&] {
        auto params = ParamsOf(FilterLattixMax::kRegistryEntry);
        while (!done.load()) {
            method->WriteParams(*params, {0, 0, 100, 100}, {0, 0, 300, 300});
            const int32_t width = params->GetIntByName("OCLNeuralMaximalWidth");
            if (params->GetIntByName("Type") != 1 || (width != 512 && width != 1024))
                ++torn;
            ++reads;
        }
    });
    // Waits for a first read so that the 3000 replacements below overlap the reader's work.
    while (reads.load() == 0)
        std::this_thread::yield();
    for (int i = 0; i < 3000; ++i)
        InstallRecord(i % 2 ? first : second);
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST_F(LattixMaxParamsTest, SettingsReachTheGraph)
{
    struct Case {
        const char* preset;
        double intensity, radius, sharpness, grain, artifacts;
    };
    // At 1:1 only the preset's own values shape these parameters. The size is checked as well, to
    // arrive unchanged.
    const Case cases[] = {
        {"Generic", 0, 0, 90, 20, 0},  // unsharp masking off: no intensity, no radius
        {"Graphics - Detailed", 0.75, 1.125, 100, 15, 0},
        {"Graphics - Extra Detailed", 1.125, 1.875, 100, 25, 0},
        {"Reduce JPEG Artifacts - Heavy", 0, 0, 85, 20, 50},
        {"Downsize", 0, 0, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        auto params = Enlarge(100, c.preset);
        EXPECT_DOUBLE_EQ(params->GetDoubleByName("Intensity"), c.intensity);
        EXPECT_DOUBLE_EQ(params->GetDoubleByName("Radius"), c.radius);
        EXPECT_DOUBLE_EQ(params->GetDoubleByName("Sharpness"), c.sharpness);
        EXPECT_DOUBLE_EQ(params->GetDoubleByName("Film Grain"), c.grain);
        EXPECT_DOUBLE_EQ(params->GetDoubleByName("Reduce Artifacts"), c.artifacts);
        EXPECT_EQ(params->GetIntByName("destWidth"), 100);
        EXPECT_DOUBLE_EQ(params->GetDoubleByName("sourceWidth"), 100.0);
    }
}

// ---- Whole runs through the manager ----

std::string Describe(const char* key, const char* preset, int threads)
{
    return std::string(key) + " " + preset + " on " + std::to_string(threads) + " thread(s)";
}

// Every row of the destination, each exactly once.
void ExpectEveryRowOnce(const MemoryAccessor& out)
{
    // Sorting and comparing with 0..height-1 catches both a missing row and a row written twice,
    // since either changes the list.
    std::vector<int> rows = out.WrittenRows();
    std::sort(rows.begin(), rows.end());
    std::vector<int> expected(static_cast<size_t>(out.GetHeight()));
    for (int y = 0; y < out.GetHeight(); ++y)
        expected[static_cast<size_t>(y)] = y;
    EXPECT_EQ(rows, expected);
}

TEST_F(LattixMaxParamsTest, RunThatMayUseTheDeviceGivesEveryRow)
{
    // With the engine's device factory installed and a record that allows
    // the device, the run asks for it; without a usable device the graph
    // still finishes on the processor.
    InitializeEngine();
    InstallRecord(Record());
    auto photo = LoadTestPhoto(20, 16);
    for (int threads : {1, -1}) {
        SCOPED_TRACE(threads);
        txFilterRegistry::SetWorkerThreadCount(threads);
        auto method = Max("Generic");
        MemoryAccessor out(40, 32);
        method->Resample(photo.get(), {0, 0, 20, 16}, &out, {0, 0, 40, 32}, nullptr, false, 0);
        ExpectEveryRowOnce(out);
    }
    codec::UnregisterAllCodecs();
}

struct MethodCase {
    const char* key;
    const char* preset;
};

const MethodCase kRunCases[] = {
    {"lattixxl", "Generic"},
    {"lattixxl", "Photo - Soft"},  // through the unsharp-mask post-process
    {"lattixmax", "Generic"},
    {"lattixmax", "Graphics - Detailed"},
};

// WithPreset needs the concrete class to cast the clone to, so the key chooses it; both are
// returned as FilterGfxFilter.
std::unique_ptr<FilterGfxFilter> MakeMethod(const MethodCase& c)
{
    if (std::string(c.key) == "lattixxl")
        return WithPreset<FilterLattixXLMT>(c.key, c.preset);
    return WithPreset<FilterLattixMax>(c.key, c.preset);
}

std::string Describe(const MethodCase& c, int threads)
{
    return Describe(c.key, c.preset, threads);
}

TEST_F(LattixMethodsTest, RunsGiveTheRequestedSizeOnOneAndOnAllThreads)
{
    auto photo = LoadTestPhoto(24, 18);
    struct Size {
        int width, height;
    };
    // An enlargement, a change that widens but shortens (24 x 18 to 50 x 14), and a reduction.
    const Size sizes[] = {{61, 45}, {50, 14}, {12, 9}};
    for (const MethodCase& c : kRunCases) {
        // One thread and -1, which the test's name calls all threads.
        for (int threads : {1, -1}) {
            for (const Size& size : sizes) {
                SCOPED_TRACE(Describe(c, threads) + " to " + std::to_string(size.width) + " x " +
                             std::to_string(size.height));
                txFilterRegistry::SetWorkerThreadCount(threads);
                auto method = MakeMethod(c);
                MemoryAccessor out(size.width, size.height);
                method->Resample(photo.get(), {0, 0, 24, 18}, &out, {0, 0, size.width, size.height}, nullptr,
                                 false, 0);
                ExpectEveryRowOnce(out);
                // Something of the photo arrived: the picture is not black.
                int64_t sum = 0;
                for (int y = 0; y < size.height; ++y)
                    for (int x = 0; x < size.width; ++x)
                        sum += out.Get(x, y, 1);
                // A mean of channel 1 above 1000 out of 65535: any photo content passes, but a
                // black result fails.
                EXPECT_GT(sum / (size.width * size.height), 1000);
                // A finished run leaves progress reading idle.
                EXPECT_EQ(method->GetProgress(), 0.0f);
            }
        }
    }
}

// The thread count only shares the work out: every Lattix method gives the
// same bytes on one, two and eight threads, artificial detail and film
// grain included.
TEST_F(LattixMethodsTest, SameBytesOnOneTwoAndEightThreads)
{
    const MethodCase cases[] = {
        {"lattix", "Generic"},
        {"lattix", "Graphics - Regular"},
        {"lattixxl", "Generic"},
        {"lattixmax", "Generic"},
        {"lattixmax", "Reduce JPEG Artifacts - Medium"},
    };
    auto photo = LoadTestPhoto(26, 19);
    for (const MethodCase& c : cases) {
        std::vector<uint8_t> first;
        for (int threads : {1, 2, 8}) {
            SCOPED_TRACE(Describe(c, threads));
            // Both the registry's worker count and RowWorkers' default are set, so every method in
            // the list, Lattix included, runs on the same count.
            txFilterRegistry::SetWorkerThreadCount(threads);
            RowWorkers::SetDefaultCount(threads);
            std::unique_ptr<Filter> method(WithPreset<Filter>(c.key, c.preset));
            ASSERT_NE(method, nullptr);
            MemoryAccessor out(83, 61);
            method->Resample(photo.get(), {0.5f, 0, 25, 19}, &out, {0, 0, 83, 61}, nullptr, false, 0);
            if (first.empty())
                first = out.Data();
            else
                EXPECT_EQ(out.Data(), first);
        }
    }
    // Set back to 0 so later tests do not inherit the last count; TearDown resets the registry
    // count.
    RowWorkers::SetDefaultCount(0);
}

TEST_F(LattixMethodsTest, FlatImageStaysFlat)
{
    // Presets without artificial detail or film grain, which would add a
    // pattern on purpose.
    const MethodCase cases[] = {
        {"lattixxl", "Graphics"},
        {"lattixxl", "Text"},
        {"lattixmax", "Downsize"},
    };
    // 257 below is one 8-bit step in 16 bits, so rounding through 8 bits anywhere on the way still
    // passes.
    const int level = 23456;
    MemoryAccessor source(20, 16);
    source.Fill(level);
    for (const MethodCase& c : cases) {
        for (int threads : {1, -1}) {
            // 50 enlarges and 11 reduces the 20 x 16 source, both into squares, so the aspect
            // ratio changes as well.
            for (int size : {50, 11}) {
                SCOPED_TRACE(Describe(c, threads) + " to " + std::to_string(size));
                txFilterRegistry::SetWorkerThreadCount(threads);
                auto method = MakeMethod(c);
                MemoryAccessor out(size, size);
                method->Resample(&source, {0, 0, 20, 16}, &out, {0, 0, size, size}, nullptr, false, 0);
                ExpectEveryRowOnce(out);
                int worst = 0;
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x)
                        for (int ch = 0; ch < 3; ++ch)
                            worst = std::max(worst, std::abs(out.Get(x, y, ch) - level));
                EXPECT_LE(worst, 257) << "within one 8-bit level";
            }
        }
    }
}

// Each run case in turn, with a fresh method, on that many worker threads.
template <class Body>
void ForEachRunCase(int threads, const Body& body)
{
    // The count is set once for every case, and each case gets a fresh method so no state carries
    // over between them.
    txFilterRegistry::SetWorkerThreadCount(threads);
    for (const MethodCase& c : kRunCases) {
        SCOPED_TRACE(Describe(c, threads));
        auto method = MakeMethod(c);
        body(*method);
    }
}

// The whole source resized into the whole of out; stop is what the abort
// query is asked about in the run's place.
template <class Stop>
void ResampleWithStop(FilterGfxFilter& method, MemoryAccessor& source, MemoryAccessor& out, Stop& stop,
                      bool useCache = false, int32_t cacheKey = 0)
{
    // stop goes to Resample in the run's place and comes back to the installed abort query, which
    // must cast it back to the same type Stop.
    method.Resample(&source, {0, 0, float(source.GetWidth()), float(source.GetHeight())}, &out,
                    {0, 0, out.GetWidth(), out.GetHeight()}, reinterpret_cast<ResizeBase*>(&stop), useCache,
                    cacheKey);
}

// Each run case on one thread from the photo into 60 x 40, asked to stop
// once 20 rows have arrived; check looks at the destination afterwards.
template <class Check>
void ForEachRunStoppedHalfWay(MemoryAccessor& photo, bool useCache, int32_t cacheKey, const Check& check)
{
    // It stays installed after this returns; TearDown removes it.
    SetResizeAbortQuery(StopWhenEnoughRows);
    ForEachRunCase(1, [&](FilterGfxFilter& method) {
        MemoryAccessor out(60, 40);
        StopAfterRows stop{&out, 20};
        ResampleWithStop(method, photo, out, stop, useCache, cacheKey);
        check(out);
    });
}

TEST_F(LattixMethodsTest, StopRequestHalfWayEndsASingleThreadedRun)
{
    auto photo = LoadTestPhoto(24, 18);
    ForEachRunStoppedHalfWay(*photo, false, 0, [](const MemoryAccessor& out) {
        // Asked before every row: at most a row or two (a post-process
        // lags) beyond the request.
        EXPECT_GE(out.WrittenRows().size(), 20u);
        EXPECT_LE(out.WrittenRows().size(), 22u);
    });
}

struct StopCount {
    int answered = 0;
};

// Counts each ask and stops at the first, so a count of at least 1 shows the manager asked.
bool StopAtOnce(ResizeBase* run)
{
    ++reinterpret_cast<StopCount*>(run)->answered;
    return true;
}

TEST_F(LattixMethodsTest, StopRequestEndsAMultiThreadedRun)
{
    auto photo = LoadTestPhoto(24, 18);
    SetResizeAbortQuery(StopAtOnce);
    ForEachRunCase(4, [&](FilterGfxFilter& method) {
        // Large enough that the workers cannot be done before the manager
        // first asks.
        MemoryAccessor out(960, 720);
        StopCount stop;
        ResampleWithStop(method, *photo, out, stop);
        EXPECT_GE(stop.answered, 1);
        // 720 rows from an 18-row source is 40x. Writing fewer than all of them shows the stop
        // took effect.
        EXPECT_LT(out.WrittenRows().size(), 720u);
    });
}

TEST_F(LattixMethodsTest, AbortedPreviewCachesOnlyRowsThatArrived)
{
    // With unsharp masking the rows reach the destination a few rows after
    // the scaler made them; the cache must not take the missing ones.
    auto photo = LoadTestPhoto(24, 18);
    // Any key will do, as long as the stopped run and the Lookup below use the same one.
    const int32_t key = 0x5eed;
    ForEachRunStoppedHalfWay(*photo, true, key, [key](const MemoryAccessor& out) {
        std::set<int> written(out.WrittenRows().begin(), out.WrittenRows().end());
        MemoryAccessor again(60, 40);
        // Lookup fills again and returns how many rows from the top it holds. Each of those rows
        // must have really arrived and must match in channel 0.
        const int32_t cached = Filter::GetPreviewCache()->Lookup(&again, {0, 0}, key);
        EXPECT_GT(cached, 0);
        for (int y = 0; y < cached; ++y) {
            ASSERT_TRUE(written.count(y)) << y;
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ(again.Get(x, y, 0), out.Get(x, y, 0)) << x << "," << y;
        }
    });
}

}  // namespace
