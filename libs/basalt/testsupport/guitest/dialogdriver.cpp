/*
 * Hooks every modal dialog while a DialogDriver lives. Enter records each dialog and either
 * returns a planned id at once or registers it as active and starts a one-shot timer. Each tick
 * polls the newest active dialog's current step: a step whose poll returns true advances, and one
 * that outlasts its bound fails the test and cancels the dialog. Exit counts how far the script
 * got, reports a step left undone, and hands the timer to the dialog below or stops it. The
 * file-scope list of driven dialogs and the stepping pointer are shared by all drivers. Native
 * message boxes and desktop choosers are queried and ended through the GTK call table.
 */
#include "guitest/dialogdriver.h"
#include "guitest/guitest.h"

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/stockitem.h>
#include <wx/uiaction.h>

#include "basalt/gtkcalls.h"

namespace guitest {

namespace {

using Clock = std::chrono::steady_clock;

// The toolkit's message boxes are native GTK dialogs that it knows nothing
// about once they run: whether they are mapped, where they are and how to
// end them is asked of GTK itself.
namespace gtk = basalt::gtk;

// True only when every GTK entry the native paths use is present; otherwise message boxes fall
// back to the toolkit's own shown state and EndModal.
bool HasBoxCalls()
{
    const gtk::Calls& calls = gtk::Get();
    return calls.widgetMapped && calls.widgetWindow && calls.windowOrigin && calls.windowWidth &&
           calls.windowHeight && calls.dialogResponse;
}

// Null for any dialog but a message dialog, or when the call table is incomplete; IsDialogUp and
// EndDialog take the native path only when this is non-null.
void* NativeBox(wxDialog& dialog)
{
    if (!dynamic_cast<wxMessageDialog*>(&dialog) || !HasBoxCalls())
        return nullptr;
    return dialog.GetHandle();
}

// Every id not listed, wxID_CANCEL included, ends the native box as a cancel.
int GtkResponse(int id)
{
    switch (id) {
    case wxID_OK: return gtk::kOk;
    case wxID_YES: return gtk::kYes;
    case wxID_NO: return gtk::kNo;
    case wxID_HELP: return gtk::kHelp;
    default: return gtk::kCancel;
    }
}

// The desktop's own dialogs (message boxes and choosers): the toolkit
// does not follow where they are or how large.
void* DesktopDialog(wxDialog& dialog)
{
    // File and folder choosers count here, though NativeBox leaves them out: only their rectangle
    // is read through GTK, not their mapped state.
    const bool desktops = dynamic_cast<wxMessageDialog*>(&dialog) || dynamic_cast<wxFileDialog*>(&dialog) ||
                          dynamic_cast<wxDirDialog*>(&dialog);
    return desktops && HasBoxCalls() ? dialog.GetHandle() : nullptr;
}

// Where the dialog is on the screen; empty while unknown.
wxRect DialogRect(wxDialog& dialog)
{
    if (void* box = DesktopDialog(dialog)) {
        const gtk::Calls& calls = gtk::Get();
        // A widget with no GDK window yet gives an empty rect, so Screenshot returns false and
        // tries again on the next poll.
        void* window = calls.widgetWindow(box);
        if (!window)
            return wxRect();
        int x = 0, y = 0;
        calls.windowOrigin(window, &x, &y);
        return wxRect(x, y, calls.windowWidth(window), calls.windowHeight(window));
    }
    return dialog.GetScreenRect();
}

// Whole seconds only when the bound divides evenly: 30000 ms gives "30 s", 1500 ms gives "1500
// ms".
std::string Seconds(std::chrono::milliseconds bound)
{
    const long long ms = bound.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

// "OK", "Yes", ... for stock ids; the number for others.
std::string IdName(int id)
{
    // The stock label is asked with no flags, so it carries no mnemonic.
    return wxIsStockID(wxWindowID(id)) ? Utf8(wxGetStockLabel(id, wxSTOCK_NOFLAGS)) : "id " + std::to_string(id);
}

// Dialogs shown under a driver's script; the newest driver takes a dialog
// first, the older ones leave it alone.
std::vector<wxDialog*> g_driven;

// The driver and record whose step Poll is running, for Stepping(). Poll saves and restores the
// outer pair, so a step that opens a nested dialog under another driver finds them unchanged when
// it returns.
DialogDriver* g_steppingDriver = nullptr;
size_t g_steppingRecord = 0;

} // namespace

// One dialog being scripted. depth counts Enter calls, so only the matching last Exit ends it.
// next indexes the step being polled. polled says the dialog was up at least once during that
// step. polling guards Poll against re-entry. failed stops polling after a timeout.
struct DialogDriver::Active {
    wxDialog* dialog = nullptr;
    size_t record = 0;
    int depth = 1;
    std::vector<DialogStep> steps;
    size_t next = 0;
    Clock::time_point stepStart;
    bool polled = false;
    bool polling = false;
    bool failed = false;
};

// One-shot timer that calls Tick; it is armed anew each time rather than running periodically.
class DialogDriver::Ticker : public wxTimer {
public:
    explicit Ticker(DialogDriver& driver) : m_driver(driver) {}
    void Notify() override { m_driver.Tick(); }

private:
    DialogDriver& m_driver;
};

DialogPlan DialogPlan::Show(std::vector<DialogStep> steps)
{
    DialogPlan plan;
    plan.steps = std::move(steps);
    return plan;
}

// Each constructor registers the hook, so from here until the destructor every modal dialog passes
// Enter and Exit.
DialogDriver::DialogDriver(int answer) : m_answer(answer), m_ticker(std::make_unique<Ticker>(*this))
{
    Register();
}

DialogDriver::DialogDriver(Planner planner) : m_planner(std::move(planner)), m_ticker(std::make_unique<Ticker>(*this))
{
    Register();
}

// Only the first dialog gets these steps; any later dialog finds no plan and fails in PlanFor.
DialogDriver::DialogDriver(std::vector<DialogStep> steps)
    : DialogDriver(std::vector<DialogPlan>{DialogPlan::Show(std::move(steps))})
{
}

DialogDriver::DialogDriver(std::vector<DialogPlan> plans)
    : m_plans(std::move(plans)), m_planned(true), m_ticker(std::make_unique<Ticker>(*this))
{
    Register();
}

// Stopped before unregistering, so no Tick reaches a driver being destroyed.
DialogDriver::~DialogDriver()
{
    m_ticker->Stop();
    Unregister();
}

// A dialog answered at once has zero steps and so never holds this false.
bool DialogDriver::Finished() const
{
    if (!m_failures.empty())
        return false;
    for (const DialogRecord& record : m_records)
        if (record.stepsDone < record.stepCount)
            return false;
    return true;
}

// Does nothing while a dialog is active, since Active entries and g_steppingRecord index into
// m_records.
void DialogDriver::ClearRecords()
{
    if (m_active.empty())
        m_records.clear();
}

// Null outside Poll; inside it, the running step's record, whichever driver owns it.
DialogRecord* DialogDriver::Stepping()
{
    return g_steppingDriver ? &g_steppingDriver->m_records[g_steppingRecord] : nullptr;
}

DialogDriver::Active* DialogDriver::Find(wxDialog* dialog)
{
    for (auto& active : m_active)
        if (active->dialog == dialog)
            return active.get();
    return nullptr;
}

// The planner comes first, then a fixed answer, then the list. Enter has already pushed the
// record, so the n-th dialog since the last ClearRecords gets index n-1. For example, with two
// plans the third dialog finds index 2, fails and is cancelled.
DialogPlan DialogDriver::PlanFor(wxDialog& dialog)
{
    if (m_planner)
        return m_planner(dialog);
    if (!m_planned)
        return m_answer;
    const size_t index = m_records.size() - 1;
    if (index < m_plans.size())
        return m_plans[index];
    Fail("a dialog no plan was made for came up: \"" + Utf8(dialog.GetTitle()) + "\"");
    return wxID_CANCEL;
}

// Returning an id other than wxID_NONE makes the toolkit skip the dialog and use that id;
// wxID_NONE lets it be shown.
int DialogDriver::Enter(wxDialog* dialog)
{
    // Some dialogs pass the hook twice (a file dialog, then its base).
    if (Active* active = Find(dialog)) {
        ++active->depth;
        return wxID_NONE;
    }
    // Checked after Find, so this driver's own second pass still deepens its count; a dialog
    // another driver claimed gets no record here.
    if (std::find(g_driven.begin(), g_driven.end(), dialog) != g_driven.end())
        return wxID_NONE;
    DialogRecord record;
    record.title = dialog->GetTitle();
    record.style = dialog->GetWindowStyle();
    record.className = dialog->GetClassInfo()->GetClassName();
    // A message box keeps its icon and button flags apart from the window style, so style is
    // replaced by those.
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        record.message = box->GetMessage();
        record.style = box->GetMessageDialogStyle();
    } else if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
        record.message = files->GetMessage();
    }
    // Pushed before PlanFor, which reads the record count to pick the plan.
    m_records.push_back(record);
    const size_t index = m_records.size() - 1;

