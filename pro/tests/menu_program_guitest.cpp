// The menus of the running program: their commands in order, the recent
// batches, Save As refusing an output too large for its format, and a photo
// opened from the command line, enlarged with Lattix Max to 200 % and saved
// as TIFF through the file dialog, all driven as a user does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/fileconf.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "basalt/settings.h"
#include "batch.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "basalt/sizeunits.h"
#include "controls/batchview.h"
#include "guicontrols/editdimension.h"
#include "guicontrols/previewwindow.h"
#include "guicontrols/unitctrl.h"
#include "guitest/guitest.h"
#include "imagecodec/codecregistry.h"
#include "mainframe/mainframe.h"
#include "panels/destsizeview.h"
#include "panels/methodbook.h"
#include "panels/methodpanel.h"
#include "panels/methodview.h"
#include "panels/tximagenavigator.h"
#include "resizers/savedialog.h"
#include "support/batchenv.h"
#include "support/filedialoganswers.h"
#include "support/pickchoice.h"
#include "support/programsave.h"
#include "support/programtest.h"
#include "support/typepercent.h"

namespace {

// A Debian photograph with Exif (gdk-pixbuf-tests: Panasonic DMC-GF1).
const char* const kExifPhoto = "/usr/libexec/installed-tests/gdk-pixbuf/bug143608-comment.jpg";

// Runs the complete program for each test; the helpers open menus and send commands to its frame
// the way the toolkit would.
struct ProgramMenus : protest::ProgramTest {
    void Start(std::vector<std::string> arguments = {})
    {
        StartProgram(std::move(arguments));
        // If starting failed fatally, stop before writing settings or pumping events for a frame
        // that is not there.
        if (HasFatalFailure())
            return;
        // A finished save closes its dialog (the program's own settings).
        basalt::WriteProductInt("WindowSettings/CloseWindowWhenFinished", 1);
        guitest::Pump(100);
    }
    wxString Path(const std::string& name) const { return wxString::FromUTF8(dir.Path(name)); }
    // Sends wxEVT_MENU_OPEN straight to the frame, as the toolkit does when a bar menu opens, so
    // item states refresh without showing the menu.
    void OpenMenu(wxMenu* menu)
    {
        wxMenuEvent open(wxEVT_MENU_OPEN, 0, menu);
        open.SetEventObject(Frame());
        Frame()->ProcessWindowEvent(open);
    }
    // Dispatches a menu command as a click on the item would, then pumps events so work queued by
    // the handler runs before the test checks.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(Frame());
        Frame()->ProcessWindowEvent(event);
        guitest::Pump(20);
    }
    void PressSave() { protest::PressSave(Frame()); }
};

// Ids of a menu's items, 0 for a separator and -1 for a submenu without id.
std::vector<int> ItemIds(wxMenu* menu)
{
    std::vector<int> ids;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator())
            ids.push_back(0);
        else
            ids.push_back(item->IsSubMenu() && item->GetId() != kRecentBatchesMenuId ? -1 : item->GetId());
    }
    return ids;
}

using protest::FilterOf;
using protest::LetSavesRun;
using protest::SaveDialogOpen;

