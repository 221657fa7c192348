// The processing values as stored and read back, and the thread and
// priority choices that edit them, driven with the keyboard.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/fileconf.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "basalt/settings.h"
#include "basalt/thread.h"
#include "common/interfaceservices.h"
#include "guitest/guitest.h"
#include "panels/processingcontrols.h"
#include "panels/processingsettings.h"
#include "support/testenv.h"

namespace {

// Each test starts and ends with the default preferences set in memory, so a value one test loads
// cannot reach the next.
struct ProcessingFixture : testing::Test {
    commontest::ScopedConfigHome home;
    commontest::TestAppServices services;
    // The machine's processor count: the bound every stored thread count is kept to, and the last
    // thread choice.
    const int processors = basalt::IxaThread::GetCPUCount();

    void SetUp() override { SetProcessingPreferences(ProcessingPreferences{}); }
    void TearDown() override { SetProcessingPreferences(ProcessingPreferences{}); }

    // Each helper opens the store for one call; the store is destroyed at the end of the call,
    // which flushes what was written, so a following LoadProcessingPreferences reads it.
    void StoreWord(const char* key, const wxString& word)
    {
        std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
        store->Write(wxString("/Processing/") + key, word);
    }
    void StoreCount(const char* key, long count)
    {
        std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
        store->Write(wxString("/Processing/") + key, count);
    }
    wxString Stored(const char* key)
    {
        std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
        return store->Read(wxString("/Processing/") + key, "<none>");
    }
};

TEST_F(ProcessingFixture, PriorityWordsAreReadExactly)
{
    struct Case {
        std::optional<const char*> stored;
        int level;
    };
    // Only the three exact words give their levels (Low 1, Normal 3, High 5); a word in other
    // case, an unknown one, an empty one or none at all reads as Low.
    const Case cases[] = {{"Low", 1},   {"Normal", 3},   {"High", 5}, {"normal", 1},
                          {"HIGH", 1},  {"Medium", 1},   {"", 1},     {std::nullopt, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(missing)"));
        // A value from an earlier read must not survive a missing word.
        SetProcessingPreferences({0, 0, 5, 5});
        {
            std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
            // The whole group goes, so in the missing case no word from the case before is left to
            // read.
            store->DeleteGroup("/Processing");
        }
        if (c.stored) {
            StoreWord("PreviewPriority", *c.stored);
            StoreWord("SavePriority", *c.stored);
        }
        LoadProcessingPreferences();
        EXPECT_EQ(GetProcessingPreferences().previewPriority, c.level);
        EXPECT_EQ(GetProcessingPreferences().savePriority, c.level);
    }
}

TEST_F(ProcessingFixture, ThreadCountsAreKeptWithinTheProcessors)
{
    struct Case {
        long stored;
        int read;
    };
    // Counts at or below zero read as 0; counts above the processors read as the processors, so on
    // a machine with 8, a stored 9 or INT_MAX reads 8.
    const Case cases[] = {{-3, 0}, {LONG_MIN / 2, 0}, {0, 0}, {1, 1}, {processors, processors},
                          {processors + 1, processors}, {INT_MAX, processors}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        StoreCount("PreviewThreads", c.stored);
        StoreCount("SaveThreads", c.stored);
        LoadProcessingPreferences();
        EXPECT_EQ(GetProcessingPreferences().previewThreads, c.read);
        EXPECT_EQ(GetProcessingPreferences().saveThreads, c.read);
    }
    // A missing count leaves the value as it was.
    {
        std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
        store->DeleteGroup("/Processing");
    }
    // Set to 1, not the default, so keeping the value can be told from a reset.
    SetProcessingPreferences({1, 1, 1, 1});
    LoadProcessingPreferences();
    EXPECT_EQ(GetProcessingPreferences().previewThreads, 1);
    EXPECT_EQ(GetProcessingPreferences().saveThreads, 1);
}

// The batch settings dialog's use: the group for saving on a dialog.
struct ControlsFixture : ProcessingFixture {
    // The dialog is freed by Destroy in TearDown; the controls object is owned here, apart from
    // it.
    wxDialog* dialog = nullptr;
    std::unique_ptr<PriorityAndThreadsControls> controls;

    void Make()
    {
        LoadProcessingPreferences();
        dialog = new wxDialog(nullptr, wxID_ANY, "controls", wxPoint(40, 40));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        controls.reset(NewPriorityAndThreadsControls(dialog, sizer));
        dialog->SetSizerAndFit(sizer);
        dialog->Show();
        guitest::Pump(30);
    }
    void TearDown() override
    {
        // The controls go first, while the dialog's windows they were made on still exist.
        controls.reset();
        if (dialog)
            dialog->Destroy();
        // Lets the pending destroy run before the preferences are reset.
        guitest::Pump(20);
        ProcessingFixture::TearDown();
    }
    // Picks an item with the keyboard, as a user tabbing to the choice does.
    static void ChooseByKeys(wxChoice* choice, int index)
    {
        choice->SetFocus();
        ASSERT_TRUE(guitest::WaitFor([&] { return wxWindow::FindFocus() == choice; }));
        wxUIActionSimulator sim;
        sim.Char(WXK_HOME);
        for (int i = 0; i < index; ++i)
            sim.Char(WXK_DOWN);
        ASSERT_TRUE(guitest::WaitFor([&] { return choice->GetSelection() == index; }));
    }
};

TEST_F(ControlsFixture, NothingStoredShowsAutodetectAndLow)
{
    Make();
    wxChoice* threads = controls->GetThreadChoice();
    // Item 0 is Autodetect and items 1 to N are those counts, so an index is the thread count: N
    // processors give N + 1 items.
    ASSERT_EQ(int(threads->GetCount()), processors + 1);
    EXPECT_EQ(threads->GetString(0), wxString::Format("Autodetect (%d)", processors));
    EXPECT_EQ(threads->GetString(1), "1");
    EXPECT_EQ(threads->GetString(unsigned(processors)), wxString::Format("%d", processors));
    EXPECT_EQ(threads->GetSelection(), 0);
    wxChoice* priority = controls->GetPriorityChoice();
    ASSERT_EQ(priority->GetCount(), 3u);
    EXPECT_EQ(priority->GetString(0), "Low");
    EXPECT_EQ(priority->GetString(1), "Normal");
    EXPECT_EQ(priority->GetString(2), "High");
    EXPECT_EQ(priority->GetStringSelection(), "Low");
    EXPECT_EQ(threads->GetToolTipText(), "Sets the maximum number of simultaneous calculations for saving");
    EXPECT_EQ(priority->GetToolTipText(), "Sets the priority for saving");
}

TEST_F(ControlsFixture, StoredValuesAreShownClamped)
{
    // "normal" is not an exact word and shows Low; processors + 4 is clamped to the last item,
    // index processors.
    StoreWord("SavePriority", "normal");
    StoreCount("SaveThreads", processors + 4);
    Make();
    EXPECT_EQ(controls->GetPriorityChoice()->GetStringSelection(), "Low");
    EXPECT_EQ(controls->GetThreadChoice()->GetSelection(), processors);
}

TEST_F(ControlsFixture, ChosenValuesAreStoredAndUsedByLaterRuns)
{
    // The thread choice needs item 2, which only exists with two processors or more.
    ASSERT_GE(processors, 2);
    StoreWord("PreviewPriority", "Normal");
    StoreCount("PreviewThreads", 1);
    Make();
    ChooseByKeys(controls->GetThreadChoice(), 2);
    ChooseByKeys(controls->GetPriorityChoice(), 2);
    // Only the saving values were chosen; the preview values stored before must be written back
    // unchanged.
    controls->SaveSettings();

    EXPECT_EQ(Stored("SaveThreads"), "2");
    EXPECT_EQ(Stored("SavePriority"), "High");
    // The other kind's values are written as they were.
    EXPECT_EQ(Stored("PreviewThreads"), "1");
    EXPECT_EQ(Stored("PreviewPriority"), "Normal");
    const ProcessingPreferences now = GetProcessingPreferences();
    EXPECT_EQ(now.saveThreads, 2);
    // Priority item 2 is High, level 5.
    EXPECT_EQ(now.savePriority, 5);

    // What was written reads back as the same values.
    SetProcessingPreferences(ProcessingPreferences{});
    LoadProcessingPreferences();
    const ProcessingPreferences again = GetProcessingPreferences();
    EXPECT_EQ(again.saveThreads, 2);
    EXPECT_EQ(again.savePriority, 5);
    EXPECT_EQ(again.previewThreads, 1);
    EXPECT_EQ(again.previewPriority, 3);
}

TEST(PriorityTable, LevelsGiveTheirStoredWords)
{
    EXPECT_EQ(PriorityWord(1), "Low");
    EXPECT_EQ(PriorityWord(3), "Normal");
    EXPECT_EQ(PriorityWord(5), "High");
    // Any level but 1, 3 or 5 gives Low, even 2 and 4, which lie between.
    for (int level : {-3, 0, 2, 4, 6})
        EXPECT_EQ(PriorityWord(level), "Low") << level;
}

}  // namespace
