// The main frame's menus on the real frame: what opening a menu enables,
// the navigator commands, Auto Preview, and the keyboard shortcut of the
// selection tool beside text fields.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "batch.h"
#include "common/filterdoc.h"
#include "guicontrols/editdimension.h"
#include "guicontrols/previewwindow.h"
#include "guitest/guitest.h"
#include "mainframe/mainframe.h"
#include "panels/destsizeview.h"
#include "panels/tximagenavigator.h"
#include "support/jobsinframe.h"

namespace {

basalt::ImageRect Rect(float x, float y, float w, float h)
{
    basalt::ImageRect rect;
    rect.InitAbsolute(x, y, w, h);
    rect.set = true;
    return rect;
}

struct MenuFrameTest : protest::JobsInFrameTest {
    // What the toolkit sends the frame when a menu of the bar opens.
    void OpenMenu(wxMenu* menu)
    {
        wxMenuEvent open(wxEVT_MENU_OPEN, 0, menu);
        open.SetEventObject(frame);
        frame->ProcessWindowEvent(open);
    }
    // A selection rectangle as the user draws it.
    void Select(const basalt::ImageRect& rect)
    {
        frame->m_navigator->SetSelection(rect);
        frame->m_navigator->OnSelectionChanged();
    }
    bool IsEnabled(wxMenu* menu, int id) { return menu->FindItem(id)->IsEnabled(); }
    void Command(int id, bool checked = false)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetInt(checked ? 1 : 0);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        guitest::Pump(20);
    }
};

TEST_F(MenuFrameTest, EditItemsFollowTheSelectedJobsAndTheSelection)
{
    FilterDoc* a = jobs->AddJob("a", "bicubic", 64, 48);
    FilterDoc* b = jobs->AddJob("b", "bicubic", 64, 48);
    ASSERT_TRUE(a && b);
    wxMenu* edit = frame->m_editMenu;
    const std::vector<int> listed = {wxID_UNDO, wxID_REDO, 6268, 6269, 6270, 6271, 6272, 6273, 6274, 6275};

    // A command done on the first job leaves Undo enabled while it is the
    // only one selected.
    jobs->Select({a});
    guitest::Pump(50);
    ASSERT_TRUE(a->FlipHorizontal(nullptr));
    OpenMenu(edit);
    EXPECT_TRUE(IsEnabled(edit, wxID_UNDO));
    EXPECT_TRUE(IsEnabled(edit, 6268));
    EXPECT_FALSE(IsEnabled(edit, 6269)) << "no selection rectangle yet";
    frame->m_navigator->SetSelection(Rect(4, 4, 20, 20));
    OpenMenu(edit);
    EXPECT_TRUE(IsEnabled(edit, 6269));
    EXPECT_TRUE(IsEnabled(edit, 6270));

    jobs->Select({a, b});
    guitest::Pump(50);
    OpenMenu(edit);
    for (int id : listed)
        EXPECT_FALSE(IsEnabled(edit, id)) << id;

    // Opening View refreshes the Edit items as well (the frame has a
    // toolbar; the toolbar's own item follows it).
    jobs->Select({a});
    guitest::Pump(50);
    frame->ShowToolBar(true);
    wxToolBar* toolBar = frame->GetToolBar();
    ASSERT_NE(toolBar, nullptr);
    OpenMenu(frame->m_viewMenu);
    EXPECT_TRUE(IsEnabled(edit, 6268));
    EXPECT_TRUE(IsEnabled(edit, 6275));
    EXPECT_TRUE(frame->m_viewMenu->FindItemByPosition(3)->IsChecked());
    toolBar->Hide();
    jobs->Select({a, b});
    guitest::Pump(50);
    OpenMenu(frame->m_viewMenu);
    EXPECT_FALSE(IsEnabled(edit, 6268));
    EXPECT_FALSE(IsEnabled(edit, wxID_UNDO));
    EXPECT_FALSE(frame->m_viewMenu->FindItemByPosition(3)->IsChecked());

    // Another menu leaves them alone.
    jobs->Select({a});
    guitest::Pump(50);
    OpenMenu(frame->m_helpMenu);
    EXPECT_FALSE(IsEnabled(edit, 6268));
}