    DialogPlan plan = PlanFor(*dialog);
    // Answered at once: the record ends with zero steps, and no Active entry is made, so Exit
    // finds nothing for it.
    if (plan.answer != wxID_NONE) {
        m_records[index].answer = plan.answer;
        m_records[index].ended = true;
        return plan.answer;
    }
    auto active = std::make_unique<Active>();
    active->dialog = dialog;
    active->record = index;
    active->steps = std::move(plan.steps);
    // Time waiting for the dialog to appear counts against the first step's bound.
    active->stepStart = Clock::now();
    m_records[index].stepCount = active->steps.size();
    m_active.push_back(std::move(active));
    g_driven.push_back(dialog);
    // The first poll comes 40 ms later, inside the modal loop the toolkit then starts.
    m_ticker->StartOnce(kPollMs);
    return wxID_NONE;
}

void DialogDriver::Exit(wxDialog* dialog)
{
    Active* active = Find(dialog);
    // For a dialog entered twice, the first Exit takes depth from 2 to 1 and returns.
    if (!active || --active->depth > 0)
        return;
    DialogRecord& record = m_records[active->record];
    record.ended = true;
    // A click that closes the dialog has reached its state.
    if (active->next < active->steps.size() && active->steps[active->next].endsDialog && active->polled)
        ++active->next;
    // A closing step is credited above only if the dialog was seen up during it, so a dialog that
    // closed before its click could land still fails. Finished compares this count with stepCount.
    record.stepsDone = active->next;
    if (active->next < active->steps.size() && !active->failed)
        Fail("the dialog \"" + Utf8(record.title) + "\" ended before its step \"" + active->steps[active->next].name +
             "\"");
    // Find succeeded, so Enter put this dialog in g_driven and the iterator is valid.
    g_driven.erase(std::find(g_driven.begin(), g_driven.end(), dialog));
    // Erasing frees the Active, so active must not be used after this loop.
    for (auto it = m_active.begin(); it != m_active.end(); ++it)
        if (it->get() == active) {
            m_active.erase(it);
            break;
        }
    // The dialog below gets its steps' time anew.
    if (!m_active.empty())
        m_active.back()->stepStart = Clock::now();
    else
        m_ticker->Stop();
}

