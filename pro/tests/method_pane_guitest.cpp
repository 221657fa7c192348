// The foldable side-column section: the user's fold is remembered, a
// program's is not, and the title row keeps owner controls at its right.

#include <memory>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "basalt/settings.h"
#include "guitest/guitest.h"
#include "panels/collapsiblepane.h"

namespace {

// The pane stores its fold under this key; the fixture removes it before and after each test, so a
// fold left by one test cannot start the next test's pane collapsed.
const char* const kKey = "WindowSettings/CollapseResizeMethod";

// Opens a fresh product config for each check, so it reads what the pane wrote, and answers false
// when no config can be created.
bool StoredEntryExists()
{
    std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
    return store && store->HasEntry(kKey);
}

// The true argument lets wxFileConfig also drop the group once it is empty.
void RemoveStoredEntry()
{
    std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
    if (store)
        store->DeleteEntry(kKey, true);
}

// A 360 by 400 frame holds one pane in a vertical sizer; changedEvents counts the pane's changed
// events as they reach the frame.
struct PaneFixture : testing::Test {
    wxFrame* frame = nullptr;
    txCollapsiblePane* pane = nullptr;
    int changedEvents = 0;

    void SetUp() override
    {
        RemoveStoredEntry();
        frame = new wxFrame(nullptr, wxID_ANY, "pane", wxPoint(30, 30), wxSize(360, 400));
        // The pane's changed event is a command event and climbs to the frame; Skip keeps it going
        // to any other handler.
        frame->Bind(wxEVT_COLLAPSIBLEPANE_CHANGED,
                    [this](wxCollapsiblePaneEvent& event) { ++changedEvents; event.Skip(); });
        MakePane();
    }
    void TearDown() override
    {
        // Destroy is deferred, so the pump lets the frame go before the stored entry is removed.
        frame->Destroy();
        guitest::Pump(20);
        RemoveStoredEntry();
    }
    void MakePane()
    {
        pane = new txCollapsiblePane(frame, wxID_ANY, "Resize method", "ResizeMethod");
        // A 120 pixel high content button gives the expanded pane a known height for
        // FoldedBestHeightIsTheTitleRow.
        auto* content = new wxButton(pane->GetPane(), wxID_ANY, "content", wxDefaultPosition,
                                     wxSize(200, 120));
        auto* inner = new wxBoxSizer(wxVERTICAL);
        inner->Add(content, 1, wxEXPAND);
        pane->GetPane()->SetSizer(inner);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(pane, 0, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
    }
    void Show()
    {
        frame->Show();
        ASSERT_TRUE(guitest::WaitFor([&] { return frame->IsShownOnScreen(); }));
        guitest::Pump(100);
    }
    void ClickTriangle()
    {
        wxWindow* triangle = pane->GetTriangle();
        guitest::ClickAt(triangle, wxPoint(8, triangle->GetClientSize().GetHeight() / 2));
    }
};

// Only a user click stores the fold: unfolding deletes the entry rather than writing an unfolded
// value, and each click sends one changed event.
TEST_F(PaneFixture, UserFoldIsStoredOnlyWhileFolded)
{
    Show();
    EXPECT_FALSE(pane->IsCollapsed());
    ClickTriangle();
    ASSERT_TRUE(guitest::WaitFor([&] { return pane->IsCollapsed(); }));
    EXPECT_TRUE(StoredEntryExists());
    EXPECT_TRUE(pane->IsStoredFolded());
    EXPECT_EQ(changedEvents, 1);
    EXPECT_FALSE(pane->GetPane()->IsShown());

    ClickTriangle();
    ASSERT_TRUE(guitest::WaitFor([&] { return !pane->IsCollapsed(); }));
    EXPECT_FALSE(StoredEntryExists());
    EXPECT_EQ(changedEvents, 2);
}

TEST_F(PaneFixture, StoredFoldAppliesAtTheNextStart)
{
    Show();
    ClickTriangle();
    ASSERT_TRUE(guitest::WaitFor([&] { return pane->IsCollapsed(); }));
    // Destroying the pane and making a new one acts as the next start, since the new pane reads
    // the stored fold as it is built.
    frame->DestroyChildren();
    MakePane();
    EXPECT_TRUE(pane->IsCollapsed());
    EXPECT_TRUE(pane->GetTriangle()->IsCollapsed());

    ClickTriangle();
    ASSERT_TRUE(guitest::WaitFor([&] { return !pane->IsCollapsed(); }));
    frame->DestroyChildren();
    MakePane();
    EXPECT_FALSE(pane->IsCollapsed());
}

TEST_F(PaneFixture, ProgramCollapseStoresNothingAndSendsNoEvent)
{
    Show();
    pane->Collapse(true);
    guitest::Pump(30);
    EXPECT_TRUE(pane->IsCollapsed());
    EXPECT_TRUE(pane->GetTriangle()->IsCollapsed());
    EXPECT_FALSE(StoredEntryExists());
    pane->Collapse(false);
    guitest::Pump(30);
    EXPECT_FALSE(pane->IsCollapsed());
    EXPECT_EQ(changedEvents, 0);
}

// Folded, the best height is just the title row: with a 20 pixel row, the expanded pane must be at
// least 20 + 6 + 120 = 146 high, 120 being the content button.
TEST_F(PaneFixture, FoldedBestHeightIsTheTitleRow)
{
    Show();
    const int expanded = pane->GetBestSize().GetHeight();
    pane->Collapse(true);
    const int folded = pane->GetBestSize().GetHeight();
    EXPECT_EQ(folded, pane->GetTriangle()->GetBestSize().GetHeight());
    EXPECT_GE(expanded, folded + 6 + 120);
    EXPECT_EQ(pane->GetSize().GetHeight(), folded);
}

TEST_F(PaneFixture, TitleRowControlStaysAtTheRightEnd)
{
    auto* button = new wxButton(pane, wxID_ANY, "...", wxDefaultPosition, wxSize(30, -1));
    pane->AddToTitleRow(button);
    EXPECT_EQ(button->GetWindowVariant(), wxWINDOW_VARIANT_MINI);
    Show();
    for (int width : {300, 500}) {
        frame->SetClientSize(width, 400);
        frame->Layout();
        guitest::Pump(50);
        const wxRect r = button->GetRect();
        // GetRight is the last pixel inside the rectangle, so its value plus one equals the client
        // width when the button ends flush with the pane's right edge, at both 300 and 500.
        EXPECT_EQ(r.GetRight() + 1, pane->GetClientSize().GetWidth()) << width;
        EXPECT_GT(r.GetLeft(), pane->GetTriangle()->GetRect().GetRight());
    }
    guitest::SaveShot(guitest::Screenshot(frame), "pane_with_title_control");
}

} // namespace
