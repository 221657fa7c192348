// The batch list: its columns and texts, rows selected with the mouse
// becoming the document's selected jobs, removing with and without the
// question, row updates from hints, and the batch menu's enable rules.

#include <gtest/gtest.h>

#include <memory>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "batch.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "controls/batchlistctrl.h"
#include "controls/batchview.h"
#include "guicontrols/editdimension.h"
#include "guitest/guitest.h"
#include "panels/destsizeview.h"
#include "support/viewbatch.h"

namespace {

// Builds a batch view in a real frame and drives it through the mouse, its buttons and direct
// calls, checking the list, the document's selection and the batch menu. SetUp ties the view and a
// RecordingView watcher to a ViewBatch in batch mode and builds the view's menu with ids from
// kFirstId, so menu item k has id kFirstId + k. TearDown clears the selection, deletes the
// watcher, the menu and the view, destroys the frame and only then resets the batch. Clicked
// selections reach the document later, so tests wait for the selected count instead of checking at
// once.
constexpr int kFirstId = 7000;

struct BatchListFixture : testing::Test {
    commontest::JobFixture f;
    wxFrame* frame = nullptr;
    txBatchView* view = nullptr;
    std::unique_ptr<protest::ViewBatch> batch;
    commontest::RecordingView* watcher = nullptr;
    std::vector<FilterDoc*> jobs;

    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "batch", wxPoint(10, 10), wxSize(1000, 300));
        view = new txBatchView(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(view->GetPanel(), 1, wxEXPAND);
        frame->SetSizer(sizer);
        batch = std::make_unique<protest::ViewBatch>(view);
        batch->SetBatchMode(true);
        view->SetDocument(batch.get());
        watcher = new commontest::RecordingView;
        watcher->SetDocument(batch.get());
        // Builds the menu with ids from kFirstId; later calls with -1 return it, and TearDown
        // deletes it that way.
        view->GetMenu(kFirstId);
        frame->Show();
        ASSERT_TRUE(guitest::WaitFor([&] { return frame->IsShownOnScreen(); }));
    }
    void TearDown() override
    {
        // The selection is cleared before the views go, so no view is left holding it.
        batch->SetSelectedDocs(nullptr);
        delete watcher;
        delete view->GetMenu(-1);
        delete view;  // the panel stays with the frame
        frame->Hide();
        frame->Destroy();
        guitest::Pump(30);
        // The batch is reset last, after every view attached to it has been deleted.
        batch.reset();  // closes its jobs
    }
    // Loads a source made by the job fixture with the given size and resolution, adds it through
    // the view so the list gains a row, and keeps jobs in row order.
    FilterDoc* AddJob(const std::string& name, int w, int h, unsigned res = 72)
    {
        auto* job = new ResampleJobMain;
        job->SetCommandProcessor(job->OnCreateCommandProcessor());
        job->SetOwner(batch.get());
        EXPECT_TRUE(job->LoadImage(f.HeaderSource(name, w, h, res), ""));
        job->SetMethodByIndex(-1);
        view->AddJobToBatch(job, false);
        jobs.push_back(job);
        return job;
    }
    BatchListCtrl* List() const { return view->GetPanel()->GetList(); }
    void ClickRow(long row, bool ctrl = false)
    {
        wxRect r;
        List()->GetItemRect(row, r);
        wxUIActionSimulator sim;
        if (ctrl)
            sim.KeyDown(WXK_CONTROL);
        // Clicks 30 pixels into the row at half its height; with ctrl held down, the click adds
        // the row to the selection.
        guitest::ClickAt(List(), wxPoint(r.x + 30, r.y + r.height / 2));
        if (ctrl)
            sim.KeyUp(WXK_CONTROL);
        guitest::Pump(50);
    }
    // Counts the hints the watcher saw with exactly HINT_EVERYTHING as their flags.
    size_t EverythingHints() const
    {
        size_t n = 0;
        for (const auto& h : watcher->hints)
            n += h.flags == HINT_EVERYTHING;
        return n;
    }
};

