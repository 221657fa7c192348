// The GPU benchmark wizard driven by clicks while its modal loop runs, with
// tasks that stand in for the benchmark: page order, declining, cancelling,
// the not-supported page, the close box, and the log that worker threads
// write to.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/html/htmlwin.h>
#include <wx/simplebook.h>
#include <wx/stattext.h>

#include "basalt/thread.h"
#include "common/benchmarkthreads.h"
#include "common/oclbenchmark.h"
#include "guitest/guitest.h"
#include "panels/gpubenchmarkdialog.h"
#include "panels/gpubenchmarkpages.h"
#include "support/wizardscript.h"
#include "support/workgate.h"

namespace {

using guitest::DialogDriver;
using guitest::DialogStep;
using protest::FindShownDialog;
using protest::Wizard;

// A task whose run the test writes; it remembers what it found.
class ScriptedTask : public BenchmarkTask {
public:
    bool Run(BenchmarkLog& log) override
    {
        ++runs;
        cancelledAtStart = log.IsCancelled();
        if (auto* dialog = FindShownDialog<BenchmarkDialog>())
            pageAtStart = dialog->GetBook()->GetSelection();
        if (body)
            body(log);
        log.Finish();
        return !log.IsCancelled();
    }
    bool IsGpuRecommended() const override { return recommended; }

