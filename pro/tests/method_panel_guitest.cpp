// The method panel as the user drives it: it follows the selected jobs,
// writes every edit into each of them, and a method chosen for several
// jobs is one undoable change.

#include <memory>

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "common/filter.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "guitest/guitest.h"
#include "panels/commonvalue.h"
#include "panels/methodbook.h"
#include "panels/methodpage.h"
#include "panels/methodpanel.h"
#include "panels/methodview.h"
#include "panels/presetcombo.h"
#include "panels/settingcontrols.h"
#include "support/germanlocale.h"
#include "support/guijobs.h"
#include "support/methodwindow.h"
#include "support/testenv.h"

namespace {

// Rows of the classic kernels' settings.
const int kUnsharpRow = 0, kIntensityRow = 1, kRadiusRow = 2;

// Opens the method view on the batch in a 420 by 700 window; view, frame and other come from
// MethodWindow, and the tests read the last entry of other->flags as the hint the latest change
// produced.
struct MethodPanelFixture : testing::Test, protest::MethodWindow {
    commontest::ScopedConfigHome home;
    protest::ForwardingInterface interface;
    guijobs::JobBatch jobs;

    void SetUp() override { ASSERT_TRUE(Open(jobs.Batch(), "method", wxSize(420, 700))); }
    void TearDown() override { Close(); }
    FullPanel* Panel() { return view->GetPanel(); }
    txResizeMethodPanel* Page() { return view->GetCurrentPagePanel(); }
    // dynamic_cast gives null when the row holds another kind of control, such as the switch in
    // the unsharp row.
    CommonValue* Number(int row) { return dynamic_cast<CommonValue*>(Page()->GetControl(row)); }
    FilterDoc* Job(const std::string& name, const std::string& key)
    {
        // EXPECT rather than ASSERT: a failed add is reported, but the helper still returns,
        // possibly null.
        FilterDoc* job = jobs.AddJob(name, key);
        EXPECT_NE(job, nullptr);
        return job;
    }
    void Layout()
    {
        // Sizes settle only after the pump, so measurements and clicks come after it.
        frame->Layout();
        guitest::Pump(50);
    }
    // Types into a number field as the user does and leaves it.
    void TypeInto(CommonValue* row, const char* text)
    {
        // A real click moves the focus as the user's would; SelectAll then makes the typed text
        // replace the old value instead of joining it.
        guitest::ClickOn(row->GetEdit()->GetEdit());
        ASSERT_TRUE(guitest::WaitFor(
            [&] { return wxWindow::FindFocus() == row->GetEdit()->GetEdit(); }));
        row->GetEdit()->GetEdit()->SelectAll();
        wxUIActionSimulator().Text(text);
        // Simulated keys arrive through the X server: on a busy machine
        // they can take longer than one short pump.
        ASSERT_TRUE(guitest::WaitFor(
            [&] { return row->GetEdit()->GetEdit()->GetValue() == wxString::FromUTF8(text); }));
        guitest::Pump(100);
    }
};

// Page i of the book must carry the display name of registry method i, and before any job is added
// the default method's page is shown.
TEST_F(MethodPanelFixture, ListsTheTwelveMethodsInRegistryOrder)
{
    txChoicebook* book = Panel()->GetBook();
    ASSERT_EQ(Filter::GetMethodCount(), 12);
    ASSERT_EQ(book->GetPageCount(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(book->GetPageText(static_cast<size_t>(i)), Filter::GetMethod(i)->GetDisplayName());
    EXPECT_TRUE(book->GetChoiceCtrl()->IsShown());
    EXPECT_EQ(book->GetSelection(), Filter::GetDefaultMethodIndex());
    EXPECT_EQ(book->GetId(), kMethodBookId);
    EXPECT_EQ(Panel()->GetPage(3)->GetPresetChooser()->GetId(), kPresetChooserId);
    // The first preset is marked, the two commands follow the presets.
    txPresetCombo* presets = Panel()->GetPage(3)->GetPresetChooser();
    EXPECT_EQ(presets->GetString(0), "With Unsharp masking *");
    EXPECT_EQ(presets->GetString(presets->GetCount() - 1), "Manage Custom Presets...");
}

// No selection disables the panel and shows no page; one job shows its own method's page with the
// settings visible.
TEST_F(MethodPanelFixture, FollowsTheSelectionOfJobs)
{
    FilterDoc* lanczos = Job("a", "lanczos");
    FilterDoc* bicubic = Job("b", "bicubic");
    jobs.Select({});
    EXPECT_FALSE(Panel()->IsEnabled());
    EXPECT_EQ(Panel()->GetBook()->GetSelection(), wxNOT_FOUND);

    jobs.Select({lanczos});
    EXPECT_TRUE(Panel()->IsEnabled());
    EXPECT_EQ(view->GetCurrentPage(), commontest::MethodIndex("lanczos"));
    EXPECT_EQ(Panel()->GetBook()->GetSelection(), commontest::MethodIndex("lanczos"));
    EXPECT_TRUE(Page()->GetSizer()->IsShown(Page()->GetSettingsSizer()));

    // Different methods: no page, but a method can still be chosen.
    jobs.Select({lanczos, bicubic});
    EXPECT_EQ(Panel()->GetBook()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(view->GetCurrentPage(), -1);
    EXPECT_TRUE(Panel()->GetBook()->GetChoiceCtrl()->IsEnabled());
}

TEST_F(MethodPanelFixture, ChoosingLattixMaxForTwoJobsIsOneUndoableChange)
{
    FilterDoc* a = Job("a", "lanczos");
    FilterDoc* b = Job("b", "bicubic");
    // Radius 7 on the first job, so the undo can be seen to bring back the old settings and not
    // just the method code.
    a->GetMethod()->SetValue(kRadiusRow, 7.0f);
    jobs.Select({a, b});
    Layout();
    wxCommandProcessor* undo = jobs.Batch().GetCommandProcessor();
    // Cleared so that the last entry afterwards belongs to this choice.
    other->flags.clear();

    // The user picks the first method of the list with the keyboard.
    wxChoice* choice = Panel()->GetBook()->GetChoiceCtrl();
    choice->SetFocus();
    wxUIActionSimulator sim;
    ASSERT_TRUE(guitest::WaitFor([&] { return wxWindow::FindFocus() == choice; }));
    sim.Char(WXK_HOME);
    ASSERT_TRUE(guitest::WaitFor(
        [&] { return a->GetMethod()->GetCode() == MethodCode("ltmx"); }));
    guitest::Pump(50);

    EXPECT_EQ(b->GetMethod()->GetCode(), MethodCode("ltmx"));
    // The chosen method reaches both jobs with equal settings, even though their earlier methods
    // differed.
    EXPECT_TRUE(a->GetMethod()->EqualValues(*b->GetMethod()));
    EXPECT_EQ(view->GetCurrentPage(), commontest::MethodIndex("lattixmax"));
    EXPECT_TRUE(jobs.Batch().IsModified());
    ASSERT_FALSE(other->flags.empty());
    EXPECT_EQ(other->flags.back(), 0x20008);
    // One command covers both jobs: a single Undo must restore each job's own method and values.
    ASSERT_EQ(undo->GetCommands().GetCount(), 1u);

    undo->Undo();
    guitest::Pump(50);
    EXPECT_EQ(a->GetMethod()->GetCode(), MethodCode("lanc"));
    EXPECT_FLOAT_EQ(a->GetMethod()->GetSettingValue(kRadiusRow), 7.0f);
    EXPECT_EQ(b->GetMethod()->GetCode(), MethodCode("bicu"));
    // After Undo the jobs differ again, so the book goes back to showing no page.
    EXPECT_EQ(Panel()->GetBook()->GetSelection(), wxNOT_FOUND);
    undo->Redo();
    EXPECT_EQ(a->GetMethod()->GetCode(), MethodCode("ltmx"));
    EXPECT_EQ(b->GetMethod()->GetCode(), MethodCode("ltmx"));
    guitest::SaveShot(guitest::Screenshot(frame), "lattix_max_for_two_jobs");
}

// Radius 6 typed into the panel is what a job created later starts with, through the interface
// services.
TEST_F(MethodPanelFixture, ShownMethodSettingsGoToNewJobs)
{
    FilterDoc* a = Job("a", "lanczos");
    jobs.Select({a});
    TypeInto(Number(kRadiusRow), "6");
    ASSERT_FLOAT_EQ(a->GetMethod()->GetSettingValue(kRadiusRow), 6.0f);
    // A new job asks the engine, which asks the installed interface.
    FilterDoc* added = jobs.AddJob("c", "lanczos");
    ASSERT_NE(added, nullptr);
    std::unique_ptr<txMethodSettings> shown(GetInterfaceServices()->GetMethodViewSettings());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetMethodId(), a->GetMethod()->GetMethodId());
    EXPECT_FLOAT_EQ(shown->GetSettingValue(kRadiusRow), 6.0f);
    guijobs::WritePicture(jobs.Path("d.png"), 20, 20);
    // Created with an empty second argument, the fresh job is expected to take the shown method
    // "lanc" and radius 6.
    FilterDoc* fresh = jobs.Batch().CreateJob(wxString::FromUTF8(jobs.Path("d.png")), "");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetMethod()->GetCode(), MethodCode("lanc"));
    EXPECT_FLOAT_EQ(fresh->GetMethod()->GetSettingValue(kRadiusRow), 6.0f);
    jobs.Batch().AddJob(fresh, false);
}

TEST_F(MethodPanelFixture, EditsGoIntoEverySelectedJobAndMixedValuesShowEmpty)
{
    FilterDoc* a = Job("a", "lanczos");
    FilterDoc* b = Job("b", "lanczos");
    a->GetMethod()->SetValue(kRadiusRow, 3.0f);
    b->GetMethod()->SetValue(kRadiusRow, 8.0f);
    jobs.Select({a, b});
    Layout();
    CommonValue* radius = Number(kRadiusRow);
    // Radii 3 and 8 differ, so the row shows the mixed state: empty text and a disabled slider,
    // and the view's settings mark it mixed too.
    EXPECT_EQ(radius->GetState(), kSettingMixed);
    EXPECT_EQ(radius->GetEdit()->GetText(), "");
    EXPECT_FALSE(radius->GetSlider()->IsEnabled());
    std::unique_ptr<txMethodSettings> shown(view->GetMethodSettings());
    EXPECT_EQ(shown->GetSettingState(kRadiusRow), kSettingMixed);

    // Typing turns the row on and writes it into both; the other rows stay
    // each job's own.
    a->GetMethod()->SetValue(kIntensityRow, 2.0f);
    b->GetMethod()->SetValue(kIntensityRow, 4.0f);
    // The radius range 0 to 10 maps onto slider positions 0 to 100, so 2.5 lands on position 25;
    // both jobs get 2.5, while intensities 2 and 4 stay apart.
    TypeInto(radius, "2,5");
    EXPECT_EQ(radius->GetState(), kSettingOn);
    EXPECT_TRUE(radius->GetSlider()->IsEnabled());
    EXPECT_EQ(radius->GetSlider()->GetValue(), 25);
    EXPECT_FLOAT_EQ(a->GetMethod()->GetSettingValue(kRadiusRow), 2.5f);
    EXPECT_FLOAT_EQ(b->GetMethod()->GetSettingValue(kRadiusRow), 2.5f);
    EXPECT_FLOAT_EQ(a->GetMethod()->GetSettingValue(kIntensityRow), 2.0f);
    EXPECT_FLOAT_EQ(b->GetMethod()->GetSettingValue(kIntensityRow), 4.0f);
    ASSERT_FALSE(other->flags.empty());
    // A value edit is expected to send HINT_METHOD as its last hint.
    EXPECT_EQ(other->flags.back(), HINT_METHOD);
}

// Keyboard steps move the slider one position at a time: Home goes to 0, and 37 Right presses
// reach 37, which is 37/100 of the 0..10 range, so 3.7.
TEST_F(MethodPanelFixture, SliderPositionGivesTheValueOverTheRowsRange)
{
    FilterDoc* a = Job("a", "lanczos");
    jobs.Select({a});
    Layout();
    CommonValue* radius = Number(kRadiusRow);  // 0 .. 10
    wxSlider* slider = radius->GetSlider();
    // Clicked until it takes the focus, since the arrow keys only reach a focused slider.
    ASSERT_TRUE(guitest::ClickUntil(slider, [&] { return wxWindow::FindFocus() == slider; }, "click the slider"));
    wxUIActionSimulator sim;
    sim.Char(WXK_HOME);
    ASSERT_TRUE(guitest::WaitFor([&] { return slider->GetValue() == 0; }));
    for (int i = 0; i < 37; ++i)
        sim.Char(WXK_RIGHT);
    ASSERT_TRUE(guitest::WaitFor([&] { return slider->GetValue() == 37; }));
    ASSERT_TRUE(guitest::WaitFor(
        [&] { return std::abs(a->GetMethod()->GetSettingValue(kRadiusRow) - 3.7f) < 1e-6f; }));
    EXPECT_NEAR(radius->GetEdit()->GetValue(), 3.7, 1e-9);
}

// Tick spacing in slider positions: 0..5 gets one every 20 and 0..10 every 10, one per whole unit;
// 0..30, 0..100 and the empty 0..0 stay at 5, and 0..0.5 gets 100.
TEST(MethodSettingSlider, TicksAndScaleFollowTheRange)
{
    EXPECT_EQ(CommonValue::TickFrequency(0, 5), 20);
    EXPECT_EQ(CommonValue::TickFrequency(0, 10), 10);
    EXPECT_EQ(CommonValue::TickFrequency(0, 100), 5);
    EXPECT_EQ(CommonValue::TickFrequency(0, 30), 5);
    EXPECT_EQ(CommonValue::TickFrequency(0, 0), 5);
    EXPECT_EQ(CommonValue::TickFrequency(0, 0.5), 100);
}

// One row range, a slider position, and the value that position must give.
struct SliderCase {
    float minimum, maximum;
    int position;
    double value;
};

TEST_F(MethodPanelFixture, SliderScaleHonoursMinimumAndEmptyRanges)
{
    static const FilterSettingInfo row = {1, "Test", FSI_PARAMETER, 0, 0, 0, L"t", L"test"};
    // Every case fits value = minimum + position × (maximum − minimum) / 100; for 10..20, position
    // 50 gives 10 + 50 × 10 / 100 = 15, and an empty range gives its minimum for any position.
    const SliderCase cases[] = {
        {0, 10, 37, 3.7}, {0, 5, 50, 2.5}, {10, 20, 50, 15}, {10, 20, 0, 10},
        {-1, 1, 100, 1},  {0, 0, 50, 0},   {3, 3, 100, 3},
    };
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum);
        // The same row description serves every case; each control's range comes from the two
        // arguments after the label.
        CommonValue control(Panel(), &row, "Test:", c.minimum, c.maximum);
        EXPECT_NEAR(control.PositionToValue(c.position), c.value, 1e-9);
        // On an empty range every position gives the minimum, so no single position can be
        // recovered from the value and the round trip is skipped.
        if (c.maximum > c.minimum)
            EXPECT_EQ(control.ValueToPosition(c.value), c.position);
        // A row without range is still a working control.
        control.Set(kSettingOn, c.minimum);
        // Set to the minimum, the slider sits at position 0 even when the range is empty.
        EXPECT_EQ(control.GetSlider()->GetValue(), 0);
        // Moving the slider by code must still carry the position's value into the edit and into
        // the control's value.
        control.OnSliderMoved(c.position);
        guitest::Pump(20);
        EXPECT_NEAR(control.GetEdit()->GetValue(), c.value, 1e-6);
        EXPECT_NEAR(control.GetValue(), c.value, 1e-6);
    }
}

