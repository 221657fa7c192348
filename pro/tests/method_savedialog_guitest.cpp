// The save dialog driven under Xvfb: it writes the files, pauses and
// continues, and an abort (by the button, Escape or the close box) asks
// first and leaves an existing target exactly as it was.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include "basalt/settings.h"
#include "basalt/systempath.h"
#include "batchfile.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/interfaceservices.h"
#include "common/resizesavebase.h"
#include "basalt/sizeunits.h"
#include "guitest/guitest.h"
#include "resizers/savedialog.h"
#include "resizers/savedialogresizer.h"
#include "support/guijobs.h"
#include "support/heldsave.h"
#include "support/programend.h"
#include "support/testenv.h"
#include "testhome/oddnames.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> FolderEntries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

using guitest::DialogStep;

struct SaveFixture : testing::Test {
    commontest::ScopedConfigHome home;
    commontest::FakeInterfaceServices interface;
    guijobs::JobBatch jobs;
    wxFrame* frame = nullptr;
    SaveDialog* dialog = nullptr;
    std::string elapsedAtStart;
    std::string totalAtStart;
    int questions = 0;
    int answer = wxID_YES;
    // Runs as a question is answered, before the answer takes effect.
    std::function<void()> onQuestion;
    std::unique_ptr<heldsave::Gate> gate;
    std::unique_ptr<guitest::DialogDriver> answerer;
    // The save dialog's script, run while it is up.
    std::vector<DialogStep> steps;

    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(900, 700));
        frame->Show();
        ASSERT_TRUE(guitest::WaitFor([&] { return frame->IsShownOnScreen(); }));
        // The save dialog shows; the question is answered from the test.
        answerer = std::make_unique<guitest::DialogDriver>([this](wxDialog& shown) -> guitest::DialogPlan {
            if (auto* save = dynamic_cast<SaveDialog*>(&shown)) {
                dialog = save;
                elapsedAtStart = save->GetElapsedValue()->GetLabelText().utf8_string();
                if (save->GetTotalElapsedValue())
                    totalAtStart = save->GetTotalElapsedValue()->GetLabelText().utf8_string();
                return guitest::DialogPlan::Show(std::exchange(steps, {}));
            }
            ++questions;
            if (onQuestion)
                onQuestion();
            return answer;
        });
    }
    void TearDown() override
    {
        gate.reset();
        // What a failed step left to be logged shows while the driver can
        // still answer it, never as a box nobody closes.
        wxLog::FlushActive();
        answerer.reset();
        frame->Destroy();
        guitest::Pump(20);
        SetProcessingPreferences(ProcessingPreferences());
    }
    FilterDoc* Job(const std::string& name, int width, int height, int outWidth,
                   const std::string& format = "png", const std::string& key = "lanczos")
    {
        FilterDoc* job = jobs.AddJob(name, key, width, height, format);
        EXPECT_NE(job, nullptr);
        job->Clear();
        job->SetWidth(SU_PIXELS, outWidth);
        job->SetFileExistsAction(kFileExistsOverwrite);
        return job;
    }
    // A job whose save stays under way until the test opens the gate (the
    // opener step names it): the start of its file waits there, so a fast
    // machine cannot finish it before the test has paused or aborted it.
    // After the gate the save is real work: one worker thread, a large
    // result, a TGA file.
    FilterDoc* HeldJob(const std::string& name, const std::string& opener)
    {
        // One gate at a time: the last one opens as it goes.
        gate.reset();
        gate = std::make_unique<heldsave::Gate>(opener);
        ProcessingPreferences one;
        one.saveThreads = 1;
        SetProcessingPreferences(one);
        return Job(name, 600, 400, 2400, heldsave::kFormat);
    }
    void WaitUntilHeld()
    {
        steps.push_back(
            guitest::WaitUntil("wait until the save is held at the gate", [this](wxDialog&) { return gate->Reached(); }));
    }
    void OpenGate(const std::string& name)
    {
        Do(name, [this] { gate->Open(); });
    }
    void WaitUntilFinished()
    {
        steps.push_back(guitest::WaitUntil("wait until finished", [this](wxDialog&) { return dialog->IsFinished(); }));
    }
    void WaitUntilRunning()
    {
        steps.push_back(guitest::WaitUntil("wait until running", [this](wxDialog&) { return dialog->IsRunning(); }));
    }
    // A click on a button of the dialog, again until the state comes (or,
    // without one, until the dialog ends).
    void ClickButton(const std::string& name, std::function<wxWindow*()> button, std::function<bool()> state)
    {
        steps.push_back(guitest::ClickWindow(
            "click " + name, [button](wxDialog&) { return button(); }, [state](wxDialog&) { return state(); }));
    }
    // Done, once the run is finished; the dialog may close by itself.
    void ClickDoneWhenFinished()
    {
        steps.push_back(guitest::ClickWindow("click Done when finished", [this](wxDialog&) {
            return dialog->IsFinished() ? static_cast<wxWindow*>(dialog->GetAbortButton()) : nullptr;
        }));
    }
    void Do(const std::string& name, std::function<void()> action)
    {
        steps.push_back(guitest::Do(name, [action](wxDialog&) { action(); }));
    }
};