void DialogDriver::Tick()
{
    // Only the most recently entered dialog is polled; those below it wait until it exits.
    if (m_active.empty())
        return;
    // Armed anew before the step runs: a timer does not fire again while
    // its own call is still on the stack, even in a loop a step starts.
    m_ticker->StartOnce(kPollMs);
    Active& top = *m_active.back();
    // polling is set while Poll runs, so a tick from a loop that a step starts does not run the
    // same script again from within itself.
    if (!top.polling)
        Poll(top);
}

// One tick runs as many steps as hold: a step whose poll returns true advances, and the next one
// is tried at once; the first that returns false ends the pass.
void DialogDriver::Poll(Active& active)
{
    active.polling = true;
    DialogDriver* const outerDriver = g_steppingDriver;
    const size_t outerRecord = g_steppingRecord;
    g_steppingDriver = this;
    g_steppingRecord = active.record;
    while (active.next < active.steps.size() && !active.failed) {
        DialogStep& step = active.steps[active.next];
        // A step's poll runs only while the dialog is up; before the dialog is mapped, only the
        // time bound is checked.
        const bool up = IsDialogUp(*active.dialog);
        if (up && step.poll(*active.dialog)) {
            ++active.next;
            m_records[active.record].stepsDone = active.next;
            active.stepStart = Clock::now();
            active.polled = false;
            continue;
        }
        active.polled = active.polled || up;
        // A step's own positive bound wins; with 0 ms it uses the driver's, 30 s unless
        // SetStepBound changed it.
        const std::chrono::milliseconds bound = step.bound.count() > 0 ? step.bound : m_bound;
        // Measured from Enter, the previous step's completion, or the dialog above exiting.
        if (Clock::now() - active.stepStart > bound) {
            Fail("step \"" + step.name + "\" of the dialog \"" + Utf8(m_records[active.record].title) +
                 "\" did not reach its state within " + Seconds(bound));
            active.failed = true;
            // failed is set first, so Exit, reached through this end, adds no second failure for
            // the same step.
            EndDialog(*active.dialog, wxID_CANCEL);
        }
        break;
    }
    g_steppingDriver = outerDriver;
    g_steppingRecord = outerRecord;
    active.polling = false;
}

