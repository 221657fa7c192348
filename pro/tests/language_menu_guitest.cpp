// The Options menu's "Languages" submenu: the 25 interface languages in
// their own names with the running one checked; a choice is confirmed in
// the chosen language and stored, the running interface keeps its
// language, and the next start shows the menus in the chosen one.

#include <gtest/gtest.h>

#include <string>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "basalt/languages.h"
#include "basalt/translate.h"
#include "guitest/guitest.h"
#include "app/lattixapp.h"
#include "mainframe/languagemenu.h"
#include "mainframe/mainframe.h"
#include "support/realframe.h"
#include "support/testenv.h"

namespace {

// Presses the key that opens another menu (the next one of the menu bar, a
// submenu) and waits until that menu has the keys.
void PressForNextMenu(int key, const std::string& step)
{
    void* before = guitest::OpenMenu();
    wxUIActionSimulator().Char(key);
    EXPECT_TRUE(guitest::WaitFor([&] { return guitest::MenuIsOpen() && guitest::OpenMenu() != before; }, 30000))
        << step;
}

// With the Options menu open: into "Languages" and down to "Deutsch", the
// eighth language, with the keys.
void WalkToGerman()
{
    wxUIActionSimulator sim;
    sim.Char(WXK_DOWN);
    PressForNextMenu(WXK_RIGHT, "open the Languages submenu");
    for (int i = 0; i < 7; ++i)
        sim.Char(WXK_DOWN);
}

// Clicks the screen point (on a menu bar) and waits until the menu it opens
// has the keys.
void ClickForMenu(const wxPoint& point, const std::string& step)
{
    wxUIActionSimulator sim;
    sim.MouseMove(point);
    guitest::Pump(50);
    sim.MouseClick();
    EXPECT_TRUE(guitest::WaitFor(guitest::MenuIsOpen, 30000)) << step;
}

// A frame whose menu bar holds the Options menu as the main frame builds
// it: the "Languages" submenu first, then Preferences.
struct OptionsFrame {
    wxFrame* frame = nullptr;
    wxMenu* options = nullptr;

    OptionsFrame()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "languages", wxPoint(20, 20), wxSize(520, 420));
        options = new wxMenu;
        BuildLanguageMenu(options, wxID_ANY, 0);
        options->Append(wxID_PREFERENCES, basalt::Translate("Preferences..."));
        auto* bar = new wxMenuBar;
        bar->Append(options, basalt::Translate("Options"));
        frame->SetMenuBar(bar);
        frame->Show();
        EXPECT_TRUE(guitest::WaitFor([&] { return frame->IsShownOnScreen(); }, 30000)) << "show the frame";
        guitest::Pump(100);
    }
    ~OptionsFrame()
    {
        frame->Destroy();
        guitest::Pump(50);
    }
    wxMenu* Languages() const { return options->FindItemByPosition(0)->GetSubMenu(); }
    // A click on the menu bar's first title (the bar lies above the client
    // area, which holds nothing else).
    void OpenOptionsMenu()
    {
        const wxPoint client = frame->GetClientAreaOrigin() + frame->ClientToScreen(wxPoint(0, 0));
        const wxPoint bar = frame->GetScreenPosition();
        ClickForMenu(wxPoint(bar.x + 30, (bar.y + client.y) / 2), "open the Options menu");
    }
};

struct LanguageMenuTest : testing::Test {
    commontest::ScopedConfigHome home;
    void TearDown() override { basalt::SetCurrentLanguage(0); }
    std::string CommonSettings() const
    {
        return commontest::ReadWholeFile(home.Root() + "/.config/Quorvane/Common.conf");
    }
};

