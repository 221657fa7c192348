// The "New size" panel: common values of the selected jobs, typed sizes
// and units applied to every selected job, the aspect choice, standard
// sizes, the crop button and dialog, and the sizes it refuses.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "common/filterdoc.h"
#include "common/standardsizes.h"
#include "guicontrols/editdimension.h"
#include "guicontrols/unitctrl.h"
#include "guitest/guitest.h"
#include "panels/collapsiblepane.h"
#include "panels/destsizeview.h"
#include "support/pickchoice.h"
#include "support/viewinframe.h"

namespace {

// Each test gets one txDestSizeView in a frame of 420 by 300 pixels, expanded and laid out before
// the test body runs.
struct NewSizeFixture : protest::ViewInFrameTest<txDestSizeView> {
    void SetUp() override
    {
        // Loaded before the view is shown, so that the panel and the menu built by
        // ChooseStandardSize can find sizes such as "A4" and "Original Size".
        LoadStandardSizes();
        ShowView("size", wxSize(420, 300));
        // ShowView reports its failures through gtest; if it failed, there is no panel to expand,
        // so setup stops here.
        if (HasFatalFailure())
            return;
        // The pane is expanded so that its edits, choice and button are shown and can take focus
        // and clicks; Layout and Pump then let the new sizes take effect before any test types.
        Panel()->GetPane()->Collapse(false);
        frame->Layout();
        guitest::Pump(50);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the view and its jobs go first, then the standard sizes
        // they may still refer to.
        ViewInFrameTest::TearDown();
        ClearStandardSizes();
    }
    // Jobs start with the width leading, as the application makes them.
    FilterDoc* Job(int w, int h, unsigned res = 72)
    {
        // The base fixture builds the job; the size mode is set afterwards, so every test starts
        // in SM_WIDTH_LEADS unless it sets another mode itself.
        FilterDoc* job = ViewInFrameTest::Job(w, h, res);
        job->SetSizeMode(SM_WIDTH_LEADS);
        return job;
    }
    void Select(std::initializer_list<FilterDoc*> jobs)
    {
        ViewInFrameTest::Select(jobs);
        // Pumping lets the panel take in the new selection before the test reads its fields.
        guitest::Pump(20);
    }
    // Types into a field as a user does and waits for the change to apply:
    // until the field has had every key (what it shows then may already be
    // the job's value again, a refused one put back), then until Tab has
    // taken the focus away.
    void Type(qvEditDimension* edit, const wxString& text)
    {
        // The field must hold the focus before the keys are sent, because the simulator types into
        // whichever window is focused.
        wxTextCtrl* field = reinterpret_cast<wxTextCtrl*>(edit->GetEdit());
        field->SetFocus();
        ASSERT_TRUE(guitest::WaitFor([&] { return field->HasFocus(); }));
        // Selecting all the text makes the typed text replace the old value instead of being added
        // to it.
        field->SelectAll();
        guitest::Pump(20);
        // Key presses are counted from this point, so only the keys sent below are compared with
        // the length of the text.
        const guitest::EventCount keys = guitest::KeyPresses(field);
        wxUIActionSimulator sim;
        sim.Text(text);
        // The wait allows up to 30 seconds for a slow machine; on failure, the message shows how
        // many keys arrived and what the field held.
        ASSERT_TRUE(guitest::WaitFor([&] { return keys.Get() >= int(text.length()); }, 30000))
            << "type " << text << ": " << keys.Get() << " keys arrived, the field holds " << field->GetValue();
        // Tab moves the focus out of the field; the wait below treats the loss of focus as the
        // sign that the typed value has been applied.
        sim.Char(WXK_TAB);
        ASSERT_TRUE(guitest::WaitFor([&] { return !field->HasFocus(); }, 30000)) << "Tab away from " << text;
        guitest::Pump(100);
    }
    void ChooseUnit(qvUnitCtrl* ctrl, SizeUnit unit)
    {
        // SetUnit only moves the control's selection. Picking that same item afterwards makes the
        // panel react as it would to a user's choice.
        ctrl->SetUnit(unit);
        protest::PickChoice(ctrl, ctrl->GetSelection());
        guitest::Pump(20);
    }
    void ChooseAspect(int item)
    {
        // Item indexes follow the order of the aspect choice's entries; the tests read them back
        // with GetSelection.
        protest::PickChoice(Panel()->GetAspectChoice(), item);
        guitest::Pump(20);
    }
    // Picks a standard size from the panel's menu by its name.
    void ChooseStandardSize(const wxString& name)
    {
        // The menu is looked up by the size's label, not by position, so the lookup does not
        // depend on where the size sits in the menu. Sending wxEVT_MENU with the item's id to the
        // panel does what a click on that item would.
        std::unique_ptr<wxMenu> menu(Panel()->BuildStandardSizeMenu(3));
        const Dimension* size = FindStandardSize(name);
        ASSERT_TRUE(size) << name;
        const int id = menu->FindItem(size->GetLabel());
        ASSERT_NE(id, wxNOT_FOUND) << name;
        wxCommandEvent event(wxEVT_MENU, id);
        Panel()->ProcessWindowEvent(event);
        guitest::Pump(20);
    }
    // Types one key at a time, each applied to the job before the next, as
    // a user types; the messages shown meanwhile are answered with OK and
    // returned.
    std::vector<wxString> TypeKeyByKey(qvEditDimension* edit, const wxString& text, FilterDoc* job)
    {
        // Here the field is left focused between keys, so each key is applied while typing goes
        // on, not on Tab.
        wxTextCtrl* field = edit->GetEdit();
        field->SetFocus();
        // EXPECT is used instead of ASSERT because gtest's ASSERT macros only work in functions
        // that return void.
        EXPECT_TRUE(guitest::WaitFor([&] { return field->HasFocus(); })) << "focus the field";
        field->SelectAll();
        guitest::Pump(20);
        // Every dialog shown while this object exists is answered with OK and recorded; the
        // messages are read from these records at the end.
        guitest::DialogDriver answer(wxID_OK);
        wxUIActionSimulator sim;
        // Typing stops after the first key that brings up a message. For example, typing "400"
        // into a percent width on a 30000-pixel side gives 4%, then 40%, and the third key asks
        // for 120000 pixels.
        for (size_t n = 1; n <= text.length() && answer.Records().empty(); ++n) {
            const wxString typed = text.Left(n);
            sim.Char(text[n - 1].GetValue());
            const bool applied = guitest::WaitFor([&] {
                // A key counts as applied once the field shows the prefix typed so far and the job
                // holds the edit's value for that field, or once a message has appeared.
                return !answer.Records().empty() ||
                       (field->GetValue() == typed && job->GetValueAt(edit->GetFieldIndex()) == edit->GetValue());
            });
            EXPECT_TRUE(applied) << "apply the keystroke giving " << typed;
        }
        std::vector<wxString> messages;
        for (const guitest::DialogRecord& shown : answer.Records())
            messages.push_back(shown.message);
        return messages;
    }
    // The header's pixels as they are on the screen now (a screenshot of
    // the window itself would draw it afresh first).
    wxImage HeaderOnScreen() const
    {
        wxWindow* header = Panel()->GetPane()->GetTriangle();
        return guitest::ScreenshotRect(wxRect(header->ClientToScreen(wxPoint(0, 0)), header->GetClientSize()));
    }
    // The header drawn afresh: the pixels its label has.
    wxImage HeaderDrawnAfresh() const { return guitest::Screenshot(Panel()->GetPane()->GetTriangle()); }
};

bool SamePixels(const wxImage& a, const wxImage& b)
{
    // Invalid images and images of different sizes never match. Only the RGB bytes are compared,
    // three per pixel; wxImage keeps alpha separately, so alpha is not compared.
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

// The application's own limit on a side, so that a typed percentage meets
// the output limit before the end of the field's range.
struct AppLimitFixture : NewSizeFixture {
    // Holds the limit in force before SetUp, so that TearDown can put it back.
    int savedMax = 0;
    void SetUp() override
    {
        savedMax = GetMaxPixelDimension();
        // The limit is raised before the base SetUp, so the panel is built under it. A typed size
        // can then exceed only the 65500-pixel output limit named in the refusal message.
        SetMaxPixelDimension(1000000);
        NewSizeFixture::SetUp();
    }
    void TearDown() override
    {
        NewSizeFixture::TearDown();
        // Restored after the base TearDown, the reverse of SetUp.
        SetMaxPixelDimension(savedMax);
    }
};

TEST_F(NewSizeFixture, A4OnALandscapePhotoIsLandscapeMillimetresAndCrops)
{
    // A landscape job; A4 measures 210 by 297 mm, and on this photo it is applied with the longer
    // side as the width.
    FilterDoc* job = Job(600, 400);
    Select({job});
    ChooseStandardSize("A4");
    EXPECT_EQ(job->GetSizeMode(), SM_CROP_TO_ASPECT);
    EXPECT_EQ(job->GetValueAt(SF_PRINT_WIDTH), 297);
    EXPECT_EQ(job->GetValueAt(SF_PRINT_HEIGHT), 210);
    EXPECT_EQ(job->GetUnitAt(SF_PRINT_WIDTH), SU_MM);
    // A standard size is given as a print size, so the pixel width is no longer given.
    EXPECT_FALSE(job->IsGivenAt(SF_WIDTH));
    EXPECT_EQ(Panel()->GetAspectChoice()->GetSelection(), 2);
    EXPECT_TRUE(Panel()->GetAdjustButton()->IsShown());

    // On a portrait job, US Letter keeps 8.5 inches as the width and 11 inches as the height.
    FilterDoc* portrait = Job(400, 600);
    Select({portrait});
    ChooseStandardSize("US Letter");
    EXPECT_EQ(portrait->GetValueAt(SF_PRINT_WIDTH), 8.5);
    EXPECT_EQ(portrait->GetValueAt(SF_PRINT_HEIGHT), 11);
}

TEST_F(NewSizeFixture, OriginalSizeIsAHundredPercentPrintAndKeepsTheMode)
{
    FilterDoc* job = Job(600, 400);
    // A resolution is given beforehand so the test can check that "Original Size" clears it.
    job->SetValueAt(SF_RES_X, SU_DPI, 300);
    job->SetSizeMode(0);
    Select({job});
    ChooseStandardSize("Original Size");
    EXPECT_EQ(job->GetSizeMode(), 0);
    EXPECT_EQ(job->GetValueAt(SF_PRINT_WIDTH), 100);
    EXPECT_EQ(job->GetUnitAt(SF_PRINT_WIDTH), SU_PRINT_PERCENT);
    EXPECT_FALSE(job->IsGivenAt(SF_RES_X));
}

TEST_F(NewSizeFixture, HalvingTheResolutionHalvesThePixelsAndKeepsThePrintSize)
{
    // 1200 by 900 pixels at 300 dpi is 4 by 3 inches; at 150 dpi, the same 4 by 3 inches is 600 by
    // 450 pixels.
    FilterDoc* job = Job(1200, 900, 300);
    job->SetSizeMode(0);
    job->SetValueAt(SF_WIDTH, SU_PIXELS, 1200);
    job->SetValueAt(SF_HEIGHT, SU_PIXELS, 900);
    job->SetValueAt(SF_RES_X, SU_DPI, 300);
    Select({job});
    ASSERT_TRUE(Panel()->GetResolutionEdit());
    EXPECT_EQ(Panel()->GetResolutionEdit()->GetValue(), 300);
    double pw = 0, ph = 0;
    // The print size is read before typing so it can be compared with the size after the change.
    job->GetOutputPrintSize(&pw, SU_INCH, &ph, SU_INCH);
    Type(Panel()->GetResolutionEdit(), "150");
    EXPECT_EQ(job->GetValueAt(SF_RES_X), 150);
    EXPECT_EQ(job->GetValueAt(SF_WIDTH), 600);
    EXPECT_EQ(job->GetValueAt(SF_HEIGHT), 450);
    double pw2 = 0, ph2 = 0;
    job->GetOutputPrintSize(&pw2, SU_INCH, &ph2, SU_INCH);
    EXPECT_NEAR(pw2, pw, 1e-9);
    EXPECT_NEAR(ph2, ph, 1e-9);
}

TEST_F(NewSizeFixture, ResolutionGoesUpTo38400)
{
    ASSERT_TRUE(Panel()->GetResolutionEdit());
    // The edit's maximum comes from kMaxResolution, and the test pins that constant to 38400.
    EXPECT_EQ(Panel()->GetResolutionEdit()->GetMaximum(), kMaxResolution);
    EXPECT_EQ(kMaxResolution, 38400);
}

TEST_F(NewSizeFixture, ZeroResolutionLeavesThePixelsAlone)
{
    // With a resolution of 0, the pixel size cannot be derived from a print size, so a typed
    // resolution must leave the given 400 by 300 pixels as they are.
    FilterDoc* job = Job(400, 300, 0);
    job->SetSizeMode(0);
    job->SetValueAt(SF_WIDTH, SU_PIXELS, 400);
    job->SetValueAt(SF_HEIGHT, SU_PIXELS, 300);
    Select({job});
    Type(Panel()->GetResolutionEdit(), "150");
    EXPECT_EQ(job->GetValueAt(SF_RES_X), 150);
    EXPECT_EQ(job->GetValueAt(SF_WIDTH), 400);
    EXPECT_EQ(job->GetValueAt(SF_HEIGHT), 300);
}

TEST_F(NewSizeFixture, TwoJobsWithDifferentWidthsShowNoWidthAndTakeTheTypedOne)
{
    FilterDoc* a = Job(400, 300);
    // Different widths have no common value, so the width field shows nothing and the header shows
    // no memory size.
    FilterDoc* b = Job(800, 300);
    a->SetValueAt(SF_WIDTH, SU_PIXELS, 400);
    b->SetValueAt(SF_WIDTH, SU_PIXELS, 800);
    Select({a, b});
    EXPECT_EQ(Panel()->GetWidthEdit()->GetText(), "");
    EXPECT_EQ(Panel()->GetPane()->GetLabel(), "New size");
    // A typed value goes to each selected job, and the field then shows the value they now share.
    Type(Panel()->GetWidthEdit(), "640");
    EXPECT_EQ(a->GetValueAt(SF_WIDTH), 640);
    EXPECT_EQ(b->GetValueAt(SF_WIDTH), 640);
    EXPECT_EQ(Panel()->GetWidthEdit()->GetText(), "640");
}

TEST_F(NewSizeFixture, ConstrainedTypingClearsTheOtherSidesStretchOnlyTheSamePixelSide)
{
    // Pixel and print sizes given: the panel shows and edits the print size.
    FilterDoc* job = Job(400, 300);
    job->SetSizeMode(0);
    // Pixel sizes of 101 by 102 do not match the 4 by 3 inch print size. This lets the test tell
    // which of the given values a typed width keeps and which it clears.
    auto giveAll = [&] {
        job->SetValueAt(SF_WIDTH, SU_PIXELS, 101);
        job->SetValueAt(SF_HEIGHT, SU_PIXELS, 102);
        job->SetValueAt(SF_PRINT_WIDTH, SU_INCH, 4);
        job->SetValueAt(SF_PRINT_HEIGHT, SU_INCH, 3);
    };
    giveAll();
    Select({job});
    // With mode 0 and all four values given, the aspect choice shows item 1, and the width edit
    // works in inches.
    EXPECT_EQ(Panel()->GetAspectChoice()->GetSelection(), 1);
    EXPECT_EQ(Panel()->GetWidthEdit()->GetUnit(), SU_INCH);
    Type(Panel()->GetWidthEdit(), "5");
    EXPECT_EQ(job->GetValueAt(SF_PRINT_WIDTH), 5);
    // Here only the pixel width is cleared; the other side stays given, so the picture stretches.
    EXPECT_FALSE(job->IsGivenAt(SF_WIDTH));
    EXPECT_TRUE(job->IsGivenAt(SF_HEIGHT));
    EXPECT_TRUE(job->IsGivenAt(SF_PRINT_HEIGHT));

    ChooseAspect(0);
    // Choosing item 0 makes one side lead; which side leads is not checked, and the mode is then
    // set to width leading so the next part starts the same way.
    EXPECT_TRUE(job->GetSizeMode() == SM_WIDTH_LEADS || job->GetSizeMode() == SM_HEIGHT_LEADS);
    job->SetSizeMode(SM_WIDTH_LEADS);
    giveAll();
    Select({job});
    Type(Panel()->GetWidthEdit(), "6");
    EXPECT_EQ(job->GetValueAt(SF_PRINT_WIDTH), 6);
    EXPECT_FALSE(job->IsGivenAt(SF_WIDTH));
    EXPECT_FALSE(job->IsGivenAt(SF_HEIGHT));
    // With one side leading, typing clears every other given side, pixel and print alike.
    EXPECT_FALSE(job->IsGivenAt(SF_PRINT_HEIGHT));
    EXPECT_EQ(Panel()->GetAspectChoice()->GetSelection(), 0);
}

TEST_F(NewSizeFixture, PixelsToInchesConvertsAndClearsThePixels)
{
    // At 100 dpi, a width of 800 pixels converts to 800 / 100 = 8 inches.
    FilterDoc* job = Job(400, 300, 100);
    job->SetValueAt(SF_WIDTH, SU_PIXELS, 800);
    Select({job});
    ChooseUnit(Panel()->GetSizeUnitCtrl(), SU_INCH);
    EXPECT_FALSE(job->IsGivenAt(SF_WIDTH));
    EXPECT_NEAR(job->GetValueAt(SF_PRINT_WIDTH), 8, 1e-9);
    EXPECT_EQ(job->GetUnitAt(SF_PRINT_WIDTH), SU_INCH);
}

TEST_F(NewSizeFixture, UnitsRoundTripThroughTheJobCommandLine)
{
    struct Case {
        SizeUnit unit;
        const char* typed;
        int field;
    } cases[] = {{SU_PIXELS, "640", SF_WIDTH}, {SU_PRINT_PERCENT, "75", SF_PRINT_WIDTH},
                 {SU_MM, "120", SF_PRINT_WIDTH}, {SU_INCH, "2.5", SF_PRINT_WIDTH}};
    for (const Case& c : cases) {
        FilterDoc* job = Job(400, 300);
        Select({job});
        ChooseUnit(Panel()->GetSizeUnitCtrl(), c.unit);
        Type(Panel()->GetWidthEdit(), c.typed);
        ASSERT_EQ(job->GetUnitAt(c.field), c.unit) << c.typed;
        const double value = job->GetValueAt(c.field);
        EXPECT_EQ(value, wxAtof(c.typed));
        // The job is written as a command line, parsed into a fresh job, and that job is selected;
        // the unit and value must survive the whole round trip.
        const wxString line = job->BuildCommandLine();

        FilterDoc* copy = Job(400, 300);
        // ParseCommandLine returns 0 when the line is accepted.
        ASSERT_EQ(copy->ParseCommandLine(line, wxPATH_NATIVE), 0) << line;
        EXPECT_EQ(copy->GetUnitAt(c.field), c.unit) << line;
        EXPECT_EQ(copy->GetValueAt(c.field), value) << line;
        Select({copy});
        EXPECT_EQ(Panel()->GetSizeUnitCtrl()->GetUnit(), c.unit);
        EXPECT_EQ(Panel()->GetWidthEdit()->GetValue(), value);
    }
}

TEST_F(NewSizeFixture, OneJobShowsTheOutputMemorySizeInTheLabel)
{
    FilterDoc* job = Job(400, 300);
    // 400 by 300 with the width at 800 pixels gives 800 by 600 pixels when the width leads; at 3
    // bytes a pixel that is 1,440,000 bytes, shown as 1.37 MB.
    job->SetValueAt(SF_WIDTH, SU_PIXELS, 800);
    Select({job});
    EXPECT_TRUE(Panel()->GetPane()->GetLabel().StartsWith("New size (1.37 MB")) << Panel()->GetPane()->GetLabel();
    Select({});
    // An empty selection disables the panel and takes the memory size out of the header.
    EXPECT_FALSE(Panel()->IsEnabled());
    EXPECT_EQ(Panel()->GetPane()->GetLabel(), "New size");
}

TEST_F(NewSizeFixture, TheHeaderShowsTheNewByteSizeAsSoonAsASizeIsTyped)
{
    struct Case {
        SizeUnit unit;
        int field;
        const char* typed;
    } cases[] = {{SU_PRINT_PERCENT, SF_PRINT_WIDTH, "200"}, {SU_PIXELS, SF_WIDTH, "5120"}};
    const wxString expected = "New size (46.88 MB)";
    for (const Case& c : cases) {
        // Hovering draws the header anew: the pointer stays away from it.
        wxUIActionSimulator().MouseMove(frame->GetScreenRect().GetBottomRight() + wxPoint(60, 60));
        guitest::Pump(20);
        // The pixels of the header with the expected label.
        FilterDoc* reference = Job(2560, 1600);
        // The reference job is given the value directly, without typing, so its header shows the
        // expected label and its pixels serve as the image to match.
        reference->SetValueAt(c.field, c.unit, wxAtof(c.typed));
        Select({reference});
        ASSERT_EQ(Panel()->GetPane()->GetLabel(), expected) << c.typed;
        const wxImage wanted = HeaderDrawnAfresh();

        FilterDoc* job = Job(2560, 1600);
        Select({job});
        ChooseUnit(Panel()->GetSizeUnitCtrl(), c.unit);
        ASSERT_EQ(Panel()->GetPane()->GetLabel(), "New size (11.72 MB)") << c.typed;
        const wxImage before = HeaderDrawnAfresh();
        // If both labels drew the same pixels, matching the screen could not prove that the header
        // had been redrawn.
        ASSERT_FALSE(SamePixels(before, wanted)) << "the two labels look alike";

        Type(Panel()->GetWidthEdit(), c.typed);
        ASSERT_EQ(job->GetValueAt(c.field), wxAtof(c.typed));
        ASSERT_EQ(Panel()->GetPane()->GetLabel(), expected);
        // The header is read from the screen as it is, not drawn afresh, so this checks that
        // typing by itself repaints it; the test waits up to 30 seconds.
        const bool shown = guitest::WaitFor([&] { return SamePixels(HeaderOnScreen(), wanted); }, 30000);
        guitest::SaveShot(HeaderOnScreen(), std::string("header_after_typing_") + c.typed);
        EXPECT_TRUE(shown) << "the header on screen shows " << expected << " after typing " << c.typed;
    }
}

TEST_F(AppLimitFixture, ARefusedSizeLeavesTheSizeFromBeforeTheTyping)
{
    struct Case {
        int w, h;
        const char* typed;
    } cases[] = {{30000, 30000, "400"}, {2560, 1600, "3000"}};
    for (const Case& c : cases) {
        FilterDoc* job = Job(c.w, c.h);
        Select({job});
        qvEditDimension* width = Panel()->GetWidthEdit();
        ASSERT_EQ(width->GetUnit(), SU_PRINT_PERCENT);
        ASSERT_EQ(width->GetValue(), 100);
        // The header is kept from before typing, because keystrokes before the refused one change
        // the size for a while.
        const wxString header = Panel()->GetPane()->GetLabel();

        const std::vector<wxString> messages = TypeKeyByKey(width, c.typed, job);
        ASSERT_EQ(messages.size(), 1u) << c.typed;
        EXPECT_EQ(messages[0], "The new size is larger than the largest output image (65500 x 65500 pixels). "
                               "The size was not changed.");
        // Every field, the header and the job (so what Save As writes) have
        // the size from before the first keystroke.
        EXPECT_EQ(width->GetValue(), 100) << c.typed;
        EXPECT_EQ(width->GetText(), "100") << c.typed;
        EXPECT_EQ(Panel()->GetHeightEdit()->GetValue(), 100) << c.typed;
        EXPECT_EQ(Panel()->GetPane()->GetLabel(), header) << c.typed;
        unsigned ow = 0, oh = 0;
        job->GetOutputPixelDimensions(ow, oh);
        EXPECT_EQ(ow, unsigned(c.w)) << c.typed;
        EXPECT_EQ(oh, unsigned(c.h)) << c.typed;
        // After the refusal, the print width is no longer given, so the job is back at its
        // original size.
        EXPECT_FALSE(job->IsGivenAt(SF_PRINT_WIDTH)) << c.typed;
    }
}

TEST_F(NewSizeFixture, AdjustShownForOneCroppingJobAndCancelKeepsTheCrop)
{
    FilterDoc* a = Job(600, 400);
    FilterDoc* b = Job(600, 400);
    Select({a});
    // Before a standard size is chosen, the job does not crop, so the button stays hidden.
    EXPECT_FALSE(Panel()->GetAdjustButton()->IsShown());
    ChooseStandardSize("A4");
    ASSERT_TRUE(Panel()->GetAdjustButton()->IsShown());
    // The crop rectangle and aspect are saved before the dialog opens, so that Cancel can be shown
    // to leave them as they were.
    const basalt::ImageRect before = a->GetImage().GetTransform().m_crop;
    const double aspect = a->GetImage().GetTransform().m_cropAspect;
    // The modified flag is cleared here, so the check below shows whether the dialog set it.
    batch->Modify(false);
    {
        guitest::DialogDriver cancel([](wxDialog& dialog) {
            // The dialog is measured while it is open; it must be at least 400 pixels wide.
            EXPECT_GE(dialog.GetSize().x, 400);
            return wxID_CANCEL;
        });
        // The button is clicked until the driver has recorded a dialog.
        ASSERT_TRUE(guitest::ClickUntil(Panel()->GetAdjustButton(), [&] { return !cancel.Records().empty(); }, "click AdjustButton"));
        EXPECT_EQ(cancel.Records()[0].title, "Adjust Crop");
    }
    const basalt::ImageRect after = a->GetImage().GetTransform().m_crop;
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(a->GetImage().GetTransform().m_cropAspect, aspect);
    // Nothing changed: the batch has nothing new to save.
    EXPECT_FALSE(batch->IsModified());

    // Both jobs now crop to an aspect, but with two jobs selected the button stays hidden.
    b->SetSizeMode(SM_CROP_TO_ASPECT);
    Select({a, b});
    EXPECT_FALSE(Panel()->GetAdjustButton()->IsShown());
}

TEST_F(NewSizeFixture, TooLargeASizeIsRefusedWithAMessage)
{
    // The application's own limit on a side, beyond the output limit.
    const int savedMax = GetMaxPixelDimension();
    SetMaxPixelDimension(1000000);
    FilterDoc* job = Job(400, 300);
    // 10 inches at 38400 dpi is 384000 pixels. That stays within the raised limit of 1000000 but
    // is beyond the output limit, so the panel refuses it with a message.
    job->SetValueAt(SF_PRINT_WIDTH, SU_INCH, 10);
    Select({job});
    guitest::DialogDriver ok(wxID_OK);
    Type(Panel()->GetResolutionEdit(), "38400");  // 384000 pixels wide
    ASSERT_EQ(ok.Records().size(), 1u);
    EXPECT_TRUE(ok.Records()[0].message.Contains("largest output"));
    // The job keeps a size within the limits, and the field shows the
    // job's resolution again.
    EXPECT_EQ(job->GetValueAt(SF_PRINT_WIDTH), 10);
    EXPECT_FALSE(job->ExceedsMaxOutputSize());
    double res = 0;
    job->GetOutputResolution(&res, SU_DPI);
    EXPECT_LT(res, 38400);
    // The field shows the job's current resolution, not the refused 38400.
    EXPECT_EQ(Panel()->GetResolutionEdit()->GetValue(), res);
    SetMaxPixelDimension(savedMax);
}

TEST_F(NewSizeFixture, ASecondPanelLeavesTheFirstWorking)
{
    auto* otherFrame = new wxFrame(nullptr, wxID_ANY, "second", wxPoint(600, 10), wxSize(400, 300));
    // A second panel of the same type is made in another frame; the first panel must still apply
    // typed values to the job.
    auto* second = new txDestSizeView(otherFrame);
    FilterDoc* job = Job(400, 300);
    Select({job});
    Type(Panel()->GetWidthEdit(), "320");
    EXPECT_EQ(job->GetValueAt(Panel()->GetWidthEdit()->GetFieldIndex()), 320);
    // The second view is deleted before its frame is destroyed.
    delete second;
    otherFrame->Destroy();
}

} // namespace
