// The crop control and crop dialog on a real display: where the picture is
// drawn, dimming outside the selection, dragging handles with the mouse,
// and what the dialog writes back on OK, Cancel and Maximize.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "basalt/image.h"
#include "guicontrols/cropcontrol.h"
#include "guicontrols/cropimageprovider.h"
#include "guicontrols/cropwindow.h"
#include "guitest/guitest.h"

using basalt::Rect;
using basalt::RectD;

namespace {

// A plain red picture of a chosen size.
class RedImage : public CropImageProvider {
public:
    RedImage(int w, int h) : m_w(w), m_h(h) {}
    void GetImageSize(int& w, int& h) override
    {
        w = m_w;
        h = m_h;
    }
    bool DrawImage(basalt::IxaImage& target, int x, int y, int w, int h) override
    {
        target.FillRect(x, y, w, h, 0xFF0000, 0x200);
        return true;
    }

private:
    int m_w, m_h;
};

struct CropFixture : testing::Test {
    wxFrame* frame = nullptr;
    CropControl* control = nullptr;
    RedImage image{100, 50};

    void Make(const RectD& selection)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "crop", wxPoint(20, 20), wxSize(600, 500));
        // A plain panel in between: a frame would stretch its only child.
        control = new CropControl(new wxPanel(frame));
        control->SetImageProvider(&image);
        control->SetSelection(selection);
        control->SetClientSize(500, 400);
        frame->Show();
        ASSERT_TRUE(guitest::WaitFor([&] { return control->IsShownOnScreen(); }));
        guitest::Pump(100);
    }
    // Hidden at once: a destroyed frame lingers on screen until idle time
    // and would show through the next test's screenshot.
    void Close()
    {
        frame->Hide();
        frame->Destroy();
        frame = nullptr;
        guitest::Pump(50);
    }
    void TearDown() override
    {
        if (frame)
            Close();
    }
};

TEST_F(CropFixture, SmallImageIsMagnifiedAndCentred)
{
    Make(RectD(0, 0, 1, 1));
    ASSERT_EQ(control->GetClientSize(), wxSize(500, 400));
    const wxImage shot = guitest::Screenshot(control);
    guitest::SaveShot(shot, "crop_whole");
    EXPECT_EQ(control->GetImageRect(), Rect(50, 100, 400, 200));
    // Inside the picture (clear of the frame and handles): the image itself.
    EXPECT_EQ(shot.GetRed(120, 150), 255);
    EXPECT_EQ(shot.GetGreen(120, 150), 0);
    // Left of and above the picture: the grey checkerboard.
    EXPECT_EQ(shot.GetRed(40, 150), shot.GetGreen(40, 150));
    EXPECT_EQ(shot.GetRed(120, 90), shot.GetBlue(120, 90));
    EXPECT_TRUE(shot.GetRed(40, 150) == 0xB8 || shot.GetRed(40, 150) == 0xF0);
}

TEST_F(CropFixture, OutsideTheSelectionThePictureIsDimmed)
{
    Make(RectD(0.5, 0, 0.5, 1));
    const wxImage shot = guitest::Screenshot(control);
    guitest::SaveShot(shot, "crop_half");
    // Left half of the picture: average of red and the checkerboard grey.
    const int grey = shot.GetGreen(120, 150) * 2;
    EXPECT_TRUE(grey == 0xB8 || grey == 0xF0) << grey;
    EXPECT_EQ(shot.GetRed(120, 150), (0xFF + grey) >> 1);
    // Right half: the bright picture.
    EXPECT_EQ(shot.GetRed(380, 150), 255);
    EXPECT_EQ(shot.GetGreen(380, 150), 0);
    // The selection's frame is white with black dashes; a handle corner is black.
    EXPECT_EQ(shot.GetRed(250, 200), 255);
    EXPECT_EQ(shot.GetGreen(250, 200), 255);
    EXPECT_EQ(shot.GetRed(246, 96), 0);
}

TEST_F(CropFixture, DraggingAHandleWithTheMouseKeepsTheRatio)
{
    Make(RectD(0.25, 0.25, 0.5, 0.5));  // pixels (150, 150) to (350, 250)
    guitest::Drag(control, wxPoint(350, 250), wxPoint(430, 290));
    const RectD r = control->GetSelection();
    EXPECT_GT(r.width, 0.5);
    EXPECT_NEAR(r.width / r.height, 1.0, 1e-9);
    EXPECT_NEAR(r.x, 0.25, 1e-9);
    EXPECT_NEAR(r.y, 0.25, 1e-9);

    guitest::Drag(control, wxPoint(250, 210), wxPoint(150, 150));  // move by (-0.25, -0.3)
    const RectD moved = control->GetSelection();
    EXPECT_NEAR(moved.width, r.width, 1e-9);
    EXPECT_NEAR(moved.x, 0, 1e-9);
    EXPECT_NEAR(moved.y, 0, 1e-9);
    EXPECT_FALSE(control->HasCapture());
}

// The release may reach the control before the last motion does.
TEST_F(CropFixture, ADragEndsWhereTheButtonIsReleased)
{
    Make(RectD(0.25, 0.25, 0.5, 0.5));  // pixels (150, 150) to (350, 250)
    wxUIActionSimulator sim;
    sim.MouseMove(control->ClientToScreen(wxPoint(250, 210)));
    sim.MouseDown();
    ASSERT_TRUE(guitest::WaitFor([&] { return control->HasCapture(); }));
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(wxPoint(150, 150));  // no motion reached (150, 150) before it
    up.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(up);
    const RectD moved = control->GetSelection();
    EXPECT_NEAR(moved.x, 0, 1e-9);
    EXPECT_NEAR(moved.y, 0, 1e-9);
    EXPECT_NEAR(moved.width, 0.5, 1e-9);
    EXPECT_FALSE(control->HasCapture());
    sim.MouseUp();
    guitest::Pump(50);
}

