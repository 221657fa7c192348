// The toolbar and the tool palette in the real main frame: the tools in
// their order, the Preview tool following Auto Preview, and the palette
// under the preview driving the navigator and the job with real clicks.
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "app/toolbarsetting.h"
#include "batch.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "guicontrols/togglebutton.h"
#include "guicontrols/toolbar.h"
#include "guicontrols/toolwindow.h"
#include "guitest/guitest.h"
#include "mainframe/mainframe.h"
#include "panels/tximagenavigator.h"
#include "support/guijobs.h"
#include "support/testenv.h"

namespace {

// A photograph from a Debian package (mate-backgrounds, "GreenMeadow").
const char* const kPhoto = "/usr/share/backgrounds/mate/nature/GreenMeadow.jpg";

// The Preview tool's short help while Auto Preview is off; the tests compare the whole string.
const wxString kPlainPreviewTip = "Updates the preview in the preview window, based on the current settings";
// While Auto Preview is on, the tip is the plain one with a second line added that gives the
// reason.
const wxString kDisabledPreviewTip = kPlainPreviewTip + "\n(Currently disabled because 'Auto Preview' is on)";

// Each test runs on a private settings home, which the Auto Preview test relies on being a first
// start, and on a fresh job batch; the frame is made only by MakeFrame, so a test can store
// settings or add jobs before it exists.
struct ToolbarFrame : testing::Test {
    commontest::ScopedConfigHome home;
    std::unique_ptr<guijobs::JobBatch> jobs;
    MainFrame* frame = nullptr;

    void SetUp() override { jobs = std::make_unique<guijobs::JobBatch>(); }
    // The batch is attached before the frame shows, so the views come up on it; the 200 ms pump
    // lets the layout settle after the frame is on screen.
    void MakeFrame()
    {
        frame = new MainFrame(nullptr, wxPoint(0, 0), wxSize(1200, 860));
        frame->AttachBatchToViews(&jobs->Batch());
        frame->Show();
        ASSERT_TRUE(guitest::WaitFor([&] { return frame->IsShownOnScreen(); }));
        guitest::Pump(200);
    }
    // The views are detached and the frame closed before jobs.reset destroys the batch, so no view
    // still refers to it.
    void TearDown() override
    {
        if (frame) {
            frame->AttachBatchToViews(nullptr);
            frame->Close(true);
            guitest::Pump(100);
        }
        jobs.reset();
    }
    // The palette is the navigator's tool window.
    qvToolWindow* Palette() const { return frame->m_navigator->GetToolWindow(); }
    // EXPECT rather than ASSERT: a failed click is reported under the window's name, and the test
    // goes on.
    void Click(wxWindow* window)
    {
        EXPECT_TRUE(guitest::ClickUntilReleased(window, "click " + window->GetName().utf8_string()));
    }
};

} // namespace