// Kept for Finished and Failures, and reported to gtest as a non-fatal failure, so the test runs
// on.
void DialogDriver::Fail(const std::string& message)
{
    m_failures.push_back(message);
    ADD_FAILURE() << message;
}

// ---- Stock steps ----

DialogStep WaitShown()
{
    return {"wait until shown", [](wxDialog& dialog) { return IsDialogUp(dialog); }};
}

DialogStep WaitUntil(std::string name, std::function<bool(wxDialog&)> state)
{
    return {std::move(name), std::move(state)};
}

// Always true, so the action runs on the first poll that finds the dialog up, and only then.
DialogStep Do(std::string name, std::function<void(wxDialog&)> action)
{
    return {std::move(name), [action = std::move(action)](wxDialog& dialog) {
                action(dialog);
                return true;
            }};
}

// Without a state the poll never returns true, so only the dialog ending completes the step, which
// endsDialog lets Exit credit. The Repeater is shared by copies of the closure.
DialogStep Repeat(std::string name, std::function<void(wxDialog&)> action, std::function<bool(wxDialog&)> state)
{
    const bool endsDialog = !state;
    auto repeater = std::make_shared<Repeater>();
    return {std::move(name),
            [action = std::move(action), state = std::move(state), repeater](wxDialog& dialog) {
                // The state is checked before acting, so no action is sent once it holds.
                if (state && state(dialog))
                    return true;
                if (repeater->Due())
                    action(dialog);
                return false;
            },
            endsDialog};
}

// Returns false while the rectangle is unknown, so the shot is retried on the next poll; only
// toolkit-drawn dialogs are repainted first.
DialogStep Screenshot(const std::string& shotName)
{
    return {"screenshot " + shotName, [shotName](wxDialog& dialog) {
                const wxRect rect = DialogRect(dialog);
                if (rect.IsEmpty())
                    return false;
                if (!DesktopDialog(dialog)) {
                    dialog.Refresh();
                    dialog.Update();
                }
                const std::string path = SaveShot(ScreenshotRect(rect), shotName);
                // Stepping gives the record of whichever driver is running this step.
                if (DialogRecord* record = DialogDriver::Stepping())
                    record->shot = path;
                return true;
            }};
}

DialogStep ClickWindow(std::string name, std::function<wxWindow*(wxDialog&)> find,
                       std::function<bool(wxDialog&)> state)
{
    const bool endsDialog = !state;
    auto repeater = std::make_shared<Repeater>();
    return {std::move(name),
            [find = std::move(find), state = std::move(state), repeater](wxDialog& dialog) {
                if (state && state(dialog))
                    return true;
                wxWindow* target = find(dialog);
                // A missing, hidden or disabled target gets no click; the step then waits until
                // its bound.
                if (target && target->IsShownOnScreen() && target->IsEnabled() && repeater->Due())
                    SendClick(target);
                return false;
            },
            endsDialog};
}

DialogStep ClickId(int id, std::function<bool(wxDialog&)> state)
{
    return ClickWindow("click " + IdName(id), [id](wxDialog& dialog) { return dialog.FindWindow(id); }, std::move(state));
}

// The first poll only stores the value before any click and returns false, so that same poll sends
// the first click; the step then holds once a read differs, for example a tick box read as 0
// reading 1.
DialogStep ClickUntilChanged(std::string name, std::function<wxWindow*(wxDialog&)> find,
                             std::function<long(wxDialog&)> read)
{
    auto before = std::make_shared<std::optional<long>>();
    return ClickWindow(std::move(name), std::move(find), [before, read = std::move(read)](wxDialog& dialog) {
        if (!*before) {
            *before = read(dialog);
            return false;
        }
        return read(dialog) != **before;
    });
}

DialogStep ClickNamed(const wxString& windowName, std::function<bool(wxDialog&)> state)
{
    return ClickWindow("click " + Utf8(windowName),
                       [windowName](wxDialog& dialog) { return dialog.FindWindow(windowName); }, std::move(state));
}

