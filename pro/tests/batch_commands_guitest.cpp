// The batch commands of the running application: new, open, close, the
// recent-batches history and its settings, reopening the last batch at
// start-up, and the start command's folder check.
#include <cstdlib>

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/strconv.h>

#include <wx/button.h>
#include <wx/textctrl.h>

#include "basalt/settings.h"
#include "controls/batchview.h"
#include "dialogs/batchsettings.h"
#include "common/filterdoc.h"
#include "guicontrols/previewwindow.h"
#include "guitest/guitest.h"
#include "panels/tximagenavigator.h"
#include "support/apprun.h"
#include "support/batchenv.h"
#include "support/filedialoganswers.h"
#include "support/tempdir.h"
#include "support/testenv.h"

namespace {

// The program's working folder while it lives: the program is started from
// another folder than the batch's.
class WorkingFolder {
public:
    explicit WorkingFolder(const wxString& folder) : m_previous(wxGetCwd())
    {
        EXPECT_TRUE(wxSetWorkingDirectory(folder)) << folder;
    }
    ~WorkingFolder() { wxSetWorkingDirectory(m_previous); }

private:
    wxString m_previous;
};

struct BatchCommands : testing::Test {
    commontest::ScopedConfigHome home;
    commontest::TempDir dir;
    apprun::AppRun run;
    std::vector<std::string> photos;

    void SetUp() override
    {
        photos = protest::MakeSmallPhotos(dir.Path("photos"), 3, {"jpg"}, 120, 90);
        if (photos.empty())
            FAIL() << "no photograph or converter installed" << " (scripts/install-deps.sh --tests and the build provide it)";
    }

    // A batch file holding the photos, written by a batch of its own
    // (while the application runs: it registers the codecs).
    wxString WriteBatchFile(const std::string& name)
    {
        protest::ScriptedBatch batch;
        batch.SetBatchMode(true);
        for (const std::string& photo : photos) {
            FilterDoc* job = batch.CreateJob(wxString::FromUTF8(photo), wxString());
            EXPECT_NE(job, nullptr);
            if (job)
                batch.AddJob(job, true);
        }
        batch.saveAnswer = wxString::FromUTF8(dir.Path(name));
        EXPECT_TRUE(batch.SaveAs());
        return batch.saveAnswer;
    }

    // A batch file beside the photos naming them by relative paths, as
    // other programs and hands write them.
    wxString WriteRelativeBatchFile(const std::string& name)
    {
        std::string text = "Version=1.1\nPathFormat=unix\n";
        for (size_t i = 0; i < photos.size(); ++i) {
            const std::string file = wxFileName(wxString::FromUTF8(photos[i])).GetFullName().utf8_string();
            text += "[Items/Item" + std::to_string(i) + "]\nCmd=-i \"" + (i % 2 ? "" : "./") + file + "\"\n";
        }
        protest::WriteFile(dir.Path("photos/" + name), text);
        return wxString::FromUTF8(dir.Path("photos/" + name));
    }

    // A batch file of the first two photos, as other programs and copies
    // leave them: blanks before the second item's header, other line ends.
    wxString WriteTwoItemBatchFile(const std::string& name, const std::string& beforeHeader,
                                   const std::string& lineEnd)
    {
        std::string text = "Version=1.1\nPathFormat=unix\n";
        for (size_t i = 0; i < 2; ++i)
            text += (i ? beforeHeader : "") + "[Items/Item" + std::to_string(i) + "]\nCmd=-i \"" + photos[i] + "\"\n";
        std::string ended;
        for (char c : text)
            ended += c == '\n' ? lineEnd : std::string(1, c);
        protest::WriteFile(dir.Path(name), ended);
        return wxString::FromUTF8(dir.Path(name));
    }

    // The batch is the newest in the history and was open when the program
    // last closed, so the next start reopens it.
    void ReopenAtNextStart(const wxString& batch)
    {
        run.App().AddToRecentBatches(batch);
        run.App().WriteSettingBool(basalt::kBatchWasOpenKey, true);
    }

