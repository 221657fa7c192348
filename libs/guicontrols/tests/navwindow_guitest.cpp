// The navigator on a real display: what reaches the screen, the zoom
// choice and its note, the overview, scroll bars, panning and the
// selection rectangle, driven with simulated input.
#include <memory>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include "basalt/settings.h"
#include "guicontrols/imagenavigator.h"
#include "guicontrols/previewwindow.h"
#include "guitest/guitest.h"

using basalt::IxaImage;
using basalt::PixelFormat;

namespace {

// Renders one colour, and counts how often the view was laid out.
class TestNavigator : public wxImageNavigator {
public:
    using wxImageNavigator::wxImageNavigator;
    // Rendering stops before the members are destroyed, because the render thread may still read
    // renderColour.
    ~TestNavigator() override { StopRendering(); }
    uint32_t renderColour = 0xFF00FF00;
    int layouts = 0;
    // The region's position is ignored, so every rendered pixel has renderColour.
    void RenderRegion(qvNavSourceImage&, IxaImage& target, basalt::Point) override
    {
        target.FillRect(0, 0, target.GetWidth(), target.GetHeight(), renderColour, basalt::IxaDrawFilled);
    }
    // Each layout of the view passes through UpdateScrollBars, so counting here counts layouts;
    // the base still lays out the bars.
    void UpdateScrollBars() override
    {
        ++layouts;
        wxImageNavigator::UpdateScrollBars();
    }
};

struct NavigatorWindow : testing::Test {
    wxFrame* frame = nullptr;
    std::unique_ptr<TestNavigator> nav;
    std::unique_ptr<IxaImage> photo;

    void SetUp() override
    {
        // The stored answer of the zoom note is reset, and the note's shown-this-run flag is
        // cleared, so every test starts with the note able to appear.
        basalt::WriteCommonInt("/HiddenDialogs/PreviewZoomWarning", 0, true);
        wxImageNavigator::ForgetZoomNoteShown();
        frame = new wxFrame(nullptr, wxID_ANY, "navigator", wxPoint(20, 20), wxSize(700, 500));
        frame->CreateStatusBar();
        auto* side = new wxPanel(frame);
        nav = std::make_unique<TestNavigator>(frame, 149, 100, side, 3, "Preview zooming:");
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(side, 0, wxEXPAND);
        // The navigator's outer sizer takes all the width the side panel leaves.
        row->Add(nav->GetOuterSizer(), 1, wxEXPAND);
        frame->SetSizer(row);
        frame->Show();
        EXPECT_TRUE(guitest::WaitFor([&] { return frame->IsShownOnScreen(); }));
        // Layout runs after showing so the preview gets its final size; the test then waits, up to
        // 30 s, for its first paint.
        frame->Layout();
        EXPECT_TRUE(guitest::WaitFor([&] { return preview()->GetPaintCount() > 0; }, 30000));
        guitest::Pump(300);
    }
    void TearDown() override
    {
        // The navigator is destroyed, stopping its render, while the frame it was built on still
        // exists.
        nav.reset();
        frame->Hide();
        guitest::Pump(100);
        frame->Destroy();
        guitest::Pump(100);
    }
    void ShowPhoto(int w, int h, uint32_t argb, int format = basalt::PixelFormatBgr24)
    {
        photo = std::make_unique<IxaImage>(w, h, PixelFormat(format));
        photo->Fill(argb);
        const qvNavSourceImage source(photo.get());
        nav->SetSource(&source, -1, -1, true, true);
        // The pump lets the new source be laid out and painted before the test looks at it.
        guitest::Pump(50);
    }
    PreviewWindow* preview() const { return nav->GetPreviewWindow(); }
    // The preview as it is on the screen once it has been painted anew.
    wxImage PreviewShot()
    {
        // The paint count is taken before Refresh, so only a paint after the request ends the
        // wait; false asks for no background erase.
        const long paints = preview()->GetPaintCount();
        preview()->Refresh(false);
        EXPECT_TRUE(guitest::WaitFor([&] { return preview()->GetPaintCount() > paints; }, 30000));
        return guitest::Screenshot(preview());
    }
    // The input simulator moves the pointer in screen coordinates, so client points are converted
    // first.
    static wxPoint Screen(wxWindow* w, int x, int y) { return w->ClientToScreen(wxPoint(x, y)); }
    // A press at `from`, then the release at `to` with no motion before it,
    // as a busy machine delivers them.
    void PressThenReleaseElsewhere(wxPoint from, wxPoint to)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(Screen(preview(), from.x, from.y));
        sim.MouseDown();
        // The real press must reach the preview and give it the mouse capture before the release
        // is sent.
        ASSERT_TRUE(guitest::WaitFor([&] { return preview()->HasCapture(); })) << "the press did not arrive";
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetPosition(to);
        up.SetEventObject(preview());
        // The release is sent straight to the preview at `to`, in client coordinates, with no
        // motion event before it.
        preview()->GetEventHandler()->ProcessEvent(up);
        EXPECT_FALSE(preview()->HasCapture());
        // The simulated button is released too, so the system does not leave it held for later
        // tests.
        sim.MouseUp();
        guitest::Pump(50);
    }
};

}  // namespace

