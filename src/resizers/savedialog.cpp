/*
 * Saves a batch's jobs one after another in a modal dialog, either the single selected job or
 * every job in turn, each handed to a SaveDialogResizer while progress, times and (in batch mode)
 * a log are shown. Run queues SaveItemFinishedEvent to itself, and each time OnItemFinished
 * handles it, it records the finished run in m_sequence, destroys that run and calls
 * StartNextItem, which either starts a new run or calls FinishAll. The run reports back through
 * UpdateItemProgress and OnRunStopped. m_resizer is non-null only while a run is live, and Pause,
 * Abort, Escape and the close box all test it first. m_allDone, m_aborted and m_result together
 * decide what Run returns.
 */
#include "resizers/savedialog.h"

#include <wx/busyinfo.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/thread.h>
#include <wx/datetime.h>
#include <wx/utils.h>

#include "basalt/displaylog.h"
#include "basalt/msgbox.h"
#include "basalt/platform.h"
#include "basalt/settings.h"
#include "basalt/systempath.h"
#include "basalt/translate.h"
#include "basalt/utils.h"
#include "batch.h"
#include "common/filterdoc.h"
#include "basalt/sizeunits.h"
#include "resizers/savedialogresizer.h"

using basalt::Translate;

// Queued by Run to start the first item and by StartNextItem when a job is missing; OnItemFinished
// handles it.
wxDEFINE_EVENT(SaveItemFinishedEvent, wxCommandEvent);

namespace {

// Holds 0 or 1 for the close-when-finished checkbox; read only in single mode and written by
// OnCheckBox.
const char* const kCloseWhenFinishedKey = "WindowSettings/CloseWindowWhenFinished";
// Gauges run from 0 to 1000, so a fraction maps to tenths of a percent: 0.25 gives 250.
const int kGaugeRange = 1000;
const int kGaugeWidth = 250;
const int kSpacing = 8;

// Whether the log takes plain messages: a run's item headings and the blank
// lines between its parts are plain messages.
bool LogShowsMessages() { return wxLog::IsLevelEnabled(wxLOG_Message, wxString::FromAscii(wxLOG_COMPONENT)); }

// Batch mode is titled "Batch", a print save "Saving for print...", and any other single save
// "Save - " followed by the output path, with nothing after the dash when there is no single job.
wxString MakeTitle(BatchDoc* batch, bool singleMode, bool forPrint)
{
    if (!singleMode)
        return Translate("Batch");
    if (forPrint)
        return Translate("Saving for print...");
    FilterDoc* job = SaveSequence::SingleJob(batch);
    return wxString::Format("%s - %s", Translate("Save"),
                            job ? basalt::DisplayPath(job->GetOutputFilePath()) : wxString());
}

wxGauge* MakeGauge(wxWindow* parent, const wxSize& size)
{
    return new wxGauge(parent, wxID_ANY, kGaugeRange, wxDefaultPosition, size,
                       wxGA_HORIZONTAL | wxGA_SMOOTH);
}

// Fractions are clamped to the gauge range and truncated: 0.4567 gives 456, 1.2 gives 1000. A NaN
// fails the test below and gives 0.
int GaugeValue(float fraction)
{
    if (!(fraction > 0.0f))
        return 0;
    return fraction >= 1.0f ? kGaugeRange : static_cast<int>(fraction * kGaugeRange);
}

} // namespace

// Returns true without showing anything when the batch is null or the selection is not exactly one
// job.
bool RunSaveDialog(wxWindow* parent, BatchDoc* batch, bool forPrint)
{
    if (!batch || batch->GetSelectedCount() != 1)
        return true;
    SaveDialog dialog(parent, batch, true, forPrint);
    return dialog.Run();
}

// A null batch counts as success with nothing shown; otherwise every job runs in batch mode.
bool RunBatchSaveDialog(wxWindow* parent, BatchDoc* batch)
{
    if (!batch)
        return true;
    SaveDialog dialog(parent, batch, false, false);
    return dialog.Run();
}

