// The application object run in-process: the order of its start-up steps,
// the start-up tasks, the services the views reach through it, and the
// frame title it computes.
#include <algorithm>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include "app/lattixapp.h"
#include "app/startuptasks.h"
#include "app/toolbarsetting.h"
#include "basalt/languages.h"
#include "basalt/settings.h"
#include "batch.h"
#include "docmanager.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/interfaceservices.h"
#include "update/updatereminder.h"
#include "guitest/guitest.h"
#include "imagecodec/codecregistry.h"
#include "mainframe/framegeometry.h"
#include "mainframe/mainframe.h"
#include "support/realframe.h"

namespace {

// Shared by the probe application's hooks, the recording services and the recorded tasks below;
// each test reads it in call order. The constructor clears it for each start, and some tests clear
// it again so that only the part they check is recorded.
std::vector<std::string> g_trace;
// The start-up question about updates would wait for a user.
const bool g_reminderOff = (UseReminderFrequency(0), true);

// The application with its seams recorded: what each step finds done.
class ProbeApp : public Txp2App {
public:
    // Each start traces afresh.
    ProbeApp() { g_trace.clear(); }
    // Counts calls to StopPreviewRendering. Start-up already stops the preview, as the expected
    // trace shows with two stop entries, so tests compare it with a value read beforehand and
    // never with zero.
    int m_stops = 0;

protected:
    // Records what is registered at the moment the hook runs. The expected trace reads "codecs 0,
    // methods 0", so the hook comes before codecs and methods are registered, while the largest
    // pixel size is already set.
    void InitHook() override
    {
        g_trace.push_back("hook: codecs " + std::to_string(codec::GetCodecCount()) + ", methods " +
                          std::to_string(Filter::GetMethodCount()) + ", max " +
                          std::to_string(GetMaxPixelDimension()));
    }

public:
    // Traces the state first, then calls the base class so that the frame still gets its real
    // title. The title tests further down depend on that call.
    void UpdateFrameTitle() override
    {
        g_trace.push_back(std::string("title: frame ") + (m_mainFrame ? "made" : "none") + ", shown " +
                          (m_mainFrame && m_mainFrame->IsShown() ? "yes" : "no") + ", codecs " +
                          std::to_string(codec::GetCodecCount()) + ", methods " +
                          std::to_string(Filter::GetMethodCount()));
        Txp2App::UpdateFrameTitle();
    }
    // Replaces the base behaviour completely: it only counts and traces. It also records whether
    // the frame was visible when the preview was stopped.
    void StopPreviewRendering() override
    {
        ++m_stops;
        g_trace.push_back(std::string("stop: shown ") + (m_mainFrame && m_mainFrame->IsShown() ? "yes" : "no"));
    }
    // Nothing is opened: only the file name and the kind, as an int, are traced. This is why a
    // start-up file holding plain text still yields "open <name> 0".
    void OpenImage(const wxString& path, ImageKind kind) override
    {
        g_trace.push_back("open " + wxFileName(path).GetFullName().ToStdString() + " " +
                          std::to_string(static_cast<int>(kind)));
    }
    // Traces whether the frame was already shown when OpenCL was queried, then answers false.
    bool UsesOpenCL() const override
    {
        g_trace.push_back(std::string("opencl: shown ") + (m_mainFrame && m_mainFrame->IsShown() ? "yes" : "no"));
        return false;
    }
};

// Installed by the tasks test after start-up. Of its overrides, only AskRunGpuOptimization traces,
// so the benchmark offer shows up as "benchmark offer" in g_trace.
class RecordingInterface : public InterfaceServices {
public:
    void AddJobToBatchView(wxView*, wxDocument*, bool) override {}
    txMethodSettings* GetMethodViewSettings() override { return Filter::CreateMethod(-1); }
    void AskRunGpuOptimization() override { g_trace.push_back("benchmark offer"); }
};

// One start of the application on its own, as the toolkit would make it;
// the test program's own application comes back afterwards.
using AppRun = protest::AppRunOf<ProbeApp>;

// The window place is stored before Start so that start-up reads it. The resulting rectangle must
// equal PlaceGeometry of the same four fractions on the client display area.
TEST(AppStartup, StepsRunInOrderAndTheFrameComesBackWhereItWas)
{
    AppRun run({});
    basalt::WriteProductString("WindowSettings/Main", "0.1000;0.2000;0.5000;0.4000");
    ASSERT_TRUE(run.Start());

    // Before the hook: nothing registered yet, the largest size set; the
    // first batch is handed to the views (which stops the preview); the
    // title is computed with codecs and methods registered and the frame
    // made but hidden; the preview is stopped before the frame is shown;
    // OpenCL is probed once it is.
    // How often the title is refreshed depends on the views; the order of
    // the steps is the point, so repeats of one step count once.
    const std::vector<std::string> expected = {
        "hook: codecs 0, methods 0, max 1000000",
        "stop: shown no",
        "title: frame made, shown no, codecs 7, methods 12",
        "stop: shown no",
        "opencl: shown yes",
    };
    // std::unique removes only adjacent repeats. Three title refreshes in a row become one entry,
    // while both "stop: shown no" entries survive because a title entry sits between them.
    std::vector<std::string> steps = g_trace;
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    EXPECT_EQ(steps, expected);

    // Registry order: TIFF, PNG, JPEG, BMP, TGA, GIF, then the in-memory format.
    const char* codecs[] = {"tif", "png", "jpg", "bmp", "tga", "gif"};
    // Checks the first six registry slots by extension. The seventh, the in-memory format, has no
    // extension to check.
    for (size_t i = 0; i < std::size(codecs); ++i)
        EXPECT_TRUE(codec::GetCodec(i)->GetExtensions().Lower().Contains(codecs[i])) << i;

    MainFrame* frame = run.Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Quorvane Tarvex Pro 5.1.2");
    EXPECT_EQ(run.app->GetMainWindow(), frame);
    EXPECT_NE(run.app->GetCurrentBatch(), nullptr);
    EXPECT_FALSE(run.app->IsBatchMode());
    // The four fractions match the string written before Start.
    StoredGeometry stored{0.1f, 0.2f, 0.5f, 0.4f, false};
    EXPECT_EQ(frame->GetRect(), PlaceGeometry(stored, wxGetClientDisplayRect()));
}

// The file has a .jpg name but text content, which works because OpenImage is overridden and never
// decodes it. Services are installed and the trace cleared after Start, so only what the 100 ms
// pump runs is recorded: the offer before the open.
TEST(AppStartup, TasksRunOnceTheLoopRunsBenchmarkOfferFirst)
{
    const wxString image = wxFileName::CreateTempFileName("tarvexstart") + ".jpg";
    wxFFile(image, "w").Write("not really a photo");
    {
        AppRun run({image.ToStdString()});
        ASSERT_TRUE(run.Start());
        RecordingInterface recorder;
        SetInterfaceServices(&recorder);
        g_trace.clear();
        guitest::Pump(100);
        const std::vector<std::string> expected = {"benchmark offer",
                                                   "open " + wxFileName(image).GetFullName().ToStdString() + " 0"};
        EXPECT_EQ(g_trace, expected);
        // Reset before the local recorder goes out of scope, so the services never point at a
        // destroyed object.
        SetInterfaceServices(nullptr);
    }
    // Removed only after the run's scope has closed, once the application is gone.
    wxRemoveFile(image);
}

// --noversion shortens both the frame title and the title text to the major version, and
// GetVersionText turns "5.1.0" into "5.1".
TEST(AppStartup, NoVersionFirstHidesTheMinorVersion)
{
    AppRun run({"--noversion"});
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.Frame()->GetTitle(), "Quorvane Tarvex Pro 5");
    EXPECT_EQ(run.app->GetTitleText(), "Quorvane Tarvex Pro 5");
    EXPECT_EQ(run.app->GetVersionText("5.1.0"), "5.1");
    EXPECT_EQ(run.app->GetFullProductName(), "Quorvane Tarvex Pro");
}