TEST_F(NavigatorWindow, PureRedReachesTheScreenAsPureRed)
{
    // The same red must reach the screen from an image with alpha and from one without.
    for (int format : {basalt::PixelFormatBgr24, basalt::PixelFormatArgb32}) {
        ShowPhoto(1200, 900, 0xFFFF0000, format);
        const wxImage shot = PreviewShot();
        guitest::SaveShot(shot, "red");
        const int x = shot.GetWidth() / 2, y = shot.GetHeight() / 2;
        EXPECT_EQ(shot.GetRed(x, y), 255) << format;
        EXPECT_EQ(shot.GetGreen(x, y), 0) << format;
        EXPECT_EQ(shot.GetBlue(x, y), 0) << format;
    }
}

TEST_F(NavigatorWindow, ATransparentPhotoShowsTheCheckerboard)
{
    // Every alpha value is zero, so only the checkerboard behind the photo can show.
    ShowPhoto(1200, 900, 0x00000000, basalt::PixelFormatArgb32);
    const wxImage shot = PreviewShot();
    guitest::SaveShot(shot, "checkerboard");
    struct Case {
        int x, y;
        unsigned char grey;
    };
    // (The frame's sunken border may shade the very corner.)
    for (const Case c : {Case{4, 4, 0xB8}, Case{7, 7, 0xB8}, Case{8, 4, 0xF0}, Case{4, 8, 0xF0}, Case{9, 9, 0xB8},
                         Case{100, 60, 0xF0}})
        for (unsigned char channel : {shot.GetRed(c.x, c.y), shot.GetGreen(c.x, c.y), shot.GetBlue(c.x, c.y)})
            EXPECT_EQ(channel, c.grey) << c.x << "," << c.y;
}

TEST_F(NavigatorWindow, ARenderedRegionReplacesTheScaledView)
{
    ShowPhoto(1200, 900, 0xFFFF0000);
    // The frame's timer polls every 300 ms; the render starts after 750 ms
    // of quiet and is presented at the poll after it finished.
    ASSERT_TRUE(guitest::WaitFor([&] {
        // Each round polls and pumps 300 ms itself; it is done when the thread is gone and the
        // preview image holds renderColour.
        nav->Poll();
        guitest::Pump(300);
        return nav->GetRenderThread() == nullptr && nav->GetPreviewImage().GetPixelARGB(10, 10) == 0xFF00FF00;
    }, 5000));
    const wxImage shot = PreviewShot();
    EXPECT_EQ(shot.GetRed(10, 10), 0);
    EXPECT_EQ(shot.GetGreen(10, 10), 255);
}

