// The update check as the user meets it: the busy notice, the three
// answers, the update dialog with its details, the page opened; against a
// server of the test's own on the loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "basalt/settings.h"
#include "guitest/guitest.h"
#include "support/photographed.h"
#include "support/testhttpserver.h"
#include "support/updatetesthost.h"
#include "update/updatecheck.h"
#include "update/updatedialog.h"
#include "update/updateservice.h"

using namespace updatetest;

namespace {

// Each test gets a fresh config home and host; RunCheck drives the dialogs of a single check
// command.
struct CheckDialogFixture : testing::Test {
    commontest::ScopedConfigHome home;
    TestUpdateHost host;

    // Runs the check command against a server answering body.
    std::vector<guitest::DialogRecord> RunCheck(TestHttpServer& server, const std::string& shot,
                                                OwnSteps steps = nullptr)
    {
        // The service points at the loopback server, and the driver exists before the check starts
        // so that it handles whatever dialog the check shows.
        UseService(server.BaseAddress());
        guitest::DialogDriver dialogs(Photographed(shot, std::move(steps)));
        DoCheckForUpdatesDialog("Tarvex Pro 5", "5.1.2", "");
        // Lets pending events run before the driver is asked whether every step finished.
        guitest::Pump(50);
        EXPECT_TRUE(dialogs.Finished());
        return dialogs.Records();
    }
};

TEST_F(CheckDialogFixture, SameVersionHasNoUpdatesAndMovesTheLastCheck)
{
    // Set far in the past, so moving it to the present can be seen.
    StoreTime("LastCheckForUpdate", 1000);
    TestHttpServer server(AnswerWith("latestversion=5.1.2\n"));
    const auto shown = RunCheck(server, "no-updates");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "There are no updates.");
    EXPECT_TRUE(shown[0].style & wxICON_INFORMATION);
    // Within 5 s of the present, so the no-update answer counts as a completed check.
    EXPECT_NEAR(StoredTime("LastCheckForUpdate"), NowSeconds(), 5);
    EXPECT_TRUE(TakeOpenedPages().empty());
}

TEST_F(CheckDialogFixture, OlderVersionIsNoUpdate)
{
    // An older latest version counts as no update even when it comes with a page, and that page is
    // not opened.
    TestHttpServer server(AnswerWith("latestversion=5.1.1\npage=https://www.quorvane.example/old\n"));
    const auto shown = RunCheck(server, "older");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "There are no updates.");
    EXPECT_TRUE(TakeOpenedPages().empty());
}

TEST_F(CheckDialogFixture, UnusableReplyIsAnErrorAndChangesNothing)
{
    // Every one of these replies must produce the same error box and leave both the last-check
    // time and the stored upgrade info as they were.
    const std::string replies[] = {
        "ok",                                                      // two characters
        "upgrade=^new\nlatestversion=9\n" + std::string(100000, 'x'),  // past the cap
        "upgrade=^new\nlatestversion=9\n\x01\x02",                  // not text
        "<html><body>Log in to this network</body></html>",        // not the service
    };
    for (const std::string& reply : replies) {
        // Reset on each pass, so each reply is judged against the same starting state.
        StoreTime("LastCheckForUpdate", 1000);
        basalt::WriteUpgradeInfo("^kept");
        TestHttpServer server(AnswerWith(reply));
        const auto shown = RunCheck(server, "unusable");
        ASSERT_EQ(shown.size(), 1u) << reply.substr(0, 40);
        EXPECT_EQ(shown[0].message, "Unable to connect to the server.") << reply.substr(0, 40);
        EXPECT_TRUE(shown[0].style & wxICON_ERROR);
        EXPECT_EQ(StoredTime("LastCheckForUpdate"), 1000) << reply.substr(0, 40);
        EXPECT_STREQ(basalt::ReadUpgradeInfo().c_str(), "^kept");
    }
}

TEST_F(CheckDialogFixture, NoServerIsAnErrorAndKeepsTheLastCheck)
{
    int port = 0;
    {
        TestHttpServer gone(AnswerWith(""));
        port = gone.Port();
    }
    StoreTime("LastCheckForUpdate", 1000);
    basalt::WriteUpgradeInfo("^kept");
    UseService("http://127.0.0.1:" + std::to_string(port) + "/");
    // There is no Pump here, unlike in RunCheck: the records are read as soon as the check
    // returns.
    guitest::DialogDriver dialogs(Photographed("no-server"));
    DoCheckForUpdatesDialog("Tarvex Pro 5", "5.1.2", "");
    ASSERT_EQ(dialogs.Records().size(), 1u);
    EXPECT_EQ(dialogs.Records()[0].message, "Unable to connect to the server.");
    EXPECT_EQ(StoredTime("LastCheckForUpdate"), 1000);
    EXPECT_STREQ(basalt::ReadUpgradeInfo().c_str(), "^kept");
}

