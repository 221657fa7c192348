// The batch settings dialog and its format choice on the screen: the formats
// offered, a batch with an item over the largest output image started in
// every format, output folders that do not exist yet (absolute and
// relative), and what OK and Cancel hand back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dir.h>
#include <wx/dirdlg.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "basalt/image.h"
#include "basalt/settings.h"
#include "common/filterdoc.h"
#include "controls/batchview.h"
#include "dialogs/batchsettings.h"
#include "guitest/guitest.h"
#include "panels/formatchoice.h"
#include "resizers/savedialog.h"
#include "support/apprun.h"
#include "support/batchenv.h"
#include "support/choicekeys.h"
#include "support/guijobs.h"
#include "support/tempdir.h"
#include "support/testenv.h"
#include "support/testphoto.h"

namespace {

// How long a step of the test may wait for its state (the dialog driver's
// bound).
constexpr int kBoundMs = 30000;

// The codecs' display names, as the choice lists them.
const char* const kTiff = "TIFF - Tagged Image File Format";
const char* const kPng = "PNG - Portable Network Graphics";
const char* const kJpeg = "JPEG - JFIF Compliant";
const char* const kBmp = "BMP - Windows Bitmap";
const char* const kTga = "TGA - Truevision Targa";

// Error-level messages of the toolkit's log while it lives (the program
// shows them in a message box).
class ErrorLog : public wxLog {
public:
    // Makes itself the toolkit's active log target and keeps the one it replaced, which the
    // destructor puts back. An instance must not outlive the test, and instances must end in the
    // reverse order of their making, or a stale target is restored.
    ErrorLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~ErrorLog() override { wxLog::SetActiveTarget(m_previous); }
    // Each kept message is added here followed by a newline, in the order it was logged.
    wxString text;

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& message) override
    {
        // In the toolkit's log levels a smaller value is more severe, so this keeps fatal and
        // error messages and drops warnings, information and debug output.
        if (level <= wxLOG_Error)
            text += message + "\n";
    }

private:
    // The target that was active before this one; it is handed back unchanged in the destructor.
    wxLog* m_previous;
};

// Each test gets its own configuration home and temporary folder, so a stored setting such as
// BatchOutputDirLocation cannot carry over from one test to the next.
struct BatchSettings : testing::Test {
    commontest::ScopedConfigHome home;
    commontest::TempDir dir;
    // Set by Show. A test that destroys the dialog itself must reset this to null, so that
    // TearDown does not destroy it a second time.
    GlobalBatchSettingsDialog* dialog = nullptr;

    void SetUp() override { guijobs::RegisterEngineOnce(); }
    void TearDown() override
    {
        if (dialog)
            dialog->Destroy();
        // Destroying a top-level window defers its deletion to idle time, so pumping events lets
        // that deletion run before the next test starts.
        guitest::Pump(20);
    }

    // The dialog as the batch command makes it, shown without its own loop
    // so the test can act between the steps.
    void Show(const wxString& folder, const wxString& format, int action,
              const wxArrayString& sources = wxArrayString())
    {
        dialog = new GlobalBatchSettingsDialog(folder, format, action, sources);
        // Show rather than ShowModal, so the test keeps control; the short pump afterwards lets
        // pending layout and focus events run first.
        dialog->Show();
        ASSERT_TRUE(guitest::WaitFor([&] { return dialog->IsShownOnScreen(); }));
        guitest::Pump(100);
    }

    void TypeFolder(const wxString& text)
    {
        wxTextCtrl* field = dialog->GetFolderText();
        // Simulated keys go to the focused window, so the field is clicked until it has focus.
        // SelectAll then makes the typed text replace the old value instead of being inserted into
        // it.
        ASSERT_TRUE(guitest::ClickUntil(field, [&] { return field->HasFocus(); }, "click field"));
        field->SelectAll();
        wxUIActionSimulator().Text(text.utf8_str());
        // The keys arrive through the event queue, so the test waits. Comparing the whole value
        // also catches a key that was lost.
        ASSERT_TRUE(guitest::WaitFor([&] { return field->GetValue() == text; })) << field->GetValue();
    }

