// Custom presets across two runs of the application on one settings
// folder: what the first run saves, renames and deletes is what the second
// run's method page offers.

#include <gtest/gtest.h>

#include "app/lattixapp.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "mainframe/mainframe.h"
#include "panels/managepresets.h"
#include "panels/methodpage.h"
#include "panels/presetcombo.h"
#include "support/pickchoice.h"
#include "support/presetframe.h"
#include "support/realframe.h"

namespace {

using presettest::ScriptedDialogs;

// `home` is a fixture member, so both runs in a test share one settings folder while each test
// gets its own.
struct ProgramPresetsTest : testing::Test {
    commontest::ScopedConfigHome home;

    // A run of the application with its first job shown in the method panel.
    std::unique_ptr<protest::ProgramRun> Start()
    {
        // A fresh application object for each run, started with no command-line arguments.
        auto run = std::make_unique<protest::ProgramRun>([] { return new Txp2App; },
                                                         std::vector<std::string>{});
        {
            // Start-up may ask things; no box waits for a user.
            guitest::DialogDriver answer(wxID_OK);
            EXPECT_TRUE(run->Start(true));
            EXPECT_TRUE(guitest::WaitFor(
                [] { return GetMethodView() && GetMethodView()->GetCurrentJobMethod(); }, 20000));
            guitest::Pump(300);
        }
        return run;
    }
    txPresetCombo* Chooser() { return GetMethodView()->GetCurrentPagePanel()->GetPresetChooser(); }
    void AddCustomPreset(const char* name)
    {
        ScriptedDialogs dialogs({{name}});
        // Picks the entry just past the preset entries; the scripted box supplies `name` when it
        // asks.
        protest::PickChoice(Chooser(), Chooser()->GetPresetEntryCount());
        guitest::Pump(20);
    }
    std::vector<wxString> ChooserEntries()
    {
        std::vector<wxString> entries;
        for (unsigned i = 0; i < Chooser()->GetCount(); ++i)
            entries.push_back(Chooser()->GetString(i));
        return entries;
    }
};

TEST_F(ProgramPresetsTest, SavedRenamedAndDeletedPresetsAreWhatTheNextRunOffers)
{
    // Kept outside the first run's scope, so the second run can find the same method by its key.
    wxString methodKey;
    {
        // The first run lives only inside this block, so it has ended before the second Start.
        auto run = Start();
        Filter* method = GetMethodView()->GetCurrentJobMethod();
        ASSERT_NE(method, nullptr);
        methodKey = method->GetKey();
        for (const char* name : {"Keep me", "Rename me", "Delete me"})
            AddCustomPreset(name);
        EXPECT_EQ(presettest::CustomPresetNames(method),
                  (std::vector<std::string>{"Keep me", "Rename me", "Delete me"}));

        auto* dialog = new txManageCustomPresetsDialog(method);
        dialog->Populate();
        dialog->Show();
        ASSERT_TRUE(guitest::WaitFor([&] { return dialog->IsShownOnScreen(); }));
        guitest::Pump(100);
        ASSERT_TRUE(presettest::SelectEntry(dialog, 1));
        ASSERT_TRUE(presettest::RenameTo(dialog, "Renamed"));
        ASSERT_TRUE(presettest::SelectEntry(dialog, 2));
        ASSERT_TRUE(guitest::ClickUntilReleased(dialog->GetDeleteButton(), "click Delete"));
        EXPECT_EQ(presettest::ListedNames(dialog), (std::vector<std::string>{"Keep me", "Renamed"}));
        dialog->Destroy();
        guitest::Pump(50);
    }

    // The second run reads the settings the first run left in the shared folder.
    auto run = Start();
    const Filter* method = Filter::GetMethod(commontest::MethodIndex(methodKey.utf8_string()));
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(presettest::CustomPresetNames(method), (std::vector<std::string>{"Keep me", "Renamed"}));
    const std::vector<wxString> entries = ChooserEntries();
    ASSERT_GE(entries.size(), 5u);
    // Counted from the end: the two kept custom presets come just before "Custom-made", and two
    // more entries follow it.
    EXPECT_EQ(entries[entries.size() - 5], "Keep me");
    EXPECT_EQ(entries[entries.size() - 4], "Renamed");
    EXPECT_EQ(entries[entries.size() - 3], "Custom-made");
}

} // namespace
