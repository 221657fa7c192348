#pragma once
// Helpers for window tests: the toolkit runs on a private Xvfb started by
// the test program's main; these pump its events, wait for conditions,
// answer modal dialogs and read pixels back from the screen.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/string.h>
#include <wx/timer.h>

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

struct ShownDialog {
    wxString title;
    wxString message;
    long style = 0;
};

// While alive, every modal dialog is recorded and answered: by the
// handler when one is given (it gets the dialog and returns the id to end
// it with), else with the fixed answer.
class DialogAnswerer : public wxModalDialogHook {
public:
    explicit DialogAnswerer(int answer);
    explicit DialogAnswerer(std::function<int(wxDialog*)> handler);
    ~DialogAnswerer() override;

    std::vector<ShownDialog> m_shown;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    int m_answer = wxID_OK;
    std::function<int(wxDialog*)> m_handler;
};

// While alive, every modal dialog is shown for real and the steps run on
// it, one every stepMs while it is modal (clicks, keys, checks); the last
// step usually ends it. Steps left over carry on in the next dialog.
class DialogScript : public wxModalDialogHook {
public:
    using Step = std::function<void(wxDialog*)>;
    explicit DialogScript(std::vector<Step> steps, int stepMs = 150);
    ~DialogScript() override;

    int m_entered = 0;
    std::vector<wxString> m_titles;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override;

private:
    void RunStep();

    std::vector<Step> m_steps;
    size_t m_next = 0;
    int m_stepMs;
    wxDialog* m_dialog = nullptr;
    wxTimer m_timer;
};

} // namespace guitest