    void Choose(const wxString& name)
    {
        wxChoice* choice = dialog->GetFormatChoice();
        const int wanted = choice->FindString(name);
        ASSERT_NE(wanted, wxNOT_FOUND) << name;
        // The failure message gives the bound in seconds: 30000 / 1000 = 30 s.
        ASSERT_TRUE(guitest::WaitFor(protest::PickWithKeys(choice, wanted), kBoundMs))
            << "step \"choose " << name << "\" did not reach its state within " << kBoundMs / 1000 << " s";
    }

    // Presses "Start Batch" until the dialog has handled the press (asked
    // its questions, told its errors); true when it accepted and went away.
    bool Start()
    {
        wxButton* start = dialog->GetStartButton();
        // Counts the button events the Start button handles. The click is repeated until one is
        // counted, because a click can be lost. The result is false when the dialog refused the
        // press and stayed shown.
        const guitest::EventCount presses(start, wxEVT_BUTTON);
        return guitest::ClickUntil(start, [&] { return presses.Get() > 0; }, "click Start Batch") &&
               !dialog->IsShown();
    }
};

TEST_F(BatchSettings, TheFormatChoiceListsTheFiveWritableFormats)
{
    // With an empty format, the first entry (TIFF) is expected to be selected.
    Show("/tmp", "", 0);
    wxChoice* choice = dialog->GetFormatChoice();
    EXPECT_EQ(choice->GetStrings(), apprun::Strings({kTiff, kPng, kJpeg, kBmp, kTga}));
    EXPECT_EQ(choice->GetSelection(), 0);

    // Each row is an extension given to SelectFormatInChoice, the entry it should select, and what
    // GetChoiceFormat should read back. For example, "JPEG" and "jpeg" both select JPEG and read
    // back "jpg", while "gif", "xyz" and "" fall back to TIFF.
    const struct {
        const char* extension;
        const char* selected;
        const char* readBack;
    } cases[] = {
        {"jpeg", kJpeg, "jpg"}, {"JPEG", kJpeg, "jpg"}, {"jpg", kJpeg, "jpg"}, {"TIF", kTiff, "tif"},
        {"png", kPng, "png"},   {"tga", kTga, "tga"},   {"gif", kTiff, "tif"}, {"xyz", kTiff, "tif"},
        {"", kTiff, "tif"},
    };
    for (const auto& c : cases) {
        SelectFormatInChoice(choice, c.extension);
        EXPECT_EQ(choice->GetStringSelection(), wxString(c.selected)) << c.extension;
        EXPECT_EQ(GetChoiceFormat(choice), wxString(c.readBack)) << c.extension;
    }
    // With no entry selected at all, no format is expected to be read back.
    choice->SetSelection(wxNOT_FOUND);
    EXPECT_EQ(GetChoiceFormat(choice), "");
}

TEST_F(BatchSettings, OptionsFollowTheChosenFormat)
{
    Show(dir.Path("out"), "png", 1);
    EXPECT_TRUE(dialog->GetOptionsButton()->IsEnabled());
    // Action 1 given to the dialog is expected to show as index 1 of the choice for existing
    // files.
    EXPECT_EQ(dialog->GetExistsChoice()->GetSelection(), 1);
    for (const char* name : {kTga, kJpeg, kBmp, kTiff}) {
        Choose(name);
        // This compares pointers, which works because the loop walks the very same constants.
        EXPECT_EQ(dialog->GetOptionsButton()->IsEnabled(), name == kJpeg || name == kTiff) << name;
    }
    // The TIFF options, asked whatever the user chose to hide.
    guitest::DialogDriver answerer(wxID_CANCEL);
    // Every dialog the Options button opens is cancelled. Clicks repeat until one dialog has been
    // recorded, and the settings dialog must still be shown afterwards.
    ASSERT_TRUE(guitest::ClickUntil(dialog->GetOptionsButton(), [&] { return !answerer.Records().empty(); }, "click OptionsButton"));
    EXPECT_TRUE(dialog->IsShown());
}