TEST_F(ProgramMenus, MenusHoldTheirCommandsInOrder)
{
    Start();
    wxMenuBar* bar = Frame()->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> titles;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        titles.push_back(bar->GetMenuLabelText(i).ToStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "Batch", "Options", "View", "Help"}));
    EXPECT_EQ(bar->GetMenu(0), Frame()->m_fileMenu);
    EXPECT_EQ(bar->GetMenu(1), Frame()->m_editMenu);
    EXPECT_EQ(bar->GetMenu(3), Frame()->m_optionsMenu);
    EXPECT_EQ(bar->GetMenu(4), Frame()->m_viewMenu);
    EXPECT_EQ(bar->GetMenu(5), Frame()->m_helpMenu);

    // "Recent Images" lands right before "Recent Batches".
    wxMenu* file = Frame()->m_fileMenu;
    // Recent Images is the -1 at position 5, a submenu without a fixed id; 6257 is Recent Batches.
    EXPECT_EQ(ItemIds(file), (std::vector<int>{wxID_OPEN, wxID_SAVEAS, 0, 6256, 0, -1, 6257, 0, wxID_EXIT}));
    EXPECT_EQ(file->FindItemByPosition(5)->GetItemLabelText(), "Recent Images");
    // GetItemLabel keeps the accelerator after a tab, while GetItemLabelText drops it, so these
    // checks pin the shortcuts too.
    EXPECT_EQ(file->FindItem(wxID_OPEN)->GetItemLabel(), "Open...\tCtrl+O");
    EXPECT_EQ(file->FindItem(wxID_SAVEAS)->GetItemLabel(), "Save As...\tCtrl+S");
    EXPECT_EQ(file->FindItem(6256)->GetItemLabelText(), "Open Example Image");
    EXPECT_EQ(file->FindItem(wxID_EXIT)->GetItemLabel(), "Quit\tCtrl+Q");
    wxMenu* recentBatches = file->FindItem(6257)->GetSubMenu();
    ASSERT_NE(recentBatches, nullptr);
    EXPECT_EQ(file->FindItem(6257)->GetItemLabelText(), "Recent Batches");
    // Clear Menu comes first in Recent Batches, ahead of any history entries.
    EXPECT_EQ(recentBatches->FindItemByPosition(0)->GetId(), 6258);
    EXPECT_EQ(recentBatches->FindItemByPosition(0)->GetItemLabelText(), "Clear Menu");

    wxMenu* edit = Frame()->m_editMenu;
    EXPECT_EQ(ItemIds(edit),
              (std::vector<int>{wxID_UNDO, wxID_REDO, 0, 6268, 6269, 6270, 0, 6271, 6272, 6273, 6274, 0, 6275}));
    EXPECT_EQ(edit->FindItem(6268)->GetItemLabel(), "Select\tM");
    EXPECT_EQ(edit->FindItem(6268)->GetHelp(), "Creates a selection");
    EXPECT_EQ(edit->FindItem(6270)->GetItemLabel(), "Deselect\tCtrl+D");
    EXPECT_EQ(edit->FindItem(6273)->GetHelp(), "Rotates the image 90 degrees counterclockwise");
    EXPECT_EQ(edit->FindItem(6275)->GetItemLabelText(), "Reset Image");

    wxMenu* batch = bar->GetMenu(2);
    // The bar's Batch menu is the same object the batch view returns for -1.
    EXPECT_EQ(batch, Frame()->m_batchView->GetMenu(-1));
    EXPECT_EQ(batch->FindItemByPosition(0)->GetId(), 6276);

    // The languages come first (a submenu); Preferences is last.
    const std::vector<int> options = ItemIds(Frame()->m_optionsMenu);
    ASSERT_FALSE(options.empty());
    EXPECT_EQ(options.back(), wxID_PREFERENCES);
    EXPECT_EQ(Frame()->m_optionsMenu->FindItem(wxID_PREFERENCES)->GetItemLabelText(), "Preferences...");

    wxMenu* view = Frame()->m_viewMenu;
    // The Toolbar item's id is read from position 3 instead of being named, so only the two fixed
    // ids and the separator are pinned.
    EXPECT_EQ(ItemIds(view), (std::vector<int>{6298, 6299, 0, view->FindItemByPosition(3)->GetId()}));
    EXPECT_TRUE(view->FindItem(6299)->IsCheckable());
    EXPECT_EQ(view->FindItemByPosition(3)->GetItemLabelText(), "Toolbar");

    wxMenu* help = Frame()->m_helpMenu;
    EXPECT_EQ(ItemIds(help), (std::vector<int>{wxID_HELP, 0, 6300, 6302, 6303, wxID_ABOUT}));
    EXPECT_EQ(help->FindItem(wxID_HELP)->GetItemLabel(), "Tarvex Pro 5 Help\tCtrl+?");
    EXPECT_EQ(help->FindItem(6303)->GetItemLabelText(), "Visit Quorvane website");
    EXPECT_EQ(help->FindItem(wxID_ABOUT)->GetItemLabelText(), "About Tarvex Pro 5");
}

TEST_F(ProgramMenus, RecentBatchesFillClearAndOpenFromTheFileMenu)
{
    Start();
    wxMenu* file = Frame()->m_fileMenu;
    OpenMenu(file);
    // With an empty history, opening File disables Clear Menu.
    EXPECT_FALSE(file->FindItem(kClearRecentBatchesId)->IsEnabled()) << "empty history";

    const wxString gone = Path("gone.txb");
    // Added as older then gone, so gone is the newest and gets the first history id, 6259.
    App()->AddToRecentBatches(Path("older.txb"));
    App()->AddToRecentBatches(gone);
    OpenMenu(file);
    EXPECT_TRUE(file->FindItem(kClearRecentBatchesId)->IsEnabled());
    // Newest first, from id 6259 on.
    ASSERT_NE(file->FindItem(6259), nullptr);
    EXPECT_TRUE(file->FindItem(6259)->GetItemLabelText().Contains("gone.txb"));
    EXPECT_TRUE(file->FindItem(6260)->GetItemLabelText().Contains("older.txb"));

    // The history is written when the frame closes and read by the next run.
    run.reset();
    // Resetting run ends the first program, which writes the history; this second start must read
    // both entries back, newest first.
    Start();
    file = Frame()->m_fileMenu;
    wxFileHistory* history = App()->GetRecentBatches();
    ASSERT_EQ(history->GetCount(), 2u);
    EXPECT_EQ(history->GetHistoryFile(0), gone);

    // A recent batch that no longer exists is reported by its name, and the
    // current batch stays.
    BatchDoc* before = App()->GetCurrentBatch();
    {
        // The error box is answered with OK and its message recorded; gone.txb was never created,
        // so opening it fails.
        guitest::DialogDriver answers(wxID_OK);
        Command(6259);
        ASSERT_EQ(answers.Records().size(), 1u);
        EXPECT_TRUE(answers.Records()[0].message.Contains(gone)) << answers.Records()[0].message;
    }
    EXPECT_EQ(App()->GetCurrentBatch(), before);

    // Clearing empties the history list and removes its items from the menu.
    Command(kClearRecentBatchesId);
    EXPECT_EQ(history->GetCount(), 0u);
    EXPECT_EQ(file->FindItem(6259), nullptr);
    OpenMenu(file);
    EXPECT_FALSE(file->FindItem(kClearRecentBatchesId)->IsEnabled());
    // The settings file no longer holds a Recent Batches group, so the cleared state also holds
    // for the next run.
    std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
    EXPECT_FALSE(store->HasGroup("/Recent Batches"));
}