DialogStep PressKey(int key, std::string name)
{
    // A Repeat without a state: the pointer goes to the middle of the dialog, 8 pixels below its
    // top, and the key is sent again every kRepeatMs until the dialog ends.
    return Repeat(std::move(name), [key](wxDialog& dialog) {
        // Without a window manager nothing has the focus: a click on the
        // dialog's top edge (its message, not a button) gives it.
        const wxRect rect = DialogRect(dialog);
        wxUIActionSimulator simulator;
        simulator.MouseMove(wxPoint(rect.x + rect.width / 2, rect.y + 8));
        simulator.MouseClick();
        simulator.Char(key);
    });
}

DialogStep PressReturn() { return PressKey(WXK_RETURN, "press Return"); }

DialogStep SetFilePath(const wxString& path, int filter)
{
    // The native dialog takes a folder and a name only once it is mapped,
    // and renames the typed file on a filter change in the background: the
    // values are put in again until they hold for a few polls.
    auto stable = std::make_shared<int>(0);
    auto filterSet = std::make_shared<bool>(false);
    auto repeater = std::make_shared<Repeater>();
    return {"set the file path " + Utf8(path), [path, filter, stable, filterSet, repeater](wxDialog& dialog) {
                auto* files = dynamic_cast<wxFileDialog*>(&dialog);
                if (!files)
                    return false;
                wxString chosen;
                // With wxFD_MULTIPLE the path is read from GetPaths, and only a single entry can
                // match.
                if (files->GetWindowStyle() & wxFD_MULTIPLE) {
                    wxArrayString paths;
                    files->GetPaths(paths);
                    if (paths.size() == 1)
                        chosen = paths[0];
                } else {
                    chosen = files->GetPath();
                }
                // Five matching polls in a row, about 200 ms at kPollMs, end the step; any
                // mismatch starts the count again.
                if (chosen == path)
                    return ++*stable >= 5;
                *stable = 0;
                // The filter is picked once: picked anew it would rename
                // the typed file once more.
                if (repeater->Due()) {
                    // filterSet is set on the first due try even with filter -1, so the filter
                    // changes at most once.
                    if (filter >= 0 && !*filterSet)
                        files->SetFilterIndex(filter);
                    *filterSet = true;
                    files->SetPath(path);
                }
                return false;
            }};
}

// Sent again every kRepeatMs in case an end is lost; the step completes only through Exit.
DialogStep EndWith(int id)
{
    return Repeat("end with " + IdName(id),
                  [id](wxDialog& dialog) { EndDialog(dialog, id); });
}

// ---- Helpers ----

bool Repeater::Due()
{
    const auto now = Clock::now();
    // The first call is always due; later ones need kRepeatMs since the last due call and an empty
    // event queue. For example: due at 0 ms, not at 900 ms, due at 1000 ms if no events wait.
    if (m_done && (now - m_last < std::chrono::milliseconds(DialogDriver::kRepeatMs) || wxTheApp->Pending()))
        return false;
    m_done = true;
    m_last = now;
    return true;
}

void SendClick(wxWindow* window)
{
    const wxSize size = window->GetClientSize();
    SendClick(window, wxPoint(size.x / 2, size.y / 2));
}

void SendClick(wxWindow* window, const wxPoint& clientPoint)
{
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(clientPoint));
    sim.MouseClick();
}

bool IsDialogUp(wxDialog& dialog)
{
    // Native message boxes are asked through GTK whether they are mapped; every other dialog
    // through the toolkit.
    if (void* box = NativeBox(dialog))
        return gtk::Get().widgetMapped(box) != 0;
    return dialog.IsShownOnScreen();
}

void EndDialog(wxDialog& dialog, int id)
{
    // Message boxes get the mapped GTK response, and folder dialogs accept or cancel. Any other
    // modal dialog is ended through EndModal; a dialog that is not modal is left as it is.
    if (void* box = NativeBox(dialog))
        gtk::Get().dialogResponse(box, GtkResponse(id));
    else if (dynamic_cast<wxDirDialog*>(&dialog) && gtk::Get().dialogResponse)
        // The toolkit takes the chosen folder from the desktop's dialog only
        // when it is accepted as its "Select" button does.
        gtk::Get().dialogResponse(dialog.GetHandle(), id == wxID_OK ? gtk::kAccept : gtk::kCancel);
    else if (dialog.IsModal())
        dialog.EndModal(id);
}

} // namespace guitest