TEST_F(NavigatorWindow, TheZoomChoiceOffersNineLevelsAndFollowsTheZoom)
{
    wxChoice* choice = nav->GetZoomChoice();
    ASSERT_NE(choice, nullptr);
    // Nine entries, 25% first and 400% last, with 100% selected before any photo is shown.
    ASSERT_EQ(choice->GetCount(), 9u);
    EXPECT_EQ(choice->GetString(0), "25%");
    EXPECT_EQ(choice->GetString(8), "400%");
    EXPECT_EQ(choice->GetStringSelection(), "100%");
    ShowPhoto(1200, 900, 0xFFFF0000);
    nav->SetZoom(2.0);
    EXPECT_EQ(choice->GetStringSelection(), "200%");
    nav->ResetView();
    EXPECT_EQ(choice->GetStringSelection(), "100%");
    nav->SetZoom(0.3);
    // 0.3 matches no entry, so the choice shows no selection.
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
}

TEST_F(NavigatorWindow, TheZoomNoteIsShownOncePerRunAndNeverOnceTicked)
{
    ShowPhoto(1200, 900, 0xFFFF0000);
    wxChoice* choice = nav->GetZoomChoice();
    int shown = 0;
    bool tick = false;
    // Answers each dialog that opens; when `tick` is set it first ticks the box named "check",
    // then returns OK.
    guitest::DialogDriver answer([&](wxDialog& dialog) {
        ++shown;
        if (tick)
            if (auto* check = wxDynamicCast(dialog.FindWindow("check"), wxCheckBox))
                check->SetValue(true);
        return int(wxOK);
    });
    auto choose = [&](const char* text) {
        // SetStringSelection sends no event, so the wxEVT_CHOICE a user's choice would send is
        // built and processed by hand.
        choice->SetStringSelection(text);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetEventObject(choice);
        event.SetInt(choice->GetSelection());
        choice->ProcessWindowEvent(event);
        guitest::Pump(50);
    };
    choose("100%");
    // Choosing 100% shows no note; the first zoom above 100% shows it, and later zooms in the same
    // run do not.
    EXPECT_EQ(shown, 0);
    choose("200%");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(nav->GetZoom(), 2.0);
    choose("300%");
    EXPECT_EQ(shown, 1);
    // A new run shows it again; ticked, it is never shown after.
    wxImageNavigator::ForgetZoomNoteShown();
    tick = true;
    choose("200%");
    EXPECT_EQ(shown, 2);
    int stored = 0;
    EXPECT_TRUE(basalt::ReadCommonInt("/HiddenDialogs/PreviewZoomWarning", stored));
    // Ticking the box stores wxOK under the note's key.
    EXPECT_EQ(stored, wxOK);
    wxImageNavigator::ForgetZoomNoteShown();
    choose("400%");
    // With the stored answer the note stays hidden even after the run flag is cleared, and the
    // zoom is still applied.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(nav->GetZoom(), 4.0);
}

TEST_F(NavigatorWindow, DraggingTheNavigationBoxMovesTheView)
{
    ShowPhoto(1200, 900, 0xFFFF0000);
    wxWindow* overview = nav->GetNavigationWindow();
    const basalt::Rect box = RoundRect(nav->GetVisibleRect(kNavNavigation));
    const basalt::PointF before = nav->GetViewCentre(kNavNavigation);
    const wxPoint start(box.x + box.width / 2, box.y + box.height / 2);
    // The drag is in overview coordinates, so the box centre follows the pointer's -12, 6 to
    // within 1.5 pixels.
    guitest::Drag(overview, start, start + wxPoint(-12, 6));
    const basalt::PointF after = nav->GetViewCentre(kNavNavigation);
    EXPECT_NEAR(after.x - before.x, -12, 1.5);
    EXPECT_NEAR(after.y - before.y, 6, 1.5);
}

