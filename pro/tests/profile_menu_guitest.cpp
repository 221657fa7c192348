// Resize profiles as the user meets them: the "Resize Profiles..." menu
// lists the stored profiles in number order, applies one to every selected
// job as one undoable change, adds new ones under the next number (never
// wrapping around onto the first), and keeps names as typed.

#include <gtest/gtest.h>

#include <wx/menu.h>

#include "common/filter.h"
#include "common/filterdoc.h"
#include "panels/profilemenu.h"
#include "panels/profiles.h"
#include "support/presetframe.h"

namespace {

using presettest::Answer;
using presettest::ScriptedDialogs;

// Drives the resize-profile menu through a test frame. Store writes profile groups straight into
// the settings file, OpenMenu rebuilds the menu and snapshots each item's label, separator flag
// and enabled state, and Pick fires a menu event for one labelled item, pumps the event loop and
// drops the menu so the next query rebuilds it from the store. Numbers and GetResizeProfiles read
// back what was saved once LoadResizeProfiles has reloaded the list. ScriptedDialogs answers the
// name prompt and the overwrite or error box in the order they come, and records what each one
// showed.
struct MenuEntry {
    wxString text;
    bool separator;
    bool enabled;
};

// ui is made fresh for every test in SetUp; menu holds the last built menu and is empty after each
// Pick, so later queries always rebuild from the current store.
struct ProfileMenuTest : testing::Test {
    std::unique_ptr<presettest::MethodFrame> ui;
    std::unique_ptr<wxMenu> menu;

    void SetUp() override { ui = std::make_unique<presettest::MethodFrame>(); }

