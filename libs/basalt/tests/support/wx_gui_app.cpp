#include "support/wx_gui_app.h"

#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/init.h>

#include "guitest/displaywait.h"

namespace basalt::test {

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

bool InitWxGui()
{
    static const bool started = [] {
        if (const std::string why = guitest::AwaitDisplay(); !why.empty()) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return false;
        }
        wxApp::SetInstance(new TestApp);
        static char arg0[] = "basalt-test";
        static char* argv[] = {arg0, nullptr};
        int argc = 1;
        if (!wxEntryStart(argc, argv)) {
            std::fprintf(stderr, "the toolkit did not start on %s\n", std::getenv("DISPLAY"));
            return false;
        }
        wxTheApp->SetAppName("BasaltTest");
        wxTheApp->SetAppDisplayName("Basalt Test");
        return wxTheApp->CallOnInit();
    }();
    return started;
}

} // namespace basalt::test
