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
#include "support/guijobs.h"
#include "support/testenv.h"

namespace {

using Step = guitest::DialogScript::Step;

wxNotebook* NotebookOf(wxDialog* dialog)
{
    return wxDynamicCast(dialog->FindWindow("notebook"), wxNotebook);
}

// Clicks a notebook tab where the notebook says the tab is.
void ClickTab(wxNotebook* notebook, size_t page)
{
    for (int y = 2; y < 48; y += 3) {
        for (int x = 2; x < notebook->GetClientSize().x; x += 4) {
            if (notebook->HitTest(wxPoint(x, y)) == static_cast<int>(page)) {
                guitest::ClickAt(notebook, wxPoint(x + 6, y + 3));
                return;
            }
        }
    }
    ADD_FAILURE() << "no tab " << page;
}

Step ClickTabStep(size_t page)
{
    return [page](wxDialog* dialog) { ClickTab(NotebookOf(dialog), page); };
}

Step ClickId(int id)
{
    return [id](wxDialog* dialog) { guitest::ClickOn(dialog->FindWindow(id)); };
}

struct Opened {
    int page = -1;
    int width = 0;
    std::vector<wxString> titles;
    int formatPage = -1;
    wxString formatTitle;
};

Step ReadDialog(Opened& opened)
{
    return [&opened](wxDialog* dialog) {
        wxNotebook* notebook = NotebookOf(dialog);
        opened.page = notebook->GetSelection();
        opened.width = notebook->GetSize().x;
        opened.titles.clear();
        for (size_t i = 0; i < notebook->GetPageCount(); ++i)
            opened.titles.push_back(notebook->GetPageText(i));
        auto* formats = dynamic_cast<txFormatPrefsPanel*>(notebook->GetPage(1));
        if (formats) {
            opened.formatPage = formats->GetBook()->GetSelection();
            opened.formatTitle = formats->GetBook()->GetPageText(opened.formatPage);
        }
    };
}

struct PrefsDialogTest : testing::Test {
    commontest::ScopedConfigHome home;
    std::unique_ptr<guijobs::JobBatch> jobs;
    MainFrame* frame = nullptr;

    void SetUp() override
    {
        guijobs::RegisterEngineOnce();
        codec::ResetImageFormatPrefs();
        txPrefsDialog::m_lastPrefsPage = 0;
        txFormatPrefsPanel::m_lastFormatPage = -1;
        jobs = std::make_unique<guijobs::JobBatch>();
        frame = new MainFrame(nullptr, wxPoint(40, 30), wxSize(1000, 800));
        frame->AttachBatchToViews(&jobs->Batch());
        frame->Show();
        ASSERT_TRUE(guitest::WaitFor([&] { return frame->IsShownOnScreen(); }));
        guitest::Pump(100);
    }
    void TearDown() override
    {
        if (!MainFrame::IsClosed())
            frame->Close(true);
        guitest::Pump(50);
        jobs.reset();
    }

    std::unique_ptr<wxFileConfig> Common() const
    {
        const wxString path = wxString::FromUTF8(home.Root()) + "/.config/Quorvane/Common.conf";
        return std::make_unique<wxFileConfig>("t", "", path, "", wxCONFIG_USE_LOCAL_FILE);
    }
};

TEST_F(PrefsDialogTest, FourPagesInAWideNotebookOpeningOnPresetsAndTiff)
{
    Opened opened;
    wxString title;
    guitest::DialogScript script({ReadDialog(opened),
                                  [&](wxDialog* dialog) {
                                      title = dialog->GetTitle();
                                      guitest::SaveShot(guitest::Screenshot(dialog, false), "prefs_first_opening");
                                  },
                                  ClickTabStep(1),
                                  [](wxDialog* dialog) {
                                      guitest::SaveShot(guitest::Screenshot(dialog, false), "prefs_image_formats");
                                  },
                                  ClickId(wxID_CANCEL)});
    ShowPreferencesDialog(frame);
    EXPECT_EQ(script.m_entered, 1);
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
    guitest::DialogScript script({ReadDialog(first), ClickTabStep(2), ClickId(wxID_OK),
                                  ReadDialog(second), ClickTabStep(3), ClickId(wxID_CANCEL),
                                  ReadDialog(third), ClickId(wxID_CANCEL)});
    ShowPreferencesDialog(frame);
    ShowPreferencesDialog(frame);
    ShowPreferencesDialog(frame);
    EXPECT_EQ(script.m_entered, 3);
    EXPECT_EQ(first.page, 0);
    EXPECT_EQ(second.page, 2);
    EXPECT_EQ(second.titles.at(2), "Processing");
    EXPECT_EQ(third.page, 2);
}

TEST_F(PrefsDialogTest, TheImageFormatPageSavesItsPanelsOnOkOnly)
{
    auto chooseJpegAndLower = [](wxDialog* dialog) {
        auto* formats = dynamic_cast<txFormatPrefsPanel*>(NotebookOf(dialog)->GetPage(1));
        wxChoice* choice = formats->GetBook()->GetChoiceCtrl();
        choice->SetFocus();
        guitest::WaitFor([&] { return wxWindow::FindFocus() == choice; }, 1000);
        wxUIActionSimulator().Char(WXK_HOME);
    };
    auto lowerQuality = [](wxDialog* dialog) {
        auto* formats = dynamic_cast<txFormatPrefsPanel*>(NotebookOf(dialog)->GetPage(1));
        auto* slider = wxDynamicCast(formats->GetBook()->GetPage(0)->FindWindow("slider"), wxSlider);
        slider->SetFocus();
        guitest::WaitFor([&] { return wxWindow::FindFocus() == slider; }, 1000);
        wxUIActionSimulator().Char(WXK_LEFT);
    };
    Opened afterOk;
    guitest::DialogScript script({ClickTabStep(1), chooseJpegAndLower, lowerQuality, ClickId(wxID_CANCEL),
                                  ClickTabStep(1), chooseJpegAndLower, lowerQuality,
                                  [](wxDialog* dialog) {
                                      guitest::SaveShot(guitest::Screenshot(dialog, false), "prefs_jpeg");
                                  },
                                  ClickId(wxID_OK),
                                  ReadDialog(afterOk), ClickId(wxID_CANCEL)});
    ShowPreferencesDialog(frame);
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
    EXPECT_EQ(afterOk.page, 1);
    EXPECT_EQ(afterOk.formatTitle, "JPEG");
    EXPECT_EQ(script.m_entered, 3);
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
    txMethodPreset* hidden = builtIn[1];
    const int flags = hidden->GetFlags();
    hidden->SetFlags(flags & ~PRESET_ENABLED);

    {
        guitest::DialogScript script({ClickId(wxID_CANCEL)});
        ShowPreferencesDialog(frame);
    }
    EXPECT_EQ(chooser->GetCount(), before);
    {
        guitest::DialogScript script({ClickId(wxID_OK)});
        ShowPreferencesDialog(frame);
    }
    EXPECT_EQ(chooser->GetCount(), before - 1);
    EXPECT_EQ(chooser->FindString(hidden->GetDisplayName()), wxNOT_FOUND);

    hidden->SetFlags(flags);
    view->ReloadPresets();
    EXPECT_EQ(chooser->GetCount(), before);
}

} // namespace
