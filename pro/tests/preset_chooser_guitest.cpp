// The preset chooser of a method page as the user drives it: its entries,
// saving the job's values as a custom preset (new, over a preset of the
// user's, refused over a built-in one), the names users type, and what the
// next start of the program reads back.

#include <gtest/gtest.h>

#include "common/filter.h"
#include "common/filterdoc.h"
#include "panels/methodpage.h"
#include "panels/presetcombo.h"
#include "panels/presetnames.h"
#include "support/pickchoice.h"
#include "support/presetframe.h"

namespace {

using presettest::Answer;
using presettest::PresetNames;
using presettest::ScriptedDialogs;

// Rows of the classic kernels' settings.
const int kIntensityRow = 1;

struct PresetChooserTest : testing::Test {
    std::unique_ptr<presettest::MethodFrame> ui;
    FilterDoc* job = nullptr;

    void SetUp() override
    {
        ui = std::make_unique<presettest::MethodFrame>();
        job = ui->Job("a", "lanczos");
        ASSERT_NE(job, nullptr);
        ui->Select({job});
    }
    Filter* Lanczos() { return Filter::GetMethod(commontest::MethodIndex("lanczos")); }
    txResizeMethodPanel* Page() { return ui->view->GetCurrentPagePanel(); }
    txPresetCombo* Chooser() { return Page()->GetPresetChooser(); }
    // Picks an entry of the chooser as the user does.
    void Choose(int entry)
    {
        protest::PickChoice(Chooser(), entry);
        guitest::Pump(20);
    }
    void AddCustomPreset() { Choose(Chooser()->GetPresetEntryCount()); }
    // The job's values edited by hand, as the panel writes them.
    void SetIntensity(float value)
    {
        job->GetMethod()->SetValue(kIntensityRow, value);
        ui->view->UpdateFromJobs(nullptr);
    }
    std::vector<std::string> CustomNames() { return presettest::CustomPresetNames(Lanczos()); }
    // Starts the program again on the same settings folder.
    void Restart()
    {
        ui->Close();
        presettest::RestartEngine();
    }
};

TEST_F(PresetChooserTest, EntriesAreTheEnabledPresetsTheFirstMarkedThenTheTwoCommands)
{
    txPresetCombo* chooser = Chooser();
    basalt::DynList<txMethodPreset> enabled;
    Lanczos()->GetEnabledPresets(enabled);
    ASSERT_EQ(chooser->GetPresetEntryCount(), static_cast<int>(enabled.Count()));
    ASSERT_EQ(chooser->GetCount(), enabled.Count() + 2);
    EXPECT_EQ(chooser->GetString(0), enabled[0]->GetDisplayName() + " *");
    for (unsigned i = 1; i < enabled.Count(); ++i)
        EXPECT_EQ(chooser->GetString(i), enabled[i]->GetDisplayName());
    EXPECT_EQ(chooser->GetString(chooser->GetCount() - 2), "Add Custom Preset...");
    EXPECT_EQ(chooser->GetString(chooser->GetCount() - 1), "Manage Custom Presets...");

    // The mark belongs to the first preset of the full list: hidden, no
    // other entry takes it.
    txMethodPreset* first = Lanczos()->GetPresetAt(0);
    first->SetFlags(first->GetFlags() & ~PRESET_ENABLED);
    chooser->FillPresets(Lanczos());
    for (unsigned i = 0; i < chooser->GetCount(); ++i)
        EXPECT_FALSE(chooser->GetString(i).EndsWith(" *")) << chooser->GetString(i);
    first->SetFlags(first->GetFlags() | PRESET_ENABLED);
}

TEST_F(PresetChooserTest, AddingACustomPresetStoresTheJobsValuesBeforeCustomMade)
{
    SetIntensity(1.75f);
    ScriptedDialogs dialogs({{"Soft edges"}});
    AddCustomPreset();
    ASSERT_EQ(dialogs.prompts.size(), 1u);
    EXPECT_EQ(dialogs.prompts[0], "My preset");

    const std::vector<std::string> names = PresetNames(Lanczos());
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "Soft edges");
    EXPECT_EQ(names.back(), "Custom-made");
    const txMethodPreset* saved = Lanczos()->FindPreset("Soft edges", false);
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(IsCustomPreset(saved));
    EXPECT_TRUE(saved->EqualValues(*job->GetMethod()));
    // The chooser shows it as the job's preset.
    EXPECT_EQ(Chooser()->GetStringSelection(), "Soft edges");
    EXPECT_NE(ui->Settings().find("[Custom\\ presets/lanczos/Soft\\ edges]\nSettings=" +
                                  saved->FormatCommandLine(false).utf8_string()),
              std::string::npos)
        << ui->Settings();