// The start mode is static, so it is reset to 0 at the end. Otherwise later tests would start with
// the batch switch recorded.
TEST(AppStartup, BatchSwitchIsRecordedAndStartUpStaysNormal)
{
    AppRun run({"--batch"});
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(LattixApp::GetStartMode(), 1);
    EXPECT_FALSE(run.app->IsBatchMode());
    LattixApp::SetStartMode(0);
}

// The title takes the form "<selected job> - <batch>", with * appended while the batch is
// modified. With no selection, only "Holiday.txb*" is left.
TEST(AppServices, TitleNamesTheImageAndTheModifiedBatch)
{
    AppRun run({});
    ASSERT_TRUE(run.Start());
    auto* batch = new BatchDoc(nullptr);
    batch->SetBatchMode(true);
    batch->SetFilename("/photos/Holiday.txb", false);
    FilterDoc* job = run.app->CreateJobDocument(batch);
    ASSERT_NE(job, nullptr);
    job->SetFilename("/photos/img.jpg", false);
    batch->AddJob(job, false);
    run.app->SetBatchDoc(batch, true);
    ASSERT_TRUE(run.app->IsBatchMode());
    // The batch list takes over the selection when the batch becomes
    // current; the user then picks the job.
    auto* selection = new basalt::DynList<FilterDoc>;
    selection->Append(job);
    batch->SetSelectedDocs(selection);
    batch->Modify(true);
    run.app->UpdateFrameTitle();
    EXPECT_EQ(run.Frame()->GetTitle(), "img.jpg - Holiday.txb*");

    batch->SetSelectedDocs(nullptr);
    run.app->UpdateFrameTitle();
    EXPECT_EQ(run.Frame()->GetTitle(), "Holiday.txb*");
}

