// A batch as a user runs it in the real window: a folder of photos (with a
// text file posing as a photo and a link looping back) added through "Add
// Folder...", the summary looked at, then "Run...", the output folder typed
// and the format picked in the batch settings, and the run to its end.
// Every result is written in the chosen format at the size typed for all of
// them, and
// every source is left byte for byte as it was. And a batch with refused
// items, whose run's log is read as the user reads it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dir.h>
#include <wx/dirdlg.h>
#include <wx/ffile.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "controls/batchaddition.h"
#include "common/filterdoc.h"
#include "common/interfaceservices.h"
#include "panels/destsizeview.h"
#include "guicontrols/editdimension.h"
#include "dialogs/batchsettings.h"
#include "resizers/savedialog.h"
#include "support/apprun.h"
#include "support/batchenv.h"
#include "support/choicekeys.h"
#include "support/tempdir.h"
#include "support/testenv.h"
#include "basalt/sizeunits.h"

namespace {

// What the user does in each modal window, run from inside its loop.
class User {
public:
    wxString folderToAdd;
    wxString outputFolder;
    wxString formatName;
    wxArrayString added, notAdded;
    // The run's log as it reads when the run has ended.
    wxString log;
    bool saveFinished = false;
    bool batchSettingsShown = false;

    guitest::DialogPlan Answer(wxDialog& dialog)
    {
        if (dynamic_cast<wxDirDialog*>(&dialog))
            return apprun::AnswerFolderDialog(folderToAdd);
        if (dynamic_cast<BatchAdditionResultsDialog*>(&dialog))
            return guitest::DialogPlan::Show({guitest::WaitShown(), guitest::Screenshot("addition_results"),
                                              guitest::Do("read the summary",
                                                          [this](wxDialog& d) {
                                                              auto& results = static_cast<BatchAdditionResultsDialog&>(d);
                                                              added = results.GetAddedList()->GetStrings();
                                                              notAdded = results.GetNotAddedList()->GetStrings();
                                                          }),
                                              guitest::ClickId(wxID_OK)});
        if (dynamic_cast<GlobalBatchSettingsDialog*>(&dialog)) {
            batchSettingsShown = true;
            return guitest::DialogPlan::Show({guitest::WaitShown(), TypeFolder(), ChooseFormat(dialog),
                                              guitest::Screenshot("batch_settings"),
                                              guitest::ClickWindow("click Start", [](wxDialog& d) {
                                                  return static_cast<GlobalBatchSettingsDialog&>(d).GetStartButton();
                                              })});
        }
        if (dynamic_cast<SaveDialog*>(&dialog)) {
            guitest::DialogStep saved = guitest::WaitUntil(
                "wait until saved", [](wxDialog& d) { return static_cast<SaveDialog&>(d).IsFinished(); });
            saved.bound = std::chrono::minutes(2);
            return guitest::DialogPlan::Show(
                {saved, ScrollLog("scroll the log to its end", false), guitest::Screenshot("batch_saved"),
                 ScrollLog("scroll the log to its top", true), guitest::Screenshot("batch_log_top"),
                 guitest::Do("note the end",
                             [this](wxDialog& d) {
                                 log = static_cast<SaveDialog&>(d).GetLog()->GetValue();
                                 saveFinished = true;
                             }),
                 guitest::ClickWindow("click Done",
                                      [](wxDialog& d) { return static_cast<SaveDialog&>(d).GetAbortButton(); })});
        }
        // "Create the folder?": yes.
        return wxID_YES;
    }

private:
    // The log scrolled to its top or its end, and settled there: the
    // screenshots show what the user reads.
    static guitest::DialogStep ScrollLog(const std::string& name, bool top)
    {
        auto log = [](wxDialog& d) { return static_cast<SaveDialog&>(d).GetLog(); };
        return guitest::Repeat(
            name,
            [log, top](wxDialog& d) {
                const long place = top ? 0 : log(d)->GetLastPosition();
                log(d)->SetInsertionPoint(place);
                log(d)->ShowPosition(place);
            },
            [log, top](wxDialog& d) {
                const int position = log(d)->GetScrollPos(wxVERTICAL);
                return top ? position == 0
                           : position + log(d)->GetScrollThumb(wxVERTICAL) >= log(d)->GetScrollRange(wxVERTICAL);
            });
    }