TEST_F(MethodPanelFixture, SwitchDisablesItsGroupAndGivesTheShownValuesBack)
{
    FilterDoc* a = Job("a", "lanczos");
    FilterDoc* b = Job("b", "lanczos");
    b->GetMethod()->SetValue(kRadiusRow, 9.0f);
    jobs.Select({a, b});
    Layout();
    // The unsharp row holds a switch, not a number field; it starts checked for two lanczos jobs
    // that differ only in radius.
    auto* sw = dynamic_cast<CheckedDelimiterContainer*>(Page()->GetControl(kUnsharpRow));
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->GetCheckBox()->Get3StateValue(), wxCHK_CHECKED);

    // Clicked until the first job's switch state reads 0; turning it off also turns off intensity
    // and radius in both jobs, and empties and disables their fields.
    ASSERT_TRUE(guitest::ClickUntil(sw->GetCheckBox(), [&] { return a->GetMethod()->GetSettingState(kUnsharpRow) == 0; }, "click CheckBox"));
    for (FilterDoc* job : {a, b}) {
        EXPECT_EQ(job->GetMethod()->GetSettingState(kIntensityRow), 0);
        EXPECT_EQ(job->GetMethod()->GetSettingState(kRadiusRow), 0);
    }
    EXPECT_FALSE(Number(kIntensityRow)->GetEdit()->IsEnabled());
    EXPECT_EQ(Number(kIntensityRow)->GetEdit()->GetText(), "");
    EXPECT_FALSE(Number(kRadiusRow)->GetSlider()->IsEnabled());
    // Off equals the built-in "Without Unsharp masking".
    EXPECT_EQ(Page()->GetPresetChooser()->GetSelection(), 1);

    ASSERT_TRUE(guitest::ClickUntil(sw->GetCheckBox(), [&] { return a->GetMethod()->GetSettingState(kUnsharpRow) == 1; }, "click CheckBox"));
    // Both jobs take the values shown, which are the first job's.
    EXPECT_EQ(b->GetMethod()->GetSettingState(kRadiusRow), 1);
    EXPECT_FLOAT_EQ(b->GetMethod()->GetSettingValue(kRadiusRow),
                    a->GetMethod()->GetSettingValue(kRadiusRow));
    EXPECT_TRUE(Number(kRadiusRow)->GetEdit()->IsEnabled());
}

