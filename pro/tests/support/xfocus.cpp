#include "support/xfocus.h"

#include <X11/Xlib.h>

namespace outside {

bool GiveInputFocus(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // Once the window goes, the focus follows the pointer again.
    XSetInputFocus(display, Window(window), RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

} // namespace outside
