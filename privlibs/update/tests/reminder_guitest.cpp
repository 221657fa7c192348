// The start-up reminder, the upgrade announcement and the preference page:
// when the question comes, what it stores, and the interval as the page
// shows and saves it.
#include <gtest/gtest.h>

#include <functional>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "basalt/settings.h"
#include "guitest/guitest.h"
#include "support/photographed.h"
#include "support/testhttpserver.h"
#include "support/updatetesthost.h"
#include "update/updateprefspanel.h"
#include "update/updatereminder.h"
#include "update/updateservice.h"

using namespace updatetest;

namespace {

// Seconds in one day (86400), so day counts below read as whole days.
constexpr long long kDay = 24 * 3600;

// The members are built in the order they are declared, so the scoped home exists before the host
// is built and outlives it. The host's constructor and destructor both drop the cached reminder
// interval, so each test starts by reading the stored setting.
struct ReminderFixture : testing::Test {
    commontest::ScopedConfigHome home;
    TestUpdateHost host;

    // Thirty days ahead is below the 150-day bound past which a far-future due time counts as due
    // again (see UpgradeReminderCycle), so the announcement stays out of the way.
    void SetUp() override
    {
        // A due time far enough ahead that only the question is looked at.
        StoreTime("UpgradeData", NowSeconds() + 30 * kDay);
    }
};

// No interval is stored here, so the test pins the default's boundary between 29 and 31 days: 29
// days since the last check and the last question stays silent, and 31 asks.
TEST_F(ReminderFixture, AsksOnlyWhenTheLastCheckIsOlderThanTheInterval)
{
    StoreTime("LastCheckForUpdate", NowSeconds() - 29 * kDay);
    StoreTime("LastAskedCheckForUpdate", NowSeconds() - 29 * kDay);
    {
        // The block ends the first driver before the second is made, so each one's records hold
        // only the dialogs shown under it.
        guitest::DialogDriver dialogs(Photographed("ask-29"));
        EXPECT_FALSE(RunStartupUpdateCheck());
        EXPECT_TRUE(dialogs.Records().empty());
    }
    StoreTime("LastCheckForUpdate", NowSeconds() - 31 * kDay);
    StoreTime("LastAskedCheckForUpdate", NowSeconds() - 31 * kDay);
    // The question is a dialog of our own, not a toolkit message box, so the given steps apply and
    // it ends with Yes.
    guitest::DialogDriver dialogs(Photographed("ask-31", [] { return std::vector{guitest::EndWith(wxID_YES)}; }));
    // Only a Yes makes the start-up check return true; the silent run above and any No return
    // false.
    EXPECT_TRUE(RunStartupUpdateCheck());
    ASSERT_EQ(dialogs.Records().size(), 1u);
    EXPECT_EQ(dialogs.Records()[0].title, "TarvexTest");
    // Showing the question stamps the ask time with now; 5 seconds of slack covers the time the
    // dialog was up.
    EXPECT_NEAR(StoredTime("LastAskedCheckForUpdate"), NowSeconds(), 5);
}

// One driver serves all three runs, so the record count says how many times the question came in
// total.
TEST_F(ReminderFixture, AnsweringNoHoldsTheQuestionBackForADay)
{
    guitest::DialogDriver dialogs(Photographed("ask-no", [] { return std::vector{guitest::ClickId(wxID_NO)}; }));
    // Nothing stored: the first start asks.
    EXPECT_FALSE(RunStartupUpdateCheck());
    EXPECT_EQ(dialogs.Records().size(), 1u);
    // The first No stamped the ask time with now, so the second start, moments later, is held
    // back.
    EXPECT_FALSE(RunStartupUpdateCheck());
    EXPECT_EQ(dialogs.Records().size(), 1u);
    // A stored time in the future (a clock set back) holds nothing back.
    StoreTime("LastAskedCheckForUpdate", NowSeconds() + 5 * kDay);
    // With the ask time five days ahead, the elapsed time is negative, and the question comes
    // again: the count goes from 1 to 2.
    EXPECT_FALSE(RunStartupUpdateCheck());
    EXPECT_EQ(dialogs.Records().size(), 2u);
}

TEST_F(ReminderFixture, IntervalChosenInTheQuestionIsStoredWhateverTheAnswer)
{
    // The reference form of dynamic_cast throws std::bad_cast if the dialog shown is not the
    // question dialog, which fails the test rather than touching the wrong window.
    auto remind = [](wxDialog& dialog) {
        return dynamic_cast<qvAskUpdateDialog&>(dialog).GetReminderPanel()->GetRemindCheck();
    };
    // The steps click the reminder check box until it reads unticked, then answer No; the interval
    // is expected to be saved despite the No.
    guitest::DialogDriver dialogs(Photographed("ask-interval", [remind] {
        return std::vector{guitest::ClickWindow("untick the reminder", remind,
                                                [remind](wxDialog& dialog) { return !remind(dialog)->GetValue(); }),
                           guitest::ClickId(wxID_NO)};
    }));
    EXPECT_FALSE(RunStartupUpdateCheck());
    int stored = -1;
    // An unticked reminder is stored as interval 0, the value that never asks.
    basalt::ReadProductInt("CheckForUpdateReminderFreq", stored);
    EXPECT_EQ(stored, 0);
    // The cached interval follows the new setting too, without a ForgetReminderFrequency call.
    EXPECT_EQ(GetReminderFrequency(), 0);
}

// While the program ends, every dialog is refused before it shows: the
// question that never came is asked at the next start.
TEST_F(ReminderFixture, AQuestionRefusedBeforeItShowsIsNotRecordedAsAsked)
{
    {
        // Refused before it shows, as while the program ends.
        guitest::DialogDriver refusal(wxID_CANCEL);
        // A refused question counts as not shown, so the call returns false like any unanswered
        // start.
        EXPECT_FALSE(RunStartupUpdateCheck());
    }
    // StoredTime gives 0 when the key was never written: the refusal left no ask time behind.
    EXPECT_EQ(StoredTime("LastAskedCheckForUpdate"), 0);

    // Because nothing was recorded, the next start asks at once and stamps the time only now.
    guitest::DialogDriver dialogs(Photographed("ask-after-refusal", [] { return std::vector{guitest::ClickId(wxID_NO)}; }));
    EXPECT_FALSE(RunStartupUpdateCheck());
    EXPECT_EQ(dialogs.Records().size(), 1u);
    EXPECT_NEAR(StoredTime("LastAskedCheckForUpdate"), NowSeconds(), 5);
}

// Escape and the close box close the question as its No does: the person
// saw it, so it waits a day. Closed by the program's own end it was never
// answered, and comes at the next start.
TEST_F(ReminderFixture, AQuestionThePersonClosedCountsAsAskedOneTheEndClosedDoesNot)
{
    // Escape goes through the keyboard, so the dialog must have the focus first. The click lands
    // 12 pixels below the top edge, in the middle across.
    const auto pressEscape = [](wxDialog& dialog) {
        // Without a window manager nothing has the focus: a click on the
        // question's text gives it.
        const wxRect rect = dialog.GetScreenRect();
        wxUIActionSimulator simulator;
        simulator.MouseMove(wxPoint(rect.x + rect.width / 2, rect.y + 12));
        simulator.MouseClick();
        simulator.Char(WXK_ESCAPE);
    };
    // What the close box sends.
    const auto closeBox = [](wxDialog& dialog) { dialog.Close(false); };
    // ending says whether the host reports the program as ending while the dialog is up. recorded
    // says whether an ask time is expected afterwards.
    const struct {
        const char* how;
        std::function<void(wxDialog&)> close;
        bool ending;
        bool recorded;
    } cases[] = {
        {"Escape", pressEscape, false, true},
        {"the close box", closeBox, false, true},
        {"the close box, the program ending", closeBox, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Writing 0 makes every case start as never asked, so the question is due whatever an
        // earlier case stored.
        StoreTime("LastAskedCheckForUpdate", 0);
        host.m_ending = c.ending;
        {
            guitest::DialogDriver dialogs(Photographed("ask-closed", [&c] {
                // The close action is repeated until the dialog has ended, so one ignored Close
                // does not stall the case.
                return std::vector{guitest::Repeat(std::string("close by ") + c.how, c.close)};
            }));
            EXPECT_FALSE(RunStartupUpdateCheck());
            ASSERT_EQ(dialogs.Records().size(), 1u);
            EXPECT_TRUE(dialogs.Finished());
        }
        // Reset before the follow-up start, so that start runs as a normal one rather than as the
        // program's end.
        host.m_ending = false;
        if (c.recorded)
            EXPECT_NEAR(StoredTime("LastAskedCheckForUpdate"), NowSeconds(), 5);
        else
            EXPECT_EQ(StoredTime("LastAskedCheckForUpdate"), 0);
        // The next start asks only where the question was never answered.
        guitest::DialogDriver next(wxID_NO);
        // The follow-up start's return value is not checked; only whether it asked matters. After
        // a recorded close it stays silent, and after an unrecorded one it asks once.
        RunStartupUpdateCheck();
        EXPECT_EQ(next.Records().size(), c.recorded ? 0u : 1u);
    }
}

// What the person changed in a question the program's end closed was never
// confirmed by any of its buttons: the stored interval stays.
TEST_F(ReminderFixture, AnIntervalChangedInAQuestionTheEndClosedIsNotStored)
{
    // The cache is dropped after the write so the question opens showing 14 days with the reminder
    // ticked.
    basalt::WriteProductInt("CheckForUpdateReminderFreq", 14);
    ForgetReminderFrequency();
    auto remind = [](wxDialog& dialog) {
        return dynamic_cast<qvAskUpdateDialog&>(dialog).GetReminderPanel()->GetRemindCheck();
    };
    {
        // The untick comes first, then the host starts ending, and only then is the dialog closed:
        // the change exists but was never confirmed by a button.
        guitest::DialogDriver dialogs(Photographed("ask-interval-ended", [&] {
            return std::vector{
                guitest::ClickWindow("untick the reminder", remind,
                                     [remind](wxDialog& dialog) { return !remind(dialog)->GetValue(); }),
                guitest::Do("the program starts ending", [&](wxDialog&) { host.m_ending = true; }),
                guitest::Repeat("close by the close box", [](wxDialog& dialog) { dialog.Close(false); })};
        }));
        EXPECT_FALSE(RunStartupUpdateCheck());
        EXPECT_TRUE(dialogs.Finished());
    }
    host.m_ending = false;
    int stored = -1;
    basalt::ReadProductInt("CheckForUpdateReminderFreq", stored);
    // Both the setting and the cached value still read 14.
    EXPECT_EQ(stored, 14);
    EXPECT_EQ(GetReminderFrequency(), 14);
}

// With the interval at 0 the reminder returns before asking or stamping anything, even though no
// ask time exists.
TEST_F(ReminderFixture, FrequencyZeroNeverAsks)
{
    basalt::WriteProductInt("CheckForUpdateReminderFreq", 0);
    ForgetReminderFrequency();
    guitest::DialogDriver dialogs(Photographed("never"));
    EXPECT_FALSE(RunStartupUpdateCheck());
    EXPECT_TRUE(dialogs.Records().empty());
    EXPECT_EQ(StoredTime("LastAskedCheckForUpdate"), 0);
}

// Reads clamp into 0..99: -3 reads as 0, 150 as 99, and 99 stays 99.
TEST_F(ReminderFixture, FrequencyIsReadOnceAndClamped)
{
    struct Case {
        int stored;
        int read;
    } cases[] = {{14, 14}, {-3, 0}, {150, 99}, {99, 99}};
    for (const Case& c : cases) {
        basalt::WriteProductInt("CheckForUpdateReminderFreq", c.stored);
        ForgetReminderFrequency();
        EXPECT_EQ(GetReminderFrequency(), c.read) << c.stored;
        // After the first read, a new stored value is ignored until ForgetReminderFrequency:
        // writing 7 still reads the earlier result.
        basalt::WriteProductInt("CheckForUpdateReminderFreq", 7);
        EXPECT_EQ(GetReminderFrequency(), c.read) << "cached";
    }
}

TEST_F(ReminderFixture, UpgradeReminderCycle)
{
    // Asked within the day: only the announcement can come.
    StoreTime("LastAskedCheckForUpdate", NowSeconds() - 3600);
    // A due time of 0 is treated as never set: the run below shows nothing and only schedules the
    // announcement.
    StoreTime("UpgradeData", 0);
    // A leading '?' marks the announcement as a yes/no question (see UpgradeAnnouncementKinds).
    basalt::WriteUpgradeInfo("?Tarvex Pro 6 is out. Have a look?");
    guitest::DialogDriver dialogs(Photographed("upgrade", [] { return std::vector{guitest::EndWith(wxID_YES)}; }));
    EXPECT_FALSE(RunStartupUpdateCheck());
    EXPECT_TRUE(dialogs.Records().empty());
    // 950400 seconds is 11 days: the first due time is set 11 days after a zero one.
    EXPECT_NEAR(StoredTime("UpgradeData"), NowSeconds() + 950400, 5);

    // Ten seconds overdue, so this start shows the announcement.
    StoreTime("UpgradeData", NowSeconds() - 10);
    EXPECT_FALSE(RunStartupUpdateCheck());
    ASSERT_EQ(dialogs.Records().size(), 1u);
    EXPECT_EQ(dialogs.Records()[0].title, "TarvexTest Upgrade Information");
    EXPECT_EQ(dialogs.Records()[0].message, "Tarvex Pro 6 is out. Have a look?");
    EXPECT_TRUE(dialogs.Records()[0].style & wxYES_NO);
    // 9417600 seconds is 109 days: after a shown announcement the next one is that far off.
    EXPECT_NEAR(StoredTime("UpgradeData"), NowSeconds() + 9417600, 5);
    // The message box got Return, the default answer, which opened the host's upgrade page once.
    const auto pages = TakeOpenedPages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], host.m_upgradePage);