TEST_F(LanguageMenuTest, ListsTheTwentyFiveLanguagesInTheirOwnNamesWithTheRunningOneChecked)
{
    OptionsFrame ui;
    wxMenuItem* entry = ui.options->FindItemByPosition(0);
    ASSERT_TRUE(entry->IsSubMenu());
    EXPECT_EQ(entry->GetItemLabelText(), "Languages");
    EXPECT_EQ(ui.options->FindItemByPosition(1)->GetId(), wxID_PREFERENCES);
    wxMenu* languages = ui.Languages();
    ASSERT_EQ(languages->GetMenuItemCount(), 25u);
    const int first = languages->FindItemByPosition(0)->GetId();
    for (int i = 0; i < 25; ++i) {
        wxMenuItem* item = languages->FindItemByPosition(static_cast<size_t>(i));
        EXPECT_EQ(item->GetItemLabelText(), basalt::GetLanguageNativeName(i)) << i;
        EXPECT_EQ(item->GetKind(), wxITEM_RADIO);
        EXPECT_EQ(item->GetId(), first + i);
        EXPECT_EQ(item->IsChecked(), i == basalt::GetCurrentLanguage()) << i;
    }
    EXPECT_EQ(languages->FindItemByPosition(7)->GetItemLabelText(), "Deutsch");
    EXPECT_EQ(languages->FindItemByPosition(13)->GetItemLabelText(), wxString::FromUTF8("日本語 (Japanese)"));

    // A second build while the submenu lives adds nothing.
    auto* other = new wxMenu;
    BuildLanguageMenu(other, wxID_ANY, 0);
    EXPECT_EQ(other->GetMenuItemCount(), 0u);
    delete other;
}

