// The number fields: stepping with keys and the spin button, formatting,
// typing in any decimal form, and exactly one change event per change.

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "basalt/sizeunits.h"
#include "guicontrols/editdimension.h"
#include "guicontrols/editrange.h"
#include "guitest/guitest.h"

namespace {

// Each test builds its fields on a fresh frame and counts the qvEVT_EDITRANGE_CHANGED events
// reaching it, keeping the id and sender of the last one.
struct EditFixture : testing::Test {
    wxFrame* frame = nullptr;
    int changes = 0;
    int lastId = 0;
    wxObject* lastObject = nullptr;

    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "edit", wxPoint(40, 40), wxSize(400, 200));
        // The event travels up to the frame as command events do.
        frame->Bind(qvEVT_EDITRANGE_CHANGED, [this](wxCommandEvent& event) {
            ++changes;
            lastId = event.GetId();
            lastObject = event.GetEventObject();
        });
    }
    void TearDown() override
    {
        // Destroy on a frame is deferred, so pumping lets the frame go before the next test builds
        // a new one.
        frame->Destroy();
        guitest::Pump(20);
    }
    // Waits until that many of the counted events have arrived, then lets
    // what they queued be handled: a step that must change nothing is
    // judged once its input has arrived.
    static void WaitForArrivals(const guitest::EventCount& arrived, int count, const char* what)
    {
        // The message names the step and how many inputs came, so a lost key press can be told
        // apart from a wrong value.
        EXPECT_TRUE(guitest::WaitFor([&] { return arrived.Get() >= count; }, 30000))
            << what << ": " << arrived.Get() << " of " << count << " arrived";
        guitest::Pump(30);
    }
    // The sizer replaces any previous one on the frame. The default id 4711 is the id the key test
    // expects on the events.
    qvEditRange* Make(int minInt, int minDec, int maxDec, double value, double lo, double hi,
                      double step = 1.0, wxWindowID id = 4711)
    {
        auto* edit = new qvEditRange(frame, id, minInt, minDec, maxDec, value, lo, hi, step);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(edit, 0, wxALL, 10);
        frame->SetSizer(sizer);
        frame->Layout();
        return edit;
    }
    void ShowAndFocus(qvEditRange* edit)
    {
        frame->Show();
        ASSERT_TRUE(guitest::WaitFor([&] { return frame->IsShownOnScreen(); }));
        guitest::Pump(100);
        // Clicks are repeated until the text control holds the focus, since a single click can be
        // lost.
        ASSERT_TRUE(guitest::ClickUntil(edit->GetEdit(), [&] { return wxWindow::FindFocus() == edit->GetEdit(); }, "click Edit"));
        guitest::Pump(30);
        // Events from showing and focusing the field are not counted by the tests.
        changes = 0;
    }
};

struct KeyCase {
    int key;
    int modifiers;
    double delta;
};

TEST_F(EditFixture, KeysStepByModifierFactorsThatMultiply)
{
    // Shift multiplies by 2, Control by 10 and Alt by 100, and they combine: Shift+Control gives
    // 20 and all three give 2000. Page Up and Page Down start from 10, so Control+Page Down is
    // -100.
    const KeyCase cases[] = {
        {WXK_UP, wxMOD_NONE, 1},
        {WXK_DOWN, wxMOD_NONE, -1},
        {WXK_UP, wxMOD_SHIFT, 2},
        {WXK_UP, wxMOD_CONTROL, 10},
        {WXK_UP, wxMOD_ALT, 100},
        {WXK_UP, wxMOD_SHIFT | wxMOD_CONTROL, 20},
        {WXK_DOWN, wxMOD_SHIFT | wxMOD_CONTROL | wxMOD_ALT, -2000},
        {WXK_PAGEUP, wxMOD_NONE, 10},
        {WXK_PAGEDOWN, wxMOD_CONTROL, -100},
        {WXK_PAGEUP, wxMOD_SHIFT, 20},
    };
    // A start of 5000 in the range 0 to 100000 leaves room for every step, so no case is clamped.
    qvEditRange* edit = Make(0, 0, 2, 5000, 0, 100000);
    ShowAndFocus(edit);
    wxUIActionSimulator sim;
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " modifiers " << c.modifiers);
        // Each case resets silently to 5000 and zeroes the count, so every case is judged on its
        // own.
        edit->SetValue(5000, false);
        changes = 0;
        sim.Char(c.key, c.modifiers);
        EXPECT_TRUE(guitest::WaitFor([&] { return edit->GetValue() != 5000; }, 30000));
        EXPECT_DOUBLE_EQ(edit->GetValue(), 5000 + c.delta);
        guitest::Pump(20);
        // Each key press must give exactly one change event, counted once the queue has been
        // handled.
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(edit->GetText(), FormatNumber(0, 0, 2, 5000 + c.delta));
    }
    EXPECT_EQ(lastId, 4711);
    EXPECT_EQ(lastObject, edit);
}