TEST_F(SaveFixture, SavesOneJobWithItsSizeAndMethod)
{
    FilterDoc* job = Job("one", 48, 32, 96);
    jobs.Select({job});
    std::string doneLabel, browseLabel;
    bool browseShown = false, pauseShown = true;
    WaitUntilFinished();
    Do("read the buttons", [&] {
        doneLabel = dialog->GetAbortButton()->GetLabelText().utf8_string();
        browseLabel = dialog->GetBrowseButton()->GetLabelText().utf8_string();
        browseShown = dialog->GetBrowseButton()->IsShown();
        pauseShown = dialog->GetPauseButton()->IsShown();
    });
    steps.push_back(guitest::Screenshot("single_done"));
    ClickDoneWhenFinished();
    EXPECT_TRUE(RunSaveDialog(frame, &jobs.Batch(), false));
    EXPECT_EQ(elapsedAtStart, "00:00:00");
    EXPECT_EQ(doneLabel, "Done");
    EXPECT_EQ(browseLabel, "Browse to Resized Image");
    EXPECT_TRUE(browseShown);
    EXPECT_FALSE(pauseShown);
    EXPECT_EQ(questions, 0);

    // Read back: the size asked for, and the pixels of that method.
    wxImage saved(wxString(job->GetOutputFilePath()), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(saved.IsOk());
    EXPECT_EQ(saved.GetWidth(), 96);
    EXPECT_EQ(saved.GetHeight(), 64);
    const wxFileName path = job->GetOutputFileName();
    auto resaveWith = [&](const char* key, const std::string& name) {
        job->SetMethodByIndex(commontest::MethodIndex(key));
        job->SetOutputFileName(wxFileName(wxString::FromUTF8(jobs.Path(name))));
        auto* run = new ResizeSaveBase(false);
        run->BeginRun();
        run->Start(job, static_cast<void*>(nullptr));
        const bool ok = run->GetResult();
        run->Destroy();
        return ok ? wxImage(wxString::FromUTF8(jobs.Path(name)), wxBITMAP_TYPE_PNG) : wxImage();
    };
    const wxImage lanczos = resaveWith("lanczos", "again.png");
    const wxImage bilinear = resaveWith("bilinear", "other.png");
    ASSERT_TRUE(lanczos.IsOk());
    ASSERT_TRUE(bilinear.IsOk());
    const size_t bytes = 96 * 64 * 3;
    EXPECT_EQ(std::memcmp(saved.GetData(), lanczos.GetData(), bytes), 0);
    EXPECT_NE(std::memcmp(saved.GetData(), bilinear.GetData(), bytes), 0);
}

TEST_F(SaveFixture, NothingToSaveUnlessExactlyOneJobIsSelected)
{
    FilterDoc* a = Job("a", 20, 20, 40);
    FilterDoc* b = Job("b", 20, 20, 40);
    jobs.Select({});
    EXPECT_TRUE(RunSaveDialog(frame, &jobs.Batch(), false));
    jobs.Select({a, b});
    EXPECT_TRUE(RunSaveDialog(frame, &jobs.Batch(), false));
    EXPECT_EQ(dialog, nullptr);
    EXPECT_FALSE(fs::exists(a->GetOutputFilePath().utf8_string()));
}

TEST_F(SaveFixture, BatchSavesEveryJobAndLogsEachItem)
{
    std::vector<FilterDoc*> all;
    for (const char* name : {"a", "b", "c"})
        all.push_back(Job(name, 32, 24, 64));
    std::string browseLabel, log;
    int totalGauge = 0;
    WaitUntilFinished();
    Do("read the log", [&] {
        browseLabel = dialog->GetBrowseButton()->GetLabelText().utf8_string();
        log = dialog->GetLog()->GetValue().utf8_string();
        totalGauge = dialog->GetTotalGauge()->GetValue();
    });
    steps.push_back(guitest::Screenshot("batch_done"));
    ClickDoneWhenFinished();
    EXPECT_TRUE(RunBatchSaveDialog(frame, &jobs.Batch()));
    EXPECT_EQ(elapsedAtStart, "00:00:00");
    EXPECT_EQ(totalAtStart, "00:00:00");
    EXPECT_EQ(browseLabel, "Browse to Folder");
    EXPECT_EQ(totalGauge, 1000);
    const size_t first = log.find("1/3"), second = log.find("\n2/3"), third = log.find("\n3/3");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_NE(second, std::string::npos) << log;
    EXPECT_NE(third, std::string::npos) << log;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    for (FilterDoc* job : all)
        EXPECT_TRUE(wxImage(job->GetOutputFilePath(), wxBITMAP_TYPE_PNG).IsOk());
}

TEST_F(SaveFixture, FailedItemMakesTheBatchFailAndIsNamed)
{
    FilterDoc* good = Job("good", 32, 24, 64);
    FilterDoc* bad = Job("bad", 32, 24, 64);
    FilterDoc* last = Job("last", 32, 24, 64);
    // A folder that is a file: the output can never be created.
    guijobs::WritePicture(jobs.Path("blocker"), 2, 2);
    bad->SetOutputFileName(wxFileName(wxString::FromUTF8(jobs.Path("blocker/bad.png"))));
    std::string label, log;
    bool browseShown = true;
    std::vector<size_t> failed;
    WaitUntilFinished();
    Do("read the failures", [&] {
        failed = dialog->GetFailedItems();
        label = dialog->GetAbortButton()->GetLabelText().utf8_string();
        browseShown = dialog->GetBrowseButton()->IsShown();
        log = dialog->GetLog()->GetValue().utf8_string();
    });
    ClickDoneWhenFinished();
    // The last item succeeds, yet the batch failed.
    EXPECT_FALSE(RunBatchSaveDialog(frame, &jobs.Batch()));
    EXPECT_EQ(label, "Close");
    EXPECT_FALSE(browseShown);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], 1u);
    // Named by its source too: its output alone may be a file that another
    // item wrote.
    const std::string named =
        "Could not save '" + bad->GetFilename().utf8_string() + "' as '" + jobs.Path("blocker/bad.png") + "'.";
    EXPECT_NE(log.find(named), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(good->GetOutputFilePath().utf8_string()));
    EXPECT_TRUE(fs::exists(last->GetOutputFilePath().utf8_string()));
}