TEST_F(BatchListFixture, ColumnHeadingsAndMenuTexts)
{
    const char* headings[] = {"Filename", "Input size", "Resize information", "Resize method", "Output size"};
    ASSERT_EQ(List()->GetColumnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        List()->GetColumn(c, item);
        EXPECT_EQ(item.GetText(), headings[c]);
    }
    wxMenu* menu = view->GetMenu(-1);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->GetLabel(kFirstId + kBatchSelectAll), "Select All\tCtrl+Shift+A");
    EXPECT_EQ(menu->GetLabel(kFirstId + kBatchRun), "Run...\tF5");
    EXPECT_EQ(menu->GetLabel(kFirstId + kBatchNew), "New");
    // The menu holds the batch items plus three more entries.
    EXPECT_EQ(menu->GetMenuItemCount(), size_t(kBatchMenuItemCount + 3));
}

TEST_F(BatchListFixture, RowTextsGiveInputAndOutputSizes)
{
    FilterDoc* job = AddJob("a.trw", 400, 300, 72);
    // 400 by 300 with width 800 leading keeps the aspect, giving 800 by 600.
    job->SetValueAt(SF_WIDTH, SU_PIXELS, 800);
    job->SetSizeMode(SM_WIDTH_LEADS);
    // No hint has been sent after the size change, so the output column is refreshed by hand.
    List()->UpdateColumn(0, kColumnOutputSize);
    EXPECT_EQ(List()->GetItemText(0, kColumnInputSize), "400 px x 300 px @ 72 DPI");
    // The text before "(" holds the pixel size; the part in brackets ends with an inch size and
    // the DPI.
    EXPECT_EQ(List()->GetItemText(0, kColumnOutputSize).BeforeFirst('('), "800 px x 600 px ");
    EXPECT_TRUE(List()->GetItemText(0, kColumnOutputSize).EndsWith("\" @ 72 DPI)"));
    EXPECT_TRUE(List()->GetItemText(0, kColumnFileName).EndsWith("a.trw"));
    EXPECT_EQ(List()->GetItemText(0, kColumnMethod), job->DescribeMethod());
}

TEST_F(BatchListFixture, ClickedRowsBecomeTheSelectedJobsOncePerIdle)
{
    AddJob("a.trw", 40, 30);
    AddJob("b.trw", 50, 30);
    AddJob("c.trw", 60, 30);
    guitest::Pump(50);
    ClickRow(0);
    ASSERT_TRUE(guitest::WaitFor([&] { return batch->GetSelectedCount() == 1; }));
    EXPECT_EQ(batch->GetSelectedDoc(0), jobs[0]);
    // Ctrl-click adds row 2 and keeps row 0, in row order.
    ClickRow(2, true);
    ASSERT_TRUE(guitest::WaitFor([&] { return batch->GetSelectedCount() == 2; }));
    EXPECT_EQ(batch->GetSelectedDoc(0), jobs[0]);
    EXPECT_EQ(batch->GetSelectedDoc(1), jobs[2]);

    // Select All through the button: three rows, one document update.
    watcher->hints.clear();
    ASSERT_TRUE(guitest::ClickUntil(view->GetPanel()->GetButton(kBatchSelectAll), [&] { return batch->GetSelectedCount() == 3; }, "click BatchSelectAll"));
    guitest::Pump(50);
    // Selecting all three rows through the button sends exactly one HINT_EVERYTHING.
    EXPECT_EQ(EverythingHints(), 1u);
    EXPECT_TRUE(view->GetPanel()->GetButton(kBatchRemoveSelected)->IsEnabled());
}