// Only batch mode gets a resizable border, because only it has a log that can grow.
SaveDialog::SaveDialog(wxWindow* parent, BatchDoc* batch, bool singleMode, bool forPrint)
    : wxDialog(parent, wxID_ANY, MakeTitle(batch, singleMode, forPrint), wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | (singleMode ? 0 : wxRESIZE_BORDER),
               "dialog"),
      m_singleMode(singleMode), m_batch(batch), m_sequence(batch, singleMode), m_forPrint(forPrint)
{
    m_stopwatch.Start();
    m_pauseText = Translate("Pause");
    m_continueText = Translate("Continue");
    m_abortText = Translate("Abort");
    if (!singleMode) {
        m_closeWhenFinished = false;  // the batch's own choice, set by the batch start
    } else {
        // Starts at 0, so the checkbox is off unless a nonzero value is read.
        int stored = 0;
        basalt::ReadProductInt(kCloseWhenFinishedKey, stored);
        m_closeWhenFinished = stored != 0;
    }

    auto* box = new wxBoxSizer(wxVERTICAL);
    BuildLayout(box);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(box, 1, wxEXPAND | wxALL, 5);
    SetSizer(outer);
    // Fit runs while the browse button is still shown, so the first size leaves room for it when
    // FinishAll shows it. The size hints are set after it is hidden.
    outer->Fit(this);
    m_browseButton->Hide();
    outer->SetSizeHints(this);
    // A batch dialog takes 60% of the parent's width and 50% of its height: a 1000x800 parent
    // gives 600x400.
    if (!singleMode && parent) {
        const wxSize parentSize = parent->GetSize();
        SetSize(parentSize.GetWidth() * 60 / 100, parentSize.GetHeight() * 50 / 100);
    }
    basalt::AssignDialogMnemonics(this, wxEmptyString);
    Centre();

    Bind(wxEVT_BUTTON, &SaveDialog::OnButton, this);
    Bind(wxEVT_CHECKBOX, &SaveDialog::OnCheckBox, this);
    Bind(SaveItemFinishedEvent, &SaveDialog::OnItemFinished, this);
    // Escape and the close box take the abort path, with its question.
    Bind(wxEVT_CLOSE_WINDOW, &SaveDialog::OnClose, this);
    // The char hook sees Escape before the dialog's own handling does.
    Bind(wxEVT_CHAR_HOOK, &SaveDialog::OnCharHook, this);
}

SaveDialog::~SaveDialog()
{
    // A run never outlives the dialog it reports to.
    if (SaveDialogResizer* run = m_resizer) {
        // m_resizer is cleared before Abort and Destroy, so the handlers that test it first treat
        // the run as gone from here on.
        m_resizer = nullptr;
        run->Abort();
        run->Destroy();
    }
}

void SaveDialog::MakeTimeRow(wxStaticText*& label, wxStaticText*& value, const wxString& text)
{
    label = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT,
                             "staticText");
    value = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                             "staticText");
    // The value's minimum width fits "5555:55:55", so growing times do not shift the layout.
    value->SetMinSize(wxSize(GetTextExtent("5555:55:55").GetWidth(), -1));
}

void SaveDialog::BuildLayout(wxBoxSizer* box)
{
    // Only batch mode has a log; Run points wxLog at it.
    if (!m_singleMode) {
        m_log = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH, wxDefaultValidator,
                               "text");
        box->Add(m_log, 1, wxEXPAND);
    }

    m_progressBox = new wxStaticBox(
        this, wxID_ANY, Translate(m_singleMode ? "Progress" : "Current Progress"));
    auto* progress = new wxStaticBoxSizer(m_progressBox, wxHORIZONTAL);
    // Two columns, no vertical gap, 4 pixels between label and value.
    auto* times = new wxFlexGridSizer(2, 0, 4);
    MakeTimeRow(m_elapsedLabel, m_elapsedValue, Translate("Elapsed Time:"));
    MakeTimeRow(m_estimatedLabel, m_estimatedValue, Translate("Estimated Time Left:"));
    times->Add(m_elapsedLabel, 0, wxALIGN_RIGHT);
    times->Add(m_elapsedValue);
    times->Add(m_estimatedLabel, 0, wxALIGN_RIGHT);
    times->Add(m_estimatedValue);
    m_elapsedValue->SetLabel(FormatDuration(0));
    progress->Add(times, 0, wxALIGN_CENTER_VERTICAL);
    progress->AddSpacer(kSpacing);
    m_itemGauge = MakeGauge(this, wxSize(kGaugeWidth, -1));
    progress->Add(m_itemGauge, 1, wxALIGN_CENTER_VERTICAL);
    // The progress box stretches only in single mode, where no log takes the spare height.
    box->Add(progress, m_singleMode ? 1 : 0, wxEXPAND);
    box->AddSpacer(kSpacing);

    if (!m_singleMode) {
        m_totalBox = new wxStaticBox(this, wxID_ANY, Translate("Total Progress"));
        auto* total = new wxStaticBoxSizer(m_totalBox, wxHORIZONTAL);
        auto* totalTimes = new wxFlexGridSizer(2, 30, 4);
        MakeTimeRow(m_totalElapsedLabel, m_totalElapsedValue, Translate("Elapsed Time:"));
        totalTimes->Add(m_totalElapsedLabel, 0, wxALIGN_RIGHT);
        totalTimes->Add(m_totalElapsedValue);
        m_totalElapsedValue->SetLabel(FormatDuration(0));
        total->Add(totalTimes, 0, wxALIGN_CENTER_VERTICAL);
        total->AddSpacer(kSpacing);
        m_totalGauge = MakeGauge(this, wxDefaultSize);
        total->Add(m_totalGauge, 1, wxALIGN_CENTER_VERTICAL);
        box->Add(total, 0, wxEXPAND);
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_pauseButton = new wxButton(this, wxID_ANY, m_pauseText);
    const wxString browse = m_batch->GetJobCount() == 1 ? Translate("Browse to Resized Image")
                                                        : Translate("Browse to Folder");
    m_browseButton = new wxButton(this, wxID_ANY, browse);
    // Abort has wxID_OK, so once OnButton skips the event, the dialog's standard OK handling ends
    // the modal loop.
    m_abortButton = new wxButton(this, wxID_OK, m_abortText);
    buttons->Add(m_pauseButton);
    buttons->Add(m_browseButton, 0, wxLEFT, 4);
    buttons->AddStretchSpacer(1);
    buttons->Add(m_abortButton);
    box->Add(buttons, 0, wxEXPAND | wxTOP, 10);

    // Only a single save offers the close checkbox; in batch mode m_closeWhenFinished stays false.
    if (m_singleMode) {
        m_closeCheck = new wxCheckBox(this, wxID_ANY, Translate("Close window when finished"));
        m_closeCheck->SetValue(m_closeWhenFinished);
        box->Add(m_closeCheck, 0, wxTOP, 12);
    }
}

