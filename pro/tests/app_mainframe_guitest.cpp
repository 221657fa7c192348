// The main frame as the user sees it: splitter with the side column and
// preview above the batch list, the status bar with its progress gauge, the
// polling timer, and what closing it stores.
#include <gtest/gtest.h>

#include <cmath>

#include <wx/collpane.h>
#include <wx/fileconf.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/uiaction.h>

#include "app/txappservices.h"
#include "basalt/settings.h"
#include "batch.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "guitest/guitest.h"
#include "mainframe/frameview.h"
#include "mainframe/mainframe.h"
#include "panels/collapsiblepane.h"
#include "support/realframe.h"

namespace {

// Fixture that shows the frame at a fixed screen position and size before each test, so that the
// layout numbers checked below come from the same 1000 by 760 frame every time.
struct MainFrameTest : protest::RealFrameTest {
    void SetUp() override { ShowFrame(wxPoint(40, 30), wxSize(1000, 760)); }

    // Reads a stored product setting as UTF-8; a key that is absent comes back as an empty string
    // because of the empty default passed below.
    wxString ReadProduct(const char* key)
    {
        basalt::string text;
        basalt::ReadProductString(key, text, "");
        return wxString::FromUTF8(text.c_str());
    }
};

// Screen coordinates let the test compare the rectangles of windows that have different parents.
wxRect ScreenRect(wxWindow* window) { return window->GetScreenRect(); }

TEST_F(MainFrameTest, SplitterHoldsSideColumnAndPreviewAboveTheBatchPanel)
{
    ASSERT_TRUE(frame->m_splitter->IsSplit());
    EXPECT_EQ(frame->m_splitter->GetSplitMode(), wxSPLIT_HORIZONTAL);
    EXPECT_EQ(frame->m_splitter->GetWindow1(), frame->m_mainPanel);
    EXPECT_EQ(frame->m_splitter->GetWindow2(), frame->m_batchPanel);
    EXPECT_EQ(frame->m_splitter->GetName(), "splitter");

    MainPanel* panel = frame->m_mainPanel;
    auto* pane = wxDynamicCast(panel->m_originalPane, txCollapsiblePane);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetLabel(), "Original Image");
    EXPECT_EQ(pane->GetSettingsKey(), "WindowSettings/CollapseOriginal Image");
    EXPECT_EQ(pane->GetName(), "Original Image");
    EXPECT_EQ(pane->GetParent(), panel->m_scrolledWindow);
    // The navigation box sits in the "Original Image" section, the preview
    // right of the side column.
    EXPECT_TRUE(pane->GetPane()->IsDescendant(panel->m_navigationBox));
    // The navigation box keeps a fixed 149 by 100 size inside the side column.
    EXPECT_EQ(panel->m_navigationBox->GetSize(), wxSize(149, 100));
    // The preview's left edge lies at or beyond the side column's right edge, so the two sit side
    // by side and do not overlap.
    EXPECT_GE(ScreenRect(panel->m_previewArea).x, ScreenRect(panel->m_scrolledWindow).GetRight());
    EXPECT_GT(panel->m_previewArea->GetSize().x, 200);

    // A taller frame gives its height to the upper pane.
    const int batchHeight = frame->m_batchPanel->GetSize().y;
    // The splitter's own height is taken so the wait below can tell when the resize has reached
    // it.
    const int splitterHeight = frame->m_splitter->GetSize().y;
    frame->SetSize(frame->GetSize() + wxSize(0, 100));
    // Judged once the splitter has the new height.
    EXPECT_TRUE(guitest::WaitFor([&] { return frame->m_splitter->GetSize().y > splitterHeight; }, 30000))
        << "the frame did not grow";
    guitest::Pump(30);
    // The batch panel keeps its earlier height, so all 100 extra pixels went to the upper pane.
    EXPECT_EQ(frame->m_batchPanel->GetSize().y, batchHeight);
    EXPECT_TRUE(frame->m_splitter->IsSplit());
    // A screenshot of the grown frame is saved under the name "mainframe".
    const wxImage shot = guitest::Screenshot(frame, false);
    guitest::SaveShot(shot, "mainframe");
}

