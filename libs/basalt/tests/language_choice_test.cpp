// Choosing the interface language: confirmation, storage, the language menu
// and the effect at the next start. Needs a display (run under Xvfb).

#include <wx/menu.h>

#include <gtest/gtest.h>

#include "basalt/languages.h"
#include "basalt/settings.h"
#include "support/app_services_double.h"
#include "support/config_home.h"
#include "guitest/dialogdriver.h"
#include "support/wx_gui_app.h"

namespace basalt {
namespace {

using guitest::DialogDriver;

// Each test gets a display, a private config home and fake app services installed for its
// duration; m_installed is built from m_services, so it has to be declared after it.
class LanguageChoiceTest : public ::testing::Test {
protected:
    // Stops the test at once when the GUI toolkit cannot start.
    void SetUp() override { ASSERT_TRUE(test::InitWxGui()) << "needs a display"; }
    // Puts the running language back to index 0 so the next test starts in English.
    void TearDown() override { SetCurrentLanguage(0); }

    // The settings file the choice must land in, under the scoped config directory.
    std::string CommonFile() const { return m_home.ConfigDir() + "/Quorvane/Common.conf"; }

    test::ScopedConfigHome m_home;
    test::FakeAppServices m_services;
    test::ScopedAppServices m_installed{&m_services};
};

TEST_F(LanguageChoiceTest, ChosenLanguageIsStoredAndTakesEffectAtTheNextStart)
{
    // The driver answers each message box with OK and records its message, title and style.
    DialogDriver answerer(wxID_OK);
    EXPECT_TRUE(SelectLanguage("de_DE"));

    ASSERT_EQ(answerer.Records().size(), 1u);
    // The notice is in the chosen language, not the running one.
    EXPECT_EQ(answerer.Records()[0].message,
              wxString::FromUTF8("Diese Einstellung wird beim nächsten Programmstart wirksam."));
    EXPECT_EQ(answerer.Records()[0].title, "Basalt Test");
    EXPECT_TRUE(answerer.Records()[0].style & wxICON_INFORMATION);

    EXPECT_EQ(GetCurrentLanguage(), 0);  // the running interface keeps English
    EXPECT_EQ(ReadLanguageSetting("EN_US"), "de_DE");
    EXPECT_NE(test::ReadWholeFile(CommonFile()).find("Language=de_DE"), std::string::npos);

    // The next start.
    EXPECT_EQ(InitLanguage(""), 7);
    EXPECT_EQ(GetCurrentLanguage(), 7);
}

TEST_F(LanguageChoiceTest, CurrentLanguageNeedsNoConfirmation)
{
    DialogDriver answerer(wxID_OK);
    // en_GB is what runs, so nothing is shown or stored, and the default given to
    // ReadLanguageSetting comes back.
    EXPECT_TRUE(SelectLanguage("en_GB"));
    EXPECT_TRUE(answerer.Records().empty());
    EXPECT_EQ(ReadLanguageSetting("none"), "none");
}

TEST_F(LanguageChoiceTest, TheLastChoiceIsStoredEvenWhenItIsTheRunningLanguage)
{
    DialogDriver answerer(wxID_OK);
    EXPECT_TRUE(SelectLanguage("de_DE"));
    EXPECT_TRUE(SelectLanguage("en_GB"));
    EXPECT_EQ(ReadLanguageSetting("none"), "en_GB");
    // English runs already: only the German choice needed a restart.
    EXPECT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(InitLanguage(""), 0);

    // Choosing the stored language again asks and stores nothing.
    SetCurrentLanguage(7);
    // The stored choice is already en_GB, so no notice appears even though index 7 now runs.
    EXPECT_TRUE(SelectLanguage("en_GB"));
    EXPECT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(ReadLanguageSetting("none"), "en_GB");
}

TEST_F(LanguageChoiceTest, ClosingTheInformationStillStoresTheChoice)
{
    // Cancel closes the notice without undoing the choice.
    DialogDriver answerer(wxID_CANCEL);
    EXPECT_TRUE(SelectLanguage("fr_FR"));
    EXPECT_EQ(ReadLanguageSetting("EN_US"), "fr_FR");
}

TEST_F(LanguageChoiceTest, LanguageMenu)
{
    // Item ids are kFirstId plus the language index.
    constexpr int kFirstId = 6000;
    wxMenu menu;
    for (int i = 0; i < kLanguageCount; ++i)
        menu.AppendRadioItem(kFirstId + i, GetLanguageNativeName(i));
    SetLanguageMenu(&menu, kFirstId);

    CheckLanguageMenuItem(11);
    EXPECT_TRUE(menu.IsChecked(kFirstId + 11));
    // A negative index checks the first item.
    CheckLanguageMenuItem(-1);
    EXPECT_TRUE(menu.IsChecked(kFirstId));
    CheckLanguageMenuItem(40);  // no such item: nothing happens

    DialogDriver answerer(wxID_OK);
    wxCommandEvent pick(wxEVT_MENU, kFirstId + 11);
    // The item at index 11 selects fr_FR, which is stored after the one notice.
    OnLanguageMenu(pick);
    EXPECT_EQ(ReadLanguageSetting("EN_US"), "fr_FR");

    wxCommandEvent outside(wxEVT_MENU, kFirstId + kLanguageCount);
    // An id one past the last language is ignored, so no second notice is recorded.
    OnLanguageMenu(outside);
    EXPECT_EQ(answerer.Records().size(), 1u);
    // Unregisters the menu before the local one is destroyed.
    SetLanguageMenu(nullptr, 0);
}

} // namespace
} // namespace basalt