    // Profiles written straight into the settings file.
    void Store(const std::string& text)
    {
        // The folder is created with all its parents first, because in a fresh home the settings
        // file may be the first thing written there.
        wxFileName::Mkdir(wxFileName(ui->home.ProductFile()).GetPath(), wxS_DIR_DEFAULT,
                          wxPATH_MKDIR_FULL);
        presettest::WriteWholeFile(ui->home.ProductFile(), text);
    }
    std::vector<MenuEntry> OpenMenu()
    {
        // The menu is rebuilt on each call and the old one is deleted by reset, so the entries
        // always reflect what is stored now.
        menu.reset(BuildResizeProfileMenu());
        std::vector<MenuEntry> entries;
        for (wxMenuItem* item : menu->GetMenuItems())
            entries.push_back({item->GetItemLabelText(), item->IsSeparator(), item->IsEnabled()});
        return entries;
    }
    // Collects the labels above the first separator, which are the listed profiles when any exist.
    std::vector<wxString> ProfileItems()
    {
        std::vector<wxString> names;
        for (const MenuEntry& entry : OpenMenu()) {
            if (entry.separator)
                break;
            names.push_back(entry.text);
        }
        if (!names.empty() && names.back() == "Add Resize Profile...")
            names.clear();
        return names;
    }
    // Picks the menu's item with that text as the user does.
    void Pick(const wxString& text)
    {
        // Lets a test pick straight away without calling OpenMenu itself.
        if (!menu)
            OpenMenu();
        const int id = menu->FindItem(text);
        // ASSERT returns from Pick on failure, with the missing label in the message, so no event
        // is sent for an unknown item.
        ASSERT_NE(id, wxNOT_FOUND) << text;
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(menu.get());
        // The event goes through the menu's own handlers as a real choice would; the event loop is
        // then pumped and the menu dropped so the next query sees the store the handler wrote.
        menu->ProcessEvent(event);
        guitest::Pump(20);
        menu.reset();
    }
    std::vector<uint32_t> Numbers()
    {
        // The list is reloaded first, so the numbers are the stored ones after the last pick and
        // not a stale in-memory copy.
        LoadResizeProfiles();
        std::vector<uint32_t> numbers;
        for (const auto& profile : GetResizeProfiles())
            numbers.push_back(profile->m_number);
        return numbers;
    }
    // Width in pixels with width leading, so the job's command line starts with the width, e.g.
    // 300 gives "-w 300pixels ".
    FilterDoc* JobWithSize(const std::string& name, const std::string& key, double width)
    {
        FilterDoc* job = ui->Job(name, key);
        job->SetValueAt(SF_WIDTH, SU_PIXELS, width);
        job->SetSizeMode(SM_WIDTH_LEADS);
        return job;
    }
};

// Six groups, stored out of number order (10, 0, 2 first), of which only three are complete: group
// 5 has no Name, group 6 no Size and group 7 an unknown method, so the menu lists just 0, 2 and
// 10. Group 2's method is written "Lattix" yet is expected to load with the key "lattix".
const char* const kThreeProfiles =
    "[Resize Profiles/10]\nName=Ten\nSize=-w 1000pixels \nMethodName=lanczos\n"
    "[Resize Profiles/0]\nName=Zero\nSize=-w 100pixels \nMethodName=bicubic\n"
    "MethodSettings=-in 2 -ra 3\n"
    "[Resize Profiles/2]\nName=Two\nSize=-w 50% \nMethodName=Lattix\n"
    "[Resize Profiles/5]\nSize=-w 5pixels \nMethodName=lanczos\n"
    "[Resize Profiles/6]\nName=No size\nMethodName=lanczos\n"
    "[Resize Profiles/7]\nName=Unknown\nSize=-w 5pixels \nMethodName=nosuchmethod\n";

TEST_F(ProfileMenuTest, ProfilesListInNumberOrderAndANewOneTakesTheNextNumber)
{
    Store(kThreeProfiles);
    const std::vector<MenuEntry> entries = OpenMenu();
    // Six entries: the three listed profiles, one separator and the two commands.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].text, "Zero");
    EXPECT_EQ(entries[1].text, "Two");
    EXPECT_EQ(entries[2].text, "Ten");
    EXPECT_TRUE(entries[3].separator);
    EXPECT_EQ(entries[4].text, "Add Resize Profile...");
    EXPECT_EQ(entries[5].text, "Manage Resize Profiles...");
    EXPECT_TRUE(entries[5].enabled);
    EXPECT_EQ(Numbers(), (std::vector<uint32_t>{0, 2, 10}));
    // A group without "MethodSettings" has the method's default preset.
    LoadResizeProfiles();
    // Index 1 in number order is profile 2, the one stored without MethodSettings.
    const Filter* lattix = GetResizeProfiles()[1]->m_method;
    EXPECT_EQ(lattix->GetKey(), "lattix");
    EXPECT_TRUE(lattix->GetDefaultPreset()->EqualValues(*lattix));

    FilterDoc* job = JobWithSize("a", "lanczos", 640);
    ui->Select({job});
    // The single scripted answer types "Eleven" into the name prompt.
    ScriptedDialogs dialogs({{"Eleven"}});
    Pick("Add Resize Profile...");
    ASSERT_EQ(dialogs.prompts.size(), 1u);
    // The prompt proposes the job's size text, a space and its method description as the name.
    EXPECT_EQ(dialogs.prompts[0], job->FormatSizeText() + " " + job->DescribeMethod());
    // The new profile gets 11, one past the highest number, and not the free number 1.
    EXPECT_EQ(Numbers(), (std::vector<uint32_t>{0, 2, 10, 11}));
    const ResizeProfile& added = *GetResizeProfiles()[3];
    EXPECT_EQ(added.m_name, "Eleven");
    EXPECT_EQ(added.m_size.ToCommandLine(), job->ToCommandLine());
    EXPECT_EQ(added.m_method->GetKey(), "lanczos");
    EXPECT_TRUE(added.m_method->EqualValues(*job->GetMethod()));
    // The new group follows its header directly with the name and the job's size, 640 pixels.
    const std::string stored = ui->Settings();
    EXPECT_NE(stored.find("Profiles/11]\nName=Eleven\nSize=-w 640pixels"), std::string::npos)
        << stored;
    // Groups that are not listed stay in the store.
    EXPECT_NE(stored.find("Name=Unknown"), std::string::npos);
    EXPECT_NE(stored.find("Name=No size"), std::string::npos);
}

// With an empty store there is no separator; Add stays usable while Manage is disabled since
// nothing exists to manage.
TEST_F(ProfileMenuTest, WithoutProfilesOnlyTheTwoCommandsShow)
{
    const std::vector<MenuEntry> entries = OpenMenu();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "Add Resize Profile...");
    EXPECT_TRUE(entries[0].enabled);
    EXPECT_EQ(entries[1].text, "Manage Resize Profiles...");
    EXPECT_FALSE(entries[1].enabled);
}

