#pragma once
// The one way window tests answer modal dialogs. While a driver is alive,
// every modal dialog passes it: it is answered with an id at once, or shown
// for real and scripted. A script is a list of steps polled from a timer
// inside the dialog's own modal loop (timers fire inside the toolkit's
// native message-box loops too). A step that acts repeats its action until
// the state it waits for appears, since a click sent once can be lost on a
// loaded machine; a step whose state does not come within the driver's
// bound fails the test with the step's name and ends the dialog.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/string.h>
#include <wx/timer.h>

class wxWindow;

namespace guitest {

// One step of a dialog's script: polled while the dialog is up until it
// says its state has come. endsDialog: the dialog ending counts as that
// state (the step clicks a button that closes it). bound: how long it may
// wait, when not the driver's bound (a long run).
struct DialogStep {
    std::string name;
    std::function<bool(wxDialog&)> poll;
    bool endsDialog = false;
    std::chrono::milliseconds bound{0};
};

// What to do with one dialog. An id other than wxID_NONE answers it at
// once without showing it; otherwise it is shown and the steps run (none:
// it runs on its own until something else ends it).
struct DialogPlan {
    DialogPlan(int answerId = wxID_NONE) : answer(answerId) {}
    static DialogPlan Show(std::vector<DialogStep> steps = {});

    int answer = wxID_NONE;
    std::vector<DialogStep> steps;
};

// What one dialog was: its texts and kind, the screenshot a step took, the
// id it was answered with at once, and how far its script got.
struct DialogRecord {
    wxString title;
    wxString message;  // message boxes only
    long style = 0;    // message boxes: their style; other dialogs: the window style
    wxString className;
    std::string shot;  // path of the screenshot a step saved
    int answer = wxID_NONE;
    size_t stepCount = 0;
    size_t stepsDone = 0;
    bool ended = false;
};

class DialogDriver : public wxModalDialogHook {
public:
    using Planner = std::function<DialogPlan(wxDialog&)>;

    // Every dialog is answered at once with this id.
    explicit DialogDriver(int answer);
    // The planner is asked once for each dialog.
    explicit DialogDriver(Planner planner);
    // The first dialog is shown and runs these steps.
    explicit DialogDriver(std::vector<DialogStep> steps);
    // The n-th dialog gets the n-th plan.
    explicit DialogDriver(std::vector<DialogPlan> plans);
    ~DialogDriver() override;

    // How long a step may wait for its state (30 s unless set).
    void SetStepBound(std::chrono::milliseconds bound) { m_bound = bound; }

    const std::vector<DialogRecord>& Records() const { return m_records; }
    size_t Shown() const { return m_records.size(); }
    // Forgets the dialogs seen so far (none may be up).
    void ClearRecords();
    // Every scripted step reached its state and nothing failed.
    bool Finished() const;
    const std::vector<std::string>& Failures() const { return m_failures; }

    // The record of the dialog whose step is running (for stock steps).
    static DialogRecord* Stepping();

    // How often steps are polled; how often a step that acts repeats it.
    static constexpr int kPollMs = 40;
    static constexpr int kRepeatMs = 1000;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    struct Active;
    class Ticker;

    DialogPlan PlanFor(wxDialog& dialog);
    void Tick();
    void Poll(Active& active);
    void Fail(const std::string& message);
    Active* Find(wxDialog* dialog);

    int m_answer = wxID_NONE;
    Planner m_planner;
    std::vector<DialogPlan> m_plans;
    bool m_planned = false;
    std::chrono::milliseconds m_bound{30000};
    std::vector<DialogRecord> m_records;
    std::vector<std::string> m_failures;
    std::vector<std::unique_ptr<Active>> m_active;
    std::unique_ptr<Ticker> m_ticker;
};

// ---- Stock steps ----

// Waits until the dialog is on the screen.
DialogStep WaitShown();
// Waits for a state of the test's choosing.
DialogStep WaitUntil(std::string name, std::function<bool(wxDialog&)> state);
// Does something once (read fields, check, scroll) and goes on.
DialogStep Do(std::string name, std::function<void(wxDialog&)> action);
// Repeats an action every kRepeatMs until the state appears; without a
// state, until the dialog ends.
DialogStep Repeat(std::string name, std::function<void(wxDialog&)> action,
                  std::function<bool(wxDialog&)> state = nullptr);
// Saves a screenshot of the dialog (the whole screen for a native message
// box) under the test program's output folder; its path goes to the record.
DialogStep Screenshot(const std::string& shotName);
// Clicks the window the finder gives, once it is on the screen and
// enabled, without pumping events (a handler that runs a loop of its own
// runs outside the step); again until the state appears (without one,
// until the dialog ends).
DialogStep ClickWindow(std::string name, std::function<wxWindow*(wxDialog&)> find,
                       std::function<bool(wxDialog&)> state = nullptr);
DialogStep ClickId(int id, std::function<bool(wxDialog&)> state = nullptr);
// Clicks the window until the value read from the dialog differs from the
// one read before the first click (a tick box, a radio button, a page).
DialogStep ClickUntilChanged(std::string name, std::function<wxWindow*(wxDialog&)> find,
                             std::function<long(wxDialog&)> read);
DialogStep ClickNamed(const wxString& windowName, std::function<bool(wxDialog&)> state = nullptr);
// Points at the dialog and presses the key, until the dialog ends.
DialogStep PressKey(int key, std::string name);
// The same with Return (the default button).
DialogStep PressReturn();
// A file dialog: picks the filter entry (-1 keeps the preselected one) and
// puts the path in, again until the dialog holds exactly them.
DialogStep SetFilePath(const wxString& path, int filter = -1);
// Ends the dialog with the id, as its button would.
DialogStep EndWith(int id);

// ---- Helpers for steps and tests ----

// The pace of a repeated action: due at once, then again every kRepeatMs,
// but never while events wait (the last one may still be on its way).
class Repeater {
public:
    bool Due();

private:
    bool m_done = false;
    std::chrono::steady_clock::time_point m_last;
};

// A left click in the middle of the window, or at a point of it in its
// client coordinates, sent without pumping events.
void SendClick(wxWindow* window);
void SendClick(wxWindow* window, const wxPoint& clientPoint);
// Whether the dialog is on the screen (native message boxes included).
bool IsDialogUp(wxDialog& dialog);
// Ends a modal dialog (native message boxes and folder dialogs included)
// with the id.
void EndDialog(wxDialog& dialog, int id);

} // namespace guitest
