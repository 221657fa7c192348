/*
 * Waits for the X server named by DISPLAY to accept a connection, then starts the toolkit with the
 * given application, reporting each failure on the error output.
 */
#include "guitest/toolkitstart.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <X11/Xlib.h>
#include <wx/app.h>
#include <wx/init.h>

namespace guitest {

std::string AwaitDisplay(int boundMs)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return "DISPLAY is not set";
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    // Polls every 100 ms until the bound ends. Each probe connection is closed at once, since it
    // only shows that the server answers.
    for (;;) {
        if (Display* display = XOpenDisplay(nullptr)) {
            XCloseDisplay(display);
            return {};
        }
        if (std::chrono::steady_clock::now() >= end)
            return std::string("the X display ") + name + " refused every connection for " +
                   std::to_string(boundMs / 1000) + " s";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool StartToolkit(wxApp* app, int& argc, char** argv)
{
    if (const std::string why = AwaitDisplay(); !why.empty()) {
        // The toolkit never received app on this path, so it is deleted here.
        delete app;
        std::fprintf(stderr, "%s\n", why.c_str());
        return false;
    }
    wxApp::SetInstance(app);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the toolkit did not start on %s\n", std::getenv("DISPLAY"));
        return false;
    }
    return true;
}

} // namespace guitest