    static GlobalBatchSettingsDialog& Settings(wxDialog& dialog) { return static_cast<GlobalBatchSettingsDialog&>(dialog); }

    guitest::DialogStep TypeFolder()
    {
        return guitest::Repeat(
            "type the output folder",
            [this](wxDialog& d) {
                wxTextCtrl* field = Settings(d).GetFolderText();
                if (wxWindow::FindFocus() != field) {
                    guitest::SendClick(field);
                    return;
                }
                field->SelectAll();
                wxUIActionSimulator().Text(outputFolder.utf8_str());
            },
            [this](wxDialog& d) { return Settings(d).GetFolderText()->GetValue() == outputFolder; });
    }

    guitest::DialogStep ChooseFormat(wxDialog& dialog)
    {
        wxChoice* choice = Settings(dialog).GetFormatChoice();
        return protest::PickWithKeysStep("choose the format", choice, choice->FindString(formatName));
    }
};

std::string Bytes(const wxString& path)
{
    return protest::ReadFile(std::string(path.fn_str()));
}

TEST(BatchEndToEnd, AFolderOfPhotosBecomesResultsInTheChosenFormatAndTheSourcesStayUntouched)
{
    commontest::ScopedConfigHome home;
    commontest::TempDir dir;
    const std::vector<std::string> made = protest::MakeSmallPhotos(dir.Path("photos"), 4, {"jpg", "png"}, 320, 240);
    if (made.empty())
        FAIL() << "no photograph or converter installed" << " (scripts/install-deps.sh --tests and the build provide it)";
    const wxString folder = dir.Path("photos");
    ASSERT_TRUE(wxMkdir(folder + "/more"));
    ASSERT_TRUE(wxRenameFile(wxString::FromUTF8(made[3]), folder + "/more/photo3.png"));
    ASSERT_EQ(::symlink(folder.fn_str(), (folder + "/more/back").fn_str()), 0);
    wxFFile(folder + "/notes.jpg", "w").Write("a text that calls itself a photo");
    wxFFile(folder + "/readme.txt", "w").Write("not offered at all");
    const wxString sources[] = {folder + "/more/photo3.png", folder + "/photo0.jpg", folder + "/photo1.png",
                                folder + "/photo2.jpg"};
    std::map<wxString, std::string> before;
    for (const wxString& source : sources)
        before[source] = Bytes(source);
    before[folder + "/notes.jpg"] = Bytes(folder + "/notes.jpg");

    apprun::AppRun run;
    ASSERT_TRUE(run.Start());
    run.App().NewBatch();
    ASSERT_TRUE(run.App().IsBatchMode());
    ASSERT_TRUE(guitest::WaitFor([&] { return run.Frame()->m_batchPanel->IsShownOnScreen(); }));
    guitest::Pump(200);

    User user;
    user.folderToAdd = folder;
    user.outputFolder = dir.Path("results/photos resized");
    user.formatName = "BMP - Windows Bitmap";
    guitest::DialogDriver answerer([&](wxDialog& dialog) { return user.Answer(dialog); });

    txBatchPanel* panel = run.BatchView()->GetPanel();
    ASSERT_TRUE(guitest::ClickUntil(panel->GetIncludeSubfolders(), [&] { return panel->GetIncludeSubfolders()->GetValue(); }, "click IncludeSubfolders"));
    // The click's handling runs the folder dialog and the summary.
    ASSERT_TRUE(guitest::ClickUntil(panel->GetButton(kBatchAddFolder), [&] { return answerer.Shown() > 0; },
                                    "click Add Folder"));
    ASSERT_TRUE(guitest::WaitFor([&] { return run.List()->GetItemCount() == 4 && !user.notAdded.empty(); }, 20000))
        << run.List()->GetItemCount();
    EXPECT_EQ(user.added, wxArrayString(4, sources));
    const wxString notes = folder + "/notes.jpg";
    EXPECT_EQ(user.notAdded, wxArrayString(1, &notes));
    for (long row = 0; row < 4; ++row)
        EXPECT_EQ(run.List()->GetJob(row)->GetFilename(), sources[row]);
    // Half the width for all four, typed into the new-size panel while the
    // new rows are selected.
    ASSERT_TRUE(guitest::WaitFor([&] { return run.Batch()->GetSelectedCount() == 4; }));
    auto* width = reinterpret_cast<wxTextCtrl*>(run.Frame()->m_destSizeView->GetPanel()->GetWidthEdit()->GetEdit());
    ASSERT_TRUE(guitest::ClickUntil(width, [&] { return width->HasFocus(); }, "click width"));
    width->SelectAll();
    wxUIActionSimulator().Text("50");
    ASSERT_TRUE(guitest::WaitFor([&] { return width->GetValue() == "50"; }));
    wxUIActionSimulator().Char(WXK_TAB);
    ASSERT_TRUE(guitest::WaitFor([&] {
        unsigned w = 0, h = 0;
        run.Batch()->GetJobs().Get(3)->GetOutputPixelDimensions(w, h);
        return w == 160 && h == 120;
    }));
    guitest::Pump(300);
    guitest::SaveShot(guitest::Screenshot(run.Frame(), false), "batch_with_photos");

    ASSERT_TRUE(panel->GetButton(kBatchRun)->IsEnabled());
    // The click's handling runs the batch settings and the save; a second
    // click is sent only while neither came.
    ASSERT_TRUE(guitest::ClickUntil(panel->GetButton(kBatchRun),
                                    [&] { return user.batchSettingsShown || user.saveFinished; }, "click Run"));
    ASSERT_TRUE(guitest::WaitFor([&] { return user.saveFinished; }, 180000));
    guitest::Pump(300);

    // The folder question was asked once and the folder made.
    EXPECT_TRUE(user.batchSettingsShown);
    EXPECT_TRUE(wxFileName::DirExists(user.outputFolder));
    wxArrayString written;
    wxDir::GetAllFiles(user.outputFolder, &written);
    written.Sort();
    ASSERT_EQ(written.size(), 4u) << wxJoin(written, '\n');
    for (const wxString& source : sources) {
        const wxString output = user.outputFolder + "/" + wxFileName(source).GetName() + ".bmp";
        ASSERT_TRUE(wxFileName::FileExists(output)) << output;
        EXPECT_EQ(Bytes(output).substr(0, 2), "BM") << output;
        wxImage result(output, wxBITMAP_TYPE_BMP);
        ASSERT_TRUE(result.IsOk()) << output;
        EXPECT_EQ(result.GetSize(), wxSize(160, 120)) << output;
    }
    for (const auto& [path, bytes] : before)
        EXPECT_EQ(Bytes(path), bytes) << path;
    // The batch keeps what the user chose.
    EXPECT_EQ(run.Batch()->m_outputFolder, user.outputFolder);
    EXPECT_EQ(run.Batch()->GetOutputFormat(), "bmp");
}

// The run's log cut where the user's eye cuts it: at the item headings
// ("2/4" on a line of its own, after a blank line), and at the blank line
// after the last item that opens what the run says at its end.
struct LogParts {
    std::vector<std::string> beforeFirst;
    std::vector<std::vector<std::string>> items;
    std::vector<std::string> closing;
};

LogParts CutAtHeadings(const std::string& log, size_t count)
{
    LogParts parts;
    parts.items.resize(count);
    const std::regex heading("([0-9]+)/" + std::to_string(count));
    std::vector<std::string>* current = &parts.beforeFirst;
    bool afterBlank = false;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::smatch number;
        if (std::regex_match(line, number, heading)) {
            const size_t item = std::stoul(number[1]);
            current = item >= 1 && item <= count ? &parts.items[item - 1] : &parts.beforeFirst;
        } else if (line.empty()) {
            afterBlank = true;
            continue;
        } else {
            if (afterBlank && current == &parts.items[count - 1])
                current = &parts.closing;
            current->push_back(line);
        }
        afterBlank = false;
    }
    return parts;
}

