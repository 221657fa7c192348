// The Processing page and the GPU optimisation flow on a stand-in device:
// what the page shows for each record, what the user's choices store, the
// wizard's offer at start-up and from the page, and the record set aside
// while the page's wizard runs.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/fileconf.h>
#include <wx/notebook.h>
#include <wx/simplebook.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "basalt/settings.h"
#include "app/txappservices.h"
#include "common/benchmarkmeasure.h"
#include "common/gpubenchmarkinfo.h"
#include "guitest/guitest.h"
#include "panels/cpuprefspage.h"
#include "panels/gpubenchmarkdialog.h"
#include "panels/gpubenchmarkpages.h"
#include "panels/gpudevice.h"
#include "panels/gpuoptimization.h"
#include "panels/prefspages.h"
#include "panels/processingcontrols.h"
#include "support/benchmarkrecord.h"
#include "support/programend.h"
#include "support/wizardscript.h"
#include "support/workgate.h"
#include "support/testenv.h"

namespace {

using guitest::DialogStep;
using protest::TheEnd;
using protest::Wizard;

const char kKey[] = "Test Platform-Test GPU";

// The application's OpenCL answers, chosen by the test.
class StandInApp : public TxAppServices {
public:
    StandInApp() { basalt::SetAppServices(this); }
    ~StandInApp() override { basalt::SetAppServices(nullptr); }
    int GetProductId() const override { return 13; }
    wxString GetProductSettingsName() const override { return "Tarvex Engine Test"; }
    bool InitOpenCL() override { return hasDevice; }
    bool HasOpenCLContext() const override { return hasDevice; }
    wxString GetOpenCLDeviceKey() override { return hasDevice ? kKey : ""; }
    wxString GetOpenCLDeviceName() override { return hasDevice ? "Test GPU" : ""; }

    bool hasDevice = true;
};

// Timings of a device slower than the processor at every batch size.
class SlowDevice : public BenchmarkMeasurements {
public:
    NetworkTiming TimeProcessorNetwork() override { return {NetworkTiming::kTimed, 1.0}; }
    NetworkTiming TimeDeviceNetwork(int32_t, int32_t) override { return {NetworkTiming::kTimed, 2.0}; }
    double MeasureLattixMax(gfx::GfxFilter*, BenchmarkFilterHost*, int32_t, int32_t, int32_t, int32_t, double,
                            uint8_t) override
    {
        return 1.0;
    }
};

// Timings of a device faster than the processor, each held at the test's
// gate, so that a run is still measuring when the test cancels or ends it,
// however fast the machine.
class PacedFasterDevice : public BenchmarkMeasurements {
public:
    explicit PacedFasterDevice(std::shared_ptr<protest::WorkGate> gate) : m_gate(std::move(gate)) {}
    NetworkTiming TimeProcessorNetwork() override { return Pace({NetworkTiming::kTimed, 1.0}); }
    NetworkTiming TimeDeviceNetwork(int32_t, int32_t) override { return Pace({NetworkTiming::kTimed, 0.25}); }
    double MeasureLattixMax(gfx::GfxFilter*, BenchmarkFilterHost*, int32_t, int32_t, int32_t, int32_t, double,
                            uint8_t useDevice) override
    {
        Pace({});
        return useDevice ? 4.0 : 1.0;
    }

private:
    NetworkTiming Pace(NetworkTiming timing)
    {
        m_gate->Pass();
        return timing;
    }