// Chooser index 0 is the default preset; values that match no preset select Custom-made, the last
// preset entry, and values that match one select it again.
TEST_F(MethodPanelFixture, ChooserFollowsTheValuesAndCustomMadeKeepsTheEdit)
{
    FilterDoc* a = Job("a", "lanczos");
    jobs.Select({a});
    Layout();
    txPresetCombo* chooser = Page()->GetPresetChooser();
    EXPECT_EQ(chooser->GetSelection(), 0);
    TypeInto(Number(kIntensityRow), "2");
    const int customMade = chooser->GetPresetEntryCount() - 1;
    EXPECT_EQ(chooser->GetSelection(), customMade);
    // Intensity 1 equals preset 0's value, as ApplyPreset(0) shows below, so the chooser returns
    // to index 0.
    TypeInto(Number(kIntensityRow), "1");
    EXPECT_EQ(chooser->GetSelection(), 0);
    TypeInto(Number(kIntensityRow), "3.5");
    EXPECT_EQ(chooser->GetSelection(), customMade);

    // Another preset, then "Custom-made" again brings the edit back.
    view->ApplyPreset(0);
    EXPECT_FLOAT_EQ(a->GetMethod()->GetSettingValue(kIntensityRow), 1.0f);
    // Custom-made keeps the last hand-made values, so choosing it again restores intensity 3.5.
    view->ApplyPreset(customMade);
    EXPECT_FLOAT_EQ(a->GetMethod()->GetSettingValue(kIntensityRow), 3.5f);
    EXPECT_EQ(Number(kIntensityRow)->GetEdit()->GetValue(), 3.5);
}