    // Not due again; a due time beyond 150 days counts as due.
    EXPECT_FALSE(IsUpgradeReminderDue());
    // 200 days lies beyond the 150-day bound, so a due time that far ahead counts as due now.
    StoreTime("UpgradeData", NowSeconds() + 200 * kDay);
    EXPECT_TRUE(IsUpgradeReminderDue());
}

// The first character selects the kind: '^' is information only, '?' is a question, and text with
// no marker gets the website question appended. "_" and the empty string show nothing.
TEST_F(ReminderFixture, UpgradeAnnouncementKinds)
{
    struct Case {
        const char* stored;
        bool shown;
        const char* message;
        long style;
        bool opens;  // answered Yes (Return) where there is a question
    } cases[] = {
        {"^Version 6 is here.", true, "Version 6 is here.", wxICON_INFORMATION, false},
        {"?Try version 6?", true, "Try version 6?", wxYES_NO, true},
        {"Version 6.", true,
         "Version 6.\n\nWould you like to visit our website for more information or a trial version?", wxYES_NO, true},
        {"_", false, "", 0, false},
        {"", false, "", 0, false},
    };
    for (const Case& c : cases) {
        basalt::WriteUpgradeInfo(c.stored);
        // 123 is a marker: a shown announcement moves the due time off it, and one not shown
        // leaves it.
        StoreTime("UpgradeData", 123);
        guitest::DialogDriver dialogs(Photographed("kinds"));
        EXPECT_EQ(ShowUpgradeInformation(), c.shown) << c.stored;
        ASSERT_EQ(dialogs.Records().size(), c.shown ? 1u : 0u) << c.stored;
        EXPECT_EQ(StoredTime("UpgradeData") != 123, c.shown) << c.stored;
        if (c.shown) {
            EXPECT_EQ(dialogs.Records()[0].message, c.message);
            EXPECT_TRUE(dialogs.Records()[0].style & c.style) << c.stored;
        }
        // Return takes the default answer, and for the question kinds that opens one page;
        // information boxes open none.
        EXPECT_EQ(TakeOpenedPages().size(), c.opens ? 1u : 0u) << c.stored;
    }
}

