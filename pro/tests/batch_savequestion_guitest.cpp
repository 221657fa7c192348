// A changed batch the person asked to save is never lost: every step that
// closes or replaces it (quitting, New, Open, Close, a recent batch) asks
// whether to save it, and goes on only after No, or Yes and a save that
// wrote the file. Each road meets each answer in a program of its own.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include "controls/batchview.h"
#include "guitest/guitest.h"
#include "mainframe/mainframe.h"
#include "support/apprun.h"
#include "support/batchenv.h"

namespace {

namespace fs = std::filesystem;

// How the person asks to leave the changed batch.
enum class Road { kQuitByMenu, kQuitByShortcut, kQuitByCloseRequest, kNew, kOpen, kClose, kRecent };
// What the person answers the question, and then the save chooser.
enum class Answer { kYesThenChooserCancelled, kYesThenSaveFails, kYesThenName, kNo, kCancel };

const char* RoadName(Road road)
{
    static const char* const names[] = {"QuitByMenu", "QuitByShortcut", "QuitByCloseRequest", "New",
                                        "Open",       "Close",          "Recent"};
    return names[static_cast<int>(road)];
}

const char* AnswerName(Answer answer)
{
    static const char* const names[] = {"YesThenChooserCancelled", "YesThenSaveFails", "YesThenName", "No",
                                        "Cancel"};
    return names[static_cast<int>(answer)];
}

bool IsQuit(Road road)
{
    return road == Road::kQuitByMenu || road == Road::kQuitByShortcut || road == Road::kQuitByCloseRequest;
}

// The step goes on only after No, or Yes and a written file.
bool GoesOn(Answer answer) { return answer == Answer::kNo || answer == Answer::kYesThenName; }

std::vector<std::string> FilesUnder(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files.push_back(fs::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

struct SaveQuestion : testing::TestWithParam<std::tuple<Road, Answer>> {
    commontest::ScopedConfigHome home;
    protest::TempDir dir;
    apprun::AppRun run;
    std::vector<std::string> photos;
    std::string saves;        // where the save chooser is answered
    std::string other;        // the batch that Open and the recent batch bring
    std::string namedPath;    // the name a save is given
    std::string blockedPath;  // a name a folder takes before the save
    int openChoosers = 0;

    void SetUp() override
    {
        photos = protest::MakeSmallPhotos(dir.Path("photos"), 3, {"jpg"}, 120, 90);
        ASSERT_EQ(photos.size(), 3u) << "photographs and a converter (scripts/install-deps.sh --tests)";
        saves = dir.Path("saves");
        fs::create_directories(saves);
        namedPath = saves + "/kept.txb";
        blockedPath = saves + "/blocked.txb";
        // Written by hand, as another copy of the program leaves a batch.
        other = dir.Path("other.txb");
        protest::WriteFile(other, "Version=1.1\nPathFormat=unix\n[Items/Item0]\nCmd=-i \"" + photos[2] + "\"\n");
    }

    Road road() const { return std::get<0>(GetParam()); }
    Answer answer() const { return std::get<1>(GetParam()); }

    // The question's answer, and a script for each chooser.
    guitest::DialogPlan Plan(wxDialog& dialog)
    {
        auto* files = dynamic_cast<wxFileDialog*>(&dialog);
        if (!files) {
            switch (answer()) {
            case Answer::kNo: return wxID_NO;
            case Answer::kCancel: return wxID_CANCEL;
            default: return wxID_YES;
            }
        }
        if (files->GetMessage() == "Open Batch") {
            ++openChoosers;
            return guitest::DialogPlan::Show({guitest::SetFilePath(wxString::FromUTF8(other)), guitest::EndWith(wxID_OK)});
        }
        switch (answer()) {
        case Answer::kYesThenChooserCancelled:
            return guitest::DialogPlan::Show({guitest::WaitShown(), guitest::PressKey(WXK_ESCAPE, "press Escape")});
        case Answer::kYesThenSaveFails:
            // Another program makes a folder of the chosen name meanwhile:
            // the batch file cannot take its place.
            return guitest::DialogPlan::Show({guitest::SetFilePath(wxString::FromUTF8(blockedPath)),
                                              guitest::Do("a folder takes the name",
                                                          [this](wxDialog&) {
                                                              fs::create_directories(blockedPath + "/in the way");
                                                          }),
                                              guitest::EndWith(wxID_OK)});
        default:
            return guitest::DialogPlan::Show(
                {guitest::SetFilePath(wxString::FromUTF8(namedPath)), guitest::EndWith(wxID_OK)});
        }
    }

    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(run.Frame());
        run.Frame()->ProcessWindowEvent(event);
    }

    // Takes the road; true once the question was asked (and every dialog
    // after it has ended).
    bool TakeRoad(const guitest::DialogDriver& driver)
    {
        switch (road()) {
        case Road::kQuitByMenu: Command(wxID_EXIT); break;
        case Road::kQuitByShortcut: {
            // Ctrl+Q through the window, again until the question came (a
            // key can be lost on a loaded machine).
            const auto asked = [&] { return driver.Shown() > 0; };
            guitest::Repeater repeater;
            const bool shown = guitest::WaitFor(
                [&] {
                    if (!asked() && repeater.Due()) {
                        // Without a window manager the window has the keys
                        // once clicked: its status bar takes the click
                        // harmlessly.
                        guitest::ClickOn(run.Frame()->GetStatusBar());
                        wxUIActionSimulator().Char('Q', wxMOD_CONTROL);
                    }
                    return asked();
                },
                30000);
            if (!shown) {
                ADD_FAILURE() << "step \"press Ctrl+Q\" did not bring the question";
                return false;
            }
            break;
        }
        case Road::kQuitByCloseRequest: run.Frame()->Close(false); break;
        case Road::kNew: Command(kBatchMenuFirstId + int(kBatchNew)); break;
        case Road::kOpen: Command(kBatchMenuFirstId + int(kBatchOpen)); break;
        case Road::kClose: Command(kBatchMenuFirstId + int(kBatchClose)); break;
        case Road::kRecent: Command(kFirstRecentBatchId); break;
        }
        guitest::Pump(50);
        return driver.Shown() > 0;
    }
};

// Whether the program still runs, whether the batch is still open and
// marked changed, and which file was written.
TEST_P(SaveQuestion, TheStepGoesOnOnlyAfterNoOrASave)
{
    ASSERT_TRUE(run.Start());
    run.App().AddToRecentBatches(wxString::FromUTF8(other));
    run.App().NewBatch();
    run.BatchView()->AddFilesAndShowAdditionResults(
        apprun::Strings({wxString::FromUTF8(photos[0]), wxString::FromUTF8(photos[1])}));
    BatchDoc* batch = run.Batch();
    ASSERT_EQ(batch->GetJobCount(), 2u);
    ASSERT_TRUE(batch->IsModified());

    protest::LogCapture log;
    guitest::DialogDriver driver([this](wxDialog& dialog) { return Plan(dialog); });
    ASSERT_TRUE(TakeRoad(driver)) << "the question is asked";
    EXPECT_TRUE(driver.Finished()) << (driver.Failures().empty() ? "" : driver.Failures()[0]);
    ASSERT_FALSE(driver.Records().empty());
    EXPECT_TRUE(driver.Records()[0].message.Contains("Do you want to save the changes?"))
        << driver.Records()[0].message;

    const bool goesOn = GoesOn(answer());
    // The program.
    EXPECT_EQ(MainFrame::IsClosed(), IsQuit(road()) && goesOn) << "the program ended";
    // The files: only Yes with a name writes, and what it writes names
    // both photos; a failed save leaves no file of its own behind.
    std::vector<std::string> written = FilesUnder(saves);
    switch (answer()) {
    case Answer::kYesThenName: {
        EXPECT_EQ(written, std::vector<std::string>{"kept.txb"});
        const std::string text = protest::ReadFile(namedPath);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NE(text.find("[Items/Item" + std::to_string(i) + "]"), std::string::npos) << text;
            EXPECT_NE(text.find(fs::path(photos[i]).filename().string()), std::string::npos) << text;
        }
        break;
    }
    case Answer::kYesThenSaveFails:
        EXPECT_EQ(written, (std::vector<std::string>{"blocked.txb", "blocked.txb/in the way"}));
        EXPECT_TRUE(log.Contains("Saving batch failed.")) << log.Joined();
        break;
    default: EXPECT_EQ(written, std::vector<std::string>{}); break;
    }
    // Open's own chooser comes only once the batch may go.
    EXPECT_EQ(openChoosers, road() == Road::kOpen && goesOn ? 1 : 0);
    // The batch.
    if (!goesOn) {
        ASSERT_FALSE(MainFrame::IsClosed());
        ASSERT_EQ(run.Batch(), batch) << "the batch is still open";
        EXPECT_TRUE(run.App().IsBatchMode());
        EXPECT_EQ(batch->GetJobCount(), 2u);
        EXPECT_TRUE(batch->IsModified()) << "the batch is still marked changed";
        EXPECT_TRUE(run.Frame()->GetTitle().Contains("*")) << run.Frame()->GetTitle();
        EXPECT_EQ(run.List()->GetItemCount(), 2);
    } else if (!IsQuit(road())) {
        EXPECT_NE(run.Batch(), batch) << "the batch was closed or replaced";
        if (road() == Road::kClose) {
            EXPECT_FALSE(run.App().IsBatchMode());
        } else if (road() == Road::kNew) {
            EXPECT_TRUE(run.App().IsBatchMode());
            EXPECT_EQ(run.Batch()->GetJobCount(), 0u);
        } else {
            EXPECT_EQ(run.Batch()->GetFilename(), wxString::FromUTF8(other));
            EXPECT_EQ(run.Batch()->GetJobCount(), 1u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    RoadsAndAnswers, SaveQuestion,
    testing::Combine(testing::Values(Road::kQuitByMenu, Road::kQuitByShortcut, Road::kQuitByCloseRequest, Road::kNew,
                                     Road::kOpen, Road::kClose, Road::kRecent),
                     testing::Values(Answer::kYesThenChooserCancelled, Answer::kYesThenSaveFails,
                                     Answer::kYesThenName, Answer::kNo, Answer::kCancel)),
    [](const testing::TestParamInfo<SaveQuestion::ParamType>& info) {
        return std::string(RoadName(std::get<0>(info.param))) + "_" + AnswerName(std::get<1>(info.param));
    });

} // namespace