TEST_F(SaveFixture, EmptyBatchEndsAtOnce)
{
    std::string label;
    int totalGauge = -1;
    WaitUntilFinished();
    Do("read the gauge", [&] {
        label = dialog->GetAbortButton()->GetLabelText().utf8_string();
        totalGauge = dialog->GetTotalGauge()->GetValue();
    });
    ClickDoneWhenFinished();
    EXPECT_TRUE(RunBatchSaveDialog(frame, &jobs.Batch()));
    EXPECT_EQ(label, "Done");
    EXPECT_EQ(totalGauge, 1000);
}

TEST_F(SaveFixture, PauseStopsTheRunAndContinueFinishesIt)
{
    FilterDoc* job = HeldJob("slow", "open the gate while paused");
    jobs.Select({job});
    int64_t pausedAt = -1, pausedLater = -2;
    int gaugePaused = -1, gaugeLater = -2;
    bool finishedWhilePaused = true;
    wxStopWatch wait;
    WaitUntilRunning();
    WaitUntilHeld();
    auto paused = [&] { return dialog->GetPauseButton()->GetLabelText() == "Continue"; };
    ClickButton("Pause", [&] { return dialog->GetPauseButton(); }, paused);
    Do("read the paused run", [&] {
        pausedAt = dialog->GetResizer()->GetElapsedTime();
        gaugePaused = dialog->GetItemGauge()->GetValue();
        wait.Start();
    });
    steps.push_back(guitest::Screenshot("paused"));
    // From here only the pause holds the run.
    OpenGate("open the gate while paused");
    // Paused for a while, the run stays where it was.
    steps.push_back(guitest::WaitUntil("stay paused", [&](wxDialog&) { return wait.Time() >= 700; }));
    Do("read the run again", [&] {
        finishedWhilePaused = !dialog->IsRunning() || dialog->GetResizer()->IsFinished();
        pausedLater = dialog->GetResizer() ? dialog->GetResizer()->GetElapsedTime() : -3;
        gaugeLater = dialog->GetItemGauge()->GetValue();
    });
    ClickButton("Continue", [&] { return dialog->GetPauseButton(); }, [&] { return !paused(); });
    ClickDoneWhenFinished();
    EXPECT_TRUE(RunSaveDialog(frame, &jobs.Batch(), false));
    EXPECT_TRUE(gate->Held());
    EXPECT_FALSE(finishedWhilePaused);
    EXPECT_EQ(pausedAt, pausedLater);
    EXPECT_EQ(gaugePaused, gaugeLater);
    EXPECT_EQ(questions, 0);
    wxImage saved(job->GetOutputFilePath(), wxBITMAP_TYPE_TGA);
    ASSERT_TRUE(saved.IsOk());
    EXPECT_EQ(saved.GetWidth(), 2400);
}