TEST_F(EditFixture, SteppingAtTheMaximumPostsNoChange)
{
    qvEditRange* edit = Make(0, 0, 0, 10, 0, 10);
    ShowAndFocus(edit);
    // Key presses are counted on the inner text control, so a step that must change nothing is
    // judged once its key has arrived.
    const guitest::EventCount keys = guitest::KeyPresses(edit->GetEdit());
    wxUIActionSimulator sim;
    sim.Char(WXK_UP);
    sim.Char(WXK_PAGEUP, wxMOD_CONTROL);
    // At the maximum 10 neither Up nor Control+Page Up moves the value, so no event is sent.
    WaitForArrivals(keys, 2, "Up and Ctrl+Page Up");
    EXPECT_EQ(edit->GetValue(), 10);
    EXPECT_EQ(changes, 0);
    // One step down is a change; the way back up stops at the maximum.
    sim.Char(WXK_DOWN);
    EXPECT_TRUE(guitest::WaitFor([&] { return changes == 1; }));
    sim.Char(WXK_PAGEUP);
    // Down makes 9, then Page Up asks for 19 and is clamped to 10, which still counts as a change.
    EXPECT_TRUE(guitest::WaitFor([&] { return changes == 2; }));
    EXPECT_EQ(edit->GetValue(), 10);
    sim.Char(WXK_PAGEUP);
    // That makes five presses in all, and the last Page Up at the maximum adds no event.
    WaitForArrivals(keys, 5, "the last Page Up");
    EXPECT_EQ(changes, 2);
}

TEST_F(EditFixture, SpinButtonStepsAndStopsAtTheEnds)
{
    qvEditRange* edit = Make(0, 0, 0, 2, 0, 3, 1);
    ShowAndFocus(edit);
    wxWindow* spin = edit->GetSpin();
    const wxSize size = spin->GetClientSize();
    // GTK 3 lays the two arrows side by side ("-" left, "+" right).
    const bool sideBySide = size.GetWidth() > size.GetHeight();
    const wxPoint up = sideBySide ? wxPoint(size.GetWidth() * 3 / 4, size.GetHeight() / 2)
                                  : wxPoint(size.GetWidth() / 2, size.GetHeight() / 4);
    const wxPoint down = sideBySide ? wxPoint(size.GetWidth() / 4, size.GetHeight() / 2)
                                    : wxPoint(size.GetWidth() / 2, size.GetHeight() * 3 / 4);
    // Counting mouse releases tells when each click has been delivered.
    const guitest::EventCount releases(spin, wxEVT_LEFT_UP);
    guitest::ClickAt(spin, up);
    EXPECT_TRUE(guitest::WaitFor([&] { return edit->GetValue() == 3; }, 30000));
    WaitForArrivals(releases, 1, "the first click up");
    guitest::ClickAt(spin, up);
    WaitForArrivals(releases, 2, "the click up at the maximum");
    EXPECT_EQ(edit->GetValue(), 3);
    EXPECT_EQ(changes, 1);
    for (int i = 0; i < 4; ++i) {
        guitest::ClickAt(spin, down);
        guitest::Pump(80);
    }
    EXPECT_TRUE(guitest::WaitFor([&] { return edit->GetValue() == 0; }, 30000));
    WaitForArrivals(releases, 6, "the clicks down");
    // From 3 the four clicks down give 2, 1 and 0, and the fourth meets the minimum. That is three
    // more changes on top of the one up, with 2 + 4 = 6 releases.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(edit->GetText(), "0");
}

