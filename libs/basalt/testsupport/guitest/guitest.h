#pragma once
// Helpers for window tests: the toolkit runs on a private Xvfb started by
// the test program's main; these pump its events, wait for conditions,
// read pixels back from the screen; dialogs are answered by the driver.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/image.h>
#include <wx/string.h>
#include <wx/window.h>

#include "guitest/dialogdriver.h"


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

// Clicks the window until it has had the click's release (what the click
// does is done by then), as ClickUntil does.
bool ClickUntilReleased(wxWindow* window, const std::string& step, int boundMs = 30000);

// The GTK menu that holds the pointer and the keys (a pop-up menu, a
// choice's list, a menu of the menu bar, a submenu), null when none is
// open. A menu takes the keys only from then on.
void* OpenMenu();
inline bool MenuIsOpen() { return OpenMenu() != nullptr; }

// A drag with the left button from one point of the window to another (in
// its client coordinates), in a few moves, as a user drags; then waits
// until the window has had the release, when all of the drag is handled.
// True when the release came within the bound.
bool Drag(wxWindow* window, const wxPoint& from, const wxPoint& to, int boundMs = 30000);

// Counts the events of a kind that reach a window from now on, before the
// window's own handlers see them. The server hands input over in order:
// once the last input of a step has arrived, what the step did is done,
// and a step that must change nothing is judged then, not after a while.
// counts, when given, picks the events that count (a key without its
// modifiers).
class EventCount {
public:
    template <class EventTag>
    EventCount(wxWindow* window, const EventTag& type, std::function<bool(wxEvent&)> counts = nullptr)
        : m_window(window), m_counts(std::move(counts))
    {
        window->Bind(type, &EventCount::OnEvent, this);
        window->Bind(wxEVT_DESTROY, &EventCount::OnDestroy, this);
        m_unbind = [window, type, this] {
            window->Unbind(type, &EventCount::OnEvent, this);
            window->Unbind(wxEVT_DESTROY, &EventCount::OnDestroy, this);
        };
    }
    // A window that went first took the handlers with it.
    ~EventCount()
    {
        if (m_window)
            m_unbind();
    }
    EventCount(const EventCount&) = delete;
    EventCount& operator=(const EventCount&) = delete;

    int Get() const { return m_count; }

private:
    void OnEvent(wxEvent& event)
    {
        if (!m_counts || m_counts(event))
            ++m_count;
        event.Skip();
    }
    void OnDestroy(wxWindowDestroyEvent& event)
    {
        if (event.GetEventObject() == m_window)
            m_window = nullptr;
        event.Skip();
    }

    wxWindow* m_window;
    std::function<bool(wxEvent&)> m_counts;
    std::function<void()> m_unbind;
    int m_count = 0;
};

// The keys pressed in the window from now on, Shift, Ctrl and Alt left out.
inline EventCount KeyPresses(wxWindow* window)
{
    return EventCount(window, wxEVT_KEY_DOWN, [](wxEvent& event) {
        const int code = static_cast<wxKeyEvent&>(event).GetKeyCode();
        return code != WXK_SHIFT && code != WXK_CONTROL && code != WXK_ALT;
    });
}

} // namespace guitest