// Two Begin calls stop the preview only once. The first End already lifts the suspension, and the
// second End adds no further stop.
TEST(AppServices, LongOperationsStopThePreviewOnceAndDoNotNest)
{
    AppRun run({});
    ASSERT_TRUE(run.Start());
    TxAppServices& services = GetTxAppServices();
    ASSERT_EQ(&services, static_cast<TxAppServices*>(run.app));
    const int stopsBefore = run.app->m_stops;
    services.BeginLongOperation();
    services.BeginLongOperation();
    EXPECT_TRUE(services.IsPreviewSuspended());
    EXPECT_EQ(run.app->m_stops, stopsBefore + 1);
    services.EndLongOperation();
    EXPECT_FALSE(services.IsPreviewSuspended());
    services.EndLongOperation();
    EXPECT_EQ(run.app->m_stops, stopsBefore + 1);
}

// The third argument decides the separator: with true the menu has 2 items and position 1 is a
// separator; with false it has 1 item. The language is restored before the final count, which does
// not depend on it.
TEST(AppServices, VisitWebsiteItemNamesTheVendorExceptInJapanese)
{
    AppRun run({});
    ASSERT_TRUE(run.Start());
    wxMenu menu;
    run.app->AddVisitWebsiteItem(&menu, 6303, true);
    ASSERT_EQ(menu.GetMenuItemCount(), 2u);
    EXPECT_EQ(menu.FindItem(6303)->GetItemLabelText(), "Visit Quorvane website");
    EXPECT_EQ(menu.FindItem(6303)->GetHelp(), "Visits Quorvane website");
    EXPECT_TRUE(menu.FindItemByPosition(1)->IsSeparator());

    const int english = basalt::GetCurrentLanguage();
    basalt::SetCurrentLanguage(basalt::FindLanguageByLocale("ja_JP", false));
    wxMenu japanese;
    run.app->AddVisitWebsiteItem(&japanese, 6303, false);
    EXPECT_FALSE(japanese.FindItem(6303)->GetItemLabelText().Contains("Quorvane"));
    EXPECT_EQ(japanese.FindItem(6303)->GetItemLabelText(), japanese.FindItem(6303)->GetHelp());
    basalt::SetCurrentLanguage(english);
    EXPECT_EQ(japanese.GetMenuItemCount(), 1u);
}

// Mode 0 is stored first so the starting state is known: AddToolbarMenuItem returns 0 and the item
// is unchecked. A toggle with int 1 then gives mode 3 and stores -3 under ViewToolbar, and a new
// menu shows the item checked.
TEST(AppServices, ToolbarItemStoresItsModeAndTellsTheApplication)
{
    AppRun run({});
    ASSERT_TRUE(run.Start());
    StoreToolbarMode(0);
    wxMenu menu;
    EXPECT_EQ(AddToolbarMenuItem(&menu), 0);
    wxMenuItem* item = menu.FindItemByPosition(0);
    EXPECT_EQ(item->GetItemLabelText(), "Toolbar");
    EXPECT_FALSE(item->IsChecked());

    wxCommandEvent toggle(wxEVT_MENU, item->GetId());
    toggle.SetInt(1);
    run.app->ProcessEvent(toggle);
    EXPECT_EQ(ReadToolbarMode(), 3);
    int stored = 0;
    ASSERT_TRUE(basalt::ReadProductInt("ViewToolbar", stored));
    EXPECT_EQ(stored, -3);
    wxMenu again;
    EXPECT_NE(AddToolbarMenuItem(&again), 0);
    EXPECT_TRUE(again.FindItemByPosition(0)->IsChecked());
}

// A job made without a batch is a ResampleJobMain with an empty file name, owned by the
// application's document manager. The command processor is the same object on each call.
TEST(AppServices, JobsComeFromTheDocumentManager)
{
    AppRun run({});
    ASSERT_TRUE(run.Start());
    FilterDoc* job = run.app->CreateJobDocument(nullptr);
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(job->IsKindOf(CLASSINFO(ResampleJobMain)));
    EXPECT_EQ(job->GetFilename(), "");
    EXPECT_EQ(job->GetDocumentManager(), static_cast<wxDocManager*>(run.app->GetDocManager()));
    run.app->CloseJobDocument(job);
    EXPECT_NE(run.app->GetCommandProcessor(), nullptr);
    EXPECT_EQ(run.app->GetCommandProcessor(), run.app->GetCommandProcessor());
}