TEST_F(CheckDialogFixture, SilentServerEndsWithinTheTimeLimitAndTheBusyNoticeIsUp)
{
    TestHttpServer server([](const std::string&) {
        HttpAnswer answer;
        answer.kind = HttpAnswer::kSilent;
        return answer;
    });
    // Captured before the check, as the reference for spotting the busy notice.
    const wxImage before = ScreenImage();
    // The points in the middle of the screen drawn otherwise than before.
    const auto changedPoints = [&before](const wxImage& shot) {
        int changed = 0;
        if (!before.IsOk() || !shot.IsOk())
            return changed;
        for (int y = 412; y < 612; y += 4) {
            for (int x = 440; x < 840; x += 4) {
                changed += before.GetRed(x, y) != shot.GetRed(x, y) || before.GetGreen(x, y) != shot.GetGreen(x, y);
            }
        }
        return changed;
    };
    std::mutex mutex;
    wxImage during;
    // Runs when the request reaches the server: the screen is polled for up to 1.5 s until more
    // than 100 sampled points have changed.
    server.OnRequest([&] {
        // The main thread waits for the reply: the notice was drawn before,
        // and reaches the screen in the server's time. Looked at until it
        // shows, while the check still waits (it gives up after 2 s).
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        wxImage shot;
        do {
            shot = ScreenImage();
        } while (changedPoints(shot) <= 100 && std::chrono::steady_clock::now() < giveUp);
        // The mutex guards during, which is written here and read later by the test.
        std::lock_guard<std::mutex> lock(mutex);
        during = shot;
    });
    const auto start = std::chrono::steady_clock::now();
    // Returns only after the error box has been handled, so the time measured includes that box.
    const auto shown = RunCheck(server, "silent");
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "Unable to connect to the server.");
    // The limit is 2 s; the box itself takes its screenshot's time too.
    EXPECT_LT(took, std::chrono::seconds(8));

    // Taken again before reading during, which the server's callback wrote.
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_TRUE(during.IsOk());
    guitest::SaveShot(during, "busy-notice");
    // Something was drawn in the middle of the screen while waiting.
    EXPECT_GT(changedPoints(during), 100);
}

TEST_F(CheckDialogFixture, NewerVersionOffersTheDownloadPageWithDetails)
{
    // CRLF line ends, two info lines with a <br> in the first, a page on the maker's domain, and
    // an upgrade string.
    TestHttpServer server(AnswerWith("latestversion=5.1.10\r\ninfo=Faster previews.<br>New presets.\r\n"
                                     "info=Second line\r\npage=https://www.quorvane.example/get?v=5.1.10\r\n"
                                     "upgrade=?Try Tarvex Pro 6\r\n"));
    wxString detailsLabelHidden, detailsLabelShown, detailsText;
    wxSize hiddenSize, shownSize;
    // Casts the driven dialog to the update dialog; each step below assumes that is the dialog
    // shown.
    auto update = [](wxDialog& dialog) { return dynamic_cast<qvUpdateDialog*>(&dialog); };
    // In order: read the label and size while the details are hidden, click Details until they
    // show, take a screenshot, read the label, text and size again, then answer Yes.
    const auto shown = RunCheck(server, "update-found", [&] {
        return std::vector<guitest::DialogStep>{
            guitest::Do("read the hidden details",
                        [&](wxDialog& dialog) {
                            detailsLabelHidden = update(dialog)->GetDetailsButton()->GetLabel();
                            hiddenSize = update(dialog)->GetSize();
                        }),
            guitest::ClickWindow(
                "show the details", [&](wxDialog& dialog) { return update(dialog)->GetDetailsButton(); },
                [&](wxDialog& dialog) { return update(dialog)->AreDetailsShown(); }),
            guitest::Screenshot("update-found-details"),
            guitest::Do("read the details",
                        [&](wxDialog& dialog) {
                            detailsLabelShown = update(dialog)->GetDetailsButton()->GetLabel();
                            detailsText = update(dialog)->GetDetailsText()->GetValue();
                            shownSize = update(dialog)->GetSize();
                        }),
            guitest::ClickId(wxID_YES)};
    });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "TarvexTest");
    EXPECT_EQ(detailsLabelHidden, "Details >>");
    EXPECT_EQ(detailsLabelShown, "<< Details");
    // The <br> becomes a newline and every info line ends with one.
    EXPECT_EQ(detailsText, "Faster previews.\nNew presets.\nSecond line\n");
    // Showing the details makes the dialog taller.
    EXPECT_GT(shownSize.y, hiddenSize.y);
    const auto pages = TakeOpenedPages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], "https://www.quorvane.example/get?v=5.1.10");
    EXPECT_NEAR(StoredTime("LastCheckForUpdate"), NowSeconds(), 5);
    // The upgrade value is stored exactly as the reply sent it.
    EXPECT_STREQ(basalt::ReadUpgradeInfo().c_str(), "?Try Tarvex Pro 6");
}