// Showing a job's page must not write the panel's earlier values back into that job: b's command
// line and the empty undo history show that nothing was written.
TEST_F(MethodPanelFixture, ShowingAnotherJobsMethodNeverChangesThatJob)
{
    FilterDoc* a = Job("a", "lanczos");
    FilterDoc* b = Job("b", "lattixmax");
    b->GetMethod()->SetValue(4, 77.0f);
    // Row 4 of b is set to 77, so any write-back would show in the command line.
    const wxString before = b->GetMethod()->FormatCommandLine(false);
    jobs.Select({a});
    // Another view selects b and tells the views, naming itself as sender.
    auto list = std::make_unique<basalt::DynList<FilterDoc>>();
    list->Add(b);
    jobs.Batch().SetSelectedDocs(list.release());
    txUpdateViewHint hint(HINT_EVERYTHING, other);
    jobs.Batch().UpdateAllViews(other, &hint);
    guitest::Pump(30);
    EXPECT_EQ(view->GetCurrentPage(), commontest::MethodIndex("lattixmax"));
    EXPECT_EQ(b->GetMethod()->FormatCommandLine(false), before);
    EXPECT_EQ(jobs.Batch().GetCommandProcessor()->GetCommands().GetCount(), 0u);
}

TEST_F(MethodPanelFixture, DecimalCommaNeverReachesTheJobsCommandLine)
{
    FilterDoc* a = Job("a", "lanczos");
    jobs.Select({a});
    Layout();
    // While GermanNumbers lives, each typed form (comma, point or U+066B) must still store 1.5 and
    // put "1.5", never "1,5", on the job's command line.
    GermanNumbers german;
    for (const char* typed : {"1,5", "1.5", "1\xd9\xab" "5"}) {
        SCOPED_TRACE(typed);
        // Typing 3 first makes each case a real change from the previous case's 1.5.
        TypeInto(Number(kIntensityRow), "3");
        // The simulator types ASCII only: the separator U+066B is pasted.
        Number(kIntensityRow)->GetEdit()->GetEdit()->SetValue(wxString::FromUTF8(typed));
        guitest::Pump(100);
        EXPECT_FLOAT_EQ(a->GetMethod()->GetSettingValue(kIntensityRow), 1.5f);
        const wxString line = a->BuildCommandLine();
        EXPECT_NE(line.Find("1.5"), wxNOT_FOUND) << line;
        EXPECT_EQ(line.Find("1,5"), wxNOT_FOUND) << line;
    }
}

TEST_F(MethodPanelFixture, NeverNarrowerWhenTheMethodChanges)
{
    FilterDoc* a = Job("a", "lattixmax");
    // Switching from the lattixmax page to the nn page must not shrink the book's best width, so
    // the side column keeps its width.
    FilterDoc* b = Job("b", "nn");
    jobs.Select({a});
    Layout();
    const int wide = Panel()->GetBook()->GetBestSize().GetWidth();
    jobs.Select({b});
    Layout();
    EXPECT_GE(Panel()->GetBook()->GetBestSize().GetWidth(), wide);
    guitest::SaveShot(guitest::Screenshot(frame), "nearest_neighbour_page");
}

} // namespace
