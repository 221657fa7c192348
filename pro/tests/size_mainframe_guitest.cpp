// The batch list, the original-image facts and the new-size section in the
// real main frame: where they sit, and a photograph picked in the list
// shown in the side column.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <wx/scrolwin.h>
#include <wx/splitter.h>
#include <wx/stattext.h>

#include "common/standardsizes.h"
#include "controls/batchlistctrl.h"
#include "controls/batchview.h"
#include "guicontrols/editdimension.h"
#include "guitest/guitest.h"
#include "mainframe/mainframe.h"
#include "panels/collapsiblepane.h"
#include "panels/destsizeview.h"
#include "panels/originalview.h"
#include "support/batchenv.h"
#include "support/realframe.h"
#include "support/viewbatch.h"

namespace {

// A photograph from a Debian package (mate-backgrounds, GPL).
const char* const kPhoto = "/usr/share/backgrounds/mate/nature/LadyBird.jpg";

// Shows the real main frame with a ViewBatch attached to its views, and checks where the batch
// list, the original-image pane and the new-size section sit, and that a row picked in the list
// fills the side column. SetUp loads the standard sizes before the frame is shown, stops if
// showing the frame failed fatally, and attaches the batch in batch mode. TearDown closes the
// frame first, then resets the batch and clears the standard sizes.
struct FrameViews : protest::RealFrameTest {
    commontest::JobFixture f;
    std::unique_ptr<protest::ViewBatch> batch;

    void SetUp() override
    {
        protest::EnsureEngine();
        LoadStandardSizes();
        ShowFrame(wxPoint(20, 20), wxSize(1100, 800));
        if (HasFatalFailure())
            return;
        batch = std::make_unique<protest::ViewBatch>(frame->m_batchView);
        batch->SetBatchMode(true);
        frame->AttachBatchToViews(batch.get());
        guitest::Pump(50);
    }
    void TearDown() override
    {
        protest::RealFrameTest::TearDown();
        batch.reset();
        ClearStandardSizes();
    }
};

TEST_F(FrameViews, ViewsTakeTheirPlacesInTheFrame)
{
    ASSERT_TRUE(frame->m_batchView && frame->m_originalView && frame->m_destSizeView);
    EXPECT_EQ(frame->m_splitter->GetWindow2(), frame->m_batchView->GetPanel());
    auto* originalPane = wxDynamicCast(frame->m_mainPanel->m_originalPane, txCollapsiblePane);
    ASSERT_TRUE(originalPane);
    EXPECT_TRUE(originalPane->GetPane()->IsDescendant(frame->m_originalView->GetPanel()));
    EXPECT_EQ(frame->m_destSizeView->GetPanel()->GetParent(), frame->m_mainPanel->m_scrolledWindow);
    EXPECT_EQ(frame->m_destSizeView->GetPanel()->GetPane()->GetLabel(), "New size");
    EXPECT_EQ(frame->m_batchView->GetDocument(), batch.get());
}

TEST_F(FrameViews, APhotoPickedInTheListFillsTheSideColumn)
{
    if (!std::filesystem::exists(kPhoto))
        FAIL() << "mate-backgrounds is not installed" << " (scripts/install-deps.sh --tests and the build provide it)";
    auto* job = new ResampleJobMain;
    job->SetCommandProcessor(job->OnCreateCommandProcessor());
    job->SetOwner(batch.get());
    ASSERT_TRUE(job->LoadImage(kPhoto, ""));
    job->SetMethodByIndex(-1);
    job->SetSizeMode(SM_WIDTH_LEADS);
    // A 3840-pixel width with width leading is what the new-size section must show once the row is
    // picked.
    job->SetValueAt(SF_WIDTH, SU_PIXELS, 3840);
    frame->m_batchView->AddJobToBatch(job, false);
    guitest::Pump(50);

    // Pick the row with the mouse, as the user does.
    BatchListCtrl* list = frame->m_batchView->GetPanel()->GetList();
    wxRect row;
    // GetItemRect fails when the row does not exist, which ends the test before a click lands on
    // nothing.
    ASSERT_TRUE(list->GetItemRect(0, row));
    guitest::ClickAt(list, wxPoint(row.x + 40, row.y + row.height / 2));
    ASSERT_TRUE(guitest::WaitFor([&] { return batch->GetSelectedCount() == 1; }));
    guitest::Pump(100);

    const codec::BasicImageInfo info = job->GetJobImageInfo();
    // The original-image label must show the loaded photograph's own pixel size, read from the
    // job.
    EXPECT_EQ(frame->m_originalView->GetPanel()->GetDimensionsLabel()->GetLabel(),
              wxString::Format("%d x %d pixels", info.GetWidth(), info.GetHeight()));
    EXPECT_EQ(frame->m_destSizeView->GetPanel()->GetWidthEdit()->GetText(), "3840");
    EXPECT_TRUE(list->GetItemText(0, kColumnInputSize).StartsWith(wxString::Format("%d px x", info.GetWidth())));

    // Scrolled to the top so the screenshot starts at the first section of the side column.
    frame->m_mainPanel->m_scrolledWindow->Scroll(0, 0);
    const wxImage side = guitest::Screenshot(frame->m_mainPanel->m_scrolledWindow);
    guitest::SaveShot(side, "side_panel_with_photo");
    guitest::SaveShot(guitest::Screenshot(frame, false), "frame_with_photo");
    // Only checks that the side column was captured with a real width; the saved shots are for
    // looking at.
    EXPECT_GT(side.GetWidth(), 100);
}

} // namespace
