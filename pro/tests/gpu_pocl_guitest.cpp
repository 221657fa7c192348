// The GPU speed optimisation for real, on whatever OpenCL platform the
// machine has (a processor device such as PoCL stands in for a GPU through
// the processor-device switch): the start-up offer, a whole run that
// stores a consistent record, a cancelled run that keeps the classes it
// measured, and a run that does not finish over a stored verdict, which
// leaves that as it was. Skipped without any OpenCL platform.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/simplebook.h>
#include <wx/stattext.h>

#include "app/lattixapp.h"
#include "common/benchmarkmeasure.h"
#include "common/gpubenchmarkinfo.h"
#include "gfxlib/openclcontext.h"
#include "gfxlib/openclnetwork.h"
#include "guitest/guitest.h"
#include "panels/gpubenchmarkdialog.h"
#include "panels/gpubenchmarkpages.h"
#include "panels/gpudevice.h"
#include "panels/gpuoptimization.h"
#include "support/benchmarkrecord.h"
#include "support/programend.h"
#include "support/realframe.h"
#include "support/wizardscript.h"
#include "support/testenv.h"

namespace {

using guitest::DialogStep;
using protest::Wizard;

// One start of the application.
struct AppRun : protest::ProgramRun {
    AppRun() : protest::ProgramRun([] { return new Txp2App; }, {}) {}
};

// The real measurements on the device, with short network timings and the
// batch-size search ending at 256, so that every class measures one narrow
// width: a whole run takes seconds instead of many minutes.
class BoundedMeasurements : public DeviceBenchmarkMeasurements {
public:
    static constexpr int32_t kLargestBatch = 256;
    BoundedMeasurements() : DeviceBenchmarkMeasurements(20, gfx::CreateOpenCLNetworkAnyDevice) {}
    NetworkTiming TimeDeviceNetwork(int32_t batchSize, int32_t chunk) override
    {
        if (batchSize > kLargestBatch)
            return {};
        return DeviceBenchmarkMeasurements::TimeDeviceNetwork(batchSize, chunk);
    }
};

DialogStep Click(int page, wxWindowID id)
{
    return protest::ClickOnPage(page, id);
}

using benchrecord::DeviceKey;

struct PoclFixture : testing::Test {
    commontest::ScopedConfigHome home;
    int offers = 0;
    guitest::DialogDriver hook{[this](wxDialog& dialog) -> guitest::DialogPlan {
        if (!dynamic_cast<BenchmarkDialog*>(&dialog))
            return m_answer;
        ++offers;
        if (m_answer != wxID_NONE)
            return m_answer;
        return guitest::DialogPlan::Show(std::exchange(wizardSteps, {}));
    }};
    int m_answer = wxID_NONE;  // shown, for the steps to drive
    std::vector<DialogStep> wizardSteps;

