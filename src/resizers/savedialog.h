#pragma once
// The modal dialog every save goes through: it saves one job (single mode)
// or every job of the batch in turn (batch mode), each on a thread of its
// own, and shows their progress with Pause/Continue and Abort.

#include <cstdint>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>

#include "savesequence.h"

class BatchDoc;
class FilterDoc;
class SaveDialogResizer;
class wxLog;

wxDECLARE_EVENT(SaveItemFinishedEvent, wxCommandEvent);

// Saves the batch's single selected job; true at once (nothing shown) when
// not exactly one job is selected.
bool RunSaveDialog(wxWindow* parent, BatchDoc* batch, bool forPrint);
// Saves every job of the batch in list order.
bool RunBatchSaveDialog(wxWindow* parent, BatchDoc* batch);

class SaveDialog : public wxDialog {
public:
    SaveDialog(wxWindow* parent, BatchDoc* batch, bool singleMode, bool forPrint);
    ~SaveDialog() override;

    // Shows the dialog until every item is saved or the user aborted:
    // false after an abort, when any item failed, and when the dialog was
    // ended before the run finished.
    bool Run();

    // Called by the run on the main thread.
    void UpdateItemProgress(float fraction);
    void OnRunStopped();

    size_t GetItemCount() const;
    // Positions (0-based) of the items that failed.
    const std::vector<size_t>& GetFailedItems() const { return m_sequence.GetFailedItems(); }
    const std::vector<size_t>& GetSkippedItems() const { return m_sequence.GetSkippedItems(); }

    wxButton* GetPauseButton() const { return m_pauseButton; }
    wxButton* GetBrowseButton() const { return m_browseButton; }
    wxButton* GetAbortButton() const { return m_abortButton; }
    wxCheckBox* GetCloseCheck() const { return m_closeCheck; }
    wxGauge* GetItemGauge() const { return m_itemGauge; }
    wxGauge* GetTotalGauge() const { return m_totalGauge; }
    wxStaticText* GetElapsedValue() const { return m_elapsedValue; }
    wxStaticText* GetEstimatedValue() const { return m_estimatedValue; }
    wxStaticText* GetTotalElapsedValue() const { return m_totalElapsedValue; }
    wxTextCtrl* GetLog() const { return m_log; }
    bool IsRunning() const { return m_resizer != nullptr; }
    bool IsFinished() const;
    SaveDialogResizer* GetResizer() const { return m_resizer; }

    static wxString FormatDuration(int64_t milliseconds);

private:
    void BuildLayout(wxBoxSizer* box);
    void MakeTimeRow(wxStaticText*& label, wxStaticText*& value, const wxString& text);
    void StartNextItem();
    void FinishAll();
    void OnPreProcess(FilterDoc* job);
    void UpdateTotalProgress(float fraction);
    void TogglePause();
    void PauseRun();
    void ResumeRun();
    // Asks before aborting a running save; true when the dialog may end.
    bool ConfirmEnd();
    void TakeThreadMessages();
    // Names the item at the position (0-based) as one that was not saved.
    void LogFailedItem(size_t index);
    void ReportFailures();

    void OnItemFinished(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);

    wxStopWatch m_stopwatch;
    bool m_singleMode;
    BatchDoc* m_batch;
    SaveSequence m_sequence;
    SaveDialogResizer* m_resizer = nullptr;
    wxTextCtrl* m_log = nullptr;
    wxStaticBox* m_progressBox = nullptr;
    wxStaticText* m_elapsedLabel = nullptr;
    wxStaticText* m_elapsedValue = nullptr;
    wxStaticText* m_estimatedLabel = nullptr;
    wxStaticText* m_estimatedValue = nullptr;
    wxGauge* m_itemGauge = nullptr;
    wxStaticBox* m_totalBox = nullptr;
    wxStaticText* m_totalElapsedLabel = nullptr;
    wxStaticText* m_totalElapsedValue = nullptr;
    wxGauge* m_totalGauge = nullptr;
    wxButton* m_pauseButton = nullptr;
    wxButton* m_browseButton = nullptr;
    wxButton* m_abortButton = nullptr;
    wxCheckBox* m_closeCheck = nullptr;
    bool m_aborted = false;
    bool m_result = true;
    bool m_forPrint;
    bool m_closeWhenFinished = false;
    bool m_allDone = false;
    wxString m_pauseText;
    wxString m_continueText;
    wxString m_abortText;
};