TEST_F(ProgramMenus, SaveAsRefusesALargeOutputItsFormatCannotHold)
{
    // A strip 6550 pixels wide: 65500 or 70000 pixels wide at ten or a
    // little more times its size, and still small.
    wxImage strip(6550, 1);
    strip.SetRGB(wxRect(0, 0, 6550, 1), 90, 140, 200);
    const wxString source = Path("strip.png");
    ASSERT_TRUE(strip.SaveFile(source, wxBITMAP_TYPE_PNG));
    Start();
    App()->OpenImage(source, ImageKind::Photo);
    FilterDoc* job = Current();
    ASSERT_NE(job, nullptr);
    job->SetMethodByIndex(commontest::MethodIndex("bicubic"));
    // The test depends on jpg lacking large-image support: 65500 pixels wide is accepted below,
    // 70000 refused.
    ASSERT_FALSE(codec::ExtensionSupportsLargeImages("jpg"));

    const wxString tooLarge = Path("wide70000.jpg");
    job->SetWidthInUnit(SU_PIXELS, 70000);
    job->KeepLeadingDimension();
    {
        // The refusal is checked through the captured log message.
        protest::LogCapture log;
        protest::FileDialogAnswers answers({{tooLarge, FilterOf("jpg")}}, LetSavesRun);
        PressSave();
        // The file dialog is answered first; the refusal follows that answer.
        ASSERT_TRUE(guitest::WaitFor([&] { return answers.AnsweredCount() == 1; }, 10000));
        EXPECT_TRUE(guitest::WaitFor(
            [&] { return log.Contains("The selected output format does not support large images."); }, 30000))
            << log.Joined();
    }
    // Nothing is written, and neither the frame's output format nor the job's output path takes
    // the refused answer.
    EXPECT_FALSE(wxFileName::Exists(tooLarge));
    EXPECT_EQ(Frame()->m_outputFormat, "jpg");
    EXPECT_NE(job->GetOutputFilePath(), tooLarge);

    const wxString largest = Path("wide65500.jpg");
    // 65500 / 6550 gives a factor of exactly 10, so the one-pixel height becomes 10, which the
    // written file confirms.
    job->SetWidthInUnit(SU_PIXELS, 65500);
    job->KeepLeadingDimension();
    {
        protest::FileDialogAnswers answers({{largest, FilterOf("jpg")}}, LetSavesRun);
        PressSave();
        // Success is a written file plus a closed save dialog; the close comes from the
        // CloseWindowWhenFinished setting written in Start.
        ASSERT_TRUE(guitest::WaitFor([&] { return wxFileName::Exists(largest) && !SaveDialogOpen(); }, 30000));
        guitest::Pump(300);
    }
    wxImage written;
    ASSERT_TRUE(written.LoadFile(largest, wxBITMAP_TYPE_JPEG));
    EXPECT_EQ(written.GetWidth(), 65500);
    EXPECT_EQ(written.GetHeight(), 10);
}

// Exif tag values of a file as exiv2 reads them.
wxString ExifValue(const wxString& path, const char* key)
{
    wxArrayString output, errors;
    // exiv2 -K selects a single tag, -Pv prints only its value and -q silences warnings; the path
    // is quoted in case it holds spaces.
    const wxString command = wxString::Format("/usr/bin/exiv2 -q -K %s -Pv \"%s\"", key, path);
    wxExecute(command, output, errors, wxEXEC_SYNC | wxEXEC_NODISABLE);
    // An absent tag or a failed run gives no output and so an empty string; otherwise the first
    // line, trimmed at both ends.
    return output.empty() ? wxString() : output[0].Strip(wxString::both);
}