// A batch holding an item over the largest output image starts in every
// format, JPEG and TGA (whose own limits are that size) among them, as the
// user starts it: Run, a format chosen, Start Batch. That item alone is
// refused, with its reason, and the others are written.
TEST(BatchSettingsStart, ABatchWithAnOverSizeItemWritesItsOtherItemsInEveryFormat)
{
    commontest::ScopedConfigHome home;
    commontest::TempDir dir;
    // Three 64 x 48 PNG files; an empty result means no photo could be made.
    const std::vector<std::string> photos = protest::MakeSmallPhotos(dir.Path("photos"), 3, {"png"}, 64, 48);
    if (photos.empty())
        FAIL() << "no photograph or converter installed" << " (scripts/install-deps.sh --tests and the build provide it)";
    apprun::AppRun run;
    ASSERT_TRUE(run.Start());
    run.App().NewBatch();
    ASSERT_TRUE(guitest::WaitFor([&] { return run.Frame()->m_batchPanel->IsShownOnScreen(); }));
    {
        // Scoped to this block, so any report the addition shows is answered OK, and this driver
        // is gone before the run's own driver is made.
        guitest::DialogDriver answerer(wxID_OK);
        run.BatchView()->AddFilesAndShowAdditionResults(
            apprun::Strings({wxString(photos[0]), wxString(photos[1]), wxString(photos[2])}));
    }
    ASSERT_EQ(run.Batch()->GetJobCount(), 3u);
    FilterDoc* large = run.Batch()->GetJobs().Get(1);
    // The second item, index 1, is set 70000 pixels wide. Its output dimensions are read back to
    // build the exact refusal text the log must contain.
    large->SetWidth(SU_PIXELS, 70000);
    unsigned largeWidth = 0, largeHeight = 0;
    large->GetOutputPixelDimensions(largeWidth, largeHeight);
    ASSERT_TRUE(large->ExceedsMaxOutputSize());
    const wxString refusal = OutputOverLargestSizeMessage(largeWidth, largeHeight);
    ASSERT_TRUE(refusal.Contains("(65500 x 65500 pixels)")) << refusal;
    txBatchPanel* panel = run.BatchView()->GetPanel();

    const struct {
        const char* extension;
        const char* name;
    } formats[] = {{"jpg", kJpeg}, {"tga", kTga}};
    for (const auto& format : formats) {
        // Each format gets its own output folder, so files written in one round cannot count for
        // another.
        const wxString out = dir.Path(std::string("out-") + format.extension);
        ASSERT_TRUE(wxMkdir(out));
        run.Batch()->m_outputFolder = out;
        bool settingsShown = false, saveFinished = false;
        wxString log;
        std::vector<size_t> failed;
        // Plays the whole run: on the settings dialog it picks the format with keys and clicks
        // Start; on the save dialog it waits for the end, takes a screenshot, reads the results
        // and clicks Done. Any other dialog is answered OK.
        guitest::DialogDriver answerer([&](wxDialog& shown) -> guitest::DialogPlan {
            if (auto* settings = dynamic_cast<GlobalBatchSettingsDialog*>(&shown)) {
                settingsShown = true;
                wxChoice* choice = settings->GetFormatChoice();
                const int wanted = choice->FindString(format.name);
                return guitest::DialogPlan::Show(
                    {guitest::WaitShown(),
                     protest::PickWithKeysStep(std::string("choose ") + format.name, choice, wanted),
                     guitest::ClickWindow("click Start",
                                          [settings](wxDialog&) { return settings->GetStartButton(); })});
            }
            if (auto* save = dynamic_cast<SaveDialog*>(&shown)) {
                guitest::DialogStep finished =
                    guitest::WaitUntil("wait until saved", [save](wxDialog&) { return save->IsFinished(); });
                // Raised above the default step bound, because the whole batch is written while
                // this step waits.
                finished.bound = std::chrono::minutes(2);
                return guitest::DialogPlan::Show(
                    {finished, guitest::Screenshot(std::string("oversize_batch_") + format.extension),
                     guitest::Do("read the log",
                                 [&, save](wxDialog&) {
                                     // Read while the save dialog still exists, since clicking
                                     // Done may destroy it.
                                     log = save->GetLog()->GetValue();
                                     failed = save->GetFailedItems();
                                     saveFinished = true;
                                 }),
                     guitest::ClickWindow("click Done", [save](wxDialog&) { return save->GetAbortButton(); })});
            }
            return wxID_OK;
        });
        // Clicks Run again until the settings dialog has shown up, or the save has already
        // finished.
        ASSERT_TRUE(guitest::ClickUntil(panel->GetButton(kBatchRun), [&] { return settingsShown || saveFinished; },
                                        "click Run"));
        // 180000 ms is three minutes, longer than the two-minute save step, so a step that fails
        // is reported as a failure rather than as a timeout.
        ASSERT_TRUE(guitest::WaitFor([&] { return saveFinished || !answerer.Failures().empty(); }, 180000))
            << format.extension;
        // Reaching this line without a finished save means a failure was recorded, so front() has
        // an entry.
        ASSERT_TRUE(saveFinished) << format.extension << ": " << answerer.Failures().front();
        // Judged once every step has run, Done clicked last (the driver
        // bounds each step).
        ASSERT_TRUE(guitest::WaitFor([&] { return answerer.Finished() || !answerer.Failures().empty(); }, 2 * kBoundMs))
            << format.extension;
        // gtest builds the message only when the expectation fails, so front() is only read from a
        // non-empty list.
        EXPECT_TRUE(answerer.Failures().empty()) << answerer.Failures().front();

        // Only index 1, the oversized item, may fail.
        EXPECT_EQ(failed, std::vector<size_t>{1}) << format.extension << ":\n" << log;
        EXPECT_TRUE(log.Contains(refusal)) << log;
        EXPECT_FALSE(log.Contains("does not support large images")) << log;
        wxArrayString written;
        wxDir::GetAllFiles(out, &written);
        written.Sort();
        wxArrayString expected;
        for (size_t i : {0, 2}) {
            wxFileName name(wxString::FromUTF8(photos[i]));
            name.SetPath(out);
            name.SetExt(format.extension);
            expected.push_back(name.GetFullPath());
        }
        EXPECT_EQ(written, expected) << format.extension;
        for (const wxString& path : expected) {
            // A decoded width of 64 shows the other items were written at their own size,
            // untouched by item 1's width.
            const std::unique_ptr<basalt::IxaImage> image = DecodeFile(path.utf8_string());
            ASSERT_NE(image, nullptr) << path;
            EXPECT_EQ(image->GetWidth(), 64u) << path;
        }
    }
}

