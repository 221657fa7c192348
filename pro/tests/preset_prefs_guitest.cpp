// The "Presets" preference page: unticked built-in presets are written as
// "DisabledPresets" (joined with "|") on OK, vanish from the method page's
// chooser, and are hidden again at the next start; ticks survive a Cancel
// within the run; OK writes only what changed.

#include <gtest/gtest.h>

#include <wx/checklst.h>

#include "common/filter.h"
#include "common/filterdoc.h"
#include "panels/methodpage.h"
#include "panels/presetcombo.h"
#include "panels/presetprefspage.h"
#include "panels/prefspages.h"
#include "support/pickchoice.h"
#include "support/presetframe.h"

namespace {

// The fixture selects one lattix job in SetUp, so the page opens on lattix and the chooser checks
// look at lattix's page.
struct PresetPrefsTest : testing::Test {
    std::unique_ptr<presettest::MethodFrame> ui;
    wxFrame* prefs = nullptr;
    txPresetPrefsPanel* page = nullptr;

    void SetUp() override
    {
        ui = std::make_unique<presettest::MethodFrame>();
        FilterDoc* job = ui->Job("a", "lattix");
        ui->Select({job});
    }
    // Closes a page that a failed test left open.
    void TearDown() override { ClosePage(); }
    // The page in a window of its own, as the preferences dialog holds it.
    void OpenPage()
    {
        prefs = new wxFrame(nullptr, wxID_ANY, "prefs", wxPoint(480, 20), wxSize(520, 460));
        // The factory returns a base page pointer; the cast gives access to the preset page's
        // controls, and a null result stops the test.
        page = dynamic_cast<txPresetPrefsPanel*>(CreatePresetPrefsPage(prefs));
        ASSERT_NE(page, nullptr);
        prefs->Show();
        ASSERT_TRUE(guitest::WaitFor([&] { return prefs->IsShownOnScreen(); }));
        guitest::Pump(50);
    }
    void ClosePage()
    {
        // Closing without SaveSettings is how the tests model Cancel.
        if (prefs)
            prefs->Destroy();
        guitest::Pump(20);
        prefs = nullptr;
        page = nullptr;
    }
    // OK of the preferences dialog: the page writes, the choosers follow.
    void Ok()
    {
        // The page must write before the choosers reload, or they would still show the old set;
        // the page closes last.
        page->SaveSettings();
        ui->view->ReloadPresets();
        ClosePage();
    }
    std::vector<wxString> Listed()
    {
        std::vector<wxString> names;
        for (unsigned i = 0; i < page->GetPresetList()->GetCount(); ++i)
            names.push_back(page->GetPresetList()->GetString(i));
        return names;
    }
    // Toggles an item's tick as a click on it does.
    void Toggle(const wxString& name)
    {
        wxCheckListBox* list = page->GetPresetList();
        // Exact, case-sensitive match on the listed name.
        const int item = list->FindString(name, true);
        ASSERT_NE(item, wxNOT_FOUND) << name;
        // Calling Check from code sends no event, so the checklist event is sent by hand with the
        // item index, as a click would send it.
        list->Check(static_cast<unsigned>(item), !list->IsChecked(static_cast<unsigned>(item)));
        wxCommandEvent event(wxEVT_CHECKLISTBOX, list->GetId());
        event.SetEventObject(list);
        event.SetInt(item);
        list->ProcessWindowEvent(event);
    }
    void ShowMethod(const std::string& key)
    {
        protest::PickChoice(page->GetMethodChoice(), commontest::MethodIndex(key));
    }
    std::vector<wxString> ChooserEntries()
    {
        // Always looks at the lattix page, whichever page is current.
        txResizeMethodPanel* methodPage = ui->view->GetPanel()->GetPage(commontest::MethodIndex("lattix"));
        std::vector<wxString> entries;
        for (unsigned i = 0; i < methodPage->GetPresetChooser()->GetCount(); ++i)
            entries.push_back(methodPage->GetPresetChooser()->GetString(i));
        return entries;
    }
    bool InChooser(const wxString& name)
    {
        for (const wxString& entry : ChooserEntries())
            if (entry == name || entry == name + " *")
                return true;
        return false;
    }
    const Filter* Lattix() { return Filter::GetMethod(commontest::MethodIndex("lattix")); }
};

TEST_F(PresetPrefsTest, UntickedPresetsAreStoredJoinedAndVanishFromTheChooserAndAfterARestart)
{
    OpenPage();
    // It opens on the method shown in the main window.
    EXPECT_EQ(page->GetMethodChoice()->GetStringSelection(), Lattix()->GetDisplayName());
    basalt::DynList<txMethodPreset> builtIn;
    Lattix()->GetBuiltInPresets(builtIn);
    // The page lists one ticked row for each built-in preset, in the method's own order.
    ASSERT_EQ(Listed().size(), builtIn.Count());
    for (unsigned i = 0; i < builtIn.Count(); ++i) {
        EXPECT_EQ(Listed()[i], builtIn[i]->GetDisplayName());
        EXPECT_TRUE(page->GetPresetList()->IsChecked(i));
    }
    guitest::SaveShot(guitest::Screenshot(prefs), "preset_prefs");
    EXPECT_TRUE(InChooser("Photo - Soft"));

    Toggle("Text");
    Toggle("Photo - Soft");
    Ok();
    // "Text" was unticked first but is stored second, so the joined value doesn't follow the order
    // of the clicks. The group name is written with its space escaped.
    EXPECT_NE(ui->Settings().find("[Resize\\ Methods/lattix]\nDisabledPresets=Photo - Soft|Text\n"),
              std::string::npos)
        << ui->Settings();
    EXPECT_FALSE(InChooser("Photo - Soft"));
    EXPECT_FALSE(InChooser("Text"));
    EXPECT_TRUE(InChooser("Generic"));

    ui->Close();
    presettest::RestartEngine();
    // After a restart the stored list marks these presets disabled in the method itself.
    EXPECT_FALSE(Lattix()->FindPreset("Photo - Soft", false)->IsEnabled());
    EXPECT_FALSE(Lattix()->FindPreset("Text", false)->IsEnabled());
    EXPECT_TRUE(Lattix()->FindPreset("Generic", false)->IsEnabled());
}

TEST_F(PresetPrefsTest, TickingEveryPresetAgainDeletesTheEntry)
{
    OpenPage();
    Toggle("Text");
    Ok();
    ASSERT_NE(ui->Settings().find("DisabledPresets=Text"), std::string::npos);
    EXPECT_FALSE(InChooser("Text"));

    OpenPage();
    EXPECT_FALSE(page->GetPresetList()->IsChecked(static_cast<unsigned>(
        page->GetPresetList()->FindString("Text", true))));
    // Enable All ticks every row, so after OK nothing is disabled.
    ASSERT_TRUE(guitest::ClickUntilReleased(page->GetEnableAllButton(), "click Enable All"));
    for (unsigned i = 0; i < page->GetPresetList()->GetCount(); ++i)
        EXPECT_TRUE(page->GetPresetList()->IsChecked(i));
    Ok();
    EXPECT_EQ(ui->Settings().find("DisabledPresets"), std::string::npos) << ui->Settings();
    // With nothing left to store, the whole method group goes, not only the key.
    EXPECT_EQ(ui->Settings().find("Resize\\ Methods/lattix"), std::string::npos) << ui->Settings();
    EXPECT_TRUE(InChooser("Text"));
}

TEST_F(PresetPrefsTest, TicksSurviveACancelAndOnlyALaterOkWritesThem)
{
    OpenPage();
    // Every row unticked, then the page closed without OK.
    ASSERT_TRUE(guitest::ClickUntilReleased(page->GetDisableAllButton(), "click Disable All"));
    ClosePage();  // Cancel
    EXPECT_EQ(ui->Settings().find("DisabledPresets"), std::string::npos);
    // The cancelled change is neither written nor applied to the chooser.
    EXPECT_TRUE(InChooser("Generic"));

    OpenPage();
    // The page reopens with the cancelled ticks still in place within this run.
    for (unsigned i = 0; i < page->GetPresetList()->GetCount(); ++i)
        EXPECT_FALSE(page->GetPresetList()->IsChecked(i));
    Ok();
    // Every built-in name is stored, with "Generic" first.
    EXPECT_NE(ui->Settings().find("DisabledPresets=Generic|"), std::string::npos) << ui->Settings();
    // Every built-in preset hidden: the chooser keeps "Custom-made" and its commands.
    EXPECT_EQ(ChooserEntries().size(), 3u);
}

TEST_F(PresetPrefsTest, OkWritesNothingForUnchangedOrUnshownMethods)
{
    // Stored by an earlier run for a method this run never shows.
    {
        std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
        store->Write("/Resize Methods/lanczos/DisabledPresets", "Nothing by that name");
    }
    const std::string before = ui->Settings();
    OpenPage();
    ShowMethod("bicubic");
    // Two toggles restore the first state, so bicubic has no change to write even though its page
    // was shown.
    Toggle("With Unsharp masking");
    Toggle("With Unsharp masking");
    ShowMethod("lattix");
    Ok();
    // Byte for byte: neither the touched bicubic page nor the stored lanczos entry may be
    // rewritten.
    EXPECT_EQ(ui->Settings(), before);
}

} // namespace
