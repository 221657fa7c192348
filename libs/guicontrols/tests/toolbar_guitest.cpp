// The toolbar's look and pictures, and the tool palette under a navigator,
// driven with real clicks and keys.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "guicontrols/imagenavigator.h"
#include "guicontrols/togglebutton.h"
#include "guicontrols/toolart.h"
#include "guicontrols/toolbar.h"
#include "guicontrols/toolwindow.h"
#include "guitest/guitest.h"

using basalt::IxaImage;

namespace {

// A built-in picture: the PNG bytes after their 32-bit little-endian length.
std::vector<unsigned char> PngBlob(const wxImage& image)
{
    // The PNG is encoded in memory first, so its length is known before the header is written; a
    // failed save fails the test but a blob is still returned.
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    const size_t length = out.GetSize();
    std::vector<unsigned char> blob(4 + length);
    // Least significant byte first: a 300-byte PNG (0x012C) gives the header bytes 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        blob[i] = (unsigned char)(length >> (8 * i));
    out.CopyTo(blob.data() + 4, length);
    return blob;
}

// Records the palette's commands.
class RecordingNavigator : public wxImageNavigator {
public:
    using wxImageNavigator::wxImageNavigator;
    // Rendering is stopped here, in the derived destructor, while the overrides below still belong
    // to this object.
    ~RecordingNavigator() override { StopRendering(); }
    // Commands in the order they arrived; the tests compare either the whole sequence or only the
    // last entry.
    std::vector<std::string> calls;
    // Draws nothing: the tests look at buttons and commands, not at the navigator's pixels.
    void RenderRegion(qvNavSourceImage&, IxaImage&, basalt::Point) override {}
    void CropToSelection(bool crop) override { calls.push_back(crop ? "crop" : "crop-extend"); }
    void FlipHorizontal() override { calls.push_back("flip-h"); }
    void FlipVertical() override { calls.push_back("flip-v"); }
    void RotateLeft() override { calls.push_back("rotate-left"); }
    void RotateRight() override { calls.push_back("rotate-right"); }
};

// Each test gets a fresh top-level frame at a fixed place and size.
struct FrameFixture : testing::Test {
    wxFrame* frame = nullptr;
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "toolbar", wxPoint(30, 30), wxSize(640, 420)); }
    void TearDown() override
    {
        // Destroy on a top-level window only schedules its deletion; the pump lets that run before
        // the next test makes its frame.
        frame->Destroy();
        guitest::Pump(50);
    }
    void ShowFrame()
    {
        frame->Show();
        // An ASSERT in a void helper returns from ShowFrame only, not from the test that called
        // it.
        ASSERT_TRUE(guitest::WaitFor([&] { return frame->IsShownOnScreen(); }));
        frame->Layout();
        // Lets layout and the first paint settle before any click lands on the palette.
        guitest::Pump(150);
    }
};

// A navigator with its tool palette shown, laid into the frame through the navigator's outer
// sizer.
struct Palette : FrameFixture {
    std::unique_ptr<RecordingNavigator> nav;
    std::unique_ptr<IxaImage> photo;
    qvToolWindow* palette = nullptr;

    void SetUp() override
    {
        FrameFixture::SetUp();
        nav = std::make_unique<RecordingNavigator>(frame, 149, 100, nullptr, 0);
        nav->ShowToolWindow(true);
        palette = nav->GetToolWindow();
        frame->SetSizer(nav->GetOuterSizer());
        ShowFrame();
    }
    void TearDown() override
    {
        // The navigator goes first, while the frame that holds its palette still exists.
        nav.reset();
        FrameFixture::TearDown();
    }
    void ShowPhoto()
    {
        photo = std::make_unique<IxaImage>(400, 300, basalt::PixelFormat(basalt::PixelFormatBgr24));
        photo->Fill(0xFF336699);
        const qvNavSourceImage source(photo.get());
        nav->SetSource(&source, -1, -1, true, true);
        // Called after the new source so the palette re-checks which buttons can act on the photo.
        nav->OnUpdate(nullptr, nullptr);
        guitest::Pump(50);
    }
    void Click(wxWindow* button)
    {
        // The button's name goes into the failure message, so a failed click tells which button it
        // was.
        EXPECT_TRUE(guitest::ClickUntilReleased(button, "click " + button->GetName().utf8_string()));
    }
    // Pressed state is read straight from the palette's toggle buttons, not from the navigator.
    bool NavigationPressed() const { return palette->m_navigationButton->GetValue(); }
    bool SelectionPressed() const { return palette->m_selectionButton->GetValue(); }
};

} // namespace