    // The next proposal is the name typed last.
    ScriptedDialogs again({Answer{}});
    AddCustomPreset();
    ASSERT_EQ(again.prompts.size(), 1u);
    EXPECT_EQ(again.prompts[0], "Soft edges");
}

TEST_F(PresetChooserTest, OverwritingWithAnotherLetterCaseLeavesOnePresetAfterARestart)
{
    SetIntensity(1.25f);
    {
        ScriptedDialogs dialogs({{"My preset"}});
        AddCustomPreset();
    }
    SetIntensity(0.5f);
    ScriptedDialogs dialogs({{"MY PRESET"}, {"", wxID_YES}});
    AddCustomPreset();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], "Preset 'MY PRESET' already exists.\nDo you want to overwrite it?");
    EXPECT_TRUE(dialogs.styles[0] & wxICON_QUESTION);
    EXPECT_TRUE(dialogs.styles[0] & wxCANCEL);
    EXPECT_EQ(CustomNames(), std::vector<std::string>{"MY PRESET"});

    Restart();
    EXPECT_EQ(CustomNames(), std::vector<std::string>{"MY PRESET"});
    const txMethodPreset* back = Lanczos()->FindPreset("MY PRESET", false);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->GetSettingValue(kIntensityRow), 0.5f);
}

TEST_F(PresetChooserTest, ABuiltInPresetsNameInAnyLetterCaseIsRefused)
{
    const size_t before = PresetNames(Lanczos()).size();
    for (const char* name : {"with unsharp masking", "WITHOUT Unsharp masking", "custom-made"}) {
        ScriptedDialogs dialogs({{name}, {"", wxID_OK}});
        AddCustomPreset();
        ASSERT_EQ(dialogs.messages.size(), 1u) << name;
        EXPECT_EQ(dialogs.messages[0],
                  wxString::Format("Preset '%s' already exists and can't be overwritten.", name));
        EXPECT_TRUE(dialogs.styles[0] & wxICON_INFORMATION);
        EXPECT_EQ(dialogs.Left(), 0u) << "asked again after the refusal";
    }
    EXPECT_EQ(PresetNames(Lanczos()).size(), before);
    EXPECT_EQ(ui->Settings().find("Custom presets"), std::string::npos);
}

TEST_F(PresetChooserTest, NoAsksAgainWithTheNameAndCancelSavesNothing)
{
    {
        ScriptedDialogs dialogs({{"Mine"}});
        AddCustomPreset();
    }
    SetIntensity(0.25f);
    const std::string stored = ui->Settings();
    ScriptedDialogs dialogs({{"mine"}, {"", wxID_NO}, Answer{}});
    AddCustomPreset();
    ASSERT_EQ(dialogs.prompts.size(), 2u);
    EXPECT_EQ(dialogs.prompts[1], "mine");
    EXPECT_EQ(CustomNames(), std::vector<std::string>{"Mine"});
    EXPECT_EQ(ui->Settings(), stored);

    // Cancel in the question saves nothing either.
    ScriptedDialogs cancelled({{"Mine"}, {"", wxID_CANCEL}});
    AddCustomPreset();
    EXPECT_EQ(ui->Settings(), stored);
}

TEST_F(PresetChooserTest, NamesThatLookLikePathsStayNamesAcrossARestart)
{
    const std::vector<std::string> typed = {"a/b", "..", "../../Resize Methods/lanczos", "100%",
                                            "%2F", "tab\there", "line\nbreak", "[x] = y", ".",
                                            "bell\x07"};
    for (const std::string& name : typed) {
        ScriptedDialogs dialogs({{wxString::FromUTF8(name)}});
        AddCustomPreset();
        ASSERT_TRUE(dialogs.messages.empty()) << name;
    }
    EXPECT_EQ(CustomNames(), typed);
    const std::string stored = ui->Settings();
    // Every preset in its own group under the method's, and nothing else.
    EXPECT_EQ(stored.find("[Resize Methods"), std::string::npos) << stored;
    size_t groups = 0;
    // (The file escapes blanks in group names.)
    const std::string prefix = "[Custom\\ presets/lanczos/";
    for (size_t at = stored.find(prefix); at != std::string::npos; at = stored.find(prefix, at + 1))
        ++groups;
    EXPECT_EQ(groups, typed.size()) << stored;

    Restart();
    std::vector<std::string> back = CustomNames();
    std::vector<std::string> expected = typed;
    std::sort(back.begin(), back.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(back, expected);
}

} // namespace