    std::shared_ptr<protest::WorkGate> m_gate;
};

void StoreRecord(int supported, bool use)
{
    GpuBenchmarkInfo record(kKey);
    record.SetSupported(supported);
    record.SetUse(use);
    record.SetOptimalParallelism(1024);
    record.SetMinimalParallelism(256);
    record.SetSpeedRatio(2.0);
    for (int scale : BenchmarkScaleClasses) {
        record.SetOptimalLattixMaxWidth(scale, 512);
        record.SetMinimalLattixMaxWidth(scale, 256);
        record.SetSpeedRatioForScale(scale, supported == 2 ? 1.5 : 0.9);
    }
    record.Save();
}

DialogStep Click(int page, wxWindowID id)
{
    return protest::ClickOnPage(page, id);
}

struct FlowFixture : testing::Test {
    commontest::ScopedConfigHome home;
    StandInApp app;
    wxDialog* dialog = nullptr;
    txCpuPrefsPanel* page = nullptr;
    // What the modal dialogs were: the wizard's title, a plain dialog's text.
    std::vector<wxString> shown;
    int answer = 0;
    std::unique_ptr<guitest::DialogDriver> hook;
    std::vector<DialogStep> wizardSteps;  // for a shown wizard
    std::shared_ptr<protest::WorkGate> gate;  // where the paced device's measurements wait

    // Runs measure on the paced device, held at a new, closed gate.
    void UsePacedDevice()
    {
        gate = std::make_shared<protest::WorkGate>();
        SetBenchmarkMeasurementsMaker([g = gate] { return std::make_unique<PacedFasterDevice>(g); });
    }
    // No measurement gave up waiting at the gate.
    void ExpectGateOpenedInTime(const std::string& opener)
    {
        EXPECT_FALSE(gate->GaveUp()) << "the step \"" << opener << "\" did not open the gate in time";
    }
    DialogStep WaitUntilMeasuring()
    {
        return guitest::WaitUntil("the run measuring", [this](wxDialog&) { return gate->Arrived() > 0; });
    }
    // A step that lets the held run go on to its end.
    DialogStep LetTheRunGo()
    {
        return guitest::Do("let the run go", [this](wxDialog&) { gate->Open(); });
    }
    // The step asks the run to stop; once the wizard has the request, the
    // held measurement goes on, so the run can see it and end.
    DialogStep StopsTheHeldRun(DialogStep step)
    {
        auto poll = step.poll;
        step.poll = [this, poll](wxDialog& d) {
            const bool done = poll(d);
            BenchmarkDialog* wizard = Wizard();
            if (!wizard || wizard->GetBenchmarkPage()->IsCancelRequested())
                gate->Open();
            return done;
        };
        return step;
    }