// Hours are not capped at 24: 3723000 ms gives "01:02:03".
wxString SaveDialog::FormatDuration(int64_t milliseconds)
{
    return wxTimeSpan::Milliseconds(wxLongLong(milliseconds)).Format("%H:%M:%S");
}

size_t SaveDialog::GetItemCount() const
{
    return m_sequence.GetItemCount();
}

bool SaveDialog::IsFinished() const
{
    return m_allDone;
}

// In batch mode a log target writing into m_log is active for the whole modal loop. The previous
// target is restored and this one deleted afterwards.
bool SaveDialog::Run()
{
    wxLog* previous = nullptr;
    wxLog* target = nullptr;
    if (!m_singleMode) {
        target = new basalt::DisplayLog<wxLogTextCtrl>(m_log);
        previous = wxLog::SetActiveTarget(target);
    }
    // Nothing is running yet, so the first OnItemFinished skips its bookkeeping and goes straight
    // to StartNextItem once the modal loop is pumping events.
    GetEventHandler()->QueueEvent(new wxCommandEvent(SaveItemFinishedEvent, 0));
    ShowModal();
    if (target) {
        wxLog::SetActiveTarget(previous);
        delete target;
    }
    // A dialog ended before its run finished (the program's end ends it
    // once it keeps refusing) saved nothing it can vouch for.
    return m_allDone && !m_aborted && m_result && GetFailedItems().empty();
}

// Runs after each item, and once before the first item with no run.
void SaveDialog::OnItemFinished(wxCommandEvent&)
{
    if (SaveDialogResizer* run = m_resizer) {
        TakeThreadMessages();
        // A skipped item (its target exists) said so itself; it is counted
        // as skipped, not failed.
        m_result = run->GetResult() || run->WasSkipped();
        // Both result and skip flags are passed so the sequence can sort the item into failed or
        // skipped lists.
        m_sequence.FinishItem(run->GetResult(), run->WasSkipped(), run->GetSourceDamage());
        run->Destroy();
        m_resizer = nullptr;
        // The item just recorded is the last one started: with three started, the index is 2.
        // Batch failures are logged here and listed again by ReportFailures.
        if (!m_result && !m_singleMode)
            LogFailedItem(m_sequence.GetStartedCount() - 1);
    }
    // After an abort no further item starts, so FinishAll is not reached from here.
    if (!m_aborted)
        StartNextItem();
}

void SaveDialog::TakeThreadMessages()
{
    // What the run's threads logged waits in the toolkit's queue until the
    // main thread is idle, which comes after the next item's heading: it
    // belongs under this item's. A single save shows errors in boxes of
    // the toolkit's own, at idle time as ever.
    if (!m_singleMode)
        wxLog::FlushActive();
}

