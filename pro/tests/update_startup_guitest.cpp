// The update reminder among the start-up tasks: a Yes to the question sends
// the main frame its "Check for Updates" command; a No sends nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <wx/msgdlg.h>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include "app/frameworktexts.h"
#include "app/lattixapp.h"
#include "app/startuptasks.h"
#include "app/txappservices.h"
#include "batch.h"
#include "common/filterdoc.h"
#include "basalt/settings.h"
#include "guitest/guitest.h"
#include "mainframe/mainframe.h"
#include "support/realframe.h"
#include "support/testenv.h"
#include "support/testhttpserver.h"
#include "update/httpget.h"
#include "update/updatereminder.h"

namespace {

class FrameServices : public TxAppServices {
public:
    explicit FrameServices(wxWindow* frame) : m_frame(frame) {}
    wxWindow* GetMainWindow() const override { return m_frame; }

private:
    wxWindow* m_frame;
};

struct StartupReminder : testing::Test {
    commontest::ScopedConfigHome home;
    wxFrame* frame = nullptr;
    int checks = 0;

    void SetUp() override
    {
        ForgetReminderFrequency();
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(30, 30), wxSize(400, 300));
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent&) { ++checks; }, 6300);
        frame->Show();
        ASSERT_TRUE(guitest::WaitFor([&] { return frame->IsShownOnScreen(); }, 30000)) << "show the frame";
    }
    void TearDown() override
    {
        frame->Destroy();
        guitest::Pump(20);
        ForgetReminderFrequency();
    }
    // Runs the task with the question answered; the number of dialogs shown.
    size_t RunTask(int answer)
    {
        guitest::DialogDriver answerer([answer](wxDialog& dialog) {
            return dynamic_cast<qvAskUpdateDialog*>(&dialog) ? answer : int(wxID_CANCEL);
        });
        FrameServices services(frame);
        ShowCheckForUpdatesTask().Run(services);
        guitest::Pump(50);
        return answerer.Records().size();
    }
};

TEST_F(StartupReminder, YesSendsTheCheckCommandToTheFrame)
{
    EXPECT_EQ(RunTask(wxID_YES), 1u);
    EXPECT_EQ(checks, 1);
    // Asked today: the next start asks nothing.
    EXPECT_EQ(RunTask(wxID_YES), 0u);
    EXPECT_EQ(checks, 1);
}

TEST_F(StartupReminder, NoSendsNothing)
{
    EXPECT_EQ(RunTask(wxID_NO), 1u);
    EXPECT_EQ(checks, 0);
}

TEST_F(StartupReminder, ReminderOffAsksNothing)
{
    basalt::WriteProductInt("CheckForUpdateReminderFreq", 0);
    EXPECT_EQ(RunTask(wxID_YES), 0u);
    EXPECT_EQ(checks, 0);
}

// The program's first start: the question comes, Yes runs the check, and
// the service receives the program's own product, version, platform and
// language.
TEST(StartupReminderInTheProgram, FirstStartAsksAndYesAsksTheService)
{
    commontest::ScopedConfigHome home;
    ForgetReminderFrequency();
    updatetest::TestHttpServer server(updatetest::AnswerWith("latestversion=5.1.2\n"));
    const wxString folder = wxString::FromUTF8(home.Root()) + "/.config/Quorvane";
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFFile(folder + "/Tarvex Pro 5.conf", "w").Write("UpdateServiceAddress=" + server.BaseAddress() + "\n");

    int asked = 0;
    std::vector<wxString> messages;
    guitest::DialogDriver answerer([&](wxDialog& dialog) {
        if (dynamic_cast<qvAskUpdateDialog*>(&dialog)) {
            ++asked;
            return int(wxID_YES);
        }
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(&dialog))
            messages.push_back(box->GetMessage());
        // Anything else the start offers is declined.
        return int(wxID_CANCEL);
    });
    {
        protest::ProgramRun run([] { return new Txp2App; }, {}, true);
        ASSERT_TRUE(run.Start(true));
        EXPECT_TRUE(guitest::WaitFor([&] { return !messages.empty(); }, 20000));
    }
    ForgetReminderFrequency();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(server.Targets().size(), 1u);
    const std::string expected = "/check.php?product=TarvexPro5&version=5.1.2&build=&platform=" +
                                 std::string(EncodeQueryValue(PlatformText())) + "&lang=";
    EXPECT_EQ(server.Targets()[0].rfind(expected, 0), 0u) << server.Targets()[0];
    EXPECT_TRUE(std::find(messages.begin(), messages.end(), "There are no updates.") != messages.end());
}

// A box shown during start-up (here: the last batch is gone) runs the
// event loop while the user reads it; the start-up work still comes once
// the frame is up: the example photo opens and the update question is
// asked, after the box.
TEST(StartupReminderInTheProgram, AMissingLastBatchIsReportedThenTheExampleOpensAndTheQuestionComes)
{
    commontest::ScopedConfigHome home;
    ForgetReminderFrequency();
    const wxString folder = wxString::FromUTF8(home.Root()) + "/.config/Quorvane";
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString missing = wxString::FromUTF8(home.Root()) + "/gone.txb";
    wxFFile(folder + "/Tarvex Pro 5.conf", "w").Write("BatchWasOpen=1\n[Recent Batches]\nfile1=" + missing + "\n");

    std::vector<std::string> shown;
    guitest::DialogDriver answerer([&](wxDialog& shownDialog) -> guitest::DialogPlan {
        wxDialog* dialog = &shownDialog;
        if (dynamic_cast<qvAskUpdateDialog*>(dialog)) {
            shown.push_back("update question");
            return int(wxID_NO);
        }
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            shown.push_back(box->GetMessage().ToStdString());
            // The box's own loop turns before the user answers.
            guitest::Pump(0);
            return int(wxID_OK);
        }
        // Anything else the start offers is declined.
        return int(wxID_CANCEL);
    });
    protest::ProgramRun run([] { return new Txp2App; }, {}, true);
    ASSERT_TRUE(run.Start(true));
    const wxString example = run.Frame()->GetExampleImagePath();
    ASSERT_FALSE(example.empty());
    const bool opened = guitest::WaitFor(
        [&] {
            BatchDoc* batch = run.App()->GetCurrentBatch();
            return batch && batch->GetCurrentImage() && batch->GetCurrentImage()->GetFilename() == example;
        },
        20000);
    EXPECT_TRUE(opened) << "the example photo did not open";
    EXPECT_TRUE(guitest::WaitFor([&] { return shown.size() >= 2; }, 20000)) << "the update question was not asked";
    ForgetReminderFrequency();
    const std::vector<std::string> expected = {"Could not open file '" + missing.ToStdString() +
                                                   "'. The file does not exist.",
                                               "update question"};
    EXPECT_EQ(shown, expected);
}

} // namespace