struct FormatCase {
    int minInt, minDec, maxDec;
    double value;
    const char* shown;
};

TEST_F(EditFixture, ShowsTheValueWithItsDigitsButKeepsItExact)
{
    // minInt pads with leading zeros (7 to 007), minDec forces trailing decimals (12 to 12.0), and
    // maxDec rounds (12.345 to 12.35, 12.7 to 13 with none).
    const FormatCase cases[] = {
        {0, 1, 2, 12, "12.0"},
        {0, 1, 2, 12.5, "12.5"},
        {0, 1, 2, 12.345, "12.35"},
        {0, 0, 0, 12.7, "13"},
        {3, 0, 0, 7, "007"},
        {0, 2, 4, 4, "4.00"},
        {0, 0, 4, 0.123456, "0.1235"},
    };
    // The range -1000 to 1000 leaves every value unclamped, so GetValue must return it exactly
    // while only the text is rounded.
    qvEditRange* edit = Make(0, 0, 0, 0, -1000, 1000);
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.shown);
        edit->SetDigits(c.minInt, c.minDec, c.maxDec);
        edit->SetValue(c.value, false);
        EXPECT_EQ(edit->GetText(), c.shown);
        EXPECT_DOUBLE_EQ(edit->GetValue(), c.value);
    }
}

TEST_F(EditFixture, AssignmentsAnnounceOnlyRealChanges)
{
    qvEditRange* edit = Make(0, 0, 2, 5, 0, 10);
    edit->SetValue(7, false);
    guitest::Pump(30);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(edit->GetText(), "7");
    // Setting the stored value again announces nothing, even when asked to.
    edit->SetValue(7, true);
    guitest::Pump(30);
    EXPECT_EQ(changes, 0);
    edit->SetValue(8, true);
    // Queued, not sent: nothing arrives before the queue is handled.
    EXPECT_EQ(changes, 0);
    guitest::Pump(30);
    EXPECT_EQ(changes, 1);
    edit->SetValue(99, true);
    guitest::Pump(30);
    // 99 is clamped to the maximum 10, which is a real change from 8.
    EXPECT_EQ(edit->GetValue(), 10);
    EXPECT_EQ(changes, 2);
    edit->SetValue(-5, true);
    guitest::Pump(30);
    // -5 is clamped to the minimum 0, another change.
    EXPECT_EQ(edit->GetValue(), 0);
    EXPECT_EQ(changes, 3);
}

TEST_F(EditFixture, MinusOneAsFirstValueIsNoChange)
{
    qvEditRange* edit = Make(0, 0, 0, -1, -10, 10);
    // The constructor's value is the stored one, so setting it again is no change, -1 included.
    EXPECT_EQ(edit->GetText(), "-1");
    edit->SetValue(-1, true);
    guitest::Pump(30);
    EXPECT_EQ(changes, 0);
}

struct TypedCase {
    const char* text;
    bool isNumber;
    double value;
};

TEST(EditRangeReadNumber, AcceptsEveryDecimalSeparatorAndRefusesTheRest)
{
    // Point, comma and the Arabic separator are all accepted. Trailing letters, nan, inf and an
    // overflow to infinity are refused.
    const TypedCase cases[] = {
        {"1.5", true, 1.5},
        {"1,5", true, 1.5},
        {"1\xd9\xab" "5", true, 1.5},  // U+066B, the Arabic decimal separator
        {"-0,25", true, -0.25},
        {"42", true, 42},
        {"", false, 0},
        {"abc", false, 0},
        {"1.5x", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"1e999", false, 0},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.text);
        // -7 marks a value left untouched, because a refused text must not write it.
        double value = -7;
        EXPECT_EQ(qvEditRange::ReadNumber(wxString::FromUTF8(c.text), value), c.isNumber);
        EXPECT_DOUBLE_EQ(value, c.isNumber ? c.value : -7);
    }
}

