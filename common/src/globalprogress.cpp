/*
 * Drives a single global progress display. BeginProgress starts a stopwatch, UpdateProgress
 * creates a dialog once more than a second has passed and then refreshes it at a limited rate, and
 * EndProgress drops both. All state lives in one static ProgressState, and nothing happens until
 * Enable has been called. The dialog and stopwatch come from replaceable factories that default to
 * a wxWidgets progress dialog and stopwatch.
 */
#include "common/globalprogress.h"

#include <wx/app.h>
#include <wx/progdlg.h>
#include <wx/stopwatch.h>
#include <wx/thread.h>

#include "basalt/appservices.h"
#include "basalt/translate.h"

namespace {

class ToolkitDialog : public GlobalProgress::Dialog {
public:
    ToolkitDialog(const wxString& title, const wxString& message, int range, bool canCancel)
    {
        // The dialog is parented to the application services' main window when those services
        // exist, else to the app's top window, else to nothing.
        wxWindow* parent = nullptr;
        if (basalt::AppServices* services = basalt::GetAppServices())
            parent = services->GetMainWindow();
        else if (wxTheApp)
            parent = wxTheApp->GetTopWindow();
        int style = wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH;
        if (canCancel)
            style |= wxPD_CAN_ABORT;
        m_dialog = new wxProgressDialog(title, message, range, parent, style);
    }
    ~ToolkitDialog() override
    {
        // The dialog is hidden first and then handed to Destroy, which leaves the actual deletion
        // to wxWidgets.
        m_dialog->Hide();
        m_dialog->Destroy();
    }
    bool Update(int value, const wxString& message) override
    {
        return m_dialog->Update(value, message);
    }
    bool Pulse(const wxString& message) override { return m_dialog->Pulse(message); }
    bool WasCancelled() const override { return m_dialog->WasCancelled(); }

private:
    wxProgressDialog* m_dialog;
};

class ToolkitStopwatch : public GlobalProgress::Stopwatch {
public:
    int64_t TimeMs() const override { return m_watch.Time(); }

private:
    wxStopWatch m_watch;
};

struct ProgressState {
    bool enabled = false;
    wxString message;
    bool canCancel = false;
    std::unique_ptr<GlobalProgress::Stopwatch> stopwatch;
    // Shared so that a dialog being updated outlives an EndProgress that the
    // dialog's own event processing may run.
    std::shared_ptr<GlobalProgress::Dialog> dialog;
    // The last fraction shown. When it is negative (a pulse), the refresh interval shortens to 100
    // ms.
    float lastFraction = 0.0f;
    // Stopwatch time of the last refresh; BeginProgress resets it to 0.
    int64_t lastUpdate = 0;
    GlobalProgress::DialogFactory makeDialog;
    GlobalProgress::StopwatchFactory makeStopwatch;
};

ProgressState& State()
{
    static ProgressState state;
    return state;
}

std::unique_ptr<GlobalProgress::Dialog> MakeDialog(const wxString& message, bool canCancel)
{
    ProgressState& s = State();
    const wxString title = basalt::Translate("Progress");
    if (s.makeDialog)
        return s.makeDialog(title, message, GlobalProgress::kRange, canCancel);
    return std::make_unique<ToolkitDialog>(title, message, GlobalProgress::kRange, canCancel);
}

std::unique_ptr<GlobalProgress::Stopwatch> MakeStopwatch()
{
    ProgressState& s = State();
    if (s.makeStopwatch)
        return s.makeStopwatch();
    return std::make_unique<ToolkitStopwatch>();
}

} // namespace

void GlobalProgress::Enable()
{
    State().enabled = true;
}

bool GlobalProgress::IsEnabled()
{
    return State().enabled;
}

void GlobalProgress::SetDialogFactory(DialogFactory factory)
{
    State().makeDialog = std::move(factory);
}

void GlobalProgress::SetStopwatchFactory(StopwatchFactory factory)
{
    State().makeStopwatch = std::move(factory);
}

bool GlobalProgress::IsRunning()
{
    return State().stopwatch != nullptr;
}

bool GlobalProgress::HasDialog()
{
    return State().dialog != nullptr;
}

void BeginProgress(const wxString& message, bool canCancel)
{
    ProgressState& s = State();
    if (!s.enabled)
        return;
    s.canCancel = canCancel;
    s.message = message;
    s.lastUpdate = 0;
    s.stopwatch = MakeStopwatch();
    // A new task drops any dialog left over from an earlier one, so the next dialog appears only
    // after the delay.
    s.dialog.reset();
}

bool UpdateProgress(float fraction)
{
    ProgressState& s = State();
    // Calls made off the main thread, before Enable, or outside a Begin/End pair do nothing and
    // report that work should go on.
    if (!wxThread::IsMain() || !s.enabled || !s.stopwatch)
        return true;
    // Reaching 1 ends the progress display.
    if (fraction >= 1.0f) {
        EndProgress();
        return true;
    }
    const int64_t t = s.stopwatch->TimeMs();
    // The dialog appears only after a second. At t = 1200 ms with no dialog, one is created now,
    // so quick tasks never show one.
    if (t > 999 && !s.dialog)
        s.dialog = MakeDialog(s.message, s.canCancel);
    if (!s.dialog)
        return true;
    // Refreshes are throttled to 1 s apart, or 100 ms after a pulse. At t = 1500 with lastUpdate
    // 1000 and a positive last fraction, nothing is shown.
    const int64_t interval = s.lastFraction < 0.0f ? 100 : 1000;
    if (t - s.lastUpdate < interval)
        return true;
    s.lastFraction = fraction;
    // Local copies keep the dialog and message alive if the dialog's event processing calls
    // EndProgress or BeginProgress during Update.
    const std::shared_ptr<GlobalProgress::Dialog> dialog = s.dialog;
    const wxString message = s.message;
    bool goOn;
    if (fraction >= 0.0f)
        goOn = dialog->Update(static_cast<int>(fraction * GlobalProgress::kRange), message);
    else
        goOn = dialog->Pulse(message);
    s.lastUpdate = t;
    return goOn;
}

void EndProgress()
{
    ProgressState& s = State();
    if (!s.enabled)
        return;
    s.stopwatch.reset();
    s.dialog.reset();
}

bool IsProgressCancelled()
{
    const ProgressState& s = State();
    // Returns false while no dialog has been shown.
    return s.dialog && s.dialog->WasCancelled();
}