TEST_F(CropFixture, ZeroAndOnePixelImagesDrawAndDrag)
{
    for (int side : {0, 1}) {
        RedImage tiny(side, side);
        Make(RectD(0, 0, 1, 1));
        control->SetImageProvider(&tiny);
        control->SetSelection(RectD(0, 0, 1, 1));
        guitest::Screenshot(control);
        guitest::Drag(control, wxPoint(250, 200), wxPoint(260, 210));
        const RectD r = control->GetSelection();
        EXPECT_TRUE(r.width > 0 && r.height > 0) << side;
        Close();
    }
}

// Runs the dialog modally through the dialog driver: once it is on the
// screen, act drives it from inside its modal loop, then the button with
// the id is clicked until the dialog has ended.
int RunDialog(CropWindow& dialog, const std::function<void()>& act, int endId)
{
    guitest::DialogDriver driver(std::vector<guitest::DialogStep>{
        guitest::WaitShown(), guitest::Do("drive the dialog", [&act](wxDialog&) { act(); }),
        guitest::ClickId(endId)});
    const int result = dialog.ShowModal();
    EXPECT_TRUE(driver.Finished());
    return result;
}

TEST(CropWindowTest, OkWithoutDraggingWritesBackTheSameSelection)
{
    RedImage image(300, 200);
    RectD selection(0.1, 0.2, 0.5, 0.4);
    CropWindow dialog(nullptr, "Adjust Crop", &image, &selection, false);
    dialog.SetSize(700, 600);
    const int result = RunDialog(dialog, [] {}, wxID_OK);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(selection, RectD(0.1, 0.2, 0.5, 0.4));
}

TEST(CropWindowTest, CancelAfterDraggingLeavesTheSelection)
{
    RedImage image(300, 200);
    RectD selection(0.1, 0.2, 0.5, 0.4);
    CropWindow dialog(nullptr, "Adjust Crop", &image, &selection, false);
    dialog.SetSize(700, 600);
    const int result = RunDialog(dialog, [&] {
        CropControl* c = dialog.GetCropControl();
        const RectD p = c->GetSelectionRect().GetPixelRect();
        guitest::Drag(c, wxPoint(int(p.x + p.width / 2), int(p.y + p.height / 2)), wxPoint(int(p.x), int(p.y)));
        EXPECT_NE(c->GetSelection(), selection);
    }, wxID_CANCEL);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(selection, RectD(0.1, 0.2, 0.5, 0.4));
}

TEST(CropWindowTest, MaximizeThenOkGivesTheLargestSelectionOfTheRatio)
{
    RedImage image(300, 200);
    RectD selection(0.4, 0.4, 0.2, 0.1);  // ratio 2 in fractions
    CropWindow dialog(nullptr, "Adjust Crop", &image, &selection, false);
    dialog.SetSize(700, 600);
    EXPECT_EQ(dialog.GetMaximizeButton()->GetLabel(), "Maximize");
    const int result = RunDialog(
        dialog, [&] { EXPECT_TRUE(guitest::ClickUntilReleased(dialog.GetMaximizeButton(), "press Maximize")); },
        wxID_OK);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_NEAR(selection.width, 1, 1e-9);
    EXPECT_NEAR(selection.height, 0.5, 1e-9);
    EXPECT_NEAR(selection.x, 0, 1e-9);
    EXPECT_NEAR(selection.y, 0.2, 1e-9);  // centred on 0.45 as before
}

TEST(CropWindowTest, CannotBeMadeSmallerThan400And400)
{
    RedImage image(300, 200);
    RectD selection(0, 0, 1, 1);
    CropWindow dialog(nullptr, "Adjust Crop", &image, &selection, false);
    dialog.Show();
    dialog.SetSize(100, 100);
    guitest::Pump(50);
    EXPECT_GE(dialog.GetSize().x, 400);
    EXPECT_GE(dialog.GetSize().y, 400);
    EXPECT_FALSE(dialog.FindWindow("text") && dialog.FindWindow("text")->IsShownOnScreen());
    dialog.Hide();
}

TEST(CropWindowTest, TypingProportionsChangesNothing)
{
    RedImage image(300, 200);
    RectD selection(0.1, 0.2, 0.5, 0.4);
    CropWindow dialog(nullptr, "Adjust Crop", &image, &selection, true);
    dialog.SetSize(800, 600);
    const int result = RunDialog(dialog, [&] {
        auto* text = wxDynamicCast(dialog.FindWindow("text"), wxTextCtrl);
        ASSERT_TRUE(text);
        ASSERT_TRUE(guitest::ClickUntil(text, [&] { return text->HasFocus(); }, "click the proportion"));
        wxUIActionSimulator().Text("3");
        ASSERT_TRUE(guitest::WaitFor([&] { return text->GetValue() == "3"; }, 30000)) << text->GetValue();
        EXPECT_EQ(dialog.GetCropControl()->GetSelection(), RectD(0.1, 0.2, 0.5, 0.4));
    }, wxID_OK);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(selection, RectD(0.1, 0.2, 0.5, 0.4));
}

} // namespace