TEST_F(CheckDialogFixture, PageOfAnotherHostIsReplacedByTheMakersDownloadPage)
{
    // The page's host is not the maker's, so the stored download address is opened in its place;
    // with no info the plain Yes/No box is shown.
    TestHttpServer server(AnswerWith("latestversion=6.0\npage=https://evil.example/setup.sh\n"));
    const auto shown = RunCheck(server, "foreign-page");
    // No details: the toolkit's Yes/No question; Return answers Yes.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "An update has been found.\n\nDo you want to go to the download page?");
    EXPECT_TRUE(shown[0].style & wxYES_NO);
    const auto pages = TakeOpenedPages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], GetDownloadPageAddress());
}

TEST_F(CheckDialogFixture, DeclinedUpdateOpensNothing)
{
    TestHttpServer server(AnswerWith("latestversion=6.0\ninfo=x\npage=https://www.quorvane.example/6\n"));
    // Answering No declines, and no page is opened.
    RunCheck(server, "declined", [] { return std::vector{guitest::EndWith(wxID_NO)}; });
    EXPECT_TRUE(TakeOpenedPages().empty());
}

// A result the program's end refused or closed was never seen: the last
// check stays where it was, so that the next start asks again and a newer
// version found is offered then, not only after the reminder's interval.
TEST_F(CheckDialogFixture, AResultTheEndRefusedOrClosedLeavesTheLastCheck)
{
    // closeBox asks for a close the dialog may veto; cancel ends the dialog with wxID_CANCEL.
    const auto closeBox = [](wxDialog& dialog) { dialog.Close(false); };
    const auto cancel = [](wxDialog& dialog) { guitest::EndDialog(dialog, wxID_CANCEL); };
    // A case with end set shows its dialog and is ended while the program is ending; a case with
    // no end is refused before it appears.
    const struct {
        const char* how;
        std::string reply;
        std::function<void(wxDialog&)> end;  // none: refused before it shows
    } cases[] = {
        {"update dialog closed by its close box", "latestversion=6.0\ninfo=Faster.\n", closeBox},
        {"update question given Cancel", "latestversion=6.0\n", cancel},
        {"no updates given Cancel", "latestversion=5.1.2\n", cancel},
        {"no updates refused", "latestversion=5.1.2\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        StoreTime("LastCheckForUpdate", 1000);
        TestHttpServer server(AnswerWith(c.reply));
        UseService(server.BaseAddress());
        if (c.end) {
            // Waits for the dialog to show, marks the host as ending, then repeats the ending
            // action.
            guitest::DialogDriver dialogs(std::vector{
                guitest::WaitShown(), guitest::Do("the program starts ending", [&](wxDialog&) { host.m_ending = true; }),
                guitest::Repeat("end as the program does", c.end)});
            DoCheckForUpdatesDialog("Tarvex Pro 5", "5.1.2", "");
            EXPECT_EQ(dialogs.Records().size(), 1u);
            EXPECT_TRUE(dialogs.Finished());
        } else {
            // Ending is set before the check, so the dialog is refused; the driver answers
            // wxID_CANCEL.
            host.m_ending = true;
            // Refused before it shows, as while the program ends.
            guitest::DialogDriver refusal(wxID_CANCEL);
            DoCheckForUpdatesDialog("Tarvex Pro 5", "5.1.2", "");
        }
        // Cleared so that the next case starts with the program not ending.
        host.m_ending = false;
        // In every case the last check stays at 1000 and no page is opened.
        EXPECT_EQ(StoredTime("LastCheckForUpdate"), 1000);
        EXPECT_TRUE(TakeOpenedPages().empty());
    }
}

} // namespace