TEST_F(MainFrameTest, FoldingTheOriginalImageSectionLaysTheColumnOutAgain)
{
    auto* pane = wxDynamicCast(frame->m_mainPanel->m_originalPane, txCollapsiblePane);
    ASSERT_NE(pane, nullptr);
    ASSERT_FALSE(pane->IsCollapsed());
    // The scrolled window's second child; its y position shows whether the column was laid out
    // again after the pane folds.
    wxWindow* below = frame->m_mainPanel->m_scrolledWindow->GetChildren()[1];
    const int before = below->GetPosition().y;
    // The test clicks the triangle until the pane reports it is collapsed, then expects the child
    // below to move up.
    ASSERT_TRUE(guitest::ClickUntil(pane->GetTriangle(), [&] { return pane->IsCollapsed(); }, "click Triangle"));
    EXPECT_TRUE(guitest::WaitFor([&] { return below->GetPosition().y < before; }));
    ASSERT_TRUE(guitest::ClickUntil(pane->GetTriangle(), [&] { return !pane->IsCollapsed(); }, "click Triangle"));
    // Unfolding must bring the child back to exactly its first position, not just lower.
    EXPECT_TRUE(guitest::WaitFor([&] { return below->GetPosition().y == before; }));
}

TEST_F(MainFrameTest, DoubleClickOnTheSashKeepsTheBatchPanel)
{
    const int sash = frame->m_splitter->GetSashPosition();
    // The point is halfway across the splitter and 2 pixels below the sash position, so it lands
    // on the sash itself.
    const wxPoint onSash =
        frame->m_splitter->ClientToScreen(wxPoint(frame->m_splitter->GetClientSize().x / 2, sash + 2));
    // Counts the double clicks that reach the splitter, so the checks below run only after the
    // simulated click has really arrived.
    const guitest::EventCount doubleClicks(frame->m_splitter, wxEVT_LEFT_DCLICK);
    wxUIActionSimulator sim;
    sim.MouseMove(onSash);
    // Lets the move be processed before the double click is sent, so the click happens at the
    // sash.
    guitest::Pump(50);
    sim.MouseDblClick();
    ASSERT_TRUE(guitest::WaitFor([&] { return doubleClicks.Get() > 0; }, 30000)) << "the double click did not arrive";
    guitest::Pump(30);
    // A sash double click must not unsplit the window; both panes stay, and the batch panel stays
    // shown.
    EXPECT_TRUE(frame->m_splitter->IsSplit());
    EXPECT_TRUE(frame->m_batchPanel->IsShown());
}

TEST_F(MainFrameTest, StatusBarGaugeStartsWhereThePreviewStarts)
{
    StatusBar* bar = frame->m_statusBar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetFieldsCount(), 2);
    EXPECT_EQ(bar->GetStatusText(0), "TarvexTest");
    wxGauge* gauge = frame->GetGauge();
    ASSERT_NE(gauge, nullptr);
    // A range of 1000 gives the fraction three digits: for example, 0.4567 becomes 456 because it
    // is truncated, not rounded to 457.
    EXPECT_EQ(gauge->GetRange(), 1000);
    EXPECT_FALSE(gauge->IsShown());

    frame->ShowProgress();
    guitest::Pump(50);
    EXPECT_TRUE(gauge->IsShown());
    EXPECT_EQ(gauge->GetValue(), 0);
    wxRect field;
    ASSERT_TRUE(bar->GetFieldRect(1, field));
    // The field's own frame is a couple of pixels wide.
    EXPECT_NEAR(field.x, frame->m_mainPanel->m_previewArea->GetPosition().x, 3);
    EXPECT_EQ(gauge->GetPosition().x, field.x);

    struct Case {
        float fraction;
        int value;
    } cases[] = {{0.4567f, 456}, {1.0f, 1000}, {0.0005f, 0}, {0.5f, 500},
                 {-0.5f, 0}, {2.0f, 1000}, {std::nanf(""), 0}};
    for (const Case& c : cases) {
        frame->SetProgress(c.fraction);
        EXPECT_EQ(gauge->GetValue(), c.value) << c.fraction;
    }
    frame->HideProgress();
    EXPECT_FALSE(gauge->IsShown());
    // Hiding the gauge also resets it, so the next ShowProgress starts at 0.
    EXPECT_EQ(gauge->GetValue(), 0);
}