TEST_F(LanguageMenuTest, FixedIdsFollowTheBaseAndAMaximumShortensTheList)
{
    auto* menu = new wxMenu;
    BuildLanguageMenu(menu, 7000, 5);
    wxMenuItem* entry = menu->FindItemByPosition(0);
    EXPECT_EQ(entry->GetId(), 7000);
    wxMenu* languages = entry->GetSubMenu();
    ASSERT_EQ(languages->GetMenuItemCount(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(languages->FindItemByPosition(static_cast<size_t>(i))->GetId(), 7001 + i);
    delete menu;
    // Gone with its menu: a new menu bar gets its own.
    auto* again = new wxMenu;
    BuildLanguageMenu(again, wxID_ANY, 0);
    EXPECT_EQ(again->GetMenuItemCount(), 1u);
    delete again;
}

TEST_F(LanguageMenuTest, ChoosingGermanStoresItAndTheNextStartShowsTheMenusInGerman)
{
    {
        OptionsFrame ui;
        guitest::DialogDriver answer(wxID_OK);
        // Through the menus as a user goes: a click on the menu bar's
        // "Options", into "Languages" and down to "Deutsch" with the keys.
        wxUIActionSimulator sim;
        ui.OpenOptionsMenu();
        WalkToGerman();
        guitest::SaveShot(guitest::ScreenshotRect(wxRect(0, 0, 560, 700)), "languages_submenu");
        sim.Char(WXK_RETURN);
        ASSERT_TRUE(guitest::WaitFor([&] { return !answer.Records().empty(); }));
        guitest::Pump(100);
        ASSERT_EQ(answer.Records().size(), 1u);
        // Confirmed in the language chosen.
        EXPECT_EQ(answer.Records()[0].message,
                  basalt::TranslateToLanguage(
                      "This setting will be effective the next time the program is run.", 7));
        EXPECT_NE(answer.Records()[0].message,
                  "This setting will be effective the next time the program is run.");
        EXPECT_NE(CommonSettings().find("Language=de_DE"), std::string::npos) << CommonSettings();
        // The running interface keeps its language.
        EXPECT_EQ(basalt::GetCurrentLanguage(), 0);
        EXPECT_EQ(basalt::Translate("Options"), "Options");
        EXPECT_TRUE(ui.Languages()->FindItemByPosition(7)->IsChecked());

        // Going back to the running language asks nothing, but it is the
        // last choice, so it is the one stored.
        answer.ClearRecords();
        wxCommandEvent english(wxEVT_MENU, ui.Languages()->FindItemByPosition(0)->GetId());
        english.SetEventObject(ui.frame);
        ui.frame->ProcessWindowEvent(english);
        guitest::Pump(50);
        EXPECT_TRUE(answer.Records().empty());
        EXPECT_EQ(CommonSettings().find("Language=de_DE"), std::string::npos) << CommonSettings();
        EXPECT_NE(CommonSettings().find("Language=en"), std::string::npos) << CommonSettings();

        // German once more, for the next start.
        wxCommandEvent german(wxEVT_MENU, ui.Languages()->FindItemByPosition(7)->GetId());
        german.SetEventObject(ui.frame);
        ui.frame->ProcessWindowEvent(german);
        ASSERT_TRUE(guitest::WaitFor([&] { return !answer.Records().empty(); }));
        EXPECT_NE(CommonSettings().find("Language=de_DE"), std::string::npos) << CommonSettings();
    }

    // The next start reads the stored choice.
    basalt::InitLanguage("");
    ASSERT_EQ(basalt::GetCurrentLanguage(), 7);
    OptionsFrame ui;
    EXPECT_EQ(ui.frame->GetMenuBar()->GetMenuLabelText(0), "Optionen");
    EXPECT_EQ(ui.options->FindItemByPosition(0)->GetItemLabelText(), "Sprachen");
    EXPECT_EQ(ui.options->FindItemByPosition(1)->GetItemLabelText(), "Einstellungen...");
    EXPECT_TRUE(ui.Languages()->FindItemByPosition(7)->IsChecked());
    // A look at the opened menu.
    ui.OpenOptionsMenu();
    wxUIActionSimulator sim;
    guitest::SaveShot(guitest::ScreenshotRect(wxRect(0, 0, 560, 460)), "options_menu_german");
    sim.Char(WXK_ESCAPE);
    guitest::Pump(200);
}

// The program's own frame: its menu bar's fourth title is "Options".
void OpenOptionsOfTheProgram(MainFrame* frame)
{
    // The menu bar's own place: the toolbar lies between it and the client area.
    const wxRect bar = frame->GetMenuBar()->GetScreenRect();
    frame->Raise();
    guitest::Pump(100);
    // "File" first, then along the bar to "Options".
    ClickForMenu(wxPoint(bar.x + 20, bar.y + bar.height / 2), "open the File menu");
    for (int i = 0; i < 3; ++i)
        PressForNextMenu(WXK_RIGHT, "move along the menu bar");
}

TEST_F(LanguageMenuTest, TheProgramsOptionsMenuChoosesGermanAndItsNextRunIsInGerman)
{
    guitest::DialogDriver answer(wxID_OK);
    {
        protest::ProgramRun run([] { return new Txp2App; }, {});
        ASSERT_TRUE(run.Start(true));
        guitest::Pump(300);
        wxMenuBar* bar = run.Frame()->GetMenuBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->GetMenuLabelText(3), "Options");
        answer.ClearRecords();
        OpenOptionsOfTheProgram(run.Frame());
        wxUIActionSimulator sim;
        WalkToGerman();
        sim.Char(WXK_RETURN);
        ASSERT_TRUE(guitest::WaitFor([&] { return !answer.Records().empty(); }));
        EXPECT_EQ(answer.Records().back().message,
                  basalt::TranslateToLanguage(
                      "This setting will be effective the next time the program is run.", 7));
        EXPECT_NE(CommonSettings().find("Language=de_DE"), std::string::npos) << CommonSettings();
        EXPECT_EQ(bar->GetMenuLabelText(3), "Options");
    }

    protest::ProgramRun run([] { return new Txp2App; }, {});
    ASSERT_TRUE(run.Start(true));
    guitest::Pump(300);
    wxMenuBar* bar = run.Frame()->GetMenuBar();
    EXPECT_EQ(bar->GetMenuLabelText(3), "Optionen");
    OpenOptionsOfTheProgram(run.Frame());
    const wxRect frameRect = run.Frame()->GetScreenRect();
    guitest::SaveShot(guitest::ScreenshotRect(wxRect(frameRect.x, frameRect.y, 700, 420)),
                      "program_options_menu_german");
    wxUIActionSimulator().Char(WXK_ESCAPE);
    guitest::Pump(200);
}

} // namespace
