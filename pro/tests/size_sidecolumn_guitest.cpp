// The side column's facts and new-size sections with a photograph open:
// what the user sees, read back from the screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/standardsizes.h"
#include "guicontrols/editdimension.h"
#include "guitest/guitest.h"
#include "panels/collapsiblepane.h"
#include "panels/destsizeview.h"
#include "panels/originalview.h"
#include "support/batchenv.h"
#include "support/viewbatch.h"

namespace {

// A photograph from a Debian package (mate-backgrounds, GPL).
const char* const kPhoto = "/usr/share/backgrounds/mate/nature/LadyBird.jpg";

TEST(SideColumn, PhotoFactsAndNewSizeAreShown)
{
    // A missing photograph fails the test instead of skipping it.
    if (!std::filesystem::exists(kPhoto))
        FAIL() << "mate-backgrounds is not installed" << " (scripts/install-deps.sh --tests and the build provide it)";
    commontest::JobFixture f;
    // The real codecs are needed to decode the JPEG.
    protest::EnsureEngine();  // the real codecs
    LoadStandardSizes();
    auto batch = std::make_unique<protest::ViewBatch>();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "side", wxPoint(10, 10), wxSize(440, 420));
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The column is built the way the side column is: the original view inside a collapsible pane,
    // with the new-size panel below it, both sharing one batch.
    auto* originalPane = new txCollapsiblePane(frame, wxID_ANY, "Original Image", "OriginalImage");
    auto* original = new txOriginalView(originalPane->GetPane(), false);
    auto* paneSizer = new wxBoxSizer(wxVERTICAL);
    paneSizer->Add(original->GetPanel(), 1, wxEXPAND | wxALL, 4);
    originalPane->GetPane()->SetSizer(paneSizer);
    auto* size = new txDestSizeView(frame);
    column->Add(originalPane, 0, wxEXPAND);
    column->Add(size->GetPanel(), 0, wxEXPAND);
    frame->SetSizer(column);
    original->SetDocument(batch.get());
    size->SetDocument(batch.get());

    FilterDoc* job = f.NewJob(false);
    ASSERT_TRUE(job->LoadImage(kPhoto, ""));
    // The method index is set to -1 before the size is given.
    job->SetMethodByIndex(-1);
    job->SetSizeMode(SM_WIDTH_LEADS);
    job->SetValueAt(SF_WIDTH, SU_PIXELS, 3840);
    frame->Show();
    originalPane->Collapse(false);
    size->GetPanel()->GetPane()->Collapse(false);
    // Both panes are expanded, and the job is selected only after the frame is shown.
    batch->Select({job});
    frame->Layout();
    ASSERT_TRUE(guitest::WaitFor([&] { return frame->IsShownOnScreen(); }));
    guitest::Pump(200);

    const codec::BasicImageInfo info = job->GetJobImageInfo();
    // The expected dimensions come from the decoded image itself, so the test does not depend on
    // the photograph's size.
    EXPECT_EQ(original->GetPanel()->GetDimensionsLabel()->GetLabel(),
              wxString::Format("%d x %d pixels", info.GetWidth(), info.GetHeight()));
    EXPECT_TRUE(original->GetPanel()->IsEnabled());
    EXPECT_EQ(original->GetPanel()->GetFormatLabel()->GetLabel(), "24 bit RGB");
    EXPECT_EQ(size->GetPanel()->GetWidthEdit()->GetText(), "3840");
    EXPECT_TRUE(size->GetPanel()->GetPane()->GetLabel().StartsWith("New size ("));
    const wxImage shot = guitest::Screenshot(frame);
    guitest::SaveShot(shot, "side_column_photo");
    // The column is drawn: the window is not one flat colour.
    bool varied = false;
    // Columns 10 and 100 are sampled every fourth row against the top row; any difference means
    // something was drawn.
    for (int y = 0; y < shot.GetHeight() && !varied; y += 4)
        varied = shot.GetRed(10, y) != shot.GetRed(10, 0) || shot.GetRed(100, y) != shot.GetRed(100, 0);
    EXPECT_TRUE(varied);

    // The selection is cleared before the views are deleted, the views are deleted before the
    // frame is destroyed, and the batch goes only after the frame's events have been pumped.
    batch->SetSelectedDocs(nullptr);
    delete original;
    delete size;
    frame->Hide();
    frame->Destroy();
    guitest::Pump(20);
    batch.reset();
    ClearStandardSizes();
}

} // namespace