    void SetUp() override
    {
        gfx::OpenCLContext context;
        if (!gfx::IsOpenCLPresent() || context.GetPlatformCount() == 0)
            FAIL() << "no OpenCL platform on this machine" << " (scripts/install-deps.sh --tests and the build provide it)";
    }
    void TearDown() override
    {
        SetProcessorDeviceAllowed(false);
        SetBenchmarkMeasurementsMaker(nullptr);
        SetCurrentDeviceBenchmarkInfo(nullptr);
    }
    // Starts the application and lets its start-up tasks run, the
    // processor device allowed.
    void StartAndRunTasks(AppRun& run)
    {
        ASSERT_TRUE(run.Start());
        // After the engine's start-up, which installs its own device network.
        SetProcessorDeviceAllowed(true);
        SetBenchmarkMeasurementsMaker([] { return std::make_unique<BoundedMeasurements>(); });
        guitest::Pump(100);
    }
};

TEST_F(PoclFixture, FirstStartRunsTheOptimisationAndTheNextDoesNotAsk)
{
    const wxString key = DeviceKey();
    ASSERT_FALSE(key.empty());
    wxString title;
    wxString question;
    wxString log;
    const auto started = std::chrono::steady_clock::now();
    {
        wizardSteps = {guitest::WaitShown(), guitest::Screenshot("startup_wizard_question"),
                       guitest::Do("read the question",
                                   [&](wxDialog&) {
                                       title = Wizard()->GetTitle();
                                       auto* page = dynamic_cast<QuestionPanel*>(Wizard()->GetBook()->GetPage(0));
                                       question = page->GetText()->GetLabel();
                                   }),
                       Click(0, wxID_YES), Click(1, wxID_YES), protest::WaitForPage(BenchmarkDialog::kBenchmarkPage),
                       guitest::Do("read the log", [&](wxDialog&) { log = Wizard()->GetBenchmarkPage()->GetLogPage(); }),
                       guitest::Screenshot("startup_wizard_running")};
        AppRun run;
        StartAndRunTasks(run);
        EXPECT_TRUE(hook.Finished());
        EXPECT_EQ(Wizard(), nullptr);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("start-up with a whole optimisation run: %.1f s\n", seconds);
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(title, "GPU Speed Optimization");
    question.Replace("\n", " ");
    EXPECT_TRUE(question.StartsWith("By optimizing once, Tarvex Pro 5 will permanently perform up to 5 times"))
        << question;
    EXPECT_TRUE(question.Contains("optimize Tarvex Pro 5 for this computer now?")) << question;
    EXPECT_TRUE(log.StartsWith("<h3>Checking the GPU Speed</h3>")) << log;

    // The stored record hangs together.
    GpuBenchmarkInfo stored(key);
    std::printf("stored: supported %d, batch sizes %d..%d, ratio %g\n", stored.GetSupported(),
                stored.GetMinimalParallelism(), stored.GetOptimalParallelism(), stored.GetSpeedRatio());
    ASSERT_TRUE(stored.GetSupported() == 1 || stored.GetSupported() == 2) << stored.GetSupported();
    EXPECT_TRUE(stored.IsComplete());
    EXPECT_EQ(stored.GetUse(), stored.GetSupported() == 2);
    EXPECT_GT(stored.GetOptimalParallelism(), 0);
    EXPECT_LE(stored.GetOptimalParallelism(), BoundedMeasurements::kLargestBatch);
    EXPECT_LE(stored.GetMinimalParallelism(), stored.GetOptimalParallelism());
    bool classPaysOff = false;
    for (int scale : BenchmarkScaleClasses) {
        if (stored.GetSupported() == 2) {
            EXPECT_GE(stored.GetOptimalLattixMaxWidth(scale, false), 128) << scale;
            EXPECT_LE(stored.GetMinimalLattixMaxWidth(scale, false), stored.GetOptimalLattixMaxWidth(scale, false));
        }
        classPaysOff = classPaysOff || stored.GetSpeedRatioForScale(scale, false) > 1.1f;
    }
    EXPECT_EQ(stored.GetSupported() == 2, classPaysOff);

    // Answered: the next start leaves the user alone. An offer all the same
    // is declined at once, so it fails the count instead of waiting.
    offers = 0;
    m_answer = BenchmarkDialog::kDeclined;
    {
        AppRun run;
        StartAndRunTasks(run);
    }
    EXPECT_EQ(offers, 0);
}

// A run cancelled after the first scale class keeps that class stored; the
// record counts as not tested, so the next start asks again.
TEST_F(PoclFixture, CancelledRunKeepsTheClassesMeasured)
{
    const wxString key = DeviceKey();
    ASSERT_FALSE(key.empty());
    {
        // The network search of an earlier run, with batch sizes that keep
        // every width search to one width.
        GpuBenchmarkInfo record(key);
        record.SetOptimalParallelism(256);
        record.SetMinimalParallelism(64);
        record.SetSpeedRatio(2.0);
        record.Save();
    }
    const int firstClass = BenchmarkScaleClasses[0];
    {
        wizardSteps = {Click(0, wxID_YES), Click(1, wxID_YES),
                       guitest::WaitUntil("the first class measured",
                                          [&](wxDialog&) { return protest::ClassMeasured(firstClass); }),
                       Click(2, wxID_CANCEL)};
        AppRun run;
        StartAndRunTasks(run);
        EXPECT_TRUE(hook.Finished());
        EXPECT_EQ(Wizard(), nullptr);
    }
    EXPECT_EQ(offers, 1);
    GpuBenchmarkInfo stored(key);
    EXPECT_EQ(stored.GetSupported(), -1);
    EXPECT_FALSE(stored.IsComplete());
    EXPECT_FALSE(stored.GetUse());
    EXPECT_EQ(stored.GetOptimalLattixMaxWidth(firstClass, false), 128);
    EXPECT_GT(stored.GetSpeedRatioForScale(firstClass, false), 0.0f);
    EXPECT_EQ(stored.GetOptimalParallelism(), 256);

    // Not tested yet: asked again (and declined this time).
    offers = 0;
    m_answer = 0;
    {
        AppRun run;
        StartAndRunTasks(run);
    }
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(GpuBenchmarkInfo(key).GetOptimalLattixMaxWidth(firstClass, false), 128);
}

// A record that holds a verdict (here one whose figures for four classes
// are gone, so that the start-up offers the optimisation) is replaced only
// by a finished run: a run that is cancelled or ended leaves it as it was,
// text for text, the classes it measured meanwhile dropped.
TEST_F(PoclFixture, ARunThatDoesNotFinishLeavesAStoredVerdictAsItWas)
{
    const wxString key = DeviceKey();
    ASSERT_FALSE(key.empty());
    const std::vector<int> fourClasses = {151, 200, 349, 350};
    const int firstClass = BenchmarkScaleClasses[0];
    std::unique_ptr<protest::ProgramEnd> end;
    struct Case {
        const char* way;
        DialogStep last;
    };
    const Case cases[] = {
        {"Cancel during the run", Click(2, wxID_CANCEL)},
        {"the end during the run", protest::TheEnd(end)},
    };
    const std::string file = benchrecord::CommonFile(home.Root());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        std::remove(file.c_str());
        ASSERT_TRUE(benchrecord::WriteFinishedRecord(home.Root(), key, fourClasses));
        const std::string settings = commontest::ReadWholeFile(file);
        const std::string header = benchrecord::RecordHeader(settings);
        const std::string before = benchrecord::RecordText(settings, header);
        ASSERT_FALSE(before.empty());
        offers = 0;
        m_answer = wxID_NONE;
        wizardSteps = {Click(0, wxID_YES), Click(1, wxID_YES),
                       guitest::WaitUntil("a class measured",
                                          [&](wxDialog&) { return protest::ClassMeasured(firstClass); }),
                       guitest::Screenshot("startup_wizard_over_a_stored_verdict"), c.last};
        {
            AppRun run;
            StartAndRunTasks(run);
            end.reset();
            EXPECT_TRUE(hook.Finished());
            EXPECT_EQ(Wizard(), nullptr);
            const GpuBenchmarkInfo* current = GetCurrentDeviceBenchmarkInfo();
            ASSERT_NE(current, nullptr);
            EXPECT_EQ(current->GetSupported(), 2);
            EXPECT_TRUE(current->GetUse());
            EXPECT_EQ(current->GetOptimalLattixMaxWidth(firstClass, false), 0);
        }
        EXPECT_EQ(offers, 1);
        EXPECT_EQ(benchrecord::RecordText(commontest::ReadWholeFile(file), header), before);
        SetCurrentDeviceBenchmarkInfo(nullptr);
    }
}

}  // namespace