TEST_F(MainFrameTest, TimerPollsEvery300Ms)
{
    ASSERT_NE(frame->m_timer, nullptr);
    EXPECT_TRUE(frame->m_timer->IsRunning());
    // The timer polls every 300 ms under the frame's own timer id.
    EXPECT_EQ(frame->m_timer->GetInterval(), 300);
    EXPECT_EQ(frame->m_timer->GetId(), kMainTimerId);
}

TEST_F(MainFrameTest, TitleComesFromTheApplication)
{
    frame->SetTitleAndFile("img.jpg - Batch 1*");
    EXPECT_EQ(frame->GetTitle(), "img.jpg - Batch 1*");
}

TEST_F(MainFrameTest, ClosingStoresSettingsOnceAndTakesTheFrameDown)
{
    // Values that differ from the defaults, so the stored settings prove that the close wrote
    // them.
    frame->m_outputFormat = "tif";
    GetTxAppServices().SetDefaultSizeUnit(SU_MM);
    GetTxAppServices().SetDefaultDensityUnit(SU_DPCM);
    bool destroyed = false;
    // Only the frame's own destroy event counts; Skip lets other handlers still see it.
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame)
            destroyed = true;
        event.Skip();
    });
    ASSERT_TRUE(frame->Close(false));
    EXPECT_TRUE(MainFrame::IsClosed());
    // Closing stops the timer and drops it to null.
    EXPECT_EQ(frame->m_timer, nullptr);
    // A second request after the close does nothing.
    frame->Close(false);
    // The frame's destruction happens later, so the test waits for the destroy event rather than
    // checking right away.
    EXPECT_TRUE(guitest::WaitFor([&] { return destroyed; }));

    EXPECT_EQ(ReadProduct("OutputFormat"), "tif");
    EXPECT_EQ(ReadProduct("SizeUnit"), "mm");
    EXPECT_EQ(ReadProduct("DensityUnit"), "dpcm");
    EXPECT_FALSE(ReadProduct("WindowSettings/Main").empty());

    // A new frame reads the units back.
    GetTxAppServices().SetDefaultSizeUnit(SU_PIXELS);
    GetTxAppServices().SetDefaultDensityUnit(SU_DPI);
    frame = new MainFrame(nullptr);
    EXPECT_EQ(frame->m_outputFormat, "tif");
    EXPECT_EQ(GetTxAppServices().GetDefaultSizeUnit(), SU_MM);
    EXPECT_EQ(GetTxAppServices().GetDefaultDensityUnit(), SU_DPCM);
}