// When no job is found at the position, the item is named by its 1-based number: index 4 prints
// "5".
void SaveDialog::LogFailedItem(size_t index)
{
    // The output alone may be a file that a later item wrote: the source
    // tells which item this was.
    if (FilterDoc* job = m_sequence.GetJobAt(index))
        wxLogError(Translate("Could not save '%s' as '%s'."), job->GetFilename(), job->GetOutputFilePath());
    else
        wxLogError(Translate("Could not save '%s'."), wxString::Format("%zu", index + 1));
}

// Total progress is the share of items already started: 2 of 5 gives 0.4.
void SaveDialog::StartNextItem()
{
    const size_t count = GetItemCount();
    // No items: nothing to divide; the whole of nothing is done.
    UpdateTotalProgress(count ? static_cast<float>(m_sequence.GetStartedCount()) / static_cast<float>(count)
                              : 1.0f);
    // StartNext returning false means the sequence is exhausted, so the dialog switches to its
    // finished state.
    if (!m_sequence.StartNext()) {
        FinishAll();
        return;
    }
    FilterDoc* job = m_sequence.GetCurrentJob();
    // With no job, m_result is set false and the event is queued, so the next item starts from
    // OnItemFinished instead of recursing here.
    if (!job) {
        m_result = false;
        GetEventHandler()->QueueEvent(new wxCommandEvent(SaveItemFinishedEvent, 0));
        return;
    }
    OnPreProcess(job);
    m_itemGauge->Show();
    // Each item gets a fresh run owned by the dialog until OnItemFinished, ConfirmEnd or the
    // destructor destroys it; BeginRun comes before Start.
    m_resizer = new SaveDialogResizer(this);
    m_resizer->BeginRun();
    m_resizer->Start(job, static_cast<void*>(nullptr));
}

void SaveDialog::ReportFailures()
{
    if (m_singleMode || GetFailedItems().empty())
        return;
    // A blank line, as before each item: the list is the run's, not the
    // last item's.
    if (LogShowsMessages())
        wxLogMessage(wxEmptyString);
    for (size_t index : GetFailedItems())
        LogFailedItem(index);
}

// The outcome is computed before Close. Close reaches OnClose, where ConfirmEnd returns true at
// once because no run is live, so the modal loop ends.
void SaveDialog::FinishAll()
{
    m_allDone = true;
    const bool done = !m_aborted && m_result && GetFailedItems().empty();
    ReportFailures();
    if (m_closeWhenFinished && done)
        Close();
    // The first Layout fits the new label; the second follows hiding Pause and possibly showing
    // Browse.
    m_abortButton->SetLabel(Translate(done ? "Done" : "Close"));
    m_abortButton->SetDefault();
    m_abortButton->SetFocus();
    Layout();
    m_pauseButton->Hide();
    if (done)
        m_browseButton->Show();
    Layout();
}

// Called after StartNext, so the started count already includes this item: the fourth of ten reads
// "Total Progress (4/10)". Every heading but the first begins with a newline, giving a blank line
// between items.
void SaveDialog::OnPreProcess(FilterDoc* job)
{
    if (m_singleMode)
        return;
    const size_t count = GetItemCount();
    const size_t started = m_sequence.GetStartedCount();
    m_totalBox->SetLabel(wxString::Format("%s (%d/%d)", Translate("Total Progress"),
                                          static_cast<int>(started),
                                          static_cast<int>(count)));
    if (!LogShowsMessages())
        return;
    wxLogMessage("%s%d/%d", started == 1 ? "" : "\n", static_cast<int>(started),
                 static_cast<int>(count));
    job->Describe(GetDefaultPrintUnit(), GetDefaultResolutionUnit(), false);
}

// Ignored off the main thread or with no run. The estimate label keeps its last text while no
// positive estimate is given.
void SaveDialog::UpdateItemProgress(float fraction)
{
    if (!wxThread::IsMain() || !m_resizer)
        return;
    const wxString elapsed = FormatDuration(m_resizer->GetElapsedTime());
    if (elapsed != m_elapsedValue->GetLabel())
        m_elapsedValue->SetLabel(elapsed);
    const int64_t left = m_resizer->GetEstimatedTimeLeft();
    const wxString estimate = left > 0 ? FormatDuration(left) : wxString();
    if (!estimate.empty() && estimate != m_estimatedValue->GetLabel())
        m_estimatedValue->SetLabel(estimate);
    const int value = GaugeValue(fraction);
    if (value != m_itemGauge->GetValue())
        m_itemGauge->SetValue(value);
    const size_t count = GetItemCount();
    // Total progress is the finished items plus this item's share: item 3 of 4 at 0.5 gives 2/4 +
    // 0.5/4 = 0.625.
    if (count > 0)
        UpdateTotalProgress((static_cast<float>(m_sequence.GetStartedCount()) - 1.0f) / count +
                            fraction / count);
}

