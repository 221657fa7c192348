// "Manage Resize Profiles" as the user drives it: a rename survives any
// later move, a move exchanges two profiles with every stored field, and a
// deletion leaves the other numbers as they are.

#include <gtest/gtest.h>


#include "panels/managelist.h"
#include "panels/manageprofiles.h"
#include "panels/profilemenu.h"
#include "panels/profiles.h"
#include "support/presetframe.h"

namespace {

// The entries of one stored group, in order, as "key=value" lines.
std::vector<std::string> GroupEntries(const wxString& group)
{
    // A new config object on each call, so the result reflects what is on disk now rather than a
    // cached copy.
    std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
    store->SetPath("/Resize Profiles/" + group);
    std::vector<std::string> entries;
    wxString entry;
    // The cookie carries the enumeration position between GetFirstEntry and GetNextEntry.
    long cookie = 0;
    for (bool more = store->GetFirstEntry(entry, cookie); more;
         more = store->GetNextEntry(entry, cookie))
        entries.push_back((entry + "=" + store->Read(entry, wxString())).utf8_string());
    return entries;
}

struct ManageProfilesTest : presettest::ManageDialogTest<txManageResizeProfilesDialog> {
    void Store(const std::string& text)
    {
        // Creates the settings folder first, then replaces the whole product file with `text`.
        wxFileName::Mkdir(wxFileName(ui->home.ProductFile()).GetPath(), wxS_DIR_DEFAULT,
                          wxPATH_MKDIR_FULL);
        presettest::WriteWholeFile(ui->home.ProductFile(), text);
    }
    // Opens the dialog as the menu's "Manage Resize Profiles..." does, but
    // without a modal loop, so that the test can drive it.
    void Open()
    {
        // Loads the stored profiles first, as the menu command does before it opens the dialog.
        LoadResizeProfiles();
        dialog = new txManageResizeProfilesDialog;
        dialog->Populate();
        dialog->Show();
        ASSERT_TRUE(guitest::WaitFor([&] { return dialog->IsShownOnScreen(); }));
        guitest::Pump(100);
    }
    void SelectEntry(int entry) { ASSERT_TRUE(presettest::SelectEntry(dialog, entry)); }
    void RenameTo(const char* text) { ASSERT_TRUE(presettest::RenameTo(dialog, text)); }
    std::vector<std::string> Listed() { return presettest::ListedNames(dialog); }
    // The names as the next opening of the menu lists them.
    std::vector<std::string> Reloaded()
    {
        // Reads the store again, so the order checked is the stored one and not the dialog's list.
        LoadResizeProfiles();
        std::vector<std::string> names;
        for (const auto& profile : GetResizeProfiles())
            names.push_back(profile->m_name.utf8_string());
        return names;
    }
};

// The groups are numbered 0, 1 and 4 with a gap. Small has an extra Note field and Large has no
// MethodSettings, so a move must carry fields that differ between profiles.
const char* const kProfiles =
    "[Resize Profiles/0]\nName=Small\nSize=-w 100pixels \nMethodName=bicubic\n"
    "MethodSettings=-in 2 -ra 3\nNote=kept\n"
    "[Resize Profiles/1]\nName=Large\nSize=-w 2000pixels -res 300dpi \nMethodName=lattix\n"
    "[Resize Profiles/4]\nName=Print\nSize=-printw 20cm \nMethodName=lanczos\n"
    "MethodSettings=-nousm\n";

TEST_F(ManageProfilesTest, ARenameSurvivesALaterMove)
{
    Store(kProfiles);
    Open();
    EXPECT_EQ(dialog->GetTitle(), "Manage Resize Profiles");
    SelectEntry(1);
    // Entry 1 is Large, which becomes Huge.
    RenameTo("Huge");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Small", "Huge", "Print"}));
    // The selection moves with the entry, so Huge stays selected at position 0.
    ASSERT_TRUE(guitest::ClickUntilReleased(dialog->GetMoveUpButton(), "click Move Up"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Huge", "Small", "Print"}));
    EXPECT_EQ(dialog->GetSelectedPosition(), 0);
    ASSERT_TRUE(guitest::ClickUntilReleased(dialog->GetMoveDownButton(), "click Move Down"));
    // Two moves down take Huge from position 0 to the end.
    ASSERT_TRUE(guitest::ClickUntilReleased(dialog->GetMoveDownButton(), "click Move Down"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Small", "Print", "Huge"}));
    EXPECT_EQ(Reloaded(), (std::vector<std::string>{"Small", "Print", "Huge"}));
}

TEST_F(ManageProfilesTest, AMoveExchangesEveryStoredFieldOfBothProfiles)
{
    Store(kProfiles);
    // Snapshots of both groups are taken before the dialog opens, so they hold the original stored
    // fields.
    const std::vector<std::string> small = GroupEntries("0");
    const std::vector<std::string> large = GroupEntries("1");
    Open();
    SelectEntry(1);
    ASSERT_TRUE(guitest::ClickUntilReleased(dialog->GetMoveUpButton(), "click Move Up"));
    // A move exchanges the groups' whole contents, including Small's Note and Large's missing
    // MethodSettings.
    EXPECT_EQ(GroupEntries("0"), large);
    EXPECT_EQ(GroupEntries("1"), small);
    // The first entry cannot go up, the last cannot go down.
    EXPECT_FALSE(dialog->GetMoveUpButton()->IsEnabled());
    EXPECT_TRUE(dialog->GetMoveDownButton()->IsEnabled());
    SelectEntry(2);
    EXPECT_TRUE(dialog->GetMoveUpButton()->IsEnabled());
    EXPECT_FALSE(dialog->GetMoveDownButton()->IsEnabled());
    EXPECT_EQ(Reloaded(), (std::vector<std::string>{"Large", "Small", "Print"}));
    // Small, now at position 1, still carries its method settings after the exchange.
    EXPECT_EQ(GetResizeProfiles()[1]->m_method->FormatCommandLine(false), "-in 2 -ra 3");
}

TEST_F(ManageProfilesTest, ADeletionKeepsTheOtherNumbersAndTheNextIsAboveTheHighest)
{
    // Six profiles, P0 to P5, stored under group numbers 0 to 5.
    std::string text;
    for (int i = 0; i <= 5; ++i)
        text += "[Resize Profiles/" + std::to_string(i) + "]\nName=P" + std::to_string(i) +
                "\nSize=-w 100pixels \nMethodName=lanczos\n";
    Store(text);
    Open();
    SelectEntry(3);
    ASSERT_TRUE(guitest::ClickUntilReleased(dialog->GetDeleteButton(), "click Delete"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"P0", "P1", "P2", "P4", "P5"}));
    // The selection stays at position 3, which now holds P4.
    EXPECT_EQ(dialog->GetSelectedPosition(), 3);
    EXPECT_TRUE(GroupEntries("3").empty());
    LoadResizeProfiles();
    std::vector<uint32_t> numbers;
    for (const auto& profile : GetResizeProfiles())
        numbers.push_back(profile->m_number);
    // The remaining profiles keep their numbers; nothing is renumbered to close the gap.
    EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 1, 2, 4, 5}));
    uint32_t next = 0;
    ASSERT_TRUE(NextResizeProfileNumber(next));
    // The next number is 6, one above the highest (5), not the count of five profiles.
    EXPECT_EQ(next, 6u);
    guitest::SaveShot(guitest::Screenshot(dialog, false), "manage_profiles");
}

} // namespace
