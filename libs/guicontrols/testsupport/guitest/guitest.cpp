/*
 * Implements the window-test helpers on top of the running wx application and a direct X
 * connection. Pump drives the application's event queues, idle handlers included, for a set time,
 * and WaitFor polls a condition between short pumps. Screenshot repaints a window, works out its
 * screen rectangle and hands that to ScreenshotRect, which reads the pixels from the X server.
 * ClickAt and ClickOn move the real pointer and click, pumping around each step. DialogAnswerer
 * registers itself as a modal-dialog hook for its lifetime and records each dialog it answers.
 */
#include "guitest/guitest.h"

#include <cstdlib>
#include <filesystem>

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace guitest {

void Pump(int milliseconds)
{
    // Makes at least one pass even for 0 ms; each pass handles queued events, then native events,
    // then idle handlers.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
        if (std::chrono::steady_clock::now() >= end)
            break;
        wxMilliSleep(5);
    } while (true);
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A condition that already holds returns at once; otherwise it is checked after each 10 ms
    // pump, so the wait can overrun the timeout by one pump.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        Pump(10);
    }
    return true;
}

// Read straight from the X server on a connection of its own: the
// toolkit's screen context may hand back an earlier snapshot of the screen.
wxImage ScreenshotRect(const wxRect& rect)
{
    Pump(50);
    // The image is created black, so if XGetImage fails, a black image of the asked size is
    // returned; if the display cannot be opened, an invalid image is returned instead.
    wxImage image(rect.width, rect.height);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return wxImage();
    XImage* x = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, unsigned(rect.width),
                          unsigned(rect.height), AllPlanes, ZPixmap);
    if (x) {
        for (int y = 0; y < rect.height; ++y)
            for (int col = 0; col < rect.width; ++col) {
                const unsigned long pixel = XGetPixel(x, col, y);
                // Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7; for
                // example, pixel 0x336699 gives 0x33, 0x66, 0x99.
                image.SetRGB(col, y, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
            }
        XDestroyImage(x);
    }
    XCloseDisplay(display);
    return image;
}

wxImage Screenshot(wxWindow* window, bool clientOnly)
{
    window->Refresh();
    // Update paints the pending invalid area now, so the read-back shows the current drawing.
    window->Update();
    Pump(50);
    wxRect rect;
    if (clientOnly) {
        const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
        rect = wxRect(origin, window->GetClientSize());
    } else {
        rect = window->GetScreenRect();
    }
    return ScreenshotRect(rect);
}

std::string SaveShot(const wxImage& image, const std::string& name)
{
    const char* dir = std::getenv("TARVEX_SHOT_DIR");
    // An unset or empty TARVEX_SHOT_DIR falls back to "shots", relative to the working folder.
    std::filesystem::path folder = dir && *dir ? dir : "shots";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (name + ".png")).string();
    // The save result is not checked; the path is returned either way.
    image.SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

void ClickAt(wxWindow* window, const wxPoint& clientPoint)
{
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(clientPoint));
    // The pause lets the pointer's arrival be handled before the button goes down.
    Pump(30);
    sim.MouseClick();
    Pump(30);
}

void ClickOn(wxWindow* window)
{
    const wxSize size = window->GetClientSize();
    // Integer halves: an 80 by 30 client area is clicked at (40, 15).
    ClickAt(window, wxPoint(size.x / 2, size.y / 2));
}

DialogAnswerer::DialogAnswerer(int answer) : m_answer(answer)
{
    Register();
}

DialogAnswerer::DialogAnswerer(std::function<int(wxDialog*)> handler)
    : m_handler(std::move(handler))
{
    Register();
}

DialogAnswerer::~DialogAnswerer()
{
    Unregister();
}

int DialogAnswerer::Enter(wxDialog* dialog)
{
    ShownDialog shown;
    shown.title = dialog->GetTitle();
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        shown.message = box->GetMessage();
        shown.style = box->GetMessageDialogStyle();
    }
    m_shown.push_back(shown);
    // A given handler takes precedence over the fixed answer; the title is recorded for every
    // dialog, the message and style only for message boxes.
    return m_handler ? m_handler(dialog) : m_answer;
}

} // namespace guitest