    void SetUp() override { SetCurrentDeviceBenchmarkInfo(nullptr); }
    void TearDown() override
    {
        hook.reset();
        if (dialog)
            dialog->Destroy();
        guitest::Pump(30);
        SetCurrentDeviceBenchmarkInfo(nullptr);
        SetBenchmarkMeasurementsMaker(nullptr);
    }
    // Records each modal dialog and ends it with the answer (wxID_NONE:
    // shown, the wizard driven by wizardSteps).
    void Answer(int with)
    {
        answer = with;
        hook = std::make_unique<guitest::DialogDriver>([this](wxDialog& d) -> guitest::DialogPlan {
            if (auto* wizard = dynamic_cast<BenchmarkDialog*>(&d)) {
                shown.push_back(wizard->GetTitle());
                if (answer == wxID_NONE)
                    return guitest::DialogPlan::Show(std::exchange(wizardSteps, {}));
            } else if (auto* text = dynamic_cast<wxStaticText*>(d.FindWindowByName("staticText", &d))) {
                shown.push_back(text->GetLabel());
            }
            return answer;
        });
    }
    // The page on the preferences' notebook, as the dialog shows it.
    void MakePage()
    {
        dialog = new wxDialog(nullptr, wxID_ANY, "Preferences", wxPoint(30, 30), wxDefaultSize,
                              wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
        auto* notebook = new wxNotebook(dialog, wxID_ANY);
        page = static_cast<txCpuPrefsPanel*>(CreateProcessingPrefsPage(notebook));
        notebook->AddPage(page, "Processing", true);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(notebook, 1, wxEXPAND);
        dialog->SetSizerAndFit(sizer);
        dialog->SetSize(wxSize(std::max(dialog->GetSize().x, 560), dialog->GetSize().y));
        dialog->Show();
        ASSERT_TRUE(guitest::WaitFor([&] { return page->IsShownOnScreen(); }, 30000)) << "show the page";
        guitest::Pump(50);
    }
    bool BadgeShown() const { return page->GetBadge()->IsShownOnScreen(); }
};

TEST_F(FlowFixture, FasterDeviceShowsItsUseTheBadgeAndTheDevice)
{
    StoreRecord(2, true);
    MakePage();
    guitest::SaveShot(guitest::Screenshot(dialog, true), "processing_page");
    EXPECT_TRUE(page->GetUseGpuCheckBox()->IsEnabled());
    EXPECT_TRUE(page->GetUseGpuCheckBox()->GetValue());
    EXPECT_TRUE(BadgeShown());
    EXPECT_EQ(page->GetBadge()->GetBitmap().GetWidth(), 118);
    EXPECT_TRUE(page->GetDeviceLabel()->IsShownOnScreen());
    EXPECT_EQ(page->GetDeviceLabel()->GetLabel(), "Test GPU");
    ASSERT_NE(GetCurrentDeviceBenchmarkInfo(), nullptr);
    EXPECT_EQ(GetCurrentDeviceBenchmarkInfo()->GetDeviceKey(), kKey);

    // The user turns GPU use off; OK stores it.
    ASSERT_TRUE(guitest::ClickUntil(page->GetUseGpuCheckBox(), [&] { return !page->GetUseGpuCheckBox()->GetValue(); },
                                    "untick Use GPU"));
    EXPECT_TRUE(GpuBenchmarkInfo(kKey).GetUse());
    page->SaveSettings();
    GpuBenchmarkInfo stored(kKey);
    EXPECT_FALSE(stored.GetUse());
    EXPECT_EQ(stored.GetSupported(), 2);
}

// OK stores what the person changed on the page and nothing more: the
// device's record stays as it was, text for text, whatever it holds (a
// record without some classes' figures included), but for the use of the
// GPU when the box was turned.
TEST_F(FlowFixture, OkStoresOnlyWhatThePersonChanged)
{
    const std::vector<int> fourClasses = {151, 200, 349, 350};
    struct Case {
        const char* what;
        std::function<void()> store;
        bool untick;  // the person turns GPU use off
    };
    const Case cases[] = {
        {"a finished record", [&] { ASSERT_TRUE(benchrecord::WriteFinishedRecord(home.Root(), kKey)); }, false},
        {"four classes' figures missing",
         [&] { ASSERT_TRUE(benchrecord::WriteFinishedRecord(home.Root(), kKey, fourClasses)); }, false},
        {"four classes' figures missing, GPU use turned off",
         [&] { ASSERT_TRUE(benchrecord::WriteFinishedRecord(home.Root(), kKey, fourClasses)); }, true},
        // The box is off and cannot be turned: the stored wish stays.
        {"a slower device's record that asks for use", [] { StoreRecord(1, true); }, false},
    };
    const std::string file = benchrecord::CommonFile(home.Root());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(file.c_str());
        c.store();
        const std::string settings = commontest::ReadWholeFile(file);
        const std::string header = benchrecord::RecordHeader(settings);
        std::string expected = benchrecord::RecordText(settings, header);
        ASSERT_NE(expected.find("\nUse=1\n"), std::string::npos) << expected;
        if (c.untick)
            expected.replace(expected.find("\nUse=1\n"), 7, "\nUse=0\n");
        MakePage();
        if (c.untick) {
            ASSERT_TRUE(guitest::ClickUntil(page->GetUseGpuCheckBox(),
                                            [&] { return !page->GetUseGpuCheckBox()->GetValue(); },
                                            "untick Use GPU"));
            guitest::SaveShot(guitest::Screenshot(dialog, true), "processing_page_figures_missing_unticked");
        }
        page->SaveSettings();
        EXPECT_EQ(benchrecord::RecordText(commontest::ReadWholeFile(file), header), expected);
        ASSERT_NE(GetCurrentDeviceBenchmarkInfo(), nullptr);
        EXPECT_EQ(GetCurrentDeviceBenchmarkSnapshot()->GetUse(), !c.untick);
        dialog->Destroy();
        dialog = nullptr;
        SetCurrentDeviceBenchmarkInfo(nullptr);
    }
}

TEST_F(FlowFixture, SlowerOrUntestedDeviceCannotBeUsed)
{
    for (int supported : {1, -1}) {
        SCOPED_TRACE(supported);
        if (supported != -1)
            StoreRecord(supported, true);
        MakePage();
        EXPECT_FALSE(page->GetUseGpuCheckBox()->IsEnabled());
        EXPECT_FALSE(page->GetUseGpuCheckBox()->GetValue());
        EXPECT_FALSE(BadgeShown());
        EXPECT_TRUE(page->GetDeviceLabel()->IsShownOnScreen());
        dialog->Destroy();
        dialog = nullptr;
        SetCurrentDeviceBenchmarkInfo(nullptr);
    }
}

TEST_F(FlowFixture, WithoutADeviceTheButtonTellsTheCardIsNotSupported)
{
    app.hasDevice = false;
    MakePage();
    guitest::SaveShot(guitest::Screenshot(dialog, true), "processing_page_no_opencl");
    EXPECT_FALSE(page->GetUseGpuCheckBox()->IsEnabled());
    EXPECT_FALSE(page->GetUseGpuCheckBox()->GetValue());
    EXPECT_FALSE(BadgeShown());
    EXPECT_FALSE(page->GetDeviceLabel()->IsShown());
    EXPECT_EQ(GetCurrentDeviceBenchmarkInfo(), nullptr);

    Answer(wxID_OK);
    ASSERT_TRUE(guitest::ClickUntil(page->GetOptimizeButton(), [&] { return !shown.empty(); }, "click Optimize"));
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], GpuNotSupportedText());
    EXPECT_EQ(GetCurrentDeviceBenchmarkInfo(), nullptr);
}