// An announcement the program's end refused, or ended with the desktop's
// Cancel, was never read: it stays due, for the next start, and opens
// nothing.
TEST_F(ReminderFixture, AnAnnouncementTheEndRefusedOrClosedStaysDue)
{
    // shows separates a dialog cancelled while up from one refused before it appears; both must
    // leave the announcement unread.
    const struct {
        const char* how;
        const char* stored;
        bool shows;  // else refused before it shows
    } cases[] = {
        {"information refused", "^Version 6 is here.", false},
        {"question refused", "?Try version 6?", false},
        {"information given Cancel", "^Version 6 is here.", true},
        {"question given Cancel", "?Try version 6?", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        basalt::WriteUpgradeInfo(c.stored);
        StoreTime("UpgradeData", 123);
        // The dialog is left to appear first, then the host reports ending, then Cancel ends it:
        // the path of a desktop closing mid-display.
        if (c.shows) {
            guitest::DialogDriver dialogs(std::vector{
                guitest::WaitShown(), guitest::Do("the program starts ending", [&](wxDialog&) { host.m_ending = true; }),
                guitest::EndWith(wxID_CANCEL)});
            ShowUpgradeInformation();
            EXPECT_EQ(dialogs.Records().size(), 1u);
            EXPECT_TRUE(dialogs.Finished());
        } else {
            host.m_ending = true;
            // Refused before it shows, as while the program ends.
            guitest::DialogDriver refusal(wxID_CANCEL);
            ShowUpgradeInformation();
        }
        host.m_ending = false;
        // The due time is still 123, so the announcement stays due for the next start and opened
        // no page.
        EXPECT_EQ(StoredTime("UpgradeData"), 123);
        EXPECT_TRUE(IsUpgradeReminderDue());
        EXPECT_TRUE(TakeOpenedPages().empty());
    }
}

// Builds on the reminder fixture, so the page tests get the same settings home and host.
struct PageFixture : ReminderFixture {
    wxFrame* frame = nullptr;
    qvUpdatePrefsPanel* page = nullptr;

    void Open()
    {
        // A top-level frame with no parent; TearDown destroys it, which takes the page with it.
        frame = new wxFrame(nullptr, wxID_ANY, "prefs", wxPoint(40, 40), wxSize(520, 240));
        // dynamic_cast of a pointer yields null when the panel is not the expected type, which the
        // assertion catches.
        page = dynamic_cast<qvUpdatePrefsPanel*>(CreateUpdatePrefsPanel(frame));
        ASSERT_NE(page, nullptr);
        frame->Show();
        // The page's widgets are only checked once the frame is really on screen; the pump then
        // lets layout finish.
        ASSERT_TRUE(guitest::WaitFor([&] { return frame->IsShownOnScreen(); }));
        guitest::Pump(100);
    }
    // Destroy on a top-level window is carried out from the event loop, so pumping lets the frame
    // go before the next test.
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        guitest::Pump(20);
    }
    // Starts at -1, a value the tests never store, so a read that leaves it untouched is not
    // mistaken for a stored value.
    int Stored() const
    {
        int value = -1;
        basalt::ReadProductInt("CheckForUpdateReminderFreq", value);
        return value;
    }
};