TEST_F(NavigatorWindow, AVerticalScrollLeavesTheHorizontalCentre)
{
    ShowPhoto(1200, 900, 0xFFFF0000);
    nav->SetViewCentre(0.3, -1);
    const float x = nav->GetViewCentre(kNavFraction).x;
    wxScrollBar* bar = nav->GetScrollBar(true);
    // Moves the vertical thumb to its last position, range minus thumb size.
    wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, bar->GetId(), bar->GetRange() - bar->GetThumbSize(), wxVERTICAL);
    event.SetEventObject(bar);
    bar->ProcessWindowEvent(event);
    // The horizontal centre must be exactly unchanged, and the thumb must stay where it was
    // dragged.
    EXPECT_EQ(nav->GetViewCentre(kNavFraction).x, x);
    EXPECT_GT(nav->GetViewCentre(kNavFraction).y, 0.6f);
    EXPECT_EQ(bar->GetThumbPosition(), bar->GetRange() - bar->GetThumbSize());
}

TEST_F(NavigatorWindow, ThePhotoPansWithTheHandTool)
{
    ShowPhoto(1200, 900, 0xFFFF0000);
    const basalt::PointF before = nav->GetViewCentre(kNavOutput);
    // At 100% a preview pixel is an output pixel: a drag 50 left and 20 up moves the centre 50
    // right and 20 down.
    guitest::Drag(preview(), wxPoint(200, 150), wxPoint(150, 130));
    const basalt::PointF after = nav->GetViewCentre(kNavOutput);
    EXPECT_NEAR(after.x - before.x, 50, 1.5);
    EXPECT_NEAR(after.y - before.y, 20, 1.5);
}

TEST_F(NavigatorWindow, ADragEndsWhereTheButtonIsReleased)
{
    ShowPhoto(1200, 900, 0xFFFF0000);
    const basalt::PointF before = nav->GetViewCentre(kNavOutput);
    // The pan still uses the release point, though no motion event came between press and release.
    PressThenReleaseElsewhere(wxPoint(200, 150), wxPoint(150, 130));
    const basalt::PointF after = nav->GetViewCentre(kNavOutput);
    EXPECT_NEAR(after.x - before.x, 50, 1.5) << "pan";
    EXPECT_NEAR(after.y - before.y, 20, 1.5) << "pan";

    nav->SetToolMode(wxImageNavigator::kSelectionTool);
    // From (40,30) to (140,90) inclusive is 101 x 61 pixels.
    PressThenReleaseElsewhere(wxPoint(40, 30), wxPoint(140, 90));
    ASSERT_TRUE(nav->HasSelection());
    basalt::ImageRect s = nav->GetSelection();
    EXPECT_NEAR(s.width, 101, 1) << "new selection";
    EXPECT_NEAR(s.height, 61, 1) << "new selection";
    const basalt::ImageRect drawn = s;
    // Pressed inside the selection, the drag moves it by 20, 10 and keeps its size.
    PressThenReleaseElsewhere(wxPoint(90, 60), wxPoint(110, 70));
    s = nav->GetSelection();
    EXPECT_NEAR(s.x - drawn.x, 20, 1) << "moved selection";
    EXPECT_NEAR(s.y - drawn.y, 10, 1) << "moved selection";
    EXPECT_EQ(s.width, drawn.width) << "moved selection";
}