// How the user asks to stop a running save.
enum class AbortBy { Button, Escape, CloseBox };

class AbortTest : public SaveFixture, public testing::WithParamInterface<AbortBy> {
protected:
    void Ask(AbortBy by)
    {
        switch (by) {
        case AbortBy::Button:
            guitest::SendClick(dialog->GetAbortButton());
            break;
        case AbortBy::Escape:
            dialog->GetPauseButton()->SetFocus();
            wxUIActionSimulator().Char(WXK_ESCAPE);
            break;
        case AbortBy::CloseBox:
            // Xvfb has no window manager: send what its close box sends.
            dialog->Close();
            break;
        }
    }
};

TEST_P(AbortTest, AsksFirstAndLeavesTheTargetAsItWas)
{
    FilterDoc* job = HeldJob("big", "answer Yes to the abort question");
    jobs.Select({job});
    const std::string target = job->GetOutputFilePath().utf8_string();
    {
        std::ofstream out(target, std::ios::binary);
        out << "the user's own file, not to be touched";
    }
    const std::string original = ReadBytes(target);
    const std::set<std::string> before = FolderEntries(jobs.Path(""));
    bool stillRunningAfterNo = false;
    std::set<std::string> whileHeld;
    answer = wxID_NO;
    WaitUntilRunning();
    WaitUntilHeld();
    Do("read the folder while the save is held", [&] { whileHeld = FolderEntries(jobs.Path("")); });
    steps.push_back(guitest::Repeat(
        "ask to abort", [&](wxDialog&) { Ask(GetParam()); }, [&](wxDialog&) { return questions >= 1; }));
    Do("read the run after No", [&] {
        stillRunningAfterNo = dialog->IsRunning() && !dialog->GetResizer()->IsPaused();
        answer = wxID_YES;
        // The question pauses the run; the abort that Yes starts waits for
        // the save, which goes on from the gate only as far as the pause.
        onQuestion = [&] { gate->Open(); };
    });
    // Yes ends the run; the dialog closes by itself, maybe before the
    // question is counted here.
    DialogStep again = guitest::Repeat(
        "ask to abort again", [&](wxDialog&) { Ask(GetParam()); }, [&](wxDialog&) { return questions >= 2; });
    again.endsDialog = true;
    steps.push_back(again);
    EXPECT_FALSE(RunSaveDialog(frame, &jobs.Batch(), false));
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(gate->Held());
    EXPECT_TRUE(stillRunningAfterNo);
    EXPECT_EQ(answerer->Records().back().message, "Are you sure you want to abort?");
    EXPECT_EQ(ReadBytes(target), original);
    // The save's temporary file was beside it; none is left.
    EXPECT_GT(whileHeld.size(), before.size());
    EXPECT_EQ(FolderEntries(jobs.Path("")), before);
}