void SaveDialog::UpdateTotalProgress(float fraction)
{
    if (m_singleMode)
        return;
    // Adding 500 ms rounds to the nearest second, since the format truncates: 1600 ms shows
    // "00:00:02".
    m_totalElapsedValue->SetLabel(FormatDuration(m_stopwatch.Time() + 500));
    m_totalGauge->SetValue(GaugeValue(fraction));
}

// The gauge is filled only when the run succeeded. A single print save ends the modal loop here
// instead of waiting for Done.
void SaveDialog::OnRunStopped()
{
    if (!m_resizer)
        return;
    if (m_resizer->GetResult())
        UpdateItemProgress(1.0f);
    if (m_singleMode) {
        m_progressBox->Disable();
        m_itemGauge->Hide();
        if (m_forPrint && IsModal())
            EndModal(0);
    }
    m_estimatedValue->SetLabel(FormatDuration(0));
}

// The stopwatch pauses with the run, so total elapsed time leaves out paused spans.
void SaveDialog::PauseRun()
{
    if (!m_resizer || m_resizer->IsPaused())
        return;
    m_resizer->Pause();
    m_stopwatch.Pause();
}

void SaveDialog::ResumeRun()
{
    if (!m_resizer || !m_resizer->IsPaused())
        return;
    // Resume mirrors PauseRun in reverse order: stopwatch first, then the run.
    m_stopwatch.Resume();
    m_resizer->Resume();
}

// While paused the button reads Continue; Layout refits it, since the two labels differ in width.
void SaveDialog::TogglePause()
{
    if (!m_resizer)
        return;
    if (!m_resizer->IsPaused()) {
        PauseRun();
        m_pauseButton->SetLabel(m_continueText);
    } else {
        m_pauseButton->SetLabel(m_pauseText);
        ResumeRun();
    }
    Layout();
}

// With no live run there is nothing to confirm. The run is paused while the question is open.
bool SaveDialog::ConfirmEnd()
{
    if (!m_resizer)
        return true;
    const bool wasPaused = m_resizer->IsPaused();
    PauseRun();
    if (!basalt::AskYesNo(Translate("Are you sure you want to abort?"), this, wxEmptyString)) {
        // The run goes on from where it was, unless the user had paused it.
        if (!wasPaused)
            ResumeRun();
        return false;
    }
    wxBusyCursor busy;
    m_result = false;
    m_aborted = true;
    // The run is detached from m_resizer before Abort and Destroy, as in the destructor.
    SaveDialogResizer* run = m_resizer;
    m_resizer = nullptr;
    run->Abort();
    run->Destroy();
    return true;
}

// Buttons are told apart by pointer. Cancel is matched by id, so it takes the abort path as well.
void SaveDialog::OnButton(wxCommandEvent& event)
{
    wxObject* sender = event.GetEventObject();
    if (sender == m_pauseButton) {
        TogglePause();
        event.Skip();
        return;
    }
    if (sender == m_abortButton || event.GetId() == wxID_CANCEL) {
        // A refused abort swallows the event, so the default OK handling does not end the dialog.
        if (ConfirmEnd())
            event.Skip();
        return;
    }
    if (FilterDoc* job = m_sequence.GetCurrentJob(); sender == m_browseButton && job) {
        // The written file opens in its default program; a batch shows its
        // folder. The desktop's opener gets the path as one argument, never
        // a shell.
        if (m_singleMode)
            basalt::OpenFileWithSystem(job->GetOutputFilePath());
        else
            basalt::OpenWithSystem(job->GetOutputFilePath());
    }
    event.Skip();
}

// Only the close checkbox is handled; its value is stored at once, so the choice carries over to
// the next single save.
void SaveDialog::OnCheckBox(wxCommandEvent& event)
{
    if (event.GetEventObject() != m_closeCheck) {
        event.Skip();
        return;
    }
    m_closeWhenFinished = m_closeCheck->GetValue();
    basalt::WriteProductInt(kCloseWhenFinishedKey, m_closeWhenFinished ? 1 : 0);
}

// A close that cannot be vetoed ends the modal loop even if the user refused; a run still going is
// then aborted by the destructor.
void SaveDialog::OnClose(wxCloseEvent& event)
{
    if (!ConfirmEnd() && event.CanVeto()) {
        event.Veto();
        return;
    }
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

// Escape is turned into Close, so it goes through OnClose and its question.
void SaveDialog::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    Close();
}