TEST_F(BatchSettings, AMissingFolderIsCreatedWithItsParentsOnlyWhenTheUserSaysYes)
{
    // None of the three levels exists yet.
    const wxString wanted = dir.Path("new/deeper/out");
    Show(dir.Path("elsewhere"), "png", 0);
    TypeFolder(wanted);

    // The driver's lambda reads this variable by reference, so setting it to Yes later changes the
    // next answer.
    int answer = wxID_NO;
    guitest::DialogDriver answerer([&](wxDialog&) { return answer; });
    EXPECT_FALSE(Start());
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].message,
              "The folder '" + wanted + "' doesn't exist.\nDo you want this folder to be created now?");
    EXPECT_FALSE(wxFileName::DirExists(wanted));

    answer = wxID_YES;
    // Yes must create the whole chain, parents included, and the dialog then accepts.
    EXPECT_TRUE(Start());
    EXPECT_TRUE(wxFileName::DirExists(wanted));
    wxString stored;
    basalt::string text;
    // The accepted folder is stored under this key in the test's own configuration home.
    ASSERT_TRUE(basalt::ReadProductString("BatchOutputDirLocation", text, ""));
    EXPECT_EQ(wxString::FromUTF8(text.c_str()), wanted);
}

TEST_F(BatchSettings, AFolderThatCannotBeCreatedIsAnErrorAndTheDialogStays)
{
    const wxString blocker = dir.Path("file");
    // A plain file stands where a parent folder would have to be, so "file/out" cannot be created.
    wxFFile(blocker, "w").Write("not a folder");
    Show(blocker + "/out", "png", 0);
    guitest::DialogDriver answerer(wxID_YES);
    // Made after the driver, so it ends first and restores the previous log target.
    ErrorLog log;
    EXPECT_FALSE(Start());
    EXPECT_TRUE(log.text.Contains("Could not create folder '" + blocker + "/out'.")) << log.text;
    EXPECT_TRUE(dialog->IsShown());
}