    std::function<void(BenchmarkLog&)> body;
    bool recommended = true;
    int runs = 0;
    bool cancelledAtStart = false;
    int pageAtStart = -1;
};

// Measuring on a worker thread, as the benchmark does.
class WorkerThread : public BenchmarkThread {
public:
    explicit WorkerThread(std::function<void(BenchmarkLog&)> work) : m_work(std::move(work)) {}
    void RunBody() override { m_work(*m_log); }

private:
    std::function<void(BenchmarkLog&)> m_work;
};

int Page()
{
    return protest::WizardPage();
}

wxButton* Button(int page, wxWindowID id)
{
    return protest::WizardButton(page, id);
}

DialogStep Click(int page, wxWindowID id)
{
    return protest::ClickOnPage(page, id);
}

using protest::WaitForPage;

bool RunWizard(BenchmarkTask& task, bool showLog = false, const wxString& notSupported = wxString(),
               const wxString& running = "Running now")
{
    return RunBenchmarkDialog(nullptr, &task, showLog, "GPU Speed Optimization", "Question?", "Close others.",
                              running, notSupported);
}

struct WizardFixture : testing::Test {
    void TearDown() override { guitest::Pump(30); }
};

TEST_F(WizardFixture, NoOnTheFirstPageRunsNothing)
{
    ScriptedTask task;
    DialogDriver script({Click(0, wxID_NO)});
    EXPECT_FALSE(RunWizard(task));
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(task.runs, 0);
}

TEST_F(WizardFixture, BackReturnsToTheQuestionAndStartRunsOnTheProgressPage)
{
    ScriptedTask task;
    DialogDriver script({WaitForPage(0), guitest::Screenshot("wizard_question"), Click(0, wxID_YES), Click(1, wxID_NO),
                         WaitForPage(0), Click(0, wxID_YES),
                         guitest::WaitUntil("Start and Back on the second page",
                                            [](wxDialog&) {
                                                wxButton* start = Button(1, wxID_YES);
                                                wxButton* back = Button(1, wxID_NO);
                                                return start && back && start->GetLabelText() == "Start" &&
                                                       back->GetLabelText() == "Back";
                                            }),
                         Click(1, wxID_YES)});
    EXPECT_TRUE(RunWizard(task));
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(task.runs, 1);
    EXPECT_EQ(task.pageAtStart, BenchmarkDialog::kBenchmarkPage);
}

// The close box before a run asks for a cancel but closes nothing; the run
// started afterwards is not stopped by it.
TEST_F(WizardFixture, CloseBoxOnTheFirstPageNeitherClosesNorCancelsTheRun)
{
    ScriptedTask task;
    bool stillShown = false;
    DialogDriver script({guitest::WaitShown(), guitest::Do("close box", [](wxDialog& wizard) { wizard.Close(); }),
                         guitest::Do("look", [&](wxDialog&) { stillShown = Wizard() != nullptr && Page() == 0; }),
                         Click(0, wxID_YES), Click(1, wxID_YES)});
    EXPECT_TRUE(RunWizard(task));
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(task.runs, 1);
    EXPECT_FALSE(task.cancelledAtStart);
}

TEST_F(WizardFixture, CancelDuringTheRunStopsTheTask)
{
    ScriptedTask task;
    std::atomic<bool> measuring{false};
    std::atomic<bool> sawCancel{false};
    task.body = [&](BenchmarkLog& log) {
        WorkerThread worker([&](BenchmarkLog& l) {
            measuring = true;
            // Runs until the cancel comes; the bound outlasts the driver's
            // steps, so a cancel that never comes fails by its step's name.
            const auto giveUp = std::chrono::steady_clock::now() + protest::WorkGate::kBound;
            while (!l.IsCancelled() && std::chrono::steady_clock::now() < giveUp)
                basalt::IxaThread::Sleep(10);
            sawCancel = l.IsCancelled();
        });
        RunBenchmarkThread(worker, log);
    };
    DialogDriver script({Click(0, wxID_YES), Click(1, wxID_YES),
                         guitest::WaitUntil("measuring", [&](wxDialog&) { return measuring.load(); }),
                         Click(2, wxID_CANCEL)});
    EXPECT_FALSE(RunWizard(task));
    EXPECT_TRUE(sawCancel);
}

// Without a not-supported text a finished run closes the wizard; with one,
// a GPU that is not faster is told on the last page, whose OK ends it.
TEST_F(WizardFixture, NotFasterShowsTheNotSupportedPageOnlyWhenGiven)
{
    struct Case {
        bool recommended;
        const char* notSupported;
        bool lastPage;
    };
    const Case cases[] = {{false, "", false}, {false, "Not for you.", true}, {true, "Not for you.", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notSupported);
        ScriptedTask task;
        task.recommended = c.recommended;
        bool sawLastPage = false;
        wxString lastText;
        std::vector<DialogStep> steps{Click(0, wxID_YES), Click(1, wxID_YES)};
        if (c.lastPage) {
            steps.push_back(WaitForPage(BenchmarkDialog::kUnsupportedPage));
            steps.push_back(guitest::Do("read the last page", [&](wxDialog&) {
                sawLastPage = true;
                auto* page = dynamic_cast<UnSupportedPanel*>(Wizard()->GetBook()->GetPage(3));
                lastText = page->GetText()->GetLabel();
            }));
            steps.push_back(Click(3, wxID_OK));
        }
        DialogDriver script(std::move(steps));
        EXPECT_TRUE(RunWizard(task, false, c.notSupported));
        EXPECT_TRUE(script.Finished());
        EXPECT_EQ(sawLastPage, c.lastPage);
        if (c.lastPage) {
            EXPECT_EQ(lastText, c.notSupported);
        }
    }
}

TEST_F(WizardFixture, ProgressPageShowsOnlyWhatWasAskedFor)
{
    ScriptedTask task;
    for (bool showLog : {false, true}) {
        for (const char* running : {"", "Optimizing."}) {
            BenchmarkDialog dialog(nullptr, &task, showLog, "t", "q", "p", running, "");
            BenchmarkPanel* page = dialog.GetBenchmarkPage();
            // The log window makes the page taller, never many times taller.
            EXPECT_LT(dialog.GetSize().y, 600);
            EXPECT_EQ(page->GetText()->IsShown(), *running != '\0');
            EXPECT_EQ(page->GetLogWindow()->IsShown(), showLog);
            EXPECT_TRUE(page->GetGauge()->IsShown());
            EXPECT_TRUE(page->GetCancelButton()->IsShown());
            EXPECT_EQ(dialog.GetBook()->GetSelection(), 0);
        }
    }
}

// Worker threads never touch the log window: what they write waits in a
// queue until the main thread refreshes the page. Headings are headings.
TEST_F(WizardFixture, WorkerTextsReachTheLogOnTheMainThread)
{
    ScriptedTask task;
    BenchmarkDialog dialog(nullptr, &task, true, "t", "q", "p", "r", "");
    BenchmarkPanel* page = dialog.GetBenchmarkPage();
    const wxString start = "<h3>Checking the GPU Speed</h3>";
    EXPECT_EQ(page->GetLogPage(), start);

    std::thread worker([page] {
        page->AddHeading("Timing CPU calculations...");
        page->AddParagraph("Trying 16 parallel calculations...");
        page->AddParagraph("a < b & c");
        page->SetProgress(0.25);
    });
    worker.join();
    EXPECT_EQ(page->GetLogPage(), start);

    page->Refresh();
    EXPECT_EQ(page->GetLogPage(), start + "<h3>Timing CPU calculations...</h3>"
                                          "<p>Trying 16 parallel calculations...</p><p>a &lt; b &amp; c</p>");
    EXPECT_EQ(page->GetGauge()->GetValue(), 25);
    const wxString shown = page->GetLogWindow()->ToText();
    EXPECT_TRUE(shown.Contains("Timing CPU calculations...")) << shown;
    EXPECT_TRUE(shown.Contains("a < b & c")) << shown;

    // On the main thread a text is shown at once.
    page->AddParagraph("fastest so far!");
    EXPECT_TRUE(page->GetLogPage().EndsWith("<p>fastest so far!</p>"));
}

// A whole run with the log shown, texts written by a measuring thread, and
// the page at its end: the button says "Close" and the gauge is full.
TEST_F(WizardFixture, RunWithTheLogShownFollowsTheNewestLine)
{
    ScriptedTask task;
    // The run stays on its page with all its lines until the test has seen them.
    protest::WorkGate seen;
    task.body = [&seen](BenchmarkLog& log) {
        WorkerThread worker([&seen](BenchmarkLog& l) {
            l.AddHeading("Timing CPU calculations...");
            for (int i = 0; i < 40; ++i) {
                l.SetProgress(i / 40.0);
                l.AddParagraph(wxString::Format("Trying %d parallel calculations...", 16 << (i % 12)));
                basalt::IxaThread::Sleep(10);
            }
            seen.Pass();
        });
        RunBenchmarkThread(worker, log);
    };
    wxString page;
    wxString buttonLabel;
    int gauge = -1;
    bool atEnd = false;
    // The last page keeps the wizard open after the run, for a look.
    task.recommended = false;
    DialogDriver script({Click(0, wxID_YES), Click(1, wxID_YES),
                         guitest::WaitUntil("forty lines in the log",
                                            [](wxDialog&) {
                                                return Page() == BenchmarkDialog::kBenchmarkPage &&
                                                       Wizard()->GetBenchmarkPage()->GetLogPage().Freq('p') >= 40;
                                            }),
                         guitest::Screenshot("wizard_running_log"),
                         guitest::Do("let the run end", [&](wxDialog&) { seen.Open(); }),
                         WaitForPage(BenchmarkDialog::kUnsupportedPage),
                         guitest::Do("read the log at its end", [&](wxDialog&) {
                            BenchmarkPanel* log = Wizard()->GetBenchmarkPage();
                            page = log->GetLogPage();
                            buttonLabel = log->GetCancelButton()->GetLabelText();
                            gauge = log->GetGauge()->GetValue();
                            wxHtmlWindow* window = log->GetLogWindow();
                            int x = 0;
                            int y = 0;
                            window->GetViewStart(&x, &y);
                            int unitX = 0;
                            int unitY = 1;
                            window->GetScrollPixelsPerUnit(&unitX, &unitY);
                            atEnd = y > 0 && y * unitY + window->GetClientSize().y + unitY >= window->GetVirtualSize().y;
                         }),
                         Click(3, wxID_OK)});
    EXPECT_TRUE(RunWizard(task, true, "Not faster."));
    EXPECT_FALSE(seen.GaveUp()) << "the step \"let the run end\" never came";
    EXPECT_TRUE(page.StartsWith("<h3>Checking the GPU Speed</h3><h3>Timing CPU calculations...</h3><p>Trying 16"))
        << page;
    EXPECT_TRUE(page.EndsWith("<p>Trying 128 parallel calculations...</p>")) << page;
    EXPECT_EQ(buttonLabel, "Close");
    EXPECT_EQ(gauge, 100);
    EXPECT_TRUE(atEnd);
}

TEST_F(WizardFixture, NotSupportedDialogOnItsOwnClosesWithOK)
{
    bool sawText = false;
    DialogDriver script({guitest::Do("read the text",
                                     [&](wxDialog& dialog) {
                                         auto* text =
                                             dynamic_cast<wxStaticText*>(dialog.FindWindowByName("staticText", &dialog));
                                         sawText = text && text->GetLabel() == "Sorry.";
                                     }),
                         guitest::ClickId(wxID_OK)});
    ShowGpuNotSupportedDialog(nullptr, "Sorry.");
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(sawText);
}

}  // namespace