// Sizes on both sides of the boundary: 16 gets no text labels, 17 and 32 do; every toolbar is flat
// and named "toolbar".
TEST_F(FrameFixture, SmallIconsHaveNoTextLabelsLargerOnesHave)
{
    const struct {
        int iconSize;
        bool text;
    } cases[] = {{16, false}, {17, true}, {32, true}};
    for (const auto& c : cases) {
        auto* toolBar = new qvToolBar(frame, c.iconSize);
        EXPECT_EQ(toolBar->HasFlag(wxTB_TEXT), c.text) << c.iconSize;
        EXPECT_TRUE(toolBar->HasFlag(wxTB_FLAT)) << c.iconSize;
        EXPECT_EQ(toolBar->GetName(), "toolbar");
        // Each toolbar is removed so the next case starts with an empty frame.
        toolBar->Destroy();
    }
}

TEST_F(FrameFixture, ToolsAreAppendedOrInsertedWithTheirTip)
{
    auto* toolBar = new qvToolBar(frame, 32);
    const wxBitmap bitmap(32, 32);
    toolBar->AddTool(101, "First", bitmap, "first tip");
    toolBar->AddTool(103, "Third", bitmap, "third tip");
    // Inserting at position 1 puts id 102 between 101 and 103, so positions 0, 1, 2 hold ids 101,
    // 102, 103.
    toolBar->InsertTool(1, 102, "Second", bitmap, "second tip");
    toolBar->Realize();
    ASSERT_EQ(toolBar->GetToolsCount(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(toolBar->GetToolByPos(i)->GetId(), 101 + i);
    EXPECT_EQ(toolBar->GetToolShortHelp(102), "second tip");
    // The tip becomes only the short help; the long help stays empty.
    EXPECT_EQ(toolBar->GetToolLongHelp(102), "");
    EXPECT_EQ(toolBar->GetToolByPos(1)->GetKind(), wxITEM_NORMAL);
}

// A 32-pixel green square loaded against a 24-pixel toolbar comes out 24 by 24.
TEST_F(FrameFixture, APictureIsScaledToTheToolHeight)
{
    wxImage square(32, 32);
    square.SetRGB(wxRect(0, 0, 32, 32), 0, 128, 0);
    const std::vector<unsigned char> blob = PngBlob(square);
    auto* toolBar = new qvToolBar(frame, 24);
    toolBar->SetToolBitmapSize(wxSize(24, 24));
    const wxBitmap scaled = LoadToolBarBitmap(blob.data(), toolBar);
    ASSERT_TRUE(scaled.IsOk());
    EXPECT_EQ(scaled.GetWidth(), 24);
    EXPECT_EQ(scaled.GetHeight(), 24);
    // Without a toolbar the picture keeps its size.
    const wxBitmap plain = LoadToolBarBitmap(blob.data(), nullptr);
    EXPECT_EQ(plain.GetWidth(), 32);
    // This fully opaque picture gets no mask, unlike the pictures with alpha further down.
    EXPECT_FALSE(plain.GetMask());
}

TEST_F(FrameFixture, OurToolbarPicturesFitA32PixelToolbar)
{
    // They stand in wherever the desktop theme has no picture.
    auto* toolBar = new qvToolBar(frame, 32);
    toolBar->SetToolBitmapSize(wxSize(32, 32));
    // Every built-in picture, asked for at 32 pixels, comes back 32 by 32 and with a mask.
    for (ToolArt art : {ToolArt::Open, ToolArt::Save, ToolArt::NewBatch, ToolArt::Preview, ToolArt::Preferences,
                        ToolArt::Help, ToolArt::About}) {
        const wxBitmap bitmap = LoadToolBarBitmap(GetToolArt(art), toolBar);
        ASSERT_TRUE(bitmap.IsOk()) << int(art);
        EXPECT_EQ(bitmap.GetSize(), wxSize(32, 32)) << int(art);
        EXPECT_TRUE(bitmap.GetMask()) << int(art);
    }
}

// Three pixels: black at alpha 125, a colour at alpha 0, and the same colour fully opaque.
TEST_F(FrameFixture, AlphaBecomesAMagentaMaskAndGreyEdges)
{
    wxImage image(3, 1);
    image.SetAlpha();
    image.SetRGB(0, 0, 0, 0, 0);
    image.SetAlpha(0, 0, 125);
    image.SetRGB(1, 0, 30, 60, 90);
    image.SetAlpha(1, 0, 0);
    image.SetRGB(2, 0, 30, 60, 90);
    image.SetAlpha(2, 0, 255);
    const std::vector<unsigned char> blob = PngBlob(image);
    const wxBitmap bitmap = LoadToolBarBitmap(blob.data(), nullptr);
    ASSERT_TRUE(bitmap.IsOk());
    ASSERT_TRUE(bitmap.GetMask());
    const wxImage back = bitmap.ConvertToImage();
    EXPECT_EQ(back.GetRed(0, 0), 88);
    // Partly transparent black turns opaque with red 88; only the alpha-0 pixel is masked, and the
    // opaque one keeps its colour.
    EXPECT_FALSE(back.IsTransparent(0, 0));
    EXPECT_TRUE(back.IsTransparent(1, 0));
    EXPECT_EQ(back.GetRed(2, 0), 30);
    EXPECT_EQ(back.GetBlue(2, 0), 90);
}

TEST_F(FrameFixture, ABrokenPictureGivesNoBitmap)
{
    // The header claims 4 bytes, but they are no PNG; wxLogNull keeps the image handler's error
    // message from being logged.
    const unsigned char broken[] = {4, 0, 0, 0, 'n', 'o', 'p', 'e'};
    wxLogNull quiet;
    EXPECT_FALSE(LoadToolBarBitmap(broken, nullptr).IsOk());
    EXPECT_FALSE(LoadToolBarBitmap(nullptr, nullptr).IsOk());
}

TEST_F(Palette, TheNavigationToolIsChosenAtTheStartAndStaysOnAClick)
{
    // The picture is saved for looking at by hand; nothing is checked on it.
    guitest::SaveShot(guitest::Screenshot(frame), "palette");
    EXPECT_TRUE(NavigationPressed());
    EXPECT_FALSE(SelectionPressed());
    // Clicking the tool that is already chosen leaves it pressed instead of releasing it.
    Click(palette->m_navigationButton);
    EXPECT_TRUE(NavigationPressed());
    EXPECT_FALSE(SelectionPressed());
    EXPECT_EQ(nav->GetToolMode(), wxImageNavigator::kNavigationTool);
    EXPECT_EQ(palette->GetTool(), qvToolWindow::kNavigation);
}

TEST_F(Palette, ChoosingSelectionReleasesNavigationAndSwitchesTheNavigator)
{
    // The two tools act as a pair: pressing one releases the other, and the navigator's mode
    // follows.
    Click(palette->m_selectionButton);
    EXPECT_TRUE(SelectionPressed());
    EXPECT_FALSE(NavigationPressed());
    EXPECT_EQ(nav->GetToolMode(), wxImageNavigator::kSelectionTool);
    EXPECT_EQ(palette->GetTool(), qvToolWindow::kSelection);

    // A click on the chosen tool changes nothing.
    Click(palette->m_selectionButton);
    EXPECT_TRUE(SelectionPressed());
    EXPECT_FALSE(NavigationPressed());
    EXPECT_EQ(nav->GetToolMode(), wxImageNavigator::kSelectionTool);

    Click(palette->m_navigationButton);
    EXPECT_TRUE(NavigationPressed());
    EXPECT_FALSE(SelectionPressed());
    EXPECT_EQ(nav->GetToolMode(), wxImageNavigator::kNavigationTool);
}

TEST_F(Palette, TheSpaceBarCannotReleaseTheChosenTool)
{
    wxWindow* button = palette->m_navigationButton;
    button->SetFocus();
    // Keys go to the focused window, so the test waits for focus first, with a long timeout for a
    // loaded machine.
    ASSERT_TRUE(guitest::WaitFor([&] { return wxWindow::FindFocus() == button; }, 30000)) << "focus the button";
    // A button acts on the key's release: judged once it has arrived.
    const guitest::EventCount released(
        button, wxEVT_KEY_UP, [](wxEvent& event) { return static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_SPACE; });
    // Char sends both the press and the release of the space bar.
    wxUIActionSimulator().Char(WXK_SPACE);
    ASSERT_TRUE(guitest::WaitFor([&] { return released.Get() > 0; }, 30000)) << "the space bar did not reach the button";
    // A short pump after the release lets the button finish handling it before the checks.
    guitest::Pump(30);
    EXPECT_TRUE(NavigationPressed());
    EXPECT_EQ(nav->GetToolMode(), wxImageNavigator::kNavigationTool);
}

TEST_F(Palette, TheNavigatorsModeShowsOnThePalette)
{
    // A change made on the navigator's side shows on the palette without a click.
    nav->SetToolMode(wxImageNavigator::kSelectionTool);
    EXPECT_TRUE(SelectionPressed());
    EXPECT_FALSE(NavigationPressed());
    // Tool 2 is neither navigation nor selection, so both buttons come out released.
    palette->SetTool(2);
    EXPECT_FALSE(SelectionPressed());
    EXPECT_FALSE(NavigationPressed());
    nav->SetToolMode(wxImageNavigator::kNavigationTool);
    EXPECT_TRUE(NavigationPressed());
    // SelectTool(true) also leaves both buttons released, just as SetTool(2) does.
    nav->SelectTool(true);
    EXPECT_FALSE(SelectionPressed());
    EXPECT_FALSE(NavigationPressed());
}

TEST_F(Palette, ButtonsAreEnabledWhenTheyCanActAndReachTheNavigator)
{
    // With no photo, the crop, flip and rotate buttons are all disabled.
    nav->OnUpdate(nullptr, nullptr);
    EXPECT_FALSE(palette->m_cropButton->IsEnabled());
    EXPECT_FALSE(palette->m_flipHorizontalButton->IsEnabled());
    EXPECT_FALSE(palette->m_rotateRightButton->IsEnabled());

    ShowPhoto();
    // With a photo but no selection, crop stays disabled while every flip and rotation works.
    EXPECT_FALSE(palette->m_cropButton->IsEnabled());
    for (wxWindow* button : {palette->m_flipHorizontalButton, palette->m_flipVerticalButton,
                             palette->m_rotateLeftButton, palette->m_rotateRightButton}) {
        EXPECT_TRUE(button->IsEnabled());
        Click(button);
    }
    EXPECT_EQ(nav->calls, (std::vector<std::string>{"flip-h", "flip-v", "rotate-left", "rotate-right"}));

    basalt::ImageRect rect;
    rect.InitAbsolute(40, 30, 100, 80);
    nav->SetSelection(rect);
    // The selection change is announced explicitly, so the palette re-checks the crop button.
    nav->OnSelectionChanged();
    ASSERT_TRUE(palette->m_cropButton->IsEnabled());
    Click(palette->m_cropButton);
    EXPECT_EQ(nav->calls.back(), "crop");

    // Clearing the selection disables crop without a separate OnSelectionChanged call.
    nav->ClearSelection();
    EXPECT_FALSE(palette->m_cropButton->IsEnabled());
}

TEST_F(Palette, APaletteThatGoesIsForgotten)
{
    // A second palette on the same navigator shares the static s_lastPressedToggle with the first
    // one.
    auto* other = new qvToolWindow(frame, nav.get());
    frame->GetSizer()->Add(other);
    frame->Layout();
    guitest::Pump(100);
    Click(other->m_selectionButton);
    EXPECT_EQ(qvToolWindow::s_lastPressedToggle, other->m_selectionButton);
    other->Destroy();
    guitest::Pump(50);
    // Destroying a palette whose button was the last one pressed resets the shared pointer to
    // null, so no palette is left pointing at a destroyed button.
    EXPECT_EQ(qvToolWindow::s_lastPressedToggle, nullptr);

    // The navigator's own palette goes on working (nothing released twice).
    Click(palette->m_navigationButton);
    Click(palette->m_selectionButton);
    EXPECT_TRUE(SelectionPressed());
    EXPECT_EQ(qvToolWindow::s_lastPressedToggle, palette->m_selectionButton);
}

TEST_F(Palette, TheNavigatorTakesItsPaletteWithIt)
{
    wxWindow* made = palette;
    EXPECT_EQ(made->GetParent(), frame);
    nav.reset();
    // Only the pointer's value is compared; the palette is not touched after the navigator has
    // gone.
    EXPECT_EQ(frame->GetChildren().Find(made), nullptr);
}
