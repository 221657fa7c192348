// Entry of every window-test program: a private Xvfb and home folder, the
// toolkit started on that display, then the tests on the main thread.

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>

#include "guitest/toolkitstart.h"
#include "guitest/xvfbserver.h"
#include "testhome/privatehome.h"

namespace {

// A failed toolkit check fails the running test; the toolkit's own assert
// box would wait for a click that never comes.
void FailTestOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                      const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit check failed in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}

class WindowTestApp : public wxApp {
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    testhome::PrivateHome home;
    guitest::XvfbServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);

    wxSetAssertHandler(FailTestOnAssert);
    if (!guitest::StartToolkit(new WindowTestApp, argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "could not start the toolkit on %s\n", server.Display().c_str());
        return 1;
    }
    wxTheApp->SetAppName("TarvexTest");
    int result = 0;
    {
        // Tests pump events themselves; an active loop lets them dispatch.
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        result = RUN_ALL_TESTS();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    server.Stop();
    return result;
}