TEST_F(ToolbarFrame, SevenLabelledToolsInTheirGroups)
{
    MakeFrame();
    wxToolBar* toolBar = frame->GetToolBar();
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(toolBar, static_cast<wxToolBar*>(frame->m_toolBar));
    EXPECT_TRUE(toolBar->IsShown());
    EXPECT_TRUE(toolBar->HasFlag(wxTB_TEXT));
    EXPECT_EQ(toolBar->GetToolBitmapSize(), wxSize(32, 32));

    // Separators are recorded as -1, so one vector checks both the order and the grouping: 11
    // entries, 7 tools and 4 separators.
    constexpr int kSeparator = -1;
    const std::vector<int> wantIds = {5000, 5004, kSeparator, 6276, kSeparator, 6298,
                                      5022, kSeparator, 5009, kSeparator, 5014};
    std::vector<int> ids;
    for (size_t i = 0; i < toolBar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = toolBar->GetToolByPos(int(i));
        ids.push_back(tool->IsSeparator() ? kSeparator : tool->GetId());
        if (!tool->IsSeparator()) {
            EXPECT_EQ(tool->GetKind(), wxITEM_NORMAL) << tool->GetId();
            EXPECT_TRUE(tool->GetNormalBitmap().IsOk()) << tool->GetId();
            EXPECT_EQ(tool->GetNormalBitmap().GetHeight(), 32) << tool->GetId();
        }
    }
    EXPECT_EQ(ids, wantIds);

    // The six tools with fixed tips; Preview (6298) is left out because its tip depends on Auto
    // Preview, as the next test shows. Preferences has no tip at all.
    const struct {
        int id;
        const char* label;
        const char* tip;
    } tools[] = {
        {5000, "Open", "Opens an image for resizing"},
        {5004, "Save", "Resizes and saves the image"},
        {6276, "New Batch", "Creates a new batch"},
        {5022, "Preferences", ""},
        {5009, "Help", "Displays the help file"},
        {5014, "About", "Displays the program information and copyright"},
    };
    for (const auto& t : tools) {
        EXPECT_EQ(toolBar->FindById(t.id)->GetLabel(), t.label) << t.id;
        EXPECT_EQ(toolBar->GetToolShortHelp(t.id), t.tip) << t.id;
    }
    EXPECT_EQ(toolBar->FindById(6298)->GetLabel(), "Preview");
    // A screenshot of the toolbar alone, saved for inspection.
    guitest::SaveShot(guitest::ScreenshotRect(toolBar->GetScreenRect()), "toolbar");
}

TEST_F(ToolbarFrame, ThePreviewToolSaysWhyItIsDisabledWhileAutoPreviewIsOn)
{
    MakeFrame();
    wxToolBar* toolBar = frame->GetToolBar();
    ASSERT_NE(toolBar, nullptr);
    // Auto preview is on at the first start: the toolbar, made before the
    // setting was applied, already shows it.
    EXPECT_TRUE(frame->m_navigator->m_autoPreview);
    EXPECT_FALSE(toolBar->GetToolEnabled(6298));
    EXPECT_EQ(toolBar->GetToolShortHelp(6298), kDisabledPreviewTip);

    // One call changes the navigator's flag, the tool's enabled state and its tip; each change is
    // checked in both directions.
    frame->SetAutoPreview(false);
    EXPECT_FALSE(frame->m_navigator->m_autoPreview);
    EXPECT_TRUE(toolBar->GetToolEnabled(6298));
    EXPECT_EQ(toolBar->GetToolShortHelp(6298), kPlainPreviewTip);

    frame->SetAutoPreview(true);
    EXPECT_TRUE(frame->m_navigator->m_autoPreview);
    EXPECT_FALSE(toolBar->GetToolEnabled(6298));
    EXPECT_EQ(toolBar->GetToolShortHelp(6298), kDisabledPreviewTip);

    // The View menu's Preview and Auto Preview items follow as well.
    if (!frame->GetMenuBar()) {
        auto* view = new wxMenu;
        view->Append(6298, "Preview");
        view->AppendCheckItem(6299, "Auto Preview");
        auto* menuBar = new wxMenuBar;
        menuBar->Append(view, "View");
        frame->SetMenuBar(menuBar);
    }
    wxMenuBar* menuBar = frame->GetMenuBar();
    frame->SetAutoPreview(false);
    EXPECT_TRUE(menuBar->IsEnabled(6298));
    EXPECT_FALSE(menuBar->IsChecked(6299));
    frame->SetAutoPreview(true);
    EXPECT_FALSE(menuBar->IsEnabled(6298));
    EXPECT_TRUE(menuBar->IsChecked(6299));
}

// The stored mode 0 is read when the frame is made, so the toolbar starts hidden; showing it later
// must reuse the same toolbar object.
TEST_F(ToolbarFrame, AHiddenToolbarIsMadeAndShownLaterAsTheSame)
{
    StoreToolbarMode(0);
    MakeFrame();
    wxToolBar* toolBar = frame->GetToolBar();
    ASSERT_NE(toolBar, nullptr);
    EXPECT_FALSE(toolBar->IsShown());
    frame->ShowToolBar(true);
    EXPECT_EQ(frame->GetToolBar(), toolBar);
    EXPECT_TRUE(toolBar->IsShown());
    frame->ShowToolBar(false);
    EXPECT_FALSE(toolBar->IsShown());
}

