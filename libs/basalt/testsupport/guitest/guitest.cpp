/*
 * Helpers that run the toolkit's event loop from a test. Pump dispatches pending and idle events
 * for a while; WaitFor, ClickUntil and Drag pump between checks until a condition holds or a bound
 * passes, adding a gtest failure where they give up. Screenshots read the screen through
 * ReadScreenRgb, falling back to a screen DC blit, and SaveShot writes them as PNG files. OpenMenu
 * asks GTK which widget holds the grab.
 */
#include "guitest/guitest.h"
#include "guitest/xscreen.h"

#include "basalt/gtkcalls.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace guitest {

// At least one pass runs, even for 0 ms; passes are 5 ms apart, so Pump(30) runs at most about six
// of them.
void Pump(int milliseconds)
{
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
    // Checked before any pumping, so a condition that already holds returns at once without
    // handling events.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        Pump(10);
    }
    return true;
}

wxImage ScreenshotRect(const wxRect& rect)
{
    // Pumps first so pending paints reach the screen; an empty rect or a failed fast read goes to
    // the DC blit.
    Pump(50);
    wxImage image(rect.width, rect.height, false);
    if (rect.width > 0 && rect.height > 0 &&
        ReadScreenRgb(rect.x, rect.y, rect.width, rect.height, image.GetData()))
        return image;
    wxScreenDC screen;
    wxBitmap bitmap(rect.width, rect.height, 24);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    memory.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

wxImage Screenshot(wxWindow* window, bool clientOnly)
{
    window->Refresh();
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
    // TARVEX_SHOT_DIR names the folder when it is set and not empty; otherwise "shots" under the
    // working directory is used. It is created if missing.
    std::filesystem::path folder = dir && *dir ? dir : "shots";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (name + ".png")).string();
    image.SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

void ClickAt(wxWindow* window, const wxPoint& clientPoint)
{
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(clientPoint));
    Pump(30);
    sim.MouseClick();
    Pump(30);
}

void ClickOn(wxWindow* window)
{
    const wxSize size = window->GetClientSize();
    ClickAt(window, wxPoint(size.x / 2, size.y / 2));
}

bool ClickUntil(wxWindow* window, const std::function<bool()>& state, const std::string& step, int boundMs)
{
    const wxSize size = window->GetClientSize();
    return ClickUntil(window, wxPoint(size.x / 2, size.y / 2), state, step, boundMs);
}

bool ClickUntilReleased(wxWindow* window, const std::string& step, int boundMs)
{
    // Counts releases from before the first click, so any left release on the window ends the
    // loop.
    const EventCount releases(window, wxEVT_LEFT_UP);
    return ClickUntil(window, [&] { return releases.Get() > 0; }, step, boundMs);
}

void* OpenMenu()
{
    const basalt::gtk::Calls& gtk = basalt::gtk::Get();
    void* grab = basalt::gtk::GrabHolder();
    // A menu counts as open only when the grab holder is a visible menu widget; otherwise null.
    return basalt::gtk::IsA(grab, gtk.menuType) && gtk.widgetVisible && gtk.widgetVisible(grab) ? grab : nullptr;
}

// Success means the release reached the window within the bound.
bool Drag(wxWindow* window, const wxPoint& from, const wxPoint& to, int boundMs)
{
    const EventCount releases(window, wxEVT_LEFT_UP);
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(from));
    Pump(30);
    sim.MouseDown();
    Pump(30);
    const int steps = 5;
    for (int i = 1; i <= steps; ++i) {
        // Five equal moves: from (0,0) to (100,50) the pointer passes (20,10), (40,20) and so on,
        // ending at the target.
        sim.MouseMove(window->ClientToScreen(from + (to - from) * i / steps));
        Pump(20);
    }
    sim.MouseUp();
    if (WaitFor([&] { return releases.Get() > 0; }, boundMs))
        return true;
    ADD_FAILURE() << "the release of a drag did not arrive within " << boundMs / 1000 << " s";
    return false;
}

bool ClickUntil(wxWindow* window, const wxPoint& clientPoint, const std::function<bool()>& state,
                const std::string& step, int boundMs)
{
    // Clicks every kRepeatMs while the window is shown and enabled, pumping 10 ms between checks
    // of the state.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    Repeater repeater;
    while (!state()) {
        if (std::chrono::steady_clock::now() >= end) {
            ADD_FAILURE() << "step \"" << step << "\" did not reach its state within " << boundMs / 1000 << " s";
            return false;
        }
        if (window->IsShownOnScreen() && window->IsEnabled() && repeater.Due())
            SendClick(window, clientPoint);
        Pump(10);
    }
    return true;
}

} // namespace guitest