TEST_F(BatchListFixture, RemovingTwoAsksOnceAndNoKeepsBoth)
{
    AddJob("a.trw", 40, 30);
    AddJob("b.trw", 50, 30);
    view->SelectAllRows(true);
    ASSERT_TRUE(guitest::WaitFor([&] { return batch->GetSelectedCount() == 2; }));
    {
        // With two rows selected a single question is asked, and No keeps both jobs and both rows.
        guitest::DialogDriver no(wxID_NO);
        view->RemoveSelected();
        EXPECT_EQ(no.Records().size(), 1u);
    }
    EXPECT_EQ(batch->GetJobCount(), 2u);
    EXPECT_EQ(List()->GetItemCount(), 2);

    // Yes removes both jobs and rows and leaves nothing selected.
    guitest::DialogDriver yes(wxID_YES);
    view->RemoveSelected();
    EXPECT_EQ(yes.Records().size(), 1u);
    EXPECT_EQ(batch->GetJobCount(), 0u);
    EXPECT_EQ(List()->GetItemCount(), 0);
    EXPECT_EQ(batch->GetSelectedCount(), 0u);
    jobs.clear();
}

TEST_F(BatchListFixture, RemovingOneAsksNothing)
{
    AddJob("a.trw", 40, 30);
    FilterDoc* kept = AddJob("b.trw", 50, 30);
    ClickRow(0);
    ASSERT_TRUE(guitest::WaitFor([&] { return batch->GetSelectedCount() == 1; }));
    // The driver would answer No, but with one row selected nothing is asked and the job is
    // removed.
    guitest::DialogDriver answerer(wxID_NO);
    ASSERT_TRUE(guitest::ClickUntil(view->GetPanel()->GetButton(kBatchRemoveSelected), [&] { return batch->GetJobCount() == 1; }, "click BatchRemoveSelected"));
    EXPECT_TRUE(answerer.Records().empty());
    EXPECT_EQ(List()->GetJob(0), kept);
}

TEST_F(BatchListFixture, OneJobHintUpdatesOnlyItsRow)
{
    FilterDoc* a = AddJob("a.trw", 40, 30);
    FilterDoc* b = AddJob("b.trw", 50, 30);
    view->SelectAllRows(true);
    ASSERT_TRUE(guitest::WaitFor([&] { return batch->GetSelectedCount() == 2; }));
    const wxString aBefore = List()->GetItemText(0, kColumnOutputSize);
    a->SetValueAt(SF_WIDTH, SU_PIXELS, 400);
    b->SetValueAt(SF_WIDTH, SU_PIXELS, 500);
    a->SetSizeMode(SM_WIDTH_LEADS);
    b->SetSizeMode(SM_WIDTH_LEADS);
    // The hint names b as its second object, so only row 1 is refreshed: row 0 keeps its old text
    // though a's width changed too.
    txUpdateViewHint one(0x80004, nullptr);
    one.m_secondObject = b;
    batch->UpdateAllViews(nullptr, &one);
    EXPECT_EQ(List()->GetItemText(0, kColumnOutputSize), aBefore);
    // 500 wide from 50 by 30 gives 500 by 300.
    EXPECT_TRUE(List()->GetItemText(1, kColumnOutputSize).StartsWith("500 px x 300 px"));
    // A size hint with no object refreshes every row, so row 0 now shows 400 by 300 from 40 by 30.
    txUpdateViewHint all(HINT_SIZE, nullptr);
    batch->UpdateAllViews(nullptr, &all);
    EXPECT_TRUE(List()->GetItemText(0, kColumnOutputSize).StartsWith("400 px x 300 px"));
}