    // The batch is open with every photo, unchanged: the title has no "*".
    void ExpectOpenWhole(const wxString& batch, const std::vector<wxString>& sources, const std::string& what)
    {
        ASSERT_TRUE(run.App().IsBatchMode()) << what;
        EXPECT_EQ(run.Batch()->GetFilename(), batch) << what;
        ASSERT_EQ(run.Batch()->GetJobCount(), sources.size()) << what;
        for (size_t i = 0; i < sources.size(); ++i)
            EXPECT_EQ(run.Batch()->GetJobs().Get(i)->GetFilename(), sources[i]) << what;
        EXPECT_EQ(run.List()->GetItemCount(), int(sources.size())) << what;
        EXPECT_FALSE(run.Batch()->IsModified()) << what;
        const wxString title = run.Frame()->GetTitle();
        EXPECT_TRUE(title.Contains(wxFileName(batch).GetName())) << what << ": " << title;
        EXPECT_FALSE(title.Contains("*")) << what << ": " << title;
    }

    std::vector<wxString> PhotoPaths() const
    {
        std::vector<wxString> paths;
        for (const std::string& photo : photos)
            paths.push_back(wxString::FromUTF8(photo));
        return paths;
    }

    // A small photo of one colour.
    static wxImage SolidPhoto(unsigned char r, unsigned char g, unsigned char b)
    {
        wxImage image(120, 90);
        image.SetRGB(wxRect(0, 0, 120, 90), r, g, b);
        return image;
    }

    // Clicks a row of the batch list until its job is the one selected.
    bool ClickRowUntilSelected(long row, const std::string& step)
    {
        FilterDoc* job = run.List()->GetJob(row);
        wxRect rect;
        if (!run.List()->GetItemRect(row, rect)) {
            ADD_FAILURE() << "step \"" << step << "\": no row " << row;
            return false;
        }
        return guitest::ClickUntil(
            run.List(), wxPoint(rect.x + 30, rect.y + rect.height / 2),
            [&] { return run.Batch()->GetSelectedCount() == 1 && run.Batch()->GetSelectedDoc(0) == job; }, step);
    }

    // Waits until the middle of the preview shows the colour (renders
    // under the sanitizers take a while); false with the step's name when
    // it never did.
    bool WaitForPreviewOf(unsigned char r, unsigned char g, unsigned char b, const std::string& step)
    {
        wxWindow* preview = run.Frame()->m_navigator->GetPreviewWindow();
        const auto near = [](unsigned char a, unsigned char e) { return std::abs(int(a) - int(e)) <= 8; };
        const bool shown = guitest::WaitFor(
            [&] {
                const wxImage shot = guitest::Screenshot(preview);
                const int x = shot.GetWidth() / 2, y = shot.GetHeight() / 2;
                return shot.IsOk() && x > 0 && near(shot.GetRed(x, y), r) && near(shot.GetGreen(x, y), g) &&
                       near(shot.GetBlue(x, y), b);
            },
            240000);
        if (!shown)
            ADD_FAILURE() << "step \"" << step << "\" did not reach its state";
        return shown;
    }