TEST_F(EditFixture, TypingTakesTheNumberAndFocusLossShowsTheStoredValue)
{
    qvEditRange* edit = Make(0, 1, 2, 3, 0, 10);
    auto* other = new wxTextCtrl(frame, wxID_ANY, "", wxPoint(10, 120), wxSize(100, 30));
    ShowAndFocus(edit);
    edit->GetEdit()->SelectAll();
    wxUIActionSimulator sim;
    // Typing replaces the text selected just before.
    sim.Text("1,5");
    EXPECT_TRUE(guitest::WaitFor([&] { return edit->GetValue() == 1.5; }));
    EXPECT_EQ(edit->GetText(), "1,5");  // left as typed until focus leaves
    guitest::Pump(30);
    // Only a lower bound is checked, since typing passes through partial texts on the way to 1,5.
    EXPECT_GE(changes, 1);

    edit->GetEdit()->SetValue(wxString::FromUTF8("2\xd9\xab" "5"));
    guitest::Pump(30);
    EXPECT_DOUBLE_EQ(edit->GetValue(), 2.5);

    // Letters change nothing; out-of-range numbers are clamped.
    edit->GetEdit()->SetValue("abc");
    guitest::Pump(30);
    EXPECT_DOUBLE_EQ(edit->GetValue(), 2.5);
    edit->GetEdit()->SetValue("25");
    guitest::Pump(30);
    EXPECT_DOUBLE_EQ(edit->GetValue(), 10);
    // The value is clamped to 10 while the text keeps what was typed.
    EXPECT_EQ(edit->GetText(), "25");
    edit->GetEdit()->SetValue("x");
    guitest::ClickOn(other);
    // Leaving the field with unreadable text shows the stored 10 in this field's format, with at
    // least one decimal.
    EXPECT_TRUE(guitest::WaitFor([&] { return edit->GetText() == "10.0"; }));
}

TEST_F(EditFixture, EscapeAbandonsTheTypedText)
{
    qvEditRange* edit = Make(0, 0, 0, 3, 0, 10);
    ShowAndFocus(edit);
    // ChangeValue sets the text without a text event, so the stored 3 is untouched until Escape
    // shows it again.
    edit->GetEdit()->ChangeValue("zz");
    wxUIActionSimulator().Char(WXK_ESCAPE);
    EXPECT_TRUE(guitest::WaitFor([&] { return edit->GetText() == "3"; }));
}

TEST_F(EditFixture, SetTextShowsMixedAsEmptyAndReadsNumbers)
{
    qvEditRange* edit = Make(0, 0, 2, 3, 0, 10);
    // An empty text stands for a mixed value: the field shows nothing and keeps its stored value.
    edit->SetText("");
    EXPECT_EQ(edit->GetText(), "");
    EXPECT_DOUBLE_EQ(edit->GetValue(), 3);
    edit->SetText("4,25");
    guitest::Pump(30);
    EXPECT_DOUBLE_EQ(edit->GetValue(), 4.25);
    // Reading 4,25 counts as exactly one change.
    EXPECT_EQ(changes, 1);
}

struct DimensionFormatCase {
    int mode;
    int unit;
    double value;
    const char* shown;
};

