// The method panel in the real main frame: it sits in the side column,
// follows the batch's selection and writes the chosen method into every
// selected job.
#include <memory>

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/cmdproc.h>
#include <wx/scrolwin.h>
#include <wx/uiaction.h>

#include "common/filter.h"
#include "common/filterdoc.h"
#include "guitest/guitest.h"
#include "mainframe/mainframe.h"
#include "mainframe/mainpanelviews.h"
#include "panels/collapsiblepane.h"
#include "panels/methodbook.h"
#include "panels/methodpanel.h"
#include "panels/methodview.h"
#include "support/jobsinframe.h"

namespace {

using MethodInFrameTest = protest::JobsInFrameTest;

// Uses the frame and job batch that JobsInFrameTest builds: the method view must sit in the
// frame's method slot, and its panel must sit inside the main panel's scrolled side column, with
// all twelve method pages.
TEST_F(MethodInFrameTest, LattixMaxChosenForTwoSelectedJobs)
{
    ASSERT_NE(frame->m_methodView, nullptr);
    EXPECT_EQ(frame->m_views[MainFrame::kMethodSlot], frame->m_methodView);
    FullPanel* panel = frame->m_methodView->GetPanel();
    EXPECT_EQ(panel->GetParent(), frame->m_mainPanel->m_scrolledWindow);
    EXPECT_EQ(panel->GetPane()->GetLabel(), "Resize method");
    EXPECT_EQ(panel->GetBook()->GetPageCount(), 12u);

    FilterDoc* a = jobs->AddJob("a", "lanczos");
    FilterDoc* b = jobs->AddJob("b", "bicubic");
    ASSERT_TRUE(a && b);
    jobs->Select({a, b});
    guitest::Pump(100);
    EXPECT_TRUE(panel->IsEnabled());
    // Two jobs with different methods show no page, yet the choice stays usable for both of them.
    EXPECT_EQ(panel->GetBook()->GetSelection(), wxNOT_FOUND);

    wxChoice* choice = panel->GetBook()->GetChoiceCtrl();
    choice->SetFocus();
    ASSERT_TRUE(guitest::WaitFor([&] { return wxWindow::FindFocus() == choice; }));
    // The choice must hold the focus before the key is sent; Home picks the list's first entry,
    // which the test expects to be method code "ltmx".
    wxUIActionSimulator().Char(WXK_HOME);
    ASSERT_TRUE(guitest::WaitFor([&] { return b->GetMethod()->GetCode() == MethodCode("ltmx"); }));
    EXPECT_EQ(a->GetMethod()->GetCode(), MethodCode("ltmx"));
    // Both jobs change under a single command, so the one Undo below restores each job's own
    // earlier method.
    EXPECT_EQ(jobs->Batch().GetCommandProcessor()->GetCommands().GetCount(), 1u);
    EXPECT_TRUE(panel->IsShownOnScreen());
    guitest::Pump(100);
    guitest::SaveShot(guitest::Screenshot(frame, false), "mainframe_lattix_max");

    // The frame hands the shown settings to new jobs.
    std::unique_ptr<txMethodSettings> shown(GetMethodViewSettings(*frame));
    ASSERT_NE(shown, nullptr);
    // After the choice, the frame's shown settings equal the first job's values and method id.
    EXPECT_TRUE(shown->EqualValues(*a->GetMethod()));
    EXPECT_EQ(shown->GetMethodId(), a->GetMethod()->GetMethodId());

    jobs->Batch().GetCommandProcessor()->Undo();
    EXPECT_EQ(a->GetMethod()->GetCode(), MethodCode("lanc"));
    EXPECT_EQ(b->GetMethod()->GetCode(), MethodCode("bicu"));
}

TEST_F(MethodInFrameTest, FoldingTheMethodSectionKeepsItFolded)
{
    txCollapsiblePane* pane = frame->m_methodView->GetPanel()->GetPane();
    wxWindow* triangle = pane->GetTriangle();
    // A click at x = 8, half way down the triangle, lands on the fold arrow; folding stores the
    // fold under the pane's settings key, and unfolding clears it again.
    guitest::ClickAt(triangle, wxPoint(8, triangle->GetClientSize().GetHeight() / 2));
    ASSERT_TRUE(guitest::WaitFor([&] { return pane->IsCollapsed(); }));
    EXPECT_TRUE(pane->IsStoredFolded());
    EXPECT_EQ(pane->GetSettingsKey(), "WindowSettings/CollapseResizeMethod");
    guitest::ClickAt(triangle, wxPoint(8, triangle->GetClientSize().GetHeight() / 2));
    ASSERT_TRUE(guitest::WaitFor([&] { return !pane->IsCollapsed(); }));
    EXPECT_FALSE(pane->IsStoredFolded());
}

} // namespace