TEST_F(BatchListFixture, MenuAndButtonsFollowModeRowsAndSelection)
{
    wxMenu* menu = view->GetMenu(-1);
    auto enabled = [&](int item) { return menu->IsEnabled(kFirstId + item); };
    // With no jobs, the menu is still recognised as the view's own, but Select All and Run are
    // disabled, and so are their buttons.
    EXPECT_TRUE(view->UpdateBatchMenu(menu));
    EXPECT_FALSE(enabled(kBatchSelectAll));
    EXPECT_FALSE(enabled(kBatchRun));
    EXPECT_FALSE(view->GetPanel()->GetButton(kBatchSelectAll)->IsEnabled());
    EXPECT_FALSE(view->GetPanel()->GetButton(kBatchRun)->IsEnabled());

    AddJob("a.trw", 40, 30);
    view->SelectAllRows(true);
    ASSERT_TRUE(guitest::WaitFor([&] { return batch->GetSelectedCount() == 1; }));
    view->UpdateBatchMenu(menu);
    // With one job selected in batch mode every batch item from kBatchSave up is enabled except
    // adding the current image.
    for (int item = kBatchSave; item < kBatchMenuItemCount; ++item)
        EXPECT_EQ(enabled(item), item != kBatchAddCurrentImage) << item;
    EXPECT_TRUE(view->GetPanel()->GetButton(kBatchRun)->IsEnabled());

    // Outside batch mode all of those items are disabled, but New and Open stay enabled.
    batch->SetBatchMode(false);
    view->UpdateBatchMenu(menu);
    for (int item = kBatchSave; item < kBatchMenuItemCount; ++item)
        EXPECT_FALSE(enabled(item)) << item;
    EXPECT_TRUE(enabled(kBatchNew));
    EXPECT_TRUE(enabled(kBatchOpen));

    wxMenu other;
    // A menu that is not the view's own is not updated and false is returned.
    EXPECT_FALSE(view->UpdateBatchMenu(&other));
}

TEST_F(BatchListFixture, SelectedRowsShowTheirSharedOrMixedSize)
{
    auto* sizeView = new txDestSizeView(frame);
    frame->GetSizer()->Add(sizeView->GetPanel(), 0, wxEXPAND);
    frame->SetSize(1000, 700);  // room for three rows above the panel
    frame->Layout();
    sizeView->SetDocument(batch.get());
    FilterDoc* a = AddJob("a.trw", 400, 300);
    FilterDoc* b = AddJob("b.trw", 400, 300);
    FilterDoc* c = AddJob("c.trw", 400, 300);
    // a and b share 640 while c has 800, so the width field shows a shared value for a and b and
    // goes blank once c is added.
    a->SetValueAt(SF_WIDTH, SU_PIXELS, 640);
    b->SetValueAt(SF_WIDTH, SU_PIXELS, 640);
    c->SetValueAt(SF_WIDTH, SU_PIXELS, 800);
    for (FilterDoc* job : {a, b, c})
        job->SetSizeMode(SM_WIDTH_LEADS);
    guitest::Pump(50);
    qvEditDimension* width = sizeView->GetPanel()->GetWidthEdit();

    ClickRow(0);
    ASSERT_TRUE(guitest::WaitFor([&] { return batch->GetSelectedCount() == 1; }));
    EXPECT_EQ(width->GetText(), "640");
    ClickRow(1, true);
    ASSERT_TRUE(guitest::WaitFor([&] { return batch->GetSelectedCount() == 2; }));
    EXPECT_EQ(width->GetText(), "640");  // shared
    ClickRow(2, true);
    ASSERT_TRUE(guitest::WaitFor([&] { return batch->GetSelectedCount() == 3; }));
    EXPECT_EQ(width->GetText(), "");     // mixed
    ASSERT_TRUE(guitest::ClickUntil(view->GetPanel()->GetButton(kBatchSelectNone), [&] { return batch->GetSelectedCount() == 0; }, "click BatchSelectNone"));
    // With nothing selected the size panel is disabled.
    EXPECT_FALSE(sizeView->GetPanel()->IsEnabled());
    ClickRow(2);
    ASSERT_TRUE(guitest::WaitFor([&] { return batch->GetSelectedCount() == 1; }));
    EXPECT_EQ(width->GetText(), "800");
    // The selection is cleared before the size view it updates is deleted.
    batch->SetSelectedDocs(nullptr);
    delete sizeView;
}

} // namespace