    wxArrayString Recent() const
    {
        wxArrayString files;
        wxFileHistory* history = run.App().GetRecentBatches();
        for (size_t i = 0; i < history->GetCount(); ++i)
            files.push_back(history->GetHistoryFile(i));
        return files;
    }
};

TEST_F(BatchCommands, NewAndCloseSwitchBetweenBatchAndNormalMode)
{
    ASSERT_TRUE(run.Start());
    guitest::DialogDriver answerer(wxID_NO);
    EXPECT_FALSE(run.App().IsBatchMode());
    EXPECT_FALSE(run.Frame()->m_batchPanel->IsShown());
    BatchDoc* implicit = run.Batch();

    // Closing in normal mode changes nothing.
    EXPECT_TRUE(run.App().CloseBatch());
    EXPECT_EQ(run.Batch(), implicit);

    run.App().NewBatch();
    ASSERT_TRUE(run.App().IsBatchMode());
    EXPECT_TRUE(run.Batch()->IsBatchMode());
    EXPECT_TRUE(run.Frame()->m_batchPanel->IsShown());
    EXPECT_EQ(run.BatchView()->GetDocument(), run.Batch());

    run.BatchView()->AddFilesAndShowAdditionResults(apprun::Strings({wxString(photos[0])}));
    EXPECT_EQ(run.List()->GetItemCount(), 1);
    // The unsaved batch asks; No drops it, the list is emptied and the
    // implicit batch comes back.
    EXPECT_TRUE(run.App().CloseBatch());
    EXPECT_EQ(answerer.Records().size(), 1u);
    EXPECT_FALSE(run.App().IsBatchMode());
    EXPECT_EQ(run.List()->GetItemCount(), 0);
    EXPECT_FALSE(run.Batch()->IsBatchMode());
    EXPECT_FALSE(run.Frame()->m_batchPanel->IsShown());
}

// The status bar tells what the batch's additions were only while the
// batch is there: back in normal mode with a single photo it reads as it
// does for a single photo, the program's name.
TEST_F(BatchCommands, TheStatusBarLeavesTheBatchsAdditionsWithTheBatch)
{
    ASSERT_TRUE(run.Start());
    guitest::DialogDriver answerer(wxID_NO);
    wxStatusBar* status = run.Frame()->GetStatusBar();
    ASSERT_NE(status, nullptr);
    const wxString single = status->GetStatusText(0);
    EXPECT_EQ(single, "Tarvex Pro 5");

    run.App().NewBatch();
    run.BatchView()->AddFilesAndShowAdditionResults(apprun::Strings({wxString(photos[0])}));
    ASSERT_EQ(status->GetStatusText(0), "Added images: 1");
    ASSERT_TRUE(run.App().CloseBatch());
    run.App().OpenImage(wxString(photos[1]), ImageKind::Photo);
    ASSERT_NE(run.Batch()->GetCurrentImage(), nullptr);
    EXPECT_EQ(status->GetStatusText(0), single);
}

TEST_F(BatchCommands, TheStartModeSwitchesOnceTheFrameExists)
{
    ASSERT_TRUE(run.Start());
    LattixApp::SetStartMode(1);
    EXPECT_EQ(LattixApp::GetStartMode(), 1);
    EXPECT_TRUE(run.App().IsBatchMode());
    EXPECT_EQ(run.Batch()->GetJobCount(), 0u);
    LattixApp::SetStartMode(0);
    EXPECT_FALSE(run.App().IsBatchMode());
    EXPECT_FALSE(run.Frame()->m_batchPanel->IsShown());
}

TEST_F(BatchCommands, CancellingTheSaveQuestionKeepsTheBatch)
{
    ASSERT_TRUE(run.Start());
    run.App().NewBatch();
    run.BatchView()->AddFilesAndShowAdditionResults(apprun::Strings({wxString(photos[0])}));
    BatchDoc* batch = run.Batch();
    guitest::DialogDriver answerer(wxID_CANCEL);
    EXPECT_TRUE(run.App().IsBatchCloseRefused());
    EXPECT_FALSE(run.App().CloseBatch());
    run.App().NewBatch();
    EXPECT_EQ(run.Batch(), batch);
    EXPECT_TRUE(run.App().IsBatchMode());
    EXPECT_EQ(run.List()->GetItemCount(), 1);
}

TEST_F(BatchCommands, OpeningABatchListsItsJobsAndPutsItFirstInTheRecentBatches)
{
    ASSERT_TRUE(run.Start());
    const wxString first = WriteBatchFile("first.txb");
    const wxString second = WriteBatchFile("second.txb");
    guitest::DialogDriver answerer(wxID_NO);
    ASSERT_TRUE(run.App().OpenBatch(first, true));
    EXPECT_TRUE(run.App().IsBatchMode());
    EXPECT_EQ(run.Batch()->GetFilename(), first);
    ASSERT_EQ(run.List()->GetItemCount(), 3);
    EXPECT_EQ(run.List()->GetJob(2), run.Batch()->GetJobs().Get(2));
    EXPECT_TRUE(run.SelectedRows().empty());

    ASSERT_TRUE(run.App().OpenBatch(second, true));
    EXPECT_EQ(run.List()->GetItemCount(), 3);
    ASSERT_TRUE(run.App().OpenBatch(first, true));
    // The same batch twice: moved to the top, not listed twice.
    EXPECT_EQ(Recent(), apprun::Strings({first, second}));

    // A missing file is reported and the current batch stays.
    BatchDoc* current = run.Batch();
    EXPECT_FALSE(run.App().OpenBatch(dir.Path("gone.txb"), true));
    EXPECT_EQ(run.Batch(), current);
    ASSERT_FALSE(answerer.Records().empty());
    EXPECT_TRUE(answerer.Records().back().message.Contains("Could not open file")) << answerer.Records().back().message;
}

TEST_F(BatchCommands, TheRecentBatchesKeepNineNewestFirstWithTheirMenuIds)
{
    ASSERT_TRUE(run.Start());
    std::vector<wxString> batches;
    for (int i = 0; i < 10; ++i)
        batches.push_back(WriteBatchFile("b" + std::to_string(i) + ".txb"));
    // Saving a batch also puts it in the history.
    wxArrayString expected;
    for (int i = 9; i >= 1; --i)
        expected.push_back(batches[size_t(i)]);
    EXPECT_EQ(Recent(), expected);

    wxMenu menu;
    run.App().UseRecentBatchesMenu(&menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 9u);
    for (int i = 0; i < 9; ++i) {
        wxMenuItem* item = menu.FindItemByPosition(size_t(i));
        EXPECT_EQ(item->GetId(), 6259 + i);
        EXPECT_TRUE(item->GetItemLabelText().Contains(wxFileName(expected[size_t(i)]).GetFullName()));
    }
    // Opening the oldest moves it up; a new one then drops the oldest.
    run.App().AddToRecentBatches(batches[1]);
    EXPECT_EQ(Recent()[0], batches[1]);
    EXPECT_EQ(Recent().size(), 9u);
    run.App().AddToRecentBatches(batches[0]);
    EXPECT_EQ(Recent()[0], batches[0]);
    EXPECT_EQ(Recent().Index(batches[2]), wxNOT_FOUND);
    EXPECT_EQ(menu.GetMenuItemCount(), 9u);
    EXPECT_EQ(menu.FindItemByPosition(8)->GetId(), 6267);
    run.App().GetRecentBatches()->RemoveMenu(&menu);

    run.App().RemoveFromRecentBatches(batches[0]);
    EXPECT_EQ(Recent()[0], batches[1]);
    run.App().RemoveFromRecentBatches(dir.Path("never.txb"));
    EXPECT_EQ(Recent().size(), 8u);
}

TEST_F(BatchCommands, RecentBatchesWithAnyCharactersComeBackFromTheSettings)
{
    ASSERT_TRUE(run.Start());
    // Bytes that are no UTF-8 as the desktop's file chooser hands them over.
    const wxString latin(std::string(dir.Path("latin\xe9\xff.txb")).c_str(), *wxConvFileName);
    ASSERT_FALSE(latin.empty());
    const wxString paths[] = {
        dir.Path("two words.txb"),   dir.Path("say \"cheese\".txb"), dir.Path(" leading and trailing .txb"),
        dir.Path("new\nline.txb"),   dir.Path("$HOME ${x} %P%.txb"), dir.Path("back\\slash\\.txb"),
        dir.Path("[group] a=b ;#.txb"), wxString::FromUTF8(dir.Path("caf\xc3\xa9.txb")), latin,
    };
    for (const wxString& path : paths)
        run.App().AddToRecentBatches(path);
    const wxArrayString before = Recent();
    ASSERT_EQ(before.size(), 9u);
    run.Stop();

    ASSERT_TRUE(run.Start());
    EXPECT_EQ(Recent(), before);
    EXPECT_EQ(Recent()[0], latin);
    EXPECT_EQ(wxString(Recent()[0].fn_str(), *wxConvFileName), latin);
}

TEST_F(BatchCommands, TheLastBatchReopensAtStartUpAndAMissingOneLeavesTheHistory)
{
    ASSERT_TRUE(run.Start());
    const wxString kept = WriteBatchFile("kept.txb");
    guitest::DialogDriver answerer(wxID_NO);
    ASSERT_TRUE(run.App().OpenBatch(kept, true));
    // Closed as the user closes the window: the open batch is noted.
    run.Frame()->Close(false);
    guitest::Pump(50);
    run.Stop();

    ASSERT_TRUE(run.Start());
    EXPECT_TRUE(run.App().IsBatchMode());
    EXPECT_EQ(run.Batch()->GetFilename(), kept);
    EXPECT_EQ(run.List()->GetItemCount(), 3);
    run.Frame()->Close(false);
    guitest::Pump(50);
    run.Stop();

    ASSERT_TRUE(wxRemoveFile(kept));
    ASSERT_TRUE(run.Start());
    EXPECT_FALSE(run.App().IsBatchMode());
    EXPECT_TRUE(Recent().empty());
    ASSERT_FALSE(run.startDialogs.empty());
    EXPECT_TRUE(run.startDialogs[0].message.Contains("Could not open file")) << run.startDialogs[0].message;
}

// Started from the root folder, the newest batch reopens whole and without
// a word: one naming its photos by "./" paths, one written by the program
// whose photo's name holds an ESC byte (written as it is), and ones whose
// blanks and line ends the configuration reader takes as its own.
TEST_F(BatchCommands, TheLastBatchReopensWholeWhereverTheProgramStarts)
{
    const std::string escaped = dir.Path("photos/esc\x1b" "ape.jpg");
    std::filesystem::copy_file(photos[0], escaped);
    ASSERT_TRUE(run.Start());
    const wxString relative = WriteRelativeBatchFile("relative.txb");
    const std::vector<wxString> photoPaths = PhotoPaths();
    const std::vector<wxString> firstTwo(photoPaths.begin(), photoPaths.begin() + 2);
    const wxString verticalTab = WriteTwoItemBatchFile("vt.txb", "\v", "\n");
    const wxString formFeed = WriteTwoItemBatchFile("ff.txb", "\f", "\n");
    const wxString copiedAsText = WriteTwoItemBatchFile("crcrlf.txb", "", "\r\r\n");
    const wxString ideographic = WriteTwoItemBatchFile("ideographic.txb", "\xE3\x80\x80", "\n");
    photos = {escaped};
    const wxString raw = WriteBatchFile("escape.txb");
    ASSERT_NE(protest::ReadFile(raw.utf8_string()).find("esc\x1b" "ape.jpg"), std::string::npos);
    const struct {
        const char* what;
        wxString batch;
        std::vector<wxString> sources;
    } cases[] = {
        {"relative paths", relative, photoPaths},
        {"an ESC byte", raw, {wxString::FromUTF8(escaped)}},
        {"a vertical tab before an item's header", verticalTab, firstTwo},
        {"a form feed before an item's header", formFeed, firstTwo},
        {"Windows line ends copied once more as text", copiedAsText, firstTwo},
        // A blank in most locales, and in every locale to the program.
        {"an ideographic space before an item's header", ideographic, firstTwo},
    };
    for (const auto& c : cases) {
        ReopenAtNextStart(c.batch);
        run.Stop();
        WorkingFolder root("/");
        ASSERT_TRUE(run.Start()) << c.what;
        EXPECT_TRUE(run.startDialogs.empty()) << c.what << ": " << run.startDialogs[0].message;
        ExpectOpenWhole(c.batch, c.sources, c.what);
    }
}

// A red photo, a blue one and a green one in a batch, reopened at start-up
// in the program's own locale with the header after the red photo's item
// damaged: the red photo stays the first item and is what its row shows,
// and no item shows a photo written under another item's name. A character
// before a header that is a blank in some locale is one in all, and the
// batch reads whole; one that is a blank in none, or a letter before the
// header and "=" after it, refuses the blue item, by name. A header lost
// whole leaves the item before it two command lines, which cannot be told
// apart: that item is refused, by name, and the lost item's lines are told.
TEST_F(BatchCommands, TheFirstItemKeepsItsPhotoWhateverStandsBeforeTheSecondsHeader)
{
    ASSERT_TRUE(run.Start());
    const std::string red = dir.Path("a.png"), blue = dir.Path("b.png"), green = dir.Path("c.png");
    ASSERT_TRUE(SolidPhoto(0xFF, 0, 0).SaveFile(red, wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(SolidPhoto(0, 0, 0xFF).SaveFile(blue, wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(SolidPhoto(0, 0xFF, 0).SaveFile(green, wxBITMAP_TYPE_PNG));
    const std::string blueCommand = "Cmd=-i \"" + blue + "\"\n", greenCommand = "Cmd=-i \"" + green + "\"\n";
    const struct {
        const char* what;
        std::string after;                // the lines after the red photo's item
        std::vector<std::string> rows;    // the photos of the rows, in order
        std::vector<std::string> named;   // the items told as unreadable
    } cases[] = {
        {"a no-break space", "\xC2\xA0[Items/Item1]\n" + blueCommand, {red}, {"Item1"}},
        {"a byte-order mark in mid-file", "\xEF\xBB\xBF[Items/Item1]\n" + blueCommand, {red}, {"Item1"}},
        {"an ideographic space", "\xE3\x80\x80[Items/Item1]\n" + blueCommand, {red, blue}, {}},
        {"a letter before and \"=\" after", "x[Items/Item1]=v\n" + blueCommand, {red}, {"Item1"}},
        {"the third's header deleted", "[Items/Item1]\n" + blueCommand + greenCommand, {red}, {"Item1"}},
        {"the second's header deleted", blueCommand, {}, {"Item0"}},
    };
    for (const auto& c : cases) {
        const std::string name = std::string("before") + std::to_string(&c - cases) + ".txb";
        protest::WriteFile(dir.Path(name),
                           "Version=1.1\nPathFormat=unix\n[Items/Item0]\nCmd=-i \"" + red + "\"\n" + c.after);
        ReopenAtNextStart(wxString::FromUTF8(dir.Path(name)));
        run.Stop();
        ASSERT_TRUE(run.Start()) << c.what;
        ASSERT_TRUE(run.App().IsBatchMode()) << c.what;
        ASSERT_EQ(run.List()->GetItemCount(), int(c.rows.size())) << c.what;
        for (size_t row = 0; row < c.rows.size(); ++row)
            EXPECT_EQ(run.List()->GetJob(long(row))->GetFilename().utf8_string(), c.rows[row]) << c.what;
        const bool whole = c.named.empty();
        if (whole) {
            EXPECT_TRUE(run.startDialogs.empty()) << c.what << ": " << run.startDialogs[0].message;
        } else {
            // The damaged lines and the refused items, told together in the
            // toolkit's log window.
            EXPECT_EQ(run.startDialogs.size(), 1u) << c.what;
        }
        if (!c.rows.empty()) {
            const wxString firstRow = run.List()->GetItemText(0, kColumnFileName);
            EXPECT_TRUE(firstRow.EndsWith("/a.png")) << c.what << ": " << firstRow;
            ASSERT_TRUE(ClickRowUntilSelected(0, std::string("select the first row: ") + c.what));
            EXPECT_TRUE(WaitForPreviewOf(0xFF, 0, 0, std::string("the red photo shows: ") + c.what));
        }
        guitest::SaveShot(guitest::Screenshot(run.Frame(), false), "first_item_" + std::to_string(&c - cases));
        if (!whole) {
            // What the log window told: opened once more, the same words.
            protest::LogCapture log;
            guitest::DialogDriver dropChanges(wxID_NO);
            ASSERT_TRUE(run.App().OpenBatch(wxString::FromUTF8(dir.Path(name)), true)) << c.what;
            EXPECT_TRUE(log.Contains("Some lines of the batch file")) << c.what << ": " << log.Joined();
            for (const std::string& item : c.named)
                EXPECT_TRUE(log.Contains("Could not read the batch item '" + item + "'.")) << c.what << ": "
                                                                                            << log.Joined();
            EXPECT_EQ(log.Count("Could not read the batch item"), c.named.size()) << c.what << ": " << log.Joined();
            EXPECT_EQ(run.List()->GetItemCount(), int(c.rows.size())) << c.what;
        }
    }
}

// File > Recent Batches and Batch > Open... give the same batch, with the
// program's working folder elsewhere.
TEST_F(BatchCommands, RecentBatchesAndOpenTakeRelativePathsFromTheBatchsFolder)
{
    std::filesystem::create_directories(dir.Path("elsewhere"));
    WorkingFolder elsewhere(wxString::FromUTF8(dir.Path("elsewhere")));
    ASSERT_TRUE(run.Start());
    const wxString batch = WriteRelativeBatchFile("relative.txb");
    run.App().AddToRecentBatches(batch);
    {
        guitest::DialogDriver nothingAsked(wxID_CANCEL);
        wxCommandEvent recent(wxEVT_MENU, kFirstRecentBatchId);
        run.Frame()->ProcessWindowEvent(recent);
        guitest::Pump(100);
        ExpectOpenWhole(batch, PhotoPaths(), "File > Recent Batches");
        EXPECT_TRUE(nothingAsked.Records().empty()) << nothingAsked.Records()[0].message;
        ASSERT_TRUE(run.App().CloseBatch());
    }
    ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(dir.Path("elsewhere"))));
    protest::FileDialogAnswers answers({{batch}});
    wxCommandEvent open(wxEVT_MENU, kBatchMenuFirstId + int(kBatchOpen));
    run.Frame()->ProcessWindowEvent(open);
    EXPECT_EQ(answers.AnsweredCount(), 1u);
    ExpectOpenWhole(batch, PhotoPaths(), "Batch > Open...");
}

TEST_F(BatchCommands, StartingWithAnEmptyFolderIsRefusedAndChangesNoSetting)
{
    ASSERT_TRUE(run.Start());
    run.App().NewBatch();
    run.BatchView()->AddFilesAndShowAdditionResults(apprun::Strings({wxString(photos[0])}));
    run.Batch()->m_outputFolder = dir.Path("unchanged");
    const wxString stored = dir.Path("stored");
    basalt::WriteProductString("BatchOutputDirLocation", stored.utf8_str());
    guitest::DialogDriver answerer([&](wxDialog& shown) {
        if (auto* settings = dynamic_cast<GlobalBatchSettingsDialog*>(&shown)) {
            settings->CallAfter([settings] {
                settings->GetFolderText()->ChangeValue("");
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(settings->GetStartButton());
                settings->GetStartButton()->GetEventHandler()->ProcessEvent(ok);
            });
            return int(wxID_NONE);
        }
        return int(wxID_OK);
    });
    EXPECT_FALSE(run.App().StartBatch());
    ASSERT_EQ(answerer.Records().size(), 2u);
    EXPECT_EQ(answerer.Records()[1].message, "'' is not a valid folder name.");
    EXPECT_EQ(run.Batch()->m_outputFolder, dir.Path("unchanged"));
    // The next batch still proposes the folder stored before.
    basalt::string kept;
    EXPECT_TRUE(basalt::ReadProductString("BatchOutputDirLocation", kept, ""));
    EXPECT_EQ(wxString::FromUTF8(kept.c_str()), stored);
}

} // namespace