TEST_F(ProgramMenus, APhotoFromTheCommandLineEnlargedWithLattixMaxIsSavedAsTiff)
{
    // Missing tools fail the test instead of skipping it.
    if (!wxFileName::FileExists(kExifPhoto) || !wxFileName::FileExists("/usr/bin/exiv2"))
        FAIL() << "gdk-pixbuf-tests or exiv2 missing" << " (scripts/install-deps.sh --tests and the build provide it)";
    // A small copy keeps the camera's Exif.
    const wxString photo = Path("camera.jpg");
    wxArrayString output, errors;
    // ImageMagick convert writes a copy at 25 %; the doubled %% in the format string becomes a
    // single percent sign.
    ASSERT_EQ(wxExecute(wxString::Format("/usr/bin/convert \"%s\" -resize 25%% \"%s\"", kExifPhoto, photo), output,
                        errors, wxEXEC_SYNC | wxEXEC_NODISABLE),
              0);
    // The copy must still carry the camera model, or the Exif checks after saving would prove
    // nothing.
    ASSERT_EQ(ExifValue(photo, "Exif.Image.Model"), "DMC-GF1");

    // The photo path is passed as a command-line argument, so the program opens it as its first
    // job.
    Start({photo.ToStdString()});
    ASSERT_TRUE(guitest::WaitFor([&] { return Current() != nullptr; }, 10000));
    FilterDoc* job = Current();
    EXPECT_EQ(job->GetFilename(), photo);
    guitest::Pump(200);

    // Lattix Max, the first method of the panel's choice.
    wxChoice* methods = Frame()->m_methodView->GetPanel()->GetBook()->GetChoiceCtrl();
    methods->SetFocus();
    ASSERT_TRUE(guitest::WaitFor([&] { return wxWindow::FindFocus() == methods; }));
    wxUIActionSimulator sim;
    // Home on the focused choice selects its first entry, which must be the method with code ltmx.
    sim.Char(WXK_HOME);
    ASSERT_TRUE(guitest::WaitFor([&] { return job->GetMethod()->GetCode() == MethodCode("ltmx"); }));

    // 200 per cent.
    protest::TypeWidthPercent(Frame(), 200);
    int sourceWidth = 0, sourceHeight = 0;
    job->GetImage().GetCroppedSize(sourceWidth, sourceHeight);
    // Both output dimensions must double, so the percent typed for the width also scaled the
    // height; a 400 by 300 source gives 800 by 600.
    ASSERT_TRUE(guitest::WaitFor([&] {
        unsigned w = 0, h = 0;
        job->GetOutputPixelDimensions(w, h);
        return int(w) == 2 * sourceWidth && int(h) == 2 * sourceHeight;
    }));

    // Save As, the TIFF entry picked in the file dialog.
    const wxString saved = Path("enlarged.tif");
    {
        // The answer picks the tif filter and a .tif name, so the saved format comes from the
        // dialog and not from the jpg source.
        protest::FileDialogAnswers answers({{saved, FilterOf("tif")}}, LetSavesRun);
        PressSave();
        ASSERT_TRUE(guitest::WaitFor([&] { return answers.AnsweredCount() == 1; }, 10000));
        // Allows up to 60 seconds for the enlarged image to be written and the save dialog to
        // close.
        ASSERT_TRUE(guitest::WaitFor([&] { return wxFileName::Exists(saved) && !SaveDialogOpen(); }, 60000));
        ASSERT_EQ(answers.shown.size(), 1u);
        EXPECT_EQ(answers.shown[0].file, "camera.tif") << "the current format proposed";
    }
    // After saving, the frame's output format follows the format chosen in the dialog.
    EXPECT_TRUE(guitest::WaitFor([&] { return Frame()->m_outputFormat == "tif"; }, 30000)) << Frame()->m_outputFormat;

    wxImage written;
    ASSERT_TRUE(written.LoadFile(saved, wxBITMAP_TYPE_TIFF));
    EXPECT_EQ(written.GetWidth(), 2 * sourceWidth);
    EXPECT_EQ(written.GetHeight(), 2 * sourceHeight);
    // Make, model and the original capture time must all be carried over from the JPEG into the
    // TIFF.
    EXPECT_EQ(ExifValue(saved, "Exif.Image.Make"), "Panasonic");
    EXPECT_EQ(ExifValue(saved, "Exif.Image.Model"), "DMC-GF1");
    EXPECT_EQ(ExifValue(saved, "Exif.Photo.DateTimeOriginal"), ExifValue(photo, "Exif.Photo.DateTimeOriginal"));
    // A screenshot of the frame after the save is kept for inspection.
    guitest::SaveShot(guitest::Screenshot(Frame(), false), "saved_as_tiff");
}

} // namespace
