// The window-test set-up itself: simulated input reaches real controls on
// the private display, and colours read back from the screen are exact.

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "guitest/guitest.h"

namespace {

struct FrameFixture : testing::Test {
    wxFrame* frame = nullptr;
    void SetUp() override
    {
        // The frame has no parent, so it is a top-level window; its fixed position and size keep
        // it on the display the tests click on and read back.
        frame = new wxFrame(nullptr, wxID_ANY, "harness", wxPoint(50, 50), wxSize(400, 300));
    }
    void TearDown() override
    {
        // In wxWidgets a top-level window's Destroy only schedules the deletion, so the pump below
        // lets it be carried out before the next test makes its frame.
        frame->Destroy();
        guitest::Pump(20);
    }
};

TEST_F(FrameFixture, SimulatedClickAndTypingReachControls)
{
    auto* panel = new wxPanel(frame);
    auto* button = new wxButton(panel, wxID_ANY, "Press", wxPoint(10, 10), wxSize(120, 40));
    auto* text = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(10, 80), wxSize(200, 30));
    int clicks = 0;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    frame->Show();
    // Input simulated before the frame is on screen would miss the controls; the 100 ms pump
    // afterwards lets pending paint and layout events run first.
    ASSERT_TRUE(guitest::WaitFor([&] { return frame->IsShownOnScreen(); }));
    guitest::Pump(100);

    guitest::ClickOn(button);
    EXPECT_TRUE(guitest::WaitFor([&] { return clicks == 1; }));

    // Keystrokes go to the focused window, so typing is simulated only once the text control
    // reports that it has focus.
    ASSERT_TRUE(guitest::ClickUntil(text, [&] { return text->HasFocus(); }, "click the text"));
    wxUIActionSimulator().Text("abc");
    EXPECT_TRUE(guitest::WaitFor([&] { return text->GetValue() == "abc"; }));
}

TEST_F(FrameFixture, ScreenshotGivesTheExactColour)
{
    auto* panel = new wxPanel(frame);
    panel->SetBackgroundColour(wxColour(255, 0, 0));
    frame->Show();
    ASSERT_TRUE(guitest::WaitFor([&] { return frame->IsShownOnScreen(); }));
    guitest::Pump(100);
    const wxImage shot = guitest::Screenshot(panel);
    ASSERT_TRUE(shot.IsOk());
    // The centre pixel is read because the panel's edges may be shaded by the frame's border.
    const int x = shot.GetWidth() / 2, y = shot.GetHeight() / 2;
    EXPECT_EQ(shot.GetRed(x, y), 255);
    EXPECT_EQ(shot.GetGreen(x, y), 0);
    EXPECT_EQ(shot.GetBlue(x, y), 0);
}

} // namespace
