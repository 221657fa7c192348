#pragma once
// Helpers for window tests: the toolkit runs on a private Xvfb started by
// the test program's main; these pump its events, wait for conditions,
// read pixels back from the screen; dialogs are answered by the driver.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/string.h>

#include "guitest/dialogdriver.h"

class wxWindow;

namespace guitest {

// Handles every pending event, then idles for the given time while still
// handling events (so timers and queued calls run).
void Pump(int milliseconds = 0);

// Pumps events until the condition holds or the time is up; true when it held.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000);

// The screen's pixels of a window's visible area (client area when asked),
// read back from the X server after all pending drawing was done.
wxImage Screenshot(wxWindow* window, bool clientOnly = true);
wxImage ScreenshotRect(const wxRect& screenRect);

// Saves a picture under the test program's output folder and returns the
// path (for looking at it by hand).
std::string SaveShot(const wxImage& image, const std::string& name);

// Moves the pointer to the centre of a window (or a point in its client
// coordinates) and clicks with the left button.
void ClickOn(wxWindow* window);
void ClickAt(wxWindow* window, const wxPoint& clientPoint);

// Clicks the window again and again (a click can be lost on a loaded
// machine) until the state appears; a state that has not come within the
// bound fails the test with the step's name. True when it came.
bool ClickUntil(wxWindow* window, const std::function<bool()>& state, const std::string& step,
                int boundMs = 30000);
// The same at a point of the window, in its client coordinates.
bool ClickUntil(wxWindow* window, const wxPoint& clientPoint, const std::function<bool()>& state,
                const std::string& step, int boundMs = 30000);

} // namespace guitest