TEST_F(ProfileMenuTest, ApplyingAProfileGivesEverySelectedJobItsSizeAndMethodAsOneUndoableStep)
{
    Store(kThreeProfiles);
    FilterDoc* first = JobWithSize("a", "lanczos", 300);
    FilterDoc* second = JobWithSize("b", "lattix", 400);
    ui->Select({first, second});
    const wxString firstBefore = first->GetMethod()->ToCommandLine();
    const wxString secondBefore = second->GetMethod()->ToCommandLine();
    const wxString firstSize = first->ToCommandLine();
    const wxString secondSize = second->ToCommandLine();
    ASSERT_TRUE(firstSize.StartsWith("-w 300pixels "));
    // Cleared so the flags checked below come only from the pick.
    ui->other->flags.clear();

    Pick("Zero");
    ASSERT_FALSE(ui->other->flags.empty());
    EXPECT_EQ(ui->other->flags.back(), 0x2000C);
    for (FilterDoc* job : {first, second}) {
        EXPECT_EQ(job->GetMethod()->GetKey(), "bicubic");
        EXPECT_EQ(job->GetMethod()->FormatCommandLine(false), "-in 2 -ra 3");
        // Both jobs take the profile's size and method, bicubic with "-in 2 -ra 3", whatever
        // method each had before.
        EXPECT_EQ(job->ToCommandLine(), "-w 100pixels ");  // the profile's, print width gone
    }
    EXPECT_TRUE(ui->jobs->Batch().IsModified());
    // The panel shows the profile's method.
    EXPECT_EQ(ui->view->GetCurrentMethodIndex(), commontest::MethodIndex("bicubic"));

    // A single Undo restoring both jobs and then leaving nothing to undo shows the change to all
    // selected jobs was one command; Redo reapplies it.
    wxCommandProcessor* commands = ui->jobs->Batch().GetCommandProcessor();
    ASSERT_TRUE(commands->CanUndo());
    commands->Undo();
    EXPECT_EQ(first->GetMethod()->ToCommandLine(), firstBefore);
    EXPECT_EQ(second->GetMethod()->ToCommandLine(), secondBefore);
    EXPECT_EQ(first->ToCommandLine(), firstSize);
    EXPECT_EQ(second->ToCommandLine(), secondSize);
    EXPECT_FALSE(commands->CanUndo());
    commands->Redo();
    EXPECT_EQ(second->GetMethod()->GetKey(), "bicubic");
    EXPECT_EQ(second->ToCommandLine(), "-w 100pixels ");
}

TEST_F(ProfileMenuTest, ATakenNameAsksWhetherToOverwriteAndAnotherLetterCaseIsANewProfile)
{
    Store(kThreeProfiles);
    FilterDoc* job = JobWithSize("a", "lanczos", 640);
    ui->Select({job});
    {
        // Answers in order: type "Two", say No to the overwrite question, then type "TWO" at the
        // repeated prompt, which proposes the name just refused.
        ScriptedDialogs dialogs({{"Two"}, {"", wxID_NO}, {"TWO"}});
        Pick("Add Resize Profile...");
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0], "Resize profile 'Two' already exists.\nDo you want to overwrite it?");
        ASSERT_EQ(dialogs.prompts.size(), 2u);
        EXPECT_EQ(dialogs.prompts[1], "Two");
    }
    // "TWO" differs from "Two" only in letter case and is added as a new profile, listed last
    // under number 11.
    EXPECT_EQ(ProfileItems(), (std::vector<wxString>{"Zero", "Two", "Ten", "TWO"}));
    {
        // Saying Yes overwrites profile 2 in place: the list keeps four names and "Two" keeps
        // number 2 but takes the job's lanczos method and size.
        ScriptedDialogs dialogs({{"Two"}, {"", wxID_YES}});
        Pick("Add Resize Profile...");
    }
    EXPECT_EQ(ProfileItems(), (std::vector<wxString>{"Zero", "Two", "Ten", "TWO"}));
    LoadResizeProfiles();
    const ResizeProfile& two = *GetResizeProfiles()[1];
    EXPECT_EQ(two.m_number, 2u);
    EXPECT_EQ(two.m_method->GetKey(), "lanczos");
    EXPECT_EQ(two.m_size.ToCommandLine(), job->ToCommandLine());
}