TEST_F(NavigatorWindow, ASelectionIsDrawnReportedAndClearedByAClick)
{
    ShowPhoto(1200, 900, 0xFF2040C0);
    nav->SetToolMode(wxImageNavigator::kSelectionTool);
    // The source point under the preview's origin, so the selection can be checked against preview
    // offsets.
    const basalt::PointF origin = nav->ConvertPoint(basalt::PointF(0.f, 0.f), kNavPreview, kNavSource);
    guitest::Drag(preview(), wxPoint(40, 30), wxPoint(140, 90));
    ASSERT_TRUE(nav->HasSelection());
    const basalt::ImageRect s = nav->GetSelection();
    EXPECT_NEAR(s.x, origin.x + 40, 1);
    EXPECT_NEAR(s.y, origin.y + 30, 1);
    EXPECT_NEAR(s.width, 101, 1);
    EXPECT_NEAR(s.height, 61, 1);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(),
              wxString::Format("X:%d, Y:%d  (%dx%d)", int(s.x), int(s.y), int(s.width), int(s.height)));
    // The outline is on the screen.
    const wxImage shot = PreviewShot();
    guitest::SaveShot(shot, "selection");
    bool outlined = false;
    // The left edge is at x = 40; some pixel near it must differ from the photo's blue 0xC0, while
    // the inside at (90,60) keeps it.
    for (int x = 38; x <= 41; ++x)
        outlined = outlined || shot.GetBlue(x, 60) != 0xC0;
    EXPECT_TRUE(outlined);
    EXPECT_EQ(shot.GetBlue(90, 60), 0xC0);

    // The hit band reaches 7 pixels either side of the outline.
    qvSelectionRectView* view = preview()->GetSelectionView();
    struct Case {
        int x, y, hit;
    };
    // (90,60) inside gives 8; the top-left corner gives 0 out to (33,23), 7 pixels off, and -1 at
    // 8 pixels off; the bottom-right corner gives 7 out to (147,97); edge midpoints give 1 and 4;
    // (10,10) is a miss.
    for (const Case c : {Case{90, 60, 8}, Case{40, 30, 0}, Case{33, 23, 0}, Case{32, 22, -1}, Case{90, 30, 1},
                         Case{140, 90, 7}, Case{147, 97, 7}, Case{148, 98, -1}, Case{140, 60, 4}, Case{10, 10, -1}})
        EXPECT_EQ(view->HitTest(wxPoint(c.x, c.y)), c.hit) << c.x << "," << c.y;

    // A click outside within 3 pixels of its press removes it.
    guitest::Drag(preview(), wxPoint(300, 200), wxPoint(302, 203));
    EXPECT_FALSE(nav->HasSelection());
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "");
}

TEST_F(NavigatorWindow, DraggingAGripPastTheOppositeEdgeFlipsTheRectangle)
{
    ShowPhoto(1200, 900, 0xFF2040C0);
    nav->SetToolMode(wxImageNavigator::kSelectionTool);
    guitest::Drag(preview(), wxPoint(100, 100), wxPoint(200, 160));
    const basalt::ImageRect before = nav->GetSelection();
    // The top grip changes only y and height.
    guitest::Drag(preview(), wxPoint(150, 100), wxPoint(170, 80));
    basalt::ImageRect s = nav->GetSelection();
    EXPECT_EQ(s.x, before.x);
    EXPECT_EQ(s.width, before.width);
    EXPECT_NEAR(s.y, before.y - 20, 1);
    // The left grip dragged past the right edge.
    guitest::Drag(preview(), wxPoint(100, 120), wxPoint(250, 120));
    s = nav->GetSelection();
    // The left edge dragged to 250 passes the right edge at 200, so that edge becomes the left one
    // and the width is 250 - 200 + 1 = 51.
    EXPECT_NEAR(s.x, before.x + before.width - 1, 1);
    EXPECT_NEAR(s.width, 51, 1);
}

TEST_F(NavigatorWindow, EscapeClearsTheSelection)
{
    ShowPhoto(1200, 900, 0xFF2040C0);
    nav->SetToolMode(wxImageNavigator::kSelectionTool);
    guitest::Drag(preview(), wxPoint(60, 60), wxPoint(120, 100));
    ASSERT_TRUE(nav->HasSelection());
    // Keys go to the focused window, so the preview must have focus before the Escape is
    // simulated.
    preview()->SetFocus();
    ASSERT_TRUE(guitest::WaitFor([&] { return wxWindow::FindFocus() == preview(); }, 5000))
        << "the preview did not take the focus";
    wxUIActionSimulator().Char(WXK_ESCAPE);
    EXPECT_TRUE(guitest::WaitFor([&] { return !nav->HasSelection(); }, 30000));
}

