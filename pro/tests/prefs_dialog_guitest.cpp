// The preferences as the user meets them over the main frame: the notebook
// of pages, the page remembered from the last OK, the image-format page's
// panels, what OK and Cancel leave in the settings file, and the method
// panel's preset choosers refilled on OK.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/choicebk.h>
#include <wx/fileconf.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/uiaction.h>

#include "common/filter.h"
#include "common/methodsettings.h"
#include "guicontrols/saveoptions.h"
#include "guitest/guitest.h"
#include "imagecodec/savesettings.h"
#include "mainframe/mainframe.h"
#include "panels/formatprefspage.h"
#include "panels/methodpage.h"
#include "panels/methodpanel.h"
#include "panels/methodview.h"
#include "panels/presetcombo.h"
#include "panels/prefsdialog.h"
#include "panels/presetprefspage.h"
#include "support/guijobs.h"
#include "support/jobsinframe.h"
#include "support/testenv.h"

#include <functional>
#include <memory>
#include <string>

namespace {

using guitest::ClickId;
using guitest::DialogDriver;
using guitest::DialogPlan;
using Step = guitest::DialogStep;

// Looks the notebook up by its window name; wxDynamicCast yields null if no such child exists or
// it is not a wxNotebook, and every caller here dereferences the result unchecked.
wxNotebook* NotebookOf(wxDialog* dialog)
{
    return wxDynamicCast(dialog->FindWindow("notebook"), wxNotebook);
}

// Clicks a notebook tab where the notebook says the tab is, again until
// the tab is chosen.
Step ClickTabStep(size_t page)
{
    // The first function is the action and the second the condition the repeat waits for, so a
    // click that lands before the tab strip is laid out is simply tried again.
    return guitest::Repeat(
        "click tab " + std::to_string(page),
        [page](wxDialog& dialog) {
            wxNotebook* notebook = NotebookOf(&dialog);
            // Scans the strip's band, rows 2 to 47 in steps of 3 and columns in steps of 4, for a
            // point HitTest assigns to the page. If none is found this round, nothing is clicked.
            for (int y = 2; y < 48; y += 3) {
                for (int x = 2; x < notebook->GetClientSize().x; x += 4) {
                    if (notebook->HitTest(wxPoint(x, y)) == static_cast<int>(page)) {
                        wxUIActionSimulator sim;
                        // The click goes 6 right and 3 down from the first hit, so it falls inside
                        // the tab rather than on its left or top edge.
                        sim.MouseMove(notebook->ClientToScreen(wxPoint(x + 6, y + 3)));
                        sim.MouseClick();
                        return;
                    }
                }
            }
        },
        [page](wxDialog& dialog) { return NotebookOf(&dialog)->GetSelection() == static_cast<int>(page); });
}

// Focuses a window and presses a key on it, again until the state comes.
Step KeyOn(const std::string& name, std::function<wxWindow*(wxDialog&)> find, int key,
           std::function<bool(wxDialog&)> state)
{
    // Shared so every copy of the step's lambda paces its presses with the same repeater.
    auto repeater = std::make_shared<guitest::Repeater>();
    return {name, [find, key, state, repeater](wxDialog& dialog) {
                // Checking the state first means no further key is sent once it has arrived; for
                // example, one Left press too many would take the slider from 99 to 98.
                if (state(dialog))
                    return true;
                wxWindow* target = find(dialog);
                // Focus is set in one round and the key sent in a later one, only while the target
                // holds focus, so a press never reaches whichever window had focus before.
                if (wxWindow::FindFocus() != target)
                    target->SetFocus();
                else if (repeater->Due())
                    wxUIActionSimulator().Char(key);
                return false;
            }};
}

// -1 marks a value that was never read; formatPage and formatTitle stay unset when page 1 is not
// the image-format panel.
struct Opened {
    int page = -1;
    int width = 0;
    std::vector<wxString> titles;
    int formatPage = -1;
    wxString formatTitle;
};

Step ReadDialog(Opened& opened)
{
    return guitest::Do("read the dialog", [&opened](wxDialog& dialog) {
        wxNotebook* notebook = NotebookOf(&dialog);
        opened.page = notebook->GetSelection();
        opened.width = notebook->GetSize().x;
        opened.titles.clear();
        for (size_t i = 0; i < notebook->GetPageCount(); ++i)
            opened.titles.push_back(notebook->GetPageText(i));
        // Page index 1 is taken to be the image-format page; if the cast fails, the format fields
        // keep their defaults.
        auto* formats = dynamic_cast<txFormatPrefsPanel*>(notebook->GetPage(1));
        if (formats) {
            opened.formatPage = formats->GetBook()->GetSelection();
            opened.formatTitle = formats->GetBook()->GetPageText(opened.formatPage);
        }
    });
}

struct PrefsDialogTest : protest::JobsInFrameTest {
    // Set in the constructor so it is already in place when JobsInFrameTest::SetUp builds the
    // frame.
    PrefsDialogTest() { frameSize = wxSize(1000, 800); }