TEST_F(EditFixture, DimensionFormatFollowsUnitAndMode)
{
    const DimensionFormatCase cases[] = {
        {2, SU_DPCM, 12.345678, "12.3457"},  // resolutions show four decimals
        {2, SU_DPI, 300, "300"},
        {0, SU_PIXELS, 1234.6, "1235"},
        {0, SU_PERCENT, 50, "50.0"},
        {0, SU_PERCENT, 33.333, "33.33"},
        {1, SU_INCH, 8.5, "8.5"},
        {3, SU_PRINT_PERCENT, 12.5, "12.5"},
        {3, SU_DPI, 72.4, "72"},
    };
    for (const DimensionFormatCase& c : cases) {
        SCOPED_TRACE(c.shown);
        // Each case builds its own field and destroys it, so earlier units leave nothing behind.
        auto* dim = new qvEditDimension(frame, c.mode, 38400, true);
        dim->SetUnit(c.unit, 1000, 100);
        dim->SetRange(0, 1e9);
        dim->SetValue(c.value, false);
        EXPECT_EQ(dim->GetText(), c.shown);
        dim->Destroy();
    }
}

TEST_F(EditFixture, DimensionRangeFollowsTheUnit)
{
    auto* dim = new qvEditDimension(frame, 0, 4000, true);
    EXPECT_EQ(dim->GetUnit(), SU_PIXELS);
    // In pixels the range runs from 1 to 4000, the value passed to the constructor.
    EXPECT_DOUBLE_EQ(dim->GetMinimum(), 1);
    EXPECT_DOUBLE_EQ(dim->GetMaximum(), 4000);

    dim->SetUnit(SU_PERCENT, 1000, 72);
    EXPECT_DOUBLE_EQ(dim->GetMinimum(), 0);
    // For percent of a 1000 reference the maximum is 4000 / 1000 × 100 = 400.
    EXPECT_DOUBLE_EQ(dim->GetMaximum(), 400);
    dim->SetUnit(SU_INCH, 1000, 100);
    // 40 matches 4000 / 100, and millimetres scale that by 25.4.
    EXPECT_DOUBLE_EQ(dim->GetMaximum(), 40);
    dim->SetUnit(SU_MM, 1000, 100);
    EXPECT_DOUBLE_EQ(dim->GetMaximum(), 40 * 25.4);
    dim->SetUnit(SU_DPI, 300, 300);
    EXPECT_DOUBLE_EQ(dim->GetMinimum(), 1);
    // Resolutions get a fixed range of 1 to 1000000 per inch, and that divided by 2.54 per
    // centimetre.
    EXPECT_DOUBLE_EQ(dim->GetMaximum(), 1000000);
    dim->SetUnit(SU_DPCM, 300, 300);
    EXPECT_NEAR(dim->GetMaximum(), 1000000 / 2.54, 1e-6);
    dim->SetUnit(SU_PIXELS, 1000, 72);
    EXPECT_DOUBLE_EQ(dim->GetMaximum(), 4000);

    // No reference yet: relative ranges stay finite.
    dim->SetUnit(SU_PERCENT, 0, 72);
    // A zero reference falls back to the pixel maximum 4000.
    EXPECT_DOUBLE_EQ(dim->GetMaximum(), 4000);

    // Switching the unit neither converts nor announces the value.
    dim->SetValue(300, false);
    guitest::Pump(20);
    changes = 0;
    dim->SetUnit(SU_INCH, 1000, 100);
    guitest::Pump(20);
    EXPECT_EQ(changes, 0);
    EXPECT_DOUBLE_EQ(dim->GetValue(), 300);
}

TEST_F(EditFixture, DimensionFieldIndexFromUnitAndOrientation)
{
    struct Case {
        int unit;
        bool horizontal;
        int field;
    } const cases[] = {
        {SU_PERCENT, true, 0}, {SU_PIXELS, false, 1}, {SU_PRINT_PERCENT, true, 2},
        {SU_POINT, false, 3},  {SU_DPI, true, 4},     {SU_RES_PERCENT, false, 5},
        {SU_NONE, true, 6},
    };
    // Orientation alternates between cases, while the expected index follows the unit alone.
    for (const Case& c : cases) {
        auto* dim = new qvEditDimension(frame, 3, 1000, c.horizontal);
        dim->SetUnit(c.unit, 100, 72);
        EXPECT_EQ(dim->GetFieldIndex(), c.field) << c.unit;
        dim->Destroy();
    }
}

} // namespace