TEST_F(ToolbarFrame, ThePaletteUnderThePreviewDrivesTheNavigatorAndTheJob)
{
    // The 64 x 32 job is added before the frame exists; it is not selected yet, so the palette
    // first sees no job.
    FilterDoc* job = jobs->AddJob("wide", "bicubic", 64, 32);
    ASSERT_NE(job, nullptr);
    MakeFrame();
    qvToolWindow* palette = Palette();
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->IsShownOnScreen());
    EXPECT_EQ(palette->GetParent(), frame->m_mainPanel);
    const wxRect preview = frame->m_mainPanel->m_previewArea->GetScreenRect();
    const wxRect under = palette->GetScreenRect();
    // The palette sits below the preview area, with the same left edge.
    EXPECT_GE(under.y, preview.GetBottom());
    EXPECT_EQ(under.x, preview.x);

    // No job: nothing to flip or crop.
    EXPECT_FALSE(palette->m_rotateRightButton->IsEnabled());
    EXPECT_FALSE(palette->m_cropButton->IsEnabled());

    // Once the job is selected, the navigator shows its 64 x 32 source; rotating right swaps this
    // to 32 x 64. WaitFor is used because the navigator updates after the click has been handled.
    jobs->Select({job});
    guitest::Pump(100);
    txImageNavigator* nav = frame->m_navigator;
    ASSERT_EQ(nav->GetSourceSize(), basalt::Point(64, 32));
    ASSERT_TRUE(palette->m_rotateRightButton->IsEnabled());
    Click(palette->m_rotateRightButton);
    EXPECT_TRUE(guitest::WaitFor([&] { return nav->GetSourceSize() == basalt::Point(32, 64); }));

    // The navigation and selection buttons act as a pair: pressing one releases the other and sets
    // the navigator's tool mode.
    EXPECT_TRUE(palette->m_navigationButton->GetValue());
    Click(palette->m_selectionButton);
    EXPECT_EQ(nav->GetToolMode(), wxImageNavigator::kSelectionTool);
    EXPECT_FALSE(palette->m_navigationButton->GetValue());
    Click(palette->m_navigationButton);
    EXPECT_EQ(nav->GetToolMode(), wxImageNavigator::kNavigationTool);
    EXPECT_FALSE(palette->m_selectionButton->GetValue());
}

TEST_F(ToolbarFrame, TheFrameWithAPhotoToolbarAndPalette)
{
    // A missing photo fails the test instead of skipping it, so the absent package cannot go
    // unnoticed.
    if (!std::filesystem::exists(kPhoto))
        FAIL() << "the photo package is not installed" << " (scripts/install-deps.sh --tests and the build provide it)";
    MakeFrame();
    // The job is built by hand: it gets a command processor and is owned by the batch; after the
    // photo loads with lanczos, it is added and selected.
    auto* job = new ResampleJobMain;
    job->SetCommandProcessor(job->OnCreateCommandProcessor());
    job->SetOwner(&jobs->Batch());
    ASSERT_TRUE(job->LoadImage(kPhoto, ""));
    job->SetMethodByIndex(commontest::MethodIndex("lanczos"));
    jobs->Batch().AddJob(job, false);
    jobs->Select({job});
    // The selection tool and a selection rectangle are set; the change is then announced, which
    // the crop button's enabled state below depends on.
    frame->m_navigator->SelectTool(false);
    basalt::ImageRect rect;
    rect.InitAbsolute(300, 250, 500, 400);
    frame->m_navigator->SetSelection(rect);
    frame->m_navigator->OnSelectionChanged();
    // The long pump gives the photo time to reach the preview before the screenshot.
    guitest::Pump(1500);
    EXPECT_TRUE(Palette()->m_cropButton->IsEnabled());
    EXPECT_TRUE(Palette()->m_selectionButton->GetValue());
    const wxImage shot = guitest::Screenshot(frame, false);
    guitest::SaveShot(shot, "frame_toolbar_palette");
    EXPECT_GT(shot.GetWidth(), 1000);
}
