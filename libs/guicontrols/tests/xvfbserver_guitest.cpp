// The private X server's start: a server that cannot get a display is
// started again a few times, and the start gives up after a bounded number.
// A stand-in "Xvfb" first on PATH fails a set number of times, then runs
// the real server. On the server a key held down is typed once.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "guitest/guitest.h"
#include "guitest/xvfbserver.h"

namespace {

// Puts the stand-in first on PATH and keeps DISPLAY, both put back afterwards.
class FailingServerFirst {
public:
    explicit FailingServerFirst(int failures)
        : m_dir(wxFileName::CreateTempFileName("xvfbretry").ToStdString()), m_path(getenv("PATH")),
          m_display(getenv("DISPLAY") ? getenv("DISPLAY") : "")
    {
        wxRemoveFile(m_dir);
        wxFileName::Mkdir(m_dir);
        const std::string script = m_dir + "/Xvfb";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "n=$(cat '" << m_dir << "/count' 2>/dev/null || echo 0)\n"
                              << "n=$((n + 1))\n"
                              << "echo $n > '" << m_dir << "/count'\n"
                              << "[ $n -le " << failures << " ] && exit 1\n"
                              << "exec /usr/bin/Xvfb \"$@\"\n";
        wxFileName(script).SetPermissions(wxPOSIX_USER_READ | wxPOSIX_USER_WRITE | wxPOSIX_USER_EXECUTE);
        setenv("PATH", (m_dir + ":" + m_path).c_str(), 1);
    }
    ~FailingServerFirst()
    {
        setenv("PATH", m_path.c_str(), 1);
        setenv("DISPLAY", m_display.c_str(), 1);
        wxFileName::Rmdir(m_dir, wxPATH_RMDIR_RECURSIVE);
    }
    int Starts() const
    {
        int n = 0;
        std::ifstream(m_dir + "/count") >> n;
        return n;
    }

private:
    std::string m_dir, m_path, m_display;
};

struct RetryCase {
    int failures;
    bool started;
    int starts;
};

TEST(XvfbServerStart, StartsAgainUntilADisplayComesAndGivesUpAfterAFewTries)
{
    const int n = guitest::XvfbServer::kStartAttempts;
    const RetryCase cases[] = {
        {0, true, 1},
        {3, true, 4},
        {n, false, n},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE("failures " + std::to_string(c.failures));
        FailingServerFirst standIn(c.failures);
        const std::string before = getenv("DISPLAY");
        guitest::XvfbServer server;
        EXPECT_EQ(server.Start(), c.started);
        EXPECT_EQ(standIn.Starts(), c.starts);
        if (c.started) {
            EXPECT_FALSE(server.Display().empty());
            EXPECT_NE(server.Display(), before);
            EXPECT_EQ(getenv("DISPLAY"), server.Display());
        }
        server.Stop();
    }
}

// On a loaded machine a test's key can stay down for long between its press
// and its release; the server of the tests never repeats it.
TEST(XvfbServerKeys, AKeyHeldDownIsTypedOnce)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "keys");
    auto* field = new wxTextCtrl(frame, wxID_ANY);
    frame->Show();
    ASSERT_TRUE(guitest::WaitFor([&] { return field->IsShownOnScreen(); }));
    ASSERT_TRUE(guitest::ClickUntil(field, [&] { return field->HasFocus(); }, "click the field"));
    const guitest::EventCount releases(field, wxEVT_KEY_UP);
    wxUIActionSimulator keys;
    keys.KeyDown('A');
    // Well past the delay after which a held key would repeat.
    guitest::Pump(2000);
    keys.KeyUp('A');
    // Whatever the held key typed came before its release.
    EXPECT_TRUE(guitest::WaitFor([&] { return releases.Get() > 0; }, 30000)) << "the key's release did not arrive";
    guitest::Pump(30);
    EXPECT_EQ(field->GetValue().utf8_string(), "a");
    frame->Destroy();
    guitest::Pump(20);
}

} // namespace