TEST_F(PageFixture, ShowsTheStoredIntervalAndSavesWhatTheUserSets)
{
    basalt::WriteProductInt("CheckForUpdateReminderFreq", 14);
    ForgetReminderFrequency();
    Open();
    EXPECT_TRUE(page->GetRemindCheck()->GetValue());
    EXPECT_EQ(page->GetDaysSpin()->GetValue(), 14);
    EXPECT_EQ(page->GetRemindCheck()->GetLabel(), "Remind me at startup every");
    EXPECT_EQ(page->GetDaysLabel()->GetLabel(), "days");
    guitest::SaveShot(guitest::Screenshot(frame), "update-page");

    // The days spin and its label are greyed together when the reminder is unticked. Saving stores
    // 0, the never value.
    ASSERT_TRUE(guitest::ClickUntil(page->GetRemindCheck(), [&] { return !page->GetDaysSpin()->IsEnabled(); }, "click RemindCheck"));
    EXPECT_FALSE(page->GetDaysLabel()->IsEnabled());
    page->SaveSettings();
    EXPECT_EQ(Stored(), 0);

    // Ticking again re-enables the spin, which the typing below needs.
    ASSERT_TRUE(guitest::ClickUntil(page->GetRemindCheck(), [&] { return page->GetDaysSpin()->IsEnabled(); }, "click RemindCheck"));
    // Typed as a user does: select the number and type another.
    ASSERT_TRUE(guitest::ClickUntil(
        page->GetDaysSpin(), [&] { return wxWindow::FindFocus() == page->GetDaysSpin(); }, "click the days"));
    wxUIActionSimulator simulator;
    // Ctrl+A selects the current number so that the typed 45 replaces it instead of joining it.
    simulator.Char('a', wxMOD_CONTROL);
    simulator.Text("45");
    // Tab moves the focus away, which makes the spin control take the typed text as its value.
    simulator.Char(WXK_TAB);
    ASSERT_TRUE(guitest::WaitFor([&] { return page->GetDaysSpin()->GetValue() == 45; }));
    page->SaveSettings();
    EXPECT_EQ(Stored(), 45);
    // Saving updates the cached interval as well as the stored one.
    EXPECT_EQ(GetReminderFrequency(), 45);
}