// The page's wizard measures from scratch on a fresh record; declining it
// brings back the record that was current before, untouched.
TEST_F(FlowFixture, DecliningThePagesWizardKeepsThePreviousRecord)
{
    StoreRecord(2, true);
    MakePage();
    GpuBenchmarkInfo* before = GetCurrentDeviceBenchmarkInfo();
    ASSERT_NE(before, nullptr);
    Answer(0);
    ASSERT_TRUE(guitest::ClickUntil(page->GetOptimizeButton(), [&] { return !shown.empty(); }, "click Optimize"));
    guitest::Pump(30);
    EXPECT_EQ(shown[0], "GPU Speed Optimization");
    EXPECT_EQ(GetCurrentDeviceBenchmarkInfo(), before);
    EXPECT_EQ(before->GetSupported(), 2);
    EXPECT_TRUE(page->GetUseGpuCheckBox()->IsEnabled());
    EXPECT_TRUE(page->GetUseGpuCheckBox()->GetValue());
    EXPECT_TRUE(BadgeShown());
    GpuBenchmarkInfo stored(kKey);
    EXPECT_EQ(stored.GetSupported(), 2);
    EXPECT_TRUE(stored.IsComplete());
}

// A finished run from the page that found the GPU not faster: the wizard
// says so on its last page, and the check box is off and disabled at once
// while the badge stays until the page is built again.
TEST_F(FlowFixture, FinishedRunFromThePageThatFoundNoGainDisablesGpuUse)
{
    StoreRecord(2, true);
    MakePage();
    SetBenchmarkMeasurementsMaker([] { return std::make_unique<SlowDevice>(); });
    Answer(wxID_NONE);
    wxString lastPage;
    wizardSteps = {Click(0, wxID_YES), Click(1, wxID_YES), protest::WaitForPage(BenchmarkDialog::kUnsupportedPage),
                   guitest::Do("read the last page",
                               [&](wxDialog&) {
                                   auto* panel = dynamic_cast<UnSupportedPanel*>(Wizard()->GetBook()->GetPage(3));
                                   lastPage = panel->GetText()->GetLabel();
                               }),
                   Click(3, wxID_OK)};
    // The wizard runs inside the click's handling, so its end is the state.
    ASSERT_TRUE(guitest::ClickUntil(page->GetOptimizeButton(), [&] { return hook->Shown() > 0 && !Wizard(); },
                                    "click Optimize"));
    EXPECT_TRUE(hook->Finished());
    guitest::Pump(30);
    EXPECT_EQ(lastPage, GpuNotSupportedText());
    EXPECT_FALSE(page->GetUseGpuCheckBox()->IsEnabled());
    EXPECT_FALSE(page->GetUseGpuCheckBox()->GetValue());
    EXPECT_TRUE(BadgeShown());
    GpuBenchmarkInfo stored(kKey);
    EXPECT_EQ(stored.GetSupported(), 1);
    EXPECT_FALSE(stored.GetUse());
    EXPECT_TRUE(stored.IsComplete());
    ASSERT_NE(GetCurrentDeviceBenchmarkInfo(), nullptr);
    EXPECT_EQ(GetCurrentDeviceBenchmarkInfo()->GetSupported(), 1);
}


