/*
 * Polls the X server every 100 ms until XOpenDisplay succeeds or the bound passes, closing each
 * successful connection at once; an unset or empty DISPLAY fails at once.
 */
#include "guitest/displaywait.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <X11/Xlib.h>

namespace guitest {

std::string AwaitDisplay(int boundMs)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return "DISPLAY is not set";
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (;;) {
        if (Display* display = XOpenDisplay(nullptr)) {
            XCloseDisplay(display);
            return {};
        }
        // The report rounds down: 1500 ms reads as "1 s".
        if (std::chrono::steady_clock::now() >= end)
            return std::string("the X display ") + name + " refused every connection for " +
                   std::to_string(boundMs / 1000) + " s";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace guitest
