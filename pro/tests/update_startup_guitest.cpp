// The update reminder among the start-up tasks: a Yes to the question sends
// the main frame its "Check for Updates" command; a No sends nothing.
#include <gtest/gtest.h>

#include <wx/frame.h>

#include "app/startuptasks.h"
#include "app/txappservices.h"
#include "basalt/settings.h"
#include "guitest/guitest.h"
#include "support/testenv.h"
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
        guitest::WaitFor([&] { return frame->IsShownOnScreen(); });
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
        guitest::DialogAnswerer answerer([answer](wxDialog* dialog) {
            return dynamic_cast<qvAskUpdateDialog*>(dialog) ? answer : int(wxID_CANCEL);
        });
        FrameServices services(frame);
        ShowCheckForUpdatesTask().Run(services);
        guitest::Pump(50);
        return answerer.m_shown.size();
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

} // namespace