TEST_F(MenuFrameTest, EditCommandsReachTheNavigatorAndTheJobsHistory)
{
    FilterDoc* job = jobs->AddJob("wide", "bicubic", 64, 32);
    ASSERT_NE(job, nullptr);
    jobs->Select({job});
    guitest::Pump(100);
    auto croppedSize = [&] {
        int w = 0, h = 0;
        job->GetImage().GetCroppedSize(w, h);
        return wxSize(w, h);
    };
    Command(kRotateRightId);
    EXPECT_EQ(croppedSize(), wxSize(32, 64));
    Command(wxID_UNDO);
    EXPECT_EQ(croppedSize(), wxSize(64, 32));
    Command(wxID_REDO);
    EXPECT_EQ(croppedSize(), wxSize(32, 64));
    Command(kResetImageId);
    EXPECT_EQ(croppedSize(), wxSize(64, 32));

    // Crop without a selection rectangle in the job changes nothing.
    frame->m_navigator->SetSelection(Rect(4, 4, 20, 20));
    Command(kCropId);
    EXPECT_EQ(croppedSize(), wxSize(64, 32));

    Command(kSelectToolId);
    EXPECT_EQ(frame->m_navigator->GetToolMode(), wxImageNavigator::kSelectionTool);
    Select(Rect(8, 4, 32, 16));
    Command(kCropId);
    EXPECT_EQ(croppedSize(), wxSize(32, 16));
    Select(Rect(2, 2, 10, 10));
    Command(kDeselectId);
    EXPECT_FALSE(frame->m_navigator->HasSelection());
}

TEST_F(MenuFrameTest, AutoPreviewSwitchesThePreviewCommand)
{
    wxMenuBar* bar = frame->GetMenuBar();
    // On at the first start.
    EXPECT_TRUE(bar->IsChecked(kAutoPreviewId));
    EXPECT_FALSE(bar->IsEnabled(kUpdatePreviewId));
    EXPECT_TRUE(frame->m_navigator->m_autoPreview);

    bar->Check(kAutoPreviewId, false);
    Command(kAutoPreviewId, false);
    EXPECT_FALSE(frame->m_navigator->m_autoPreview);
    EXPECT_TRUE(bar->IsEnabled(kUpdatePreviewId));
    Command(kAutoPreviewId, true);
    EXPECT_TRUE(frame->m_navigator->m_autoPreview);
    EXPECT_TRUE(bar->IsChecked(kAutoPreviewId));
    EXPECT_FALSE(bar->IsEnabled(kUpdatePreviewId));
}

TEST_F(MenuFrameTest, TheSelectShortcutNeverTakesALetterFromATextField)
{
    FilterDoc* job = jobs->AddJob("photo", "bicubic", 120, 80);
    ASSERT_NE(job, nullptr);
    jobs->Select({job});
    guitest::Pump(200);
    txImageNavigator* navigator = frame->m_navigator;
    ASSERT_EQ(navigator->GetToolMode(), wxImageNavigator::kNavigationTool);

    qvEditDimension* width = frame->m_destSizeView->GetPanel()->GetWidthEdit();
    wxTextCtrl* field = width->GetEdit();
    ASSERT_TRUE(field->IsEnabled());
    ASSERT_TRUE(guitest::ClickUntil(field, [&] { return wxWindow::FindFocus() == field; }, "click field"));
    field->SelectAll();
    wxUIActionSimulator sim;
    // Once the field holds the keys, they have been handled everywhere.
    sim.Text("12mm");
    EXPECT_TRUE(guitest::WaitFor([&] { return field->GetValue() == "12mm"; }, 30000)) << field->GetValue();
    EXPECT_EQ(navigator->GetToolMode(), wxImageNavigator::kNavigationTool);
    sim.Char('M', wxMOD_SHIFT);
    EXPECT_TRUE(guitest::WaitFor([&] { return field->GetValue() == "12mmM"; }, 30000)) << field->GetValue();
    EXPECT_EQ(navigator->GetToolMode(), wxImageNavigator::kNavigationTool);

    // Away from text fields the letter chooses the selection tool.
    PreviewWindow* preview = navigator->GetPreviewWindow();
    ASSERT_TRUE(guitest::ClickUntil(preview, [&] { return wxWindow::FindFocus() == preview; }, "click preview"));
    navigator->SetToolMode(wxImageNavigator::kNavigationTool);
    sim.Char('m');
    EXPECT_TRUE(
        guitest::WaitFor([&] { return navigator->GetToolMode() == wxImageNavigator::kSelectionTool; }, 30000));
}

} // namespace