TEST_F(BatchSettings, ARelativeFolderIsCreatedBesideEachSourceNotInTheWorkingFolder)
{
    ASSERT_TRUE(wxMkdir(dir.Path("a")));
    ASSERT_TRUE(wxMkdir(dir.Path("b")));
    wxArrayString sources;
    // Only the folders a and b are made; the source files themselves are never created.
    sources.push_back(dir.Path("a/one.jpg"));
    sources.push_back(dir.Path("b/two.jpg"));
    sources.push_back(dir.Path("b/three.jpg"));
    const wxString working = wxGetCwd();
    // The working folder is moved into the temporary folder, so a wrongly resolved "resized" would
    // appear as dir/resized, which is checked below.
    ASSERT_TRUE(wxSetWorkingDirectory(dir.Path("")));
    Show("resized", "png", 0, sources);
    guitest::DialogDriver answerer(wxID_YES);
    EXPECT_TRUE(Start());
    EXPECT_TRUE(wxFileName::DirExists(dir.Path("a/resized")));
    EXPECT_TRUE(wxFileName::DirExists(dir.Path("b/resized")));
    EXPECT_FALSE(wxFileName::DirExists(dir.Path("resized")));
    // One question for all of them.
    EXPECT_EQ(answerer.Records().size(), 1u);
    // Restored before the checks below, which do not depend on the working folder.
    wxSetWorkingDirectory(working);

    // A relative folder resolves against the source's own folder: "resized" with
    // "/photos/2024/x.jpg" gives "/photos/2024/resized", and "../out" gives "/photos/out". An
    // absolute path is kept as it is, and "~" becomes the home folder.
    EXPECT_EQ(ResolveOutputFolder("resized", "/photos/2024/x.jpg").GetPath(), "/photos/2024/resized");
    EXPECT_EQ(ResolveOutputFolder("../out", "/photos/2024/x.jpg").GetPath(), "/photos/out");
    EXPECT_EQ(ResolveOutputFolder("/abs/out", "/photos/2024/x.jpg").GetPath(), "/abs/out");
    EXPECT_EQ(ResolveOutputFolder("~/out", "/photos/2024/x.jpg").GetPath(), wxGetHomeDir() + "/out");
    EXPECT_FALSE(IsRelativeFolder("~/out"));
    EXPECT_TRUE(IsRelativeFolder("out/sub"));
}

TEST_F(BatchSettings, AnEmptyFolderStartsAtTheStoredOneOrTheDocumentsFolder)
{
    // The expected default ends with a slash.
    const wxString documents = wxGetHomeDir() + "/Documents/";
    Show("", "", 0);
    EXPECT_EQ(dialog->GetFolderText()->GetValue(), documents);
    // Destroyed and reset, so the next Show builds a fresh dialog that reads the stored value, and
    // TearDown does not destroy this one again.
    dialog->Destroy();
    dialog = nullptr;

    // Written into the test's own configuration home, where the next dialog reads it.
    basalt::WriteProductString("BatchOutputDirLocation", "/stored/place");
    Show("", "", 0);
    EXPECT_EQ(dialog->GetFolderText()->GetValue(), "/stored/place");
}