TEST_F(ProfileMenuTest, AFullNumberRangeIsAnErrorNeverAnOverwriteOfTheFirstProfile)
{
    // 4294967295 is the largest uint32_t, so one past the highest number would wrap to 0 and land
    // on "First".
    Store("[Resize Profiles/0]\nName=First\nSize=-w 100pixels \nMethodName=bicubic\n"
          "[Resize Profiles/4294967295]\nName=Last\nSize=-w 200pixels \nMethodName=lanczos\n");
    FilterDoc* job = JobWithSize("a", "lattix", 640);
    ui->Select({job});
    const std::string before = ui->Settings();
    // "New one" is typed, then wxID_OK closes the error box.
    ScriptedDialogs dialogs({{"New one"}, {"", wxID_OK}});
    Pick("Add Resize Profile...");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], "No more resize profiles can be added.");
    EXPECT_TRUE(dialogs.styles[0] & wxICON_ERROR);
    // The refused add leaves the settings byte for byte as before.
    EXPECT_EQ(ui->Settings(), before);

    // Overwriting a profile needs no new number.
    ScriptedDialogs overwrite({{"Last"}, {"", wxID_YES}});
    // Yes at the overwrite question replaces "Last" under its own number, so the full range does
    // not block it and "First" is untouched.
    Pick("Add Resize Profile...");
    EXPECT_EQ(Numbers(), (std::vector<uint32_t>{0, 4294967295u}));
    EXPECT_EQ(GetResizeProfiles()[0]->m_name, "First");
    EXPECT_EQ(GetResizeProfiles()[0]->m_method->GetKey(), "bicubic");
    EXPECT_EQ(GetResizeProfiles()[1]->m_method->GetKey(), "lattix");
}

TEST_F(ProfileMenuTest, NamesAreKeptAsTypedAndReachNoOtherGroup)
{
    FilterDoc* job = JobWithSize("a", "lanczos", 640);
    ui->Select({job});
    // Fourteen names with path separators, variable syntax, INI syntax, control characters,
    // blanks, quotes and an ampersand; each must be saved without any message.
    const std::vector<std::string> typed = {"a/b", "..", "../../Language", "100%", "%HOME%",
                                            "$HOME", "${HOME}", "tab\there", "line\nbreak",
                                            "[x] = y", "  blanks  ", "back\\slash", "quote\"d", "R&D"};
    for (const std::string& name : typed) {
        ScriptedDialogs dialogs({{wxString::FromUTF8(name)}});
        Pick("Add Resize Profile...");
        ASSERT_TRUE(dialogs.messages.empty()) << name;
    }
    LoadResizeProfiles();
    ASSERT_EQ(GetResizeProfiles().size(), typed.size());
    // From an empty store the profiles are numbered 0 to 13 in typing order, so index i is the
    // i-th name typed.
    for (size_t i = 0; i < typed.size(); ++i)
        EXPECT_EQ(GetResizeProfiles()[i]->m_name.utf8_string(), typed[i]);
    // The menu shows them as text: no mnemonic, no accelerator, one line.
    const std::vector<wxString> items = ProfileItems();
    ASSERT_EQ(items.size(), typed.size());
    // In the menu a tab and a line break each show as one space, while the backslash and the
    // ampersand stay literal.
    EXPECT_EQ(items[7], "tab here");
    EXPECT_EQ(items[8], "line break");
    EXPECT_EQ(items[11], "back\\slash");
    EXPECT_EQ(items[13], "R&D");
    const std::string stored = ui->Settings();
    // Neither a group header nor a key line named Language appears, so "../../Language" stayed
    // inside its own value.
    EXPECT_EQ(stored.find("[Language"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("\nLanguage"), std::string::npos) << stored;
    EXPECT_EQ(Numbers().size(), typed.size());
    // Numbers run from 0, so the last of fourteen profiles is 13.
    EXPECT_EQ(Numbers().back(), typed.size() - 1);
}

TEST_F(ProfileMenuTest, TheButtonOpensTheMenuAndItsItemAppliesTheProfile)
{
    Store(kThreeProfiles);
    FilterDoc* job = JobWithSize("a", "lanczos", 300);
    ui->Select({job});
    wxButton* button = ui->view->GetPanel()->GetProfilesButton();
    ASSERT_TRUE(button->IsEnabled());
    // The keys move through the popup and choose the second listed profile, "Two", whose lattix
    // method and 50% width the job must take.
    const wxImage shot = presettest::ClickAndPickFromPopup(button, {WXK_DOWN, WXK_DOWN, WXK_RETURN});
    ASSERT_TRUE(guitest::WaitFor([&] { return job->GetMethod()->GetKey() == "lattix"; }));
    EXPECT_EQ(job->ToCommandLine(), "-w 50% ");
    guitest::SaveShot(shot, "profile_menu");
}

} // namespace