// Batch mode with one modified batch, as a user leaves it before closing.
BatchDoc* MakeModifiedBatch(LattixApp& app)
{
    // Deletes any earlier BatchWasOpen so that a later read shows whether closing wrote it. If no
    // config object is created, nothing is deleted. The object is destroyed at the end of the if.
    if (std::unique_ptr<wxFileConfig> store{basalt::CreateProductConfig()})
        store->DeleteEntry("BatchWasOpen");
    auto* batch = new BatchDoc(nullptr);
    batch->SetBatchMode(true);
    batch->SetFilename("/photos/Holiday.txb", false);
    app.SetBatchDoc(batch, true);
    batch->Modify(true);
    return batch;
}

// Returns whether the entry exists. value is false when the entry is missing or 0.
bool BatchWasOpenStored(bool& value)
{
    int stored = 0;
    const bool found = basalt::ReadProductInt("BatchWasOpen", stored);
    value = stored != 0;
    return found;
}

// Cancelling the one save question keeps the frame shown, its timer running and BatchWasOpen
// unwritten. Answering No then closes the frame, stores BatchWasOpen as true and clears the batch
// and the document manager.
TEST(AppClose, KeepingAModifiedBatchKeepsTheFrameAndWritesNothing)
{
    AppRun run({});
    ASSERT_TRUE(run.Start());
    MakeModifiedBatch(*run.app);
    {
        guitest::DialogDriver keep(wxID_CANCEL);
        EXPECT_FALSE(run.Frame()->Close(false));
        EXPECT_EQ(keep.Records().size(), 1u);
    }
    EXPECT_FALSE(MainFrame::IsClosed());
    EXPECT_TRUE(run.Frame()->IsShown());
    ASSERT_NE(run.Frame()->m_timer, nullptr);
    EXPECT_TRUE(run.Frame()->m_timer->IsRunning());
    bool wasOpen = false;
    EXPECT_FALSE(BatchWasOpenStored(wasOpen));

    guitest::DialogDriver discard(wxID_NO);
    EXPECT_TRUE(run.Frame()->Close(false));
    EXPECT_TRUE(MainFrame::IsClosed());
    ASSERT_TRUE(BatchWasOpenStored(wasOpen));
    EXPECT_TRUE(wasOpen);
    EXPECT_EQ(run.app->GetCurrentBatch(), nullptr);
    EXPECT_EQ(run.app->GetDocManager(), nullptr);
}

// The question runs modally from CallAfter, and the timer fires 200 ms into its loop.
// CloseForTermination ends the dialog with wxID_CANCEL, closes within the 10000 ms wait and leaves
// BatchWasOpen unwritten.
TEST(AppClose, TerminationCancelsAnOpenQuestionThenCloses)
{
    AppRun run({});
    ASSERT_TRUE(run.Start());
    MakeModifiedBatch(*run.app);
    int answer = 0;
    wxTimer terminate;
    terminate.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { run.app->CloseForTermination(); });
    run.app->CallAfter([&] {
        wxDialog question(run.Frame(), wxID_ANY, "question");
        terminate.StartOnce(200);
        answer = question.ShowModal();
    });
    EXPECT_TRUE(guitest::WaitFor([&] { return MainFrame::IsClosed(); }, 10000));
    EXPECT_EQ(answer, wxID_CANCEL);
    // Ending by the system's request asks nothing about the batch.
    bool wasOpen = false;
    EXPECT_FALSE(BatchWasOpenStored(wasOpen));
}

// With a queue given, each run adds a priority-75 task to that queue while it is being drained.
struct Recorded : DoAtStartupTask {
    Recorded(int priority, std::string name, StartupTaskQueue* queue = nullptr)
        : DoAtStartupTask(priority), m_name(std::move(name)), m_queue(queue)
    {
    }
    void Run(TxAppServices&) override
    {
        g_trace.push_back(m_name);
        if (m_queue)
            m_queue->Queue(new Recorded(75, "queued meanwhile"));
    }
    std::string m_name;
    StartupTaskQueue* m_queue;
};

// Traced: benchmark (100) runs first and queues a 75, which beats the two 50s. Those run in the
// order they were queued, and update (0) runs last. The loop drains the queue until RunNext
// returns false.
TEST(AppStartupTasks, HighestPriorityFirstTiesInQueueOrder)
{
    g_trace.clear();
    StartupTaskQueue queue;
    queue.Queue(new Recorded(50, "image"));
    queue.Queue(new Recorded(100, "benchmark", &queue));
    queue.Queue(new Recorded(0, "update"));
    queue.Queue(new Recorded(50, "second image"));
    while (queue.RunNext(GetTxAppServices())) {
    }
    const std::vector<std::string> expected = {"benchmark", "queued meanwhile", "image", "second image", "update"};
    EXPECT_EQ(g_trace, expected);
    EXPECT_TRUE(queue.IsEmpty());
}

} // namespace
