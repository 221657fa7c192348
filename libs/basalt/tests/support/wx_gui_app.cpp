/*
 * Starts the windowing toolkit once per program with a minimal application object and reports
 * whether that worked.
 */
#include "support/wx_gui_app.h"

#include <wx/app.h>

#include "guitest/toolkitstart.h"

namespace basalt::test {

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

bool InitWxGui()
{
    // The static lambda runs only on the first call; later calls return its first result, even
    // false.
    static const bool started = [] {
        static char arg0[] = "basalt-test";
        static char* argv[] = {arg0, nullptr};
        int argc = 1;
        if (!guitest::StartToolkit(new TestApp, argc, argv))
            return false;
        wxTheApp->SetAppName("BasaltTest");
        wxTheApp->SetAppDisplayName("Basalt Test");
        return wxTheApp->CallOnInit();
    }();
    return started;
}

} // namespace basalt::test