// Choose Folder opens the desktop's chooser in a folder that exists: the
// typed one, its nearest parent that is left, or the working folder where
// nothing of it exists (never the chooser's own recent places, where the
// first keys typed are lost).
TEST_F(BatchSettings, ChooseFolderOpensInAFolderThatExists)
{
    const wxString out = dir.Path("out");
    ASSERT_TRUE(wxMkdir(out));
    const struct {
        const char* what;
        wxString typed;
        wxString expected;
    } cases[] = {
        {"an existing folder", out, out},
        {"a folder not made yet", out + "/new/deeper", out},
        {"a folder beside each source", "resized/small", wxGetCwd()},
    };
    for (const auto& c : cases) {
        Show(c.typed, "", 0);
        // The "unset" value makes it plain when the chooser never reported a start folder.
        wxString startedIn = "unset";
        guitest::DialogDriver driver([&startedIn, &c](wxDialog& d) {
            return dynamic_cast<wxDirDialog*>(&d) ? apprun::CancelFolderDialog(c.expected, &startedIn)
                                                  : guitest::DialogPlan(wxID_CANCEL);
        });
        // Clicks Browse again until exactly one dialog has been shown and has ended.
        ASSERT_TRUE(guitest::ClickUntil(
            dialog->GetBrowseButton(), [&] { return driver.Shown() == 1 && driver.Records()[0].ended; },
            std::string("choose a folder from ") + c.what))
            << c.what;
        EXPECT_TRUE(driver.Finished()) << c.what;
        EXPECT_EQ(startedIn.utf8_string(), c.expected.utf8_string()) << c.what;
        EXPECT_EQ(dialog->GetFolderText()->GetValue(), c.typed) << c.what << ": a cancelled chooser changes nothing";
        dialog->Destroy();
        dialog = nullptr;
        guitest::Pump(20);
    }
}

// The values the batch command gets back from the modal dialog.
struct Values {
    // Passed by reference to ShowBatchSettingsDialog, which returns the choices through these
    // fields.
    wxString folder;
    bool createSubfolders;
    wxString format;
    int action;
};

TEST_F(BatchSettings, OkHandsBackTheChoicesAndKeepsTheCreateSubfoldersValueCancelChangesNothing)
{
    const wxString out = dir.Path("out");
    ASSERT_TRUE(wxMkdir(out));
    for (bool createSubfolders : {true, false}) {
        // The starting values differ from what the user picks, so every change the dialog makes
        // can be seen.
        Values values{dir.Path("before"), createSubfolders, "tga", 0};
        // The user picks PNG and "Overwrite existing file", types the
        // folder and starts.
        guitest::DialogDriver answerer([&](wxDialog& shown) {
            auto* settings = dynamic_cast<GlobalBatchSettingsDialog*>(&shown);
            // Any other dialog, such as a question about creating the folder, is answered Yes.
            if (!settings)
                return int(wxID_YES);
            // The changes are queued with CallAfter so they run once the dialog is up. The dialog
            // then ends through an OK button event sent from its Start button, as a click would.
            settings->CallAfter([settings, out] {
                SelectFormatInChoice(settings->GetFormatChoice(), "png");
                // Index 2 is "Overwrite existing file", which comes back as action 2.
                settings->GetExistsChoice()->SetSelection(2);
                // ChangeValue sets the text without sending a text-changed event.
                settings->GetFolderText()->ChangeValue(out);
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(settings->GetStartButton());
                settings->GetStartButton()->GetEventHandler()->ProcessEvent(ok);
            });
            return int(wxID_NONE);
        });
        ASSERT_TRUE(
            ShowBatchSettingsDialog(values.folder, values.createSubfolders, values.format, values.action));
        EXPECT_EQ(values.folder, out);
        EXPECT_EQ(values.createSubfolders, createSubfolders);
        EXPECT_EQ(values.format, "png");
        EXPECT_EQ(values.action, 2);
    }

    Values values{out, true, "tga", 1};
    guitest::DialogDriver cancel(wxID_CANCEL);
    // False on Cancel, and all four values stay exactly as they were given.
    EXPECT_FALSE(ShowBatchSettingsDialog(values.folder, values.createSubfolders, values.format, values.action));
    EXPECT_EQ(values.folder, out);
    EXPECT_TRUE(values.createSubfolders);
    EXPECT_EQ(values.format, "tga");
    EXPECT_EQ(values.action, 1);
}

} // namespace