std::string CommonSettingsText(const commontest::ScopedConfigHome& home)
{
    return commontest::ReadWholeFile(home.ConfigDir() + "/Quorvane/Common.conf");
}

// The device's stored record is replaced only by a run that finished: every
// other way out of the page's wizard leaves the settings as they were, text
// for text, and the page shows the record it showed before.
TEST_F(FlowFixture, OnlyAFinishedRunReplacesTheStoredRecord)
{
    struct Case {
        const char* way;
        std::vector<DialogStep> steps;
        bool finished;
    };
    std::unique_ptr<protest::ProgramEnd> end;
    const Case cases[] = {
        {"No on the question", {Click(0, wxID_NO)}, false},
        {"Yes, Back, then No", {Click(0, wxID_YES), Click(1, wxID_NO), Click(0, wxID_NO)}, false},
        {"the close box, then No",
         {guitest::WaitShown(), guitest::Do("the close box", [](wxDialog& d) { d.Close(); }), Click(0, wxID_NO)},
         false},
        {"the end on the question", {guitest::WaitShown(), TheEnd(end)}, false},
        {"the end on the preparation page", {Click(0, wxID_YES), protest::WaitForPage(1), TheEnd(end)}, false},
        {"the end during the run",
         {Click(0, wxID_YES), Click(1, wxID_YES), WaitUntilMeasuring(), StopsTheHeldRun(TheEnd(end))},
         false},
        {"Cancel during the run",
         {Click(0, wxID_YES), Click(1, wxID_YES), WaitUntilMeasuring(), StopsTheHeldRun(Click(2, wxID_CANCEL))},
         false},
        {"a run that finishes", {Click(0, wxID_YES), Click(1, wxID_YES), LetTheRunGo()}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        StoreRecord(2, true);
        // Text the program would keep as it is, beside the figures.
        {
            wxFileConfig* store = basalt::GetCommonConfig();
            ASSERT_NE(store, nullptr);
            store->Write(GpuBenchmarkInfo::GroupOf(kKey) + "/SpeedRatio", "0131072");
            basalt::ReleaseCommonConfig();
        }
        const std::string before = CommonSettingsText(home);
        MakePage();
        GpuBenchmarkInfo* shownBefore = GetCurrentDeviceBenchmarkInfo();
        UsePacedDevice();
        Answer(wxID_NONE);
        wizardSteps = c.steps;
        ASSERT_TRUE(guitest::ClickUntil(page->GetOptimizeButton(), [&] { return hook->Shown() > 0 && !Wizard(); },
                                        "click Optimize"));
        EXPECT_TRUE(hook->Finished());
        ExpectGateOpenedInTime(c.steps.back().name);
        end.reset();
        guitest::Pump(30);
        // The preferences are then cancelled: nothing more is saved.
        const std::string after = CommonSettingsText(home);
        const GpuBenchmarkInfo stored(kKey);
        if (c.finished) {
            EXPECT_NE(after, before);
            EXPECT_TRUE(stored.IsComplete());
            EXPECT_EQ(stored.GetSupported(), 2);
            EXPECT_DOUBLE_EQ(stored.GetSpeedRatioForScale(BenchmarkScaleClasses[0], false), 4.0);
            ASSERT_NE(GetCurrentDeviceBenchmarkInfo(), nullptr);
            EXPECT_NE(GetCurrentDeviceBenchmarkInfo(), shownBefore);
        } else {
            EXPECT_EQ(after, before);
            const GpuBenchmarkInfo* current = GetCurrentDeviceBenchmarkInfo();
            EXPECT_EQ(current, shownBefore);
            EXPECT_EQ(current ? current->GetSupported() : 0, 2);
            EXPECT_TRUE(page->GetUseGpuCheckBox()->IsEnabled());
            EXPECT_TRUE(page->GetUseGpuCheckBox()->GetValue());
        }
        EXPECT_TRUE(BadgeShown());
        hook.reset();
        dialog->Destroy();
        dialog = nullptr;
        guitest::Pump(30);
        SetCurrentDeviceBenchmarkInfo(nullptr);
        wxRemoveFile(wxString::FromUTF8(home.ConfigDir() + "/Quorvane/Common.conf"));
    }
}

// On the last page the run has finished: the program's end closes the
// wizard as its close box does, and the record the run found stays.
TEST_F(FlowFixture, TheEndOnTheNotSupportedPageKeepsTheFinishedRunsRecord)
{
    StoreRecord(2, true);
    MakePage();
    SetBenchmarkMeasurementsMaker([] { return std::make_unique<SlowDevice>(); });
    Answer(wxID_NONE);
    std::unique_ptr<protest::ProgramEnd> end;
    wizardSteps = {Click(0, wxID_YES), Click(1, wxID_YES), protest::WaitForPage(BenchmarkDialog::kUnsupportedPage),
                   TheEnd(end)};
    ASSERT_TRUE(guitest::ClickUntil(page->GetOptimizeButton(), [&] { return hook->Shown() > 0 && !Wizard(); },
                                    "click Optimize"));
    EXPECT_TRUE(hook->Finished());
    end.reset();
    guitest::Pump(30);
    const GpuBenchmarkInfo stored(kKey);
    EXPECT_EQ(stored.GetSupported(), 1);
    EXPECT_TRUE(stored.IsComplete());
    EXPECT_FALSE(page->GetUseGpuCheckBox()->IsEnabled());
}

// A start-up run cancelled over nothing stored keeps the classes it
// measured, for the next run to go on from; over a stored verdict (one
// whose figures for four classes are gone, so that it is offered) it
// leaves the verdict as it was, text for text.
TEST_F(FlowFixture, ACancelledStartUpRunKeepsWhatItMeasuredOnlyWhereNoVerdictWasStored)
{
    const int firstClass = BenchmarkScaleClasses[0];
    const std::string file = benchrecord::CommonFile(home.Root());
    for (const bool verdict : {true, false}) {
        SCOPED_TRACE(verdict ? "a verdict with figures missing" : "nothing stored");
        std::remove(file.c_str());
        if (verdict) {
            ASSERT_TRUE(benchrecord::WriteFinishedRecord(home.Root(), kKey, {151, 200, 349, 350}));
        }
        const std::string settings = commontest::ReadWholeFile(file);
        const std::string before = benchrecord::RecordText(settings, benchrecord::RecordHeader(settings));
        UsePacedDevice();
        Answer(wxID_NONE);
        // Measurements pass one at a time until the first class is in, then
        // the run waits for the cancel.
        wizardSteps = {Click(0, wxID_YES), Click(1, wxID_YES),
                       guitest::WaitUntil("the first class measured",
                                          [&](wxDialog&) {
                                              if (protest::ClassMeasured(firstClass))
                                                  return true;
                                              gate->LetOneThrough();
                                              return false;
                                          }),
                       StopsTheHeldRun(Click(2, wxID_CANCEL))};
        const std::string opener = wizardSteps.back().name;
        SetCurrentDeviceBenchmarkInfo(nullptr);
        RunStartupGpuOptimization(nullptr);
        EXPECT_TRUE(hook->Finished());
        ExpectGateOpenedInTime(opener);
        const GpuBenchmarkInfo stored(kKey);
        if (verdict) {
            const std::string settingsAfter = commontest::ReadWholeFile(file);
            EXPECT_EQ(benchrecord::RecordText(settingsAfter, benchrecord::RecordHeader(settingsAfter)), before);
        } else {
            EXPECT_EQ(stored.GetSupported(), -1);
            EXPECT_FALSE(stored.GetUse());
            EXPECT_NE(stored.GetOptimalLattixMaxWidth(firstClass, false), 0);
        }
        ASSERT_NE(GetCurrentDeviceBenchmarkInfo(), nullptr);
        EXPECT_EQ(GetCurrentDeviceBenchmarkInfo()->GetSupported(), stored.GetSupported());
        EXPECT_EQ(GetCurrentDeviceBenchmarkInfo()->GetOptimalLattixMaxWidth(firstClass, false),
                  stored.GetOptimalLattixMaxWidth(firstClass, false));
        hook.reset();
    }
}

TEST_F(FlowFixture, StartUpOffersTheWizardUntilTheRecordIsComplete)
{
    struct Case {
        bool device;
        int stored;  // 0: nothing stored
        size_t offers;
    };
    const Case cases[] = {{false, 0, 0}, {true, 0, 1}, {true, -1, 1}, {true, 1, 0}, {true, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "device " << c.device << " stored " << c.stored);
        app.hasDevice = c.device;
        {
            GpuBenchmarkInfo record(kKey);
            record.Reset();
            record.Save();
        }
        if (c.stored > 0)
            StoreRecord(c.stored, c.stored == 2);
        // Declined, then the next start: asked again while not tested.
        shown.clear();
        Answer(0);
        for (int start = 0; start < 2; ++start) {
            SetCurrentDeviceBenchmarkInfo(nullptr);
            RunStartupGpuOptimization(nullptr);
        }
        EXPECT_EQ(shown.size(), 2 * c.offers);
        EXPECT_EQ(GetCurrentDeviceBenchmarkInfo() != nullptr, c.device);
        if (c.stored <= 0) {
            EXPECT_EQ(GpuBenchmarkInfo(kKey).GetSupported(), -1);
        }
    }
}

TEST(GpuTexts, PiecesAreJoinedAndFilledIn)
{
    EXPECT_EQ(GpuQuestionText(),
              "By optimizing once, Tarvex Pro 5 will permanently perform up to 5 times faster.\n\n"
              "This process may take a few minutes.\n\n"
              "Do you want to optimize Tarvex Pro 5 for this computer now?");
    EXPECT_EQ(GpuNotSupportedText(),
              "Sorry, your video card is not supported.\n"
              "Tarvex Pro 5 will run normally, but without GPU acceleration.");
    EXPECT_EQ(GpuPreparationText(),
              "For optimum results, it is recommended to close or pause any resource-heavy processes you may "
              "currently be running.\n\nStart optimizing now?");
    EXPECT_EQ(GpuRunningText(),
              "Now optimizing, please wait... This one-time process may take a few minutes.\n"
              "When finished, Tarvex Pro 5 will permanently perform up to 5 times faster.");
}

}  // namespace