// With the reminder off, the spin still shows 30 rather than the stored 0, greyed out.
TEST_F(PageFixture, ReminderOffShowsThirtyGreyed)
{
    basalt::WriteProductInt("CheckForUpdateReminderFreq", 0);
    ForgetReminderFrequency();
    Open();
    EXPECT_FALSE(page->GetRemindCheck()->GetValue());
    EXPECT_EQ(page->GetDaysSpin()->GetValue(), 30);
    EXPECT_FALSE(page->GetDaysSpin()->IsEnabled());
}

TEST_F(PageFixture, CheckNowRunsTheCheck)
{
    // The server reports 5.1.2, the same as the host's version, so the check finds no newer
    // version.
    TestHttpServer server(AnswerWith("latestversion=5.1.2\n"));
    UseService(server.BaseAddress());
    Open();
    guitest::DialogDriver dialogs(Photographed("check-now"));
    ASSERT_TRUE(guitest::ClickUntil(page->GetCheckNowButton(), [&] { return !dialogs.Records().empty(); },
                                    "click Check now"));
    EXPECT_EQ(dialogs.Records()[0].message, "There are no updates.");
    ASSERT_EQ(server.Targets().size(), 1u);
    // rfind with position 0 only matches at the start, so this checks the target's prefix. The
    // empty build= reflects the empty build passed to the check.
    EXPECT_EQ(server.Targets()[0].rfind("/check.php?product=TarvexTest&version=5.1.2&build=&platform=", 0), 0u);
}

} // namespace