TEST_F(MainFrameTest, FrameViewFollowsTheSelectionAndAutoPreview)
{
    // The menu bar holds the commands that the frame view enables and disables; the edit menu is
    // also given to the frame.
    auto* fileMenu = new wxMenu;
    fileMenu->Append(wxID_SAVEAS, "Save As...");
    frame->m_editMenu = new wxMenu;
    frame->m_editMenu->Append(wxID_UNDO, "Undo");
    frame->m_editMenu->Append(wxID_REDO, "Redo");
    auto* viewMenu = new wxMenu;
    viewMenu->Append(kUpdatePreviewId, "Preview");
    viewMenu->AppendCheckItem(kAutoPreviewId, "Auto Preview")->Check(true);
    auto* bar = new wxMenuBar;
    bar->Append(fileMenu, "File");
    bar->Append(frame->m_editMenu, "Edit");
    bar->Append(viewMenu, "View");
    frame->SetMenuBar(bar);

    auto* batch = new BatchDoc(nullptr);
    frame->AttachBatchToViews(batch);
    FilterDoc* first = GetBatchAppServices().CreateJobDocument(batch);
    FilterDoc* second = GetBatchAppServices().CreateJobDocument(batch);
    ASSERT_TRUE(first && second);
    // Builds a fresh list of the given jobs and sets it as the batch's selection.
    auto select = [&](std::initializer_list<FilterDoc*> jobs) {
        auto* list = new basalt::DynList<FilterDoc>;
        for (FilterDoc* job : jobs)
            list->Append(job);
        batch->SetSelectedDocs(list);
    };
    // Sends OnUpdate with a hint that carries the flags, or with no hint at all when the flags are
    // 0.
    auto update = [&](int flags) {
        txUpdateViewHint hint(flags, nullptr);
        frame->m_frameView->OnUpdate(nullptr, flags ? &hint : nullptr);
    };

    select({first});
    update(0);
    // With one job selected, Save As is enabled; Update Preview stays off while Auto Preview is
    // checked; and the job's undo commands use the frame's edit menu.
    EXPECT_TRUE(bar->IsEnabled(wxID_SAVEAS));
    EXPECT_FALSE(bar->IsEnabled(kUpdatePreviewId));
    EXPECT_EQ(first->GetCommandProcessor()->GetEditMenu(), frame->m_editMenu);

    // Auto Preview off: Update Preview follows at the next update that
    // carries no hint or the image bit.
    bar->Check(kAutoPreviewId, false);
    // 0x8 lacks the image bit 0x2, so the menu keeps its earlier state until the 0x2 update.
    update(0x8);
    EXPECT_FALSE(bar->IsEnabled(kUpdatePreviewId));
    update(0x2);
    EXPECT_TRUE(bar->IsEnabled(kUpdatePreviewId));

    // A hint without the image bit still names the job's commands.
    select({second});
    update(0x4);
    EXPECT_EQ(second->GetCommandProcessor()->GetEditMenu(), frame->m_editMenu);

    select({first, second});
    // With two jobs selected, Save As and Update Preview are both disabled.
    update(0);
    EXPECT_FALSE(bar->IsEnabled(wxID_SAVEAS));
    EXPECT_FALSE(bar->IsEnabled(kUpdatePreviewId));

    // A forced close, followed by pumping so the frame goes away before its batch is deleted.
    frame->Close(true);
    guitest::Pump(50);
    delete batch;
}

TEST_F(MainFrameTest, RecentImagesKeepOneEntryPerFileNewestFirst)
{
    auto* file = new wxMenu;
    file->Append(wxID_OPEN, "Open...");
    file->AppendSeparator();
    file->Append(wxID_ANY, "Open Example Image");
    file->AppendSeparator();
    file->Append(wxID_ANY, "Recent Batches");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "Quit");
    auto* bar = new wxMenuBar;
    bar->Append(file, "File");
    frame->SetMenuBar(bar);
    frame->AddRecentImagesMenu(file);
    // Right after the second separator from the bottom.
    EXPECT_EQ(file->FindItemByPosition(4)->GetItemLabelText(), "Recent Images");
    wxFileHistory* history = frame->GetRecentImages();
    ASSERT_NE(history, nullptr);

    frame->AddRecentImage("/photos/a.jpg");
    frame->AddRecentImage("/photos/b.jpg");
    // Adding a.jpg again moves it to the front instead of adding a third entry.
    frame->AddRecentImage("/photos/a.jpg");
    ASSERT_EQ(history->GetCount(), 2u);
    EXPECT_EQ(history->GetHistoryFile(0), "/photos/a.jpg");
    // The history is saved newest first: file1 is a.jpg and file2 is b.jpg.
    EXPECT_EQ(ReadProduct("/Recent Images/file1"), "/photos/a.jpg");
    EXPECT_EQ(ReadProduct("/Recent Images/file2"), "/photos/b.jpg");

    // Clear Menu empties the history and leaves no group behind.
    wxMenuItem* clear = file->FindItemByPosition(4)->GetSubMenu()->FindItemByPosition(0);
    ASSERT_EQ(clear->GetItemLabelText(), "Clear Menu");
    wxCommandEvent command(wxEVT_MENU, clear->GetId());
    // The Clear Menu command is sent straight to the frame, without clicking the menu.
    frame->ProcessWindowEvent(command);
    EXPECT_EQ(history->GetCount(), 0u);
    // The cleared key now reads back as the empty default.
    EXPECT_EQ(ReadProduct("/Recent Images/file1"), "");
}

} // namespace