    void SetUp() override
    {
        guijobs::RegisterEngineOnce();
        // The remembered pages are statics that outlive a dialog, so they are reset here;
        // otherwise one test's OK would decide which page the next test's dialog opens on.
        codec::ResetImageFormatPrefs();
        txPrefsDialog::m_lastPrefsPage = 0;
        txFormatPrefsPanel::m_lastFormatPage = -1;
        // The Presets page's ticks live for the run: each test is a new run.
        txPresetPrefsPanel::GetFilterInfos().DeleteAll();
        JobsInFrameTest::SetUp();
    }

    std::unique_ptr<wxFileConfig> Common() const
    {
        // The common settings file under the test's home folder, reopened on each call so that
        // reads see what the last OK wrote.
        const wxString path = wxString::FromUTF8(home.Root()) + "/.config/Quorvane/Common.conf";
        return std::make_unique<wxFileConfig>("t", "", path, "", wxCONFIG_USE_LOCAL_FILE);
    }
};

TEST_F(PrefsDialogTest, FourPagesInAWideNotebookOpeningOnPresetsAndTiff)
{
    Opened opened;
    wxString title;
    // The steps run in order on the dialog once it is shown, and the last one closes it;
    // ShowPreferencesDialog returns after that close.
    DialogDriver script({ReadDialog(opened), guitest::Do("read the title", [&](wxDialog& d) { title = d.GetTitle(); }),
                         guitest::Screenshot("prefs_first_opening"), ClickTabStep(1),
                         guitest::Screenshot("prefs_image_formats"), ClickId(wxID_CANCEL)});
    ShowPreferencesDialog(frame);
    EXPECT_EQ(script.Shown(), 1u);
    EXPECT_EQ(title, "Preferences");
    EXPECT_EQ(opened.titles, (std::vector<wxString>{"Presets", "Image Formats", "Processing", "Check for Updates"}));
    EXPECT_EQ(opened.page, 0);
    EXPECT_GE(opened.width, 512);
    EXPECT_EQ(opened.formatPage, 2);
    EXPECT_EQ(opened.formatTitle, "TIFF");
}

TEST_F(PrefsDialogTest, TheLastPageIsRememberedOnlyOnOk)
{
    Opened first, second, third;
    // One plan per showing, in order. OK on tab 2 stores page 2; Cancel after moving to tab 3
    // stores nothing, so the third opening is on page 2 again.
    DialogDriver script({DialogPlan::Show({ReadDialog(first), ClickTabStep(2), ClickId(wxID_OK)}),
                         DialogPlan::Show({ReadDialog(second), ClickTabStep(3), ClickId(wxID_CANCEL)}),
                         DialogPlan::Show({ReadDialog(third), ClickId(wxID_CANCEL)})});
    ShowPreferencesDialog(frame);
    ShowPreferencesDialog(frame);
    ShowPreferencesDialog(frame);
    EXPECT_EQ(script.Shown(), 3u);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(first.page, 0);
    EXPECT_EQ(second.page, 2);
    EXPECT_EQ(second.titles.at(2), "Processing");
    EXPECT_EQ(third.page, 2);
}

TEST_F(PrefsDialogTest, TheImageFormatPageSavesItsPanelsOnOkOnly)
{
    auto formats = [](wxDialog& dialog) {
        return dynamic_cast<txFormatPrefsPanel*>(NotebookOf(&dialog)->GetPage(1));
    };
    // Home on the format chooser selects its first entry, JPEG, at index 0.
    auto chooseJpeg = [formats] {
        return KeyOn(
            "choose JPEG", [formats](wxDialog& d) { return formats(d)->GetBook()->GetChoiceCtrl(); }, WXK_HOME,
            [formats](wxDialog& d) { return formats(d)->GetBook()->GetSelection() == 0; });
    };
    auto quality = [formats](wxDialog& d) {
        return wxDynamicCast(formats(d)->GetBook()->GetPage(0)->FindWindow("slider"), wxSlider);
    };
    // The JPEG quality starts at 100 in each opening.
    auto lowerQuality = [quality] {
        return KeyOn("lower the quality", quality, WXK_LEFT,
                     [quality](wxDialog& d) { return quality(d)->GetValue() == 99; });
    };
    Opened afterOk;
    DialogDriver script({DialogPlan::Show({ClickTabStep(1), chooseJpeg(), lowerQuality(), ClickId(wxID_CANCEL)}),
                         DialogPlan::Show({ClickTabStep(1), chooseJpeg(), lowerQuality(),
                                           guitest::Screenshot("prefs_jpeg"), ClickId(wxID_OK)}),
                         DialogPlan::Show({ReadDialog(afterOk), ClickId(wxID_CANCEL)})});
    ShowPreferencesDialog(frame);
    // After Cancel nothing is written, and the remembered format page stays TIFF's 2 rather than
    // the JPEG page chosen before the Cancel.
    EXPECT_FALSE(Common()->HasEntry("/Image Formats/JPEG/Quality"));
    EXPECT_EQ(codec::GetJpegQuality(), 100);
    EXPECT_EQ(txFormatPrefsPanel::m_lastFormatPage, 2);

    ShowPreferencesDialog(frame);
    EXPECT_EQ(Common()->ReadLong("/Image Formats/JPEG/Quality", -1), 99);
    EXPECT_EQ(codec::GetJpegQuality(), 99);
    // The TIFF panel writes its word on every OK, nothing else of it.
    EXPECT_EQ(Common()->Read("/Image Formats/TIFF/Compression", "<absent>"), "none");
    EXPECT_FALSE(Common()->HasEntry("/Image Formats/PNG/Compression"));
    EXPECT_FALSE(Common()->HasEntry("/Image Formats/TIFF/ByteOrder"));

    ShowPreferencesDialog(frame);
    // The second OK was given on tab 1 with JPEG chosen, so both are remembered for the third
    // opening.
    EXPECT_EQ(afterOk.page, 1);
    EXPECT_EQ(afterOk.formatTitle, "JPEG");
    EXPECT_EQ(script.Shown(), 3u);
    EXPECT_TRUE(script.Finished());
}

TEST_F(PrefsDialogTest, OkRefillsThePresetChoosersOfTheMethodPanel)
{
    txMethodView* view = GetMethodView();
    ASSERT_NE(view, nullptr);
    txResizeMethodPanel* page = view->GetPanel()->GetPage(0);
    txPresetCombo* chooser = page->GetPresetChooser();
    const unsigned before = chooser->GetCount();
    basalt::DynList<txMethodPreset> builtIn;
    page->GetMethod()->GetBuiltInPresets(builtIn);
    ASSERT_GT(builtIn.Count(), 1u);
    // The second built-in preset is hidden by clearing only its PRESET_ENABLED bit; the original
    // flags are kept so they can be restored.
    txMethodPreset* hidden = builtIn[1];
    const int flags = hidden->GetFlags();
    hidden->SetFlags(flags & ~PRESET_ENABLED);

    {
        DialogDriver script({ClickId(wxID_CANCEL)});
        ShowPreferencesDialog(frame);
    }
    // Cancel leaves the chooser untouched even though the preset's flags have changed.
    EXPECT_EQ(chooser->GetCount(), before);
    {
        DialogDriver script({ClickId(wxID_OK)});
        ShowPreferencesDialog(frame);
    }
    // OK refills the chooser from the enabled presets, so it has exactly one entry fewer and none
    // under the hidden preset's name.
    EXPECT_EQ(chooser->GetCount(), before - 1);
    EXPECT_EQ(chooser->FindString(hidden->GetDisplayName()), wxNOT_FOUND);

    hidden->SetFlags(flags);
    // Restoring the flags alone changes no entry; the reload puts the preset back in the chooser.
    view->ReloadPresets();
    EXPECT_EQ(chooser->GetCount(), before);
}

} // namespace