TEST_F(NavigatorWindow, HoldingTheMouseOnTheSelectionDoesNotRepaintInALoop)
{
    ShowPhoto(1200, 900, 0xFF2040C0);
    nav->SetToolMode(wxImageNavigator::kSelectionTool);
    guitest::Drag(preview(), wxPoint(60, 60), wxPoint(160, 120));
    wxUIActionSimulator sim;
    sim.MouseMove(Screen(preview(), 110, 90));
    guitest::Pump(30);
    sim.MouseDown();
    ASSERT_TRUE(guitest::WaitFor(
        [&] { return preview()->GetSelectionView()->GetMode() == qvSelectionRectView::kMoving; }, 30000))
        << "the press on the selection did not arrive";
    const long paints = preview()->GetPaintCount();
    const int phase = preview()->GetSelectionView()->GetPhase();
    // A second passes with the button held on the selection; the ants must still move, but the
    // repaints stay few.
    guitest::Pump(1000);
    // About four steps of the ants in a second, not a hundred repaints.
    EXPECT_LE(preview()->GetPaintCount() - paints, 8);
    EXPECT_NE(preview()->GetSelectionView()->GetPhase(), phase);
    sim.MouseUp();
    EXPECT_TRUE(guitest::WaitFor(
        [&] { return preview()->GetSelectionView()->GetMode() != qvSelectionRectView::kMoving; }, 30000));
}

TEST_F(NavigatorWindow, SpaceBarPansWithTheSelectionTool)
{
    ShowPhoto(1200, 900, 0xFF2040C0);
    nav->SetToolMode(wxImageNavigator::kSelectionTool);
    preview()->SetFocus();
    ASSERT_TRUE(guitest::WaitFor([&] { return wxWindow::FindFocus() == preview(); }, 5000))
        << "the preview did not take the focus";
    wxUIActionSimulator sim;
    sim.KeyDown(WXK_SPACE);
    // A drag before the key has arrived would draw a selection instead.
    ASSERT_TRUE(guitest::WaitFor([&] { return preview()->GetPanState() == PreviewWindow::kSpaceHeld; }, 5000))
        << "the space bar did not reach the preview";
    const basalt::PointF before = nav->GetViewCentre(kNavOutput);
    // With space held, a drag 20 pixels left pans the view 20 right instead of drawing a
    // selection.
    guitest::Drag(preview(), wxPoint(200, 150), wxPoint(180, 150));
    EXPECT_NEAR(nav->GetViewCentre(kNavOutput).x - before.x, 20, 1.5);
    EXPECT_FALSE(nav->HasSelection());
    sim.KeyUp(WXK_SPACE);
    // Releasing the space must bring the preview back to not panning.
    EXPECT_TRUE(guitest::WaitFor([&] { return preview()->GetPanState() == PreviewWindow::kNotPanning; }, 30000));
}

TEST_F(NavigatorWindow, AOnePixelResizeStillResizesThePreview)
{
    ShowPhoto(1200, 900, 0xFFFF0000);
    const wxSize size = frame->GetSize();
    // Grown and shrunk back at once, as forced layouts do: no new layout.
    const int layouts = nav->layouts;
    frame->SetSize(size + wxSize(1, 1));
    // The size is back to where it was at once, so the layout count must not change.
    frame->SetSize(size);
    guitest::Pump(100);
    EXPECT_EQ(nav->layouts, layouts);
    // Grown by one pixel and left so: the preview follows once the window
    // has its new size.
    const wxSize before = preview()->GetClientSize();
    frame->SetSize(size + wxSize(1, 1));
    wxSize client;
    // Done only when the client size has changed, the navigator has the same size and the preview
    // image is as wide as the client.
    const bool followed = guitest::WaitFor(
        [&] {
            client = preview()->GetClientSize();
            return client != before && nav->GetPreviewWindowSize() == basalt::Point(client.x, client.y) &&
                   nav->GetPreviewImage().GetWidth() == client.x;
        },
        30000);
    EXPECT_TRUE(followed) << "the preview is " << client.x << "x" << client.y;
    EXPECT_EQ(nav->GetPreviewWindowSize(), basalt::Point(client.x, client.y));
    EXPECT_EQ(nav->GetPreviewImage().GetWidth(), client.x);
}
