// The "Manage Custom Presets" dialog as the user drives it: renaming in
// place (refusing empty names, names taken and built-in names), deleting,
// the buttons that follow the selection, and what the next start of the
// program reads back.

#include <gtest/gtest.h>

#include <wx/settings.h>

#include "common/filter.h"
#include "common/filterdoc.h"
#include "panels/managelist.h"
#include "panels/managepresets.h"
#include "panels/methodpage.h"
#include "panels/presetcombo.h"
#include "panels/presetnames.h"
#include "support/pickchoice.h"
#include "support/presetframe.h"

namespace {

using presettest::ScriptedDialogs;

// Index of the value row that AddPresets gives a different value for each preset, so the presets
// can be told apart and one preset's value can be compared after a restart.
const int kIntensityRow = 1;

// Fixture for the custom-preset dialog on the Lanczos method; the base fixture provides `ui` and
// the `dialog` pointer that Open fills in.
struct ManagePresetsTest : presettest::ManageDialogTest<txManageCustomPresetsDialog> {
    Filter* Lanczos() { return Filter::GetMethod(commontest::MethodIndex("lanczos")); }
    // User's presets as the chooser's "Add Custom Preset..." stores them.
    void AddPresets(const std::vector<std::string>& names)
    {
        // The value rises by 0.25 for each name: {"Alpha", "Beta", "Gamma"} get 0.5, 0.75 and 1.0,
        // so no two test presets hold the same values.
        float intensity = 0.5f;
        for (const std::string& name : names) {
            auto* preset = new txMethodPreset(Lanczos()->GetMethodId(), name.c_str());
            // Every row starts as a copy of the method's first preset, so the presets differ only
            // in the one row set below.
            const txMethodPreset* first = Lanczos()->GetPresetAt(0);
            for (int i = 0; i < preset->GetValueCount(); ++i)
                preset->SetSettingValue(i, *first->GetValueAt(i));
            preset->SetValue(kIntensityRow, intensity);
            intensity += 0.25f;
            // Adding puts the preset in the method's list that the dialog reads; saving writes it
            // to the stored settings that the restart and `ui->Settings()` checks read.
            Lanczos()->AddCustomPreset(preset);
            Lanczos()->SaveCustomPreset(preset);
        }
    }
    std::vector<std::string> CustomNames() { return presettest::CustomPresetNames(Lanczos()); }
    std::vector<std::string> Listed() { return presettest::ListedNames(dialog); }
    void Open()
    {
        // Built and shown directly rather than run modally, so the test keeps control and can
        // click inside the dialog.
        dialog = new txManageCustomPresetsDialog(Lanczos());
        dialog->Populate();
        dialog->SetSize(wxSize(360, 260));
        dialog->Show();
        // Selection and clicks only take effect once the window is on screen, so the test waits
        // for that before driving it.
        ASSERT_TRUE(guitest::WaitFor([&] { return dialog->IsShownOnScreen(); }));
        guitest::Pump(100);
    }
    void SelectEntry(int entry) { ASSERT_TRUE(presettest::SelectEntry(dialog, entry)); }
    void RenameTo(const char* text) { ASSERT_TRUE(presettest::RenameTo(dialog, text)); }
};

// Drives the real command path from the method page's chooser instead of building the dialog in
// the test.
TEST_F(ManagePresetsTest, TheChoosersCommandShowsOnlyTheUsersPresets)
{
    AddPresets({"Mine", "Yours"});
    FilterDoc* job = ui->Job("a", "lanczos");
    ui->Select({job});
    txResizeMethodPanel* page = ui->view->GetCurrentPagePanel();
    txPresetCombo* chooser = page->GetPresetChooser();
    chooser->FillPresets(Lanczos());
    std::vector<wxString> listed;
    wxString title;
    bool moveShown = true;
    // The driver answers whatever dialog comes up. It records the manage dialog's title,
    // move-button visibility and rows, then closes it with OK; any other dialog is cancelled.
    guitest::DialogDriver answer([&](wxDialog& shown) {
        auto* manage = dynamic_cast<txManageCustomPresetsDialog*>(&shown);
        if (!manage)
            return wxID_CANCEL;
        title = manage->GetTitle();
        // `moveShown` starts true, so the check below also fails if the callback never ran.
        moveShown = manage->GetMoveUpButton()->IsShown() || manage->GetMoveDownButton()->IsShown();
        for (int i = 0; i < manage->GetList()->GetItemCount(); ++i)
            listed.push_back(manage->GetList()->GetItemText(i));
        return wxID_OK;
    });
    // The chooser's last entry is the command that opens the manage dialog.
    protest::PickChoice(chooser, static_cast<int>(chooser->GetCount()) - 1);
    guitest::Pump(20);
    EXPECT_EQ(title, "Manage Custom Presets");
    EXPECT_EQ(listed, (std::vector<wxString>{"Mine", "Yours"}));
    EXPECT_FALSE(moveShown);
    // The chooser shows the job's preset again.
    EXPECT_EQ(chooser->GetSelection(), 0);
}

TEST_F(ManagePresetsTest, RenamedAndDeletedPresetsStaySoAfterARestart)
{
    AddPresets({"Alpha", "Beta", "Gamma"});
    Open();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    SelectEntry(1);
    // The surrounding spaces must be trimmed, so the stored name is "Bravo".
    RenameTo("  Bravo  ");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Alpha", "Bravo", "Gamma"}));
    EXPECT_EQ(CustomNames(), (std::vector<std::string>{"Alpha", "Bravo", "Gamma"}));
    // A rename replaces the stored entry; the old name must not remain anywhere in the settings
    // text.
    EXPECT_EQ(ui->Settings().find("Beta"), std::string::npos) << ui->Settings();

    // Deleting the last entry selects the new last one.
    SelectEntry(2);
    ASSERT_TRUE(guitest::ClickUntilReleased(dialog->GetDeleteButton(), "click Delete"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_EQ(dialog->GetSelectedPosition(), 1);
    EXPECT_EQ(dialog->GetList()->GetItemState(1, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);
    EXPECT_EQ(CustomNames(), (std::vector<std::string>{"Alpha", "Bravo"}));
    // Bravo keeps Beta's value, 0.75 from AddPresets, and the restart must bring back that same
    // value.
    const float bravo = Lanczos()->FindPreset("Bravo", false)->GetSettingValue(kIntensityRow);

    // The dialog is destroyed and the frame closed before the restart, so everything checked
    // afterwards can only come from what was stored.
    dialog->Destroy();
    dialog = nullptr;
    ui->Close();
    presettest::RestartEngine();
    EXPECT_EQ(CustomNames(), (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_FLOAT_EQ(Lanczos()->FindPreset("Bravo", false)->GetSettingValue(kIntensityRow), bravo);
}

TEST_F(ManagePresetsTest, NamesTakenEmptyOrBuiltInAreRefusedAndTheLabelStays)
{
    AddPresets({"Alpha", "Beta"});
    Open();
    SelectEntry(0);
    // A snapshot of the settings; none of the refused renames below may change them.
    const std::string stored = ui->Settings();
    // Empty names, blank names and names of other custom presets are refused without a message
    // box, because no box is scripted here.
    for (const char* name : {"", "   ", "Alpha", "Beta"}) {
        RenameTo(name);
        EXPECT_EQ(Listed(), (std::vector<std::string>{"Alpha", "Beta"})) << name;
    }
    // A built-in preset's name, in any letter case, with a message.
    for (const char* name : {"With Unsharp masking", "without UNSHARP masking", "Custom-made"}) {
        // Scripts one message box answered with OK and collects its text, so each built-in name
        // must produce exactly one message.
        ScriptedDialogs boxes({{"", wxID_OK}});
        RenameTo(name);
        ASSERT_EQ(boxes.messages.size(), 1u) << name;
        EXPECT_EQ(boxes.messages[0],
                  wxString::Format("Preset '%s' already exists and can't be overwritten.", name));
        EXPECT_EQ(Listed(), (std::vector<std::string>{"Alpha", "Beta"})) << name;
    }
    EXPECT_EQ(CustomNames(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(ui->Settings(), stored);
}

TEST_F(ManagePresetsTest, DeletingTheOnlyEntryLeavesEveryActionDisabled)
{
    AddPresets({"Only"});
    Open();
    EXPECT_FALSE(dialog->GetMoveUpButton()->IsShown());
    EXPECT_TRUE(dialog->GetRenameButton()->IsEnabled());
    ASSERT_TRUE(guitest::ClickUntilReleased(dialog->GetDeleteButton(), "click Delete"));
    EXPECT_EQ(dialog->GetList()->GetItemCount(), 0);
    EXPECT_FALSE(dialog->GetRenameButton()->IsEnabled());
    EXPECT_FALSE(dialog->GetDeleteButton()->IsEnabled());
    EXPECT_FALSE(dialog->GetMoveUpButton()->IsEnabled());
    EXPECT_FALSE(dialog->GetMoveDownButton()->IsEnabled());
    EXPECT_TRUE(CustomNames().empty());
    EXPECT_EQ(ui->Settings().find("Only"), std::string::npos);
}

TEST_F(ManagePresetsTest, TheColumnSpansTheListAfterEveryResize)
{
    AddPresets({"Alpha", "Beta"});
    Open();
    // The dialog grows, then shrinks, then grows again, so the column must follow the list in both
    // directions.
    for (const wxSize size : {wxSize(420, 300), wxSize(300, 240), wxSize(520, 320)}) {
        dialog->SetSize(size);
        guitest::Pump(100);
        txListCtrlAutoSizeCol* list = dialog->GetList();
        // The single column must fill the list's client width exactly, with no gap and no
        // horizontal overflow.
        EXPECT_EQ(list->GetColumnWidth(0), list->GetClientSize().GetWidth());
    }
    guitest::SaveShot(guitest::Screenshot(dialog, false), "manage_presets");
}

} // namespace