std::vector<std::string> Problems(const std::vector<std::string>& lines)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind("Error: ", 0) == 0 || line.rfind("Warning: ", 0) == 0)
            found.push_back(line);
    return found;
}

bool HasLineNaming(const std::vector<std::string>& lines, const std::string& source, const std::string& output)
{
    for (const std::string& line : lines)
        if (line.find("'" + source + "'") != std::string::npos && line.find("'" + output + "'") != std::string::npos)
            return true;
    return false;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A batch of four whose first and third items are refused (one asks for
// more than the largest output, the other's source is no picture by the
// time its turn comes) and whose second and fourth are written: the save
// dialog's log shows every item's messages under that item's own heading,
// names each refused item's source and the output it would have had, and
// does so however many threads the save uses.
class BatchLog : public testing::TestWithParam<int> {};

TEST_P(BatchLog, EachItemsMessagesStandUnderItsOwnHeading)
{
    commontest::ScopedConfigHome home;
    commontest::TempDir dir;
    const std::vector<std::string> sources = protest::MakeSmallPhotos(dir.Path("photos"), 4, {"png"}, 32, 24);
    if (sources.empty())
        FAIL() << "no photograph or converter installed" << " (scripts/install-deps.sh --tests and the build provide it)";

    apprun::AppRun run;
    ASSERT_TRUE(run.Start());
    ProcessingPreferences preferences = GetProcessingPreferences();
    preferences.saveThreads = GetParam();
    SetProcessingPreferences(preferences);
    run.App().NewBatch();
    ASSERT_TRUE(run.App().IsBatchMode());
    ASSERT_TRUE(guitest::WaitFor([&] { return run.Frame()->m_batchPanel->IsShownOnScreen(); }));
    wxArrayString paths;
    for (const std::string& source : sources)
        paths.push_back(wxString::FromUTF8(source));
    run.BatchView()->AddFilesAndShowAdditionResults(paths);
    ASSERT_EQ(run.Batch()->GetJobCount(), 4u);
    run.Batch()->GetJobs().Get(0)->SetWidth(SU_PIXELS, 70000);
    ASSERT_TRUE(run.Batch()->GetJobs().Get(0)->ExceedsMaxOutputSize());
    protest::WriteFile(sources[2], "a text where a picture was");
    guitest::Pump(200);

    User user;
    user.outputFolder = dir.Path("out");
    user.formatName = "PNG - Portable Network Graphics";
    guitest::DialogDriver answerer([&](wxDialog& dialog) { return user.Answer(dialog); });
    txBatchPanel* panel = run.BatchView()->GetPanel();
    ASSERT_TRUE(guitest::ClickUntil(panel->GetButton(kBatchRun),
                                    [&] { return user.batchSettingsShown || user.saveFinished; }, "click Run"));
    ASSERT_TRUE(guitest::WaitFor([&] { return user.saveFinished; }, 120000));
    guitest::Pump(300);

    const std::string log = user.log.utf8_string();
    const LogParts parts = CutAtHeadings(log, 4);
    EXPECT_EQ(Joined(parts.beforeFirst), "");
    std::vector<std::string> outputs;
    for (const std::string& source : sources)
        outputs.push_back(user.outputFolder.utf8_string() + "/" + std::filesystem::path(source).filename().string());
    for (size_t item : {0u, 2u}) {
        SCOPED_TRACE("refused item " + std::to_string(item + 1));
        const std::vector<std::string> problems = Problems(parts.items[item]);
        // The reason, and the item named with the output it would have had.
        EXPECT_GE(problems.size(), 2u);
        EXPECT_TRUE(HasLineNaming(problems, sources[item], outputs[item]));
        EXPECT_TRUE(HasLineNaming(Problems(parts.closing), sources[item], outputs[item]));
        EXPECT_FALSE(std::filesystem::exists(outputs[item]));
    }
    // The closing list names the refused items once each.
    EXPECT_EQ(Problems(parts.closing).size(), 2u) << Joined(parts.closing);
    for (size_t item : {1u, 3u}) {
        SCOPED_TRACE("saved item " + std::to_string(item + 1));
        EXPECT_EQ(Joined(Problems(parts.items[item])), "");
        EXPECT_FALSE(HasLineNaming(parts.closing, sources[item], outputs[item]));
        wxImage written(wxString::FromUTF8(outputs[item]), wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(written.IsOk()) << outputs[item];
        EXPECT_EQ(written.GetSize(), wxSize(32, 24));
    }
    if (HasFailure())
        std::cout << "The log as shown:\n" << log;
}

INSTANTIATE_TEST_SUITE_P(OneAndEightThreads, BatchLog, testing::Values(1, 8));

} // namespace
