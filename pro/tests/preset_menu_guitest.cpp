// The "..." button's preset menu: the selected jobs' method on top with the
// matching preset checked, every other method in a submenu, and a choice
// that gives every selected job method and preset in one undoable step.

#include <gtest/gtest.h>

#include <wx/menu.h>

#include "common/filter.h"
#include "common/filterdoc.h"
#include "support/presetframe.h"

namespace {

// The same value row as in the manage tests; changing it makes a job's values match no preset.
const int kIntensityRow = 1;

// `menu` owns the last menu built, so each Open deletes the previous menu before building a new
// one.
struct PresetMenuTest : testing::Test {
    std::unique_ptr<presettest::MethodFrame> ui;
    std::unique_ptr<wxMenu> menu;

    void SetUp() override { ui = std::make_unique<presettest::MethodFrame>(); }
    FullPanel* Panel() { return ui->view->GetPanel(); }
    wxMenu* Open()
    {
        menu.reset(Panel()->BuildPresetMenu());
        return menu.get();
    }
    std::vector<wxString> Texts(wxMenu* m)
    {
        std::vector<wxString> texts;
        for (wxMenuItem* item : m->GetMenuItems())
            texts.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
        return texts;
    }
    wxMenuItem* ItemNamed(wxMenu* m, const wxString& text)
    {
        for (wxMenuItem* item : m->GetMenuItems())
            if (item->GetItemLabelText() == text)
                return item;
        return nullptr;
    }
    // Sends the menu event that a click on the item would send, from its owning menu, so submenu
    // items reach the same handlers as a real choice.
    void Pick(wxMenu* owner, wxMenuItem* item)
    {
        wxCommandEvent event(wxEVT_MENU, item->GetId());
        event.SetEventObject(owner);
        owner->ProcessEvent(event);
        guitest::Pump(20);
    }
};

TEST_F(PresetMenuTest, OneJobShowsItsMethodOnTopWithItsPresetChecked)
{
    FilterDoc* job = ui->Job("a", "lanczos");
    ui->Select({job});
    wxMenu* m = Open();
    const std::vector<wxString> texts = Texts(m);
    // The first five items are the title, a separator, the two Lanczos presets and a last slot
    // that is a separator here. Each item after them is one other method.
    ASSERT_GE(texts.size(), 5u + 11u);
    EXPECT_EQ(texts[0], "Lanczos Presets:");
    // The title line is a label only and can't be chosen.
    EXPECT_FALSE(m->FindItemByPosition(0)->IsEnabled());
    EXPECT_EQ(texts[1], "-");
    EXPECT_EQ(texts[2], "With Unsharp masking");
    EXPECT_EQ(texts[3], "Without Unsharp masking");
    EXPECT_EQ(texts[4], "-");
    EXPECT_TRUE(m->FindItemByPosition(2)->IsChecked());
    EXPECT_FALSE(m->FindItemByPosition(3)->IsChecked());
    // Every other method in registry order, in a submenu of its own.
    ASSERT_EQ(texts.size(), 5u + 11u);
    size_t at = 5;
    for (int i = 0; i < Filter::GetMethodCount(); ++i) {
        if (Filter::GetMethod(i)->GetKey() == "lanczos")
            continue;
        EXPECT_EQ(texts[at], Filter::GetMethod(i)->GetDisplayName());
        EXPECT_TRUE(m->FindItemByPosition(at)->IsSubMenu());
        ++at;
    }

    // Values of no preset: "Custom-made" is listed and checked.
    job->GetMethod()->SetValue(kIntensityRow, 0.3f);
    m = Open();
    EXPECT_EQ(Texts(m)[4], "Custom-made");
    EXPECT_TRUE(m->FindItemByPosition(4)->IsChecked());
}

TEST_F(PresetMenuTest, JobsOfOneMethodWithDifferentValuesGetPlainItemsWithoutCustomMade)
{
    FilterDoc* first = ui->Job("a", "lanczos");
    FilterDoc* second = ui->Job("b", "lanczos");
    second->GetMethod()->SetValue(kIntensityRow, 0.3f);
    ui->Select({first, second});
    wxMenu* m = Open();
    const std::vector<wxString> texts = Texts(m);
    EXPECT_EQ(texts[0], "Lanczos Presets:");
    EXPECT_EQ(texts[2], "With Unsharp masking");
    EXPECT_EQ(texts[3], "Without Unsharp masking");
    EXPECT_EQ(texts[4], "-");
    // With values that differ between jobs, no preset can be marked as current, so the items
    // aren't even checkable.
    EXPECT_FALSE(m->FindItemByPosition(2)->IsCheckable());
    EXPECT_EQ(ItemNamed(m, "Custom-made"), nullptr);
}

TEST_F(PresetMenuTest, JobsOfDifferentMethodsGetEveryMethodAndOneChoiceForAllAsOneStep)
{
    FilterDoc* first = ui->Job("a", "lanczos");
    FilterDoc* second = ui->Job("b", "bicubic");
    ui->Select({first, second});
    wxMenu* m = Open();
    const std::vector<wxString> texts = Texts(m);
    // With mixed methods there is no title or top preset list: the top level holds one submenu per
    // method, in registry order.
    ASSERT_EQ(texts.size(), static_cast<size_t>(Filter::GetMethodCount()));
    EXPECT_EQ(texts[0], Filter::GetMethod(0)->GetDisplayName());

    wxMenuItem* lattix = ItemNamed(m, Filter::GetMethod(commontest::MethodIndex("lattix"))->GetDisplayName());
    ASSERT_NE(lattix, nullptr);
    wxMenu* submenu = lattix->GetSubMenu();
    EXPECT_EQ(ItemNamed(submenu, "Custom-made"), nullptr);
    wxMenuItem* text = ItemNamed(submenu, "Text");
    ASSERT_NE(text, nullptr);
    // The flags are cleared first, so `back()` below can only come from this one choice.
    ui->other->flags.clear();
    Pick(submenu, text);
    const Filter* method = Filter::GetMethod(commontest::MethodIndex("lattix"));
    const txMethodPreset* preset = method->FindPreset("Text", false);
    for (FilterDoc* job : {first, second}) {
        EXPECT_EQ(job->GetMethod()->GetKey(), "lattix");
        EXPECT_TRUE(preset->EqualValues(*job->GetMethod()));
    }
    ASSERT_FALSE(ui->other->flags.empty());
    EXPECT_EQ(ui->other->flags.back(), 0x20008);
    // The method's default preset stays.
    EXPECT_NE(method->GetDefaultPresetName(), "Text");

    wxCommandProcessor* commands = ui->jobs->Batch().GetCommandProcessor();
    // A single Undo restores both jobs' methods and leaves nothing else to undo, which shows the
    // choice was recorded as one step.
    commands->Undo();
    EXPECT_EQ(first->GetMethod()->GetKey(), "lanczos");
    EXPECT_EQ(second->GetMethod()->GetKey(), "bicubic");
    EXPECT_FALSE(commands->CanUndo());
}

TEST_F(PresetMenuTest, TheButtonPopsTheMenuUpAndItsItemIsApplied)
{
    FilterDoc* job = ui->Job("a", "lanczos");
    ui->Select({job});
    // Opens the real popup from the button and picks with the keyboard; the test expects this
    // sequence to choose "Without Unsharp masking".
    const wxImage shot = presettest::ClickAndPickFromPopup(Panel()->GetPresetMenuButton(),
                                                           {WXK_DOWN, WXK_DOWN, WXK_RETURN});
    const txMethodPreset* without =
        Filter::GetMethod(commontest::MethodIndex("lanczos"))->FindPreset("Without Unsharp masking", false);
    // Waits because the choice can be applied only after the popup's own loop has returned.
    EXPECT_TRUE(guitest::WaitFor([&] { return without->EqualValues(*job->GetMethod()); }));
    guitest::SaveShot(shot, "preset_menu");
}

} // namespace