INSTANTIATE_TEST_SUITE_P(ByButtonEscapeAndCloseBox, AbortTest,
                         testing::Values(AbortBy::Button, AbortBy::Escape, AbortBy::CloseBox));

// The program's end refuses the question the save's close box asks and at
// last ends the dialog: a save cut short that way saved nothing, whether
// one job or a batch. (Paused, the run cannot finish meanwhile.)
TEST_F(SaveFixture, ASaveTheProgramsEndCutShortIsNoSuccess)
{
    const struct {
        const char* how;
        bool batch;
    } cases[] = {{"single", false}, {"batch", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        FilterDoc* job = HeldJob(std::string("cut-") + c.how, "the program starts ending");
        jobs.Select({job});
        std::unique_ptr<protest::ProgramEnd> end;
        WaitUntilRunning();
        WaitUntilHeld();
        ClickButton("Pause", [&] { return dialog->GetPauseButton(); },
                    [&] { return dialog->GetPauseButton()->GetLabelText() == "Continue"; });
        // The end's abort waits for the save, which goes on from the gate
        // only as far as the pause.
        Do("the program starts ending", [&] {
            gate->Open();
            end = std::make_unique<protest::ProgramEnd>();
        });
        steps.push_back(protest::WaitUntilEnded("wait for the end to end the save"));
        const bool saved = c.batch ? RunBatchSaveDialog(frame, &jobs.Batch()) : RunSaveDialog(frame, &jobs.Batch(), false);
        end.reset();
        EXPECT_TRUE(gate->Held());
        EXPECT_FALSE(saved);
        EXPECT_TRUE(answerer->Finished());
        // Refused, the abort question never reached the person.
        EXPECT_EQ(questions, 0);
    }
}

TEST_F(SaveFixture, EscapeWhenAllIsDoneClosesWithoutQuestion)
{
    FilterDoc* job = Job("quick", 20, 20, 40);
    jobs.Select({job});
    WaitUntilFinished();
    steps.push_back(guitest::Repeat("press Escape", [](wxDialog&) { wxUIActionSimulator().Char(WXK_ESCAPE); }));
    EXPECT_TRUE(RunSaveDialog(frame, &jobs.Batch(), false));
    EXPECT_EQ(questions, 0);
}

TEST_F(SaveFixture, CloseWhenFinishedIsRememberedAndCloses)
{
    FilterDoc* job = Job("first", 20, 20, 40);
    jobs.Select({job});
    steps.push_back(guitest::ClickWindow(
        "tick Close when finished", [&](wxDialog&) { return dialog->GetCloseCheck(); },
        [&](wxDialog&) { return dialog->GetCloseCheck()->GetValue(); }));
    ClickDoneWhenFinished();
    EXPECT_TRUE(RunSaveDialog(frame, &jobs.Batch(), false));
    int stored = 0;
    EXPECT_TRUE(basalt::ReadProductInt("WindowSettings/CloseWindowWhenFinished", stored));
    EXPECT_EQ(stored, 1);

    // Next time the dialog closes by itself.
    dialog = nullptr;
    EXPECT_TRUE(RunSaveDialog(frame, &jobs.Batch(), false));
    ASSERT_NE(dialog, nullptr);
}

// A single save opens the written file with the desktop's default handler;
// a batch opens the folder of the current item's file.
TEST_F(SaveFixture, BrowseHandsTheFileOrItsFolderToTheOpenerAsOneArgument)
{
    // A stand-in opener records its arguments, one per line.
    const std::string bin = jobs.Path("bin");
    fs::create_directories(bin);
    const std::string record = jobs.Path("opened.txt");
    {
        std::ofstream script(bin + "/xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record
               << "'; done\n";
    }
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);

    const std::string hostile = jobs.Path("it's $(touch pwned) `x`; a b");
    fs::create_directories(hostile);
    FilterDoc* job = Job("shown", 20, 20, 40);
    job->SetOutputFileName(wxFileName(wxString::FromUTF8(hostile + "/shown.png")));
    struct Case {
        const char* mode;
        bool batch;
        std::string opened;
    };
    const Case cases[] = {{"single", false, hostile + "/shown.png\n"}, {"batch", true, hostile + "\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        fs::remove(record);
        dialog = nullptr;
        jobs.Select({job});
        WaitUntilFinished();
        steps.push_back(guitest::ClickWindow(
            "click Browse", [&](wxDialog&) { return dialog->GetBrowseButton(); },
            [&](wxDialog&) { return fs::exists(record); }));
        ClickDoneWhenFinished();
        EXPECT_TRUE(c.batch ? RunBatchSaveDialog(frame, &jobs.Batch()) : RunSaveDialog(frame, &jobs.Batch(), false));
        // Written by the opener, a program of its own, in its own time.
        EXPECT_TRUE(guitest::WaitFor([&] { return ReadBytes(record) == c.opened; }, 30000)) << ReadBytes(record);
    }
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_FALSE(fs::exists(jobs.Path("pwned")));
    EXPECT_FALSE(fs::exists("pwned"));
}

// A photo whose name is no UTF-8, saved into a folder whose name is no
// UTF-8 either, is written under those bytes, as large as a plain photo's
// output, with nothing else left in the folder.
TEST_F(SaveFixture, APhotoWhoseNameIsNoUtf8SavesUnderItsOwnBytes)
{
    std::vector<std::pair<std::string, std::string>> names = {{"plain", "plain"}};
    for (const auto& name : testhome::OddNames())
        names.emplace_back(name.label, name.stem);
    uintmax_t plainSize = 0;
    for (const auto& [label, stem] : names) {
        SCOPED_TRACE(label);
        FilterDoc* job = Job(stem, 48, 32, 96);
        ASSERT_NE(job, nullptr);
        const std::string folder = jobs.Path(stem + "-folder");
        fs::create_directories(folder);
        job->SetOutputFormat("tif");
        job->SetOutputFileName(
            wxFileName(basalt::PathFromSystem(folder.c_str()), basalt::PathFromSystem(stem.c_str()), "tif"));
        jobs.Select({job});
        WaitUntilFinished();
        ClickDoneWhenFinished();
        EXPECT_TRUE(RunSaveDialog(frame, &jobs.Batch(), false));
        EXPECT_EQ(FolderEntries(folder), std::set<std::string>{stem + ".tif"});
        std::error_code error;
        const uintmax_t size = fs::file_size(folder + "/" + stem + ".tif", error);
        if (plainSize == 0)
            plainSize = size;
        EXPECT_EQ(size, plainSize);
        EXPECT_GT(size, 96u * 64u * 3u);
    }
}

} // namespace
