#pragma once
// The pages of the GPU benchmark wizard: a layout class per page (the
// controls and their button events, which do nothing but pass the event on)
// and a derived class with the page's behaviour. The benchmark page is also
// the log the benchmark task reports to.
#include <atomic>
#include <mutex>

#include <wx/panel.h>

#include "common/interfaceservices.h"

class BenchmarkDialog;
class wxBoxSizer;
class wxButton;
class wxGauge;
class wxHtmlWindow;
class wxStaticText;
class wxStdDialogButtonSizer;

// The text in an unlabelled box over a row of a Yes-id and a No-id button.
class YesNoPanelBase : public wxPanel {
protected:
    YesNoPanelBase(wxWindow* parent, const wxString& text);

    wxStdDialogButtonSizer* m_buttonRow;
    wxButton* m_yesButton;
    wxButton* m_noButton;
    wxStaticText* m_text;
};

class QuestionPanelBase : public YesNoPanelBase {
public:
    explicit QuestionPanelBase(wxWindow* parent);
    virtual void OnNo(wxCommandEvent& event) { event.Skip(); }
    virtual void OnYes(wxCommandEvent& event) { event.Skip(); }
};

class NoOtherAppsPanelBase : public YesNoPanelBase {
public:
    explicit NoOtherAppsPanelBase(wxWindow* parent);
    virtual void OnBack(wxCommandEvent& event) { event.Skip(); }
    virtual void OnStartButton(wxCommandEvent& event) { event.Skip(); }
};

class UnSupportedPanelBase : public wxPanel {
public:
    explicit UnSupportedPanelBase(wxWindow* parent);
    virtual void OnOK(wxCommandEvent& event) { event.Skip(); }

protected:
    wxStaticText* m_text;
    wxStdDialogButtonSizer* m_buttonRow;
    wxButton* m_okButton;
};

class BenchmarkPanelBase : public wxPanel {
public:
    explicit BenchmarkPanelBase(wxWindow* parent);
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

protected:
    wxGauge* m_gauge;
    wxStdDialogButtonSizer* m_buttonRow;
    wxButton* m_cancelButton;
    wxBoxSizer* m_panelSizer;
    wxStaticText* m_text;
    wxHtmlWindow* m_logWindow;
};

class QuestionPanel : public QuestionPanelBase {
public:
    QuestionPanel(wxWindow* parent, BenchmarkDialog* dialog, const wxString& question);
    void OnNo(wxCommandEvent& event) override;
    void OnYes(wxCommandEvent& event) override;
    wxStaticText* GetText() const { return m_text; }

private:
    BenchmarkDialog* m_dialog;
};

class NoOtherAppsPanel : public NoOtherAppsPanelBase {
public:
    NoOtherAppsPanel(wxWindow* parent, BenchmarkDialog* dialog, const wxString& preparation);
    void OnBack(wxCommandEvent& event) override;
    void OnStartButton(wxCommandEvent& event) override;

private:
    BenchmarkDialog* m_dialog;
};

class UnSupportedPanel : public UnSupportedPanelBase {
public:
    // Without a wizard (dialog null) OK is left to the enclosing dialog.
    UnSupportedPanel(wxWindow* parent, const wxString& text, BenchmarkDialog* dialog);
    void OnOK(wxCommandEvent& event) override;
    wxStaticText* GetText() const { return m_text; }

private:
    BenchmarkDialog* m_dialog;
};

// Worker threads of the benchmark report here: their headings and texts are
// queued and reach the log window on the main thread only (when the task
// refreshes the page, and at its end), and the progress and the cancel
// request are single values shared without a lock.
class BenchmarkPanel : public BenchmarkPanelBase, public BenchmarkLog {
public:
    BenchmarkPanel(wxWindow* parent, bool showLog, BenchmarkDialog* dialog);

    void OnCancel(wxCommandEvent& event) override;

    bool IsCancelled() override { return m_cancelRequested.load(); }
    bool IsCancelRequested() override { return m_cancelRequested.load(); }
    void SetProgress(double fraction) override { m_progress.store(fraction); }
    void AddHeading(const wxString& text) override;
    void AddParagraph(const wxString& text) override;
    void Finish() override;
    // Main thread: shows the queued texts and the latest progress.
    void Refresh() override;

    // A new run: not cancelled, not finished, the log as it began.
    void ResetForRun();
    void RequestCancel() { m_cancelRequested.store(true); }
    bool IsFinished() const { return m_finished; }
    void SetRunningText(const wxString& text);
    // The log window's page source.
    const wxString& GetLogPage() const { return m_logPage; }
    wxGauge* GetGauge() const { return m_gauge; }
    wxButton* GetCancelButton() const { return m_cancelButton; }
    wxHtmlWindow* GetLogWindow() const { return m_logWindow; }
    wxStaticText* GetText() const { return m_text; }

private:
    void Append(const wxString& html);
    void ShowQueuedTexts();
    void ScrollToEnd();

    std::atomic<double> m_progress{-1.0};
    std::atomic<bool> m_cancelRequested{false};
    bool m_finished = false;
    bool m_logEnabled;
    BenchmarkDialog* m_dialog;
    std::mutex m_queueLock;
    wxString m_queued;  // guarded by m_queueLock
    wxString m_logPage;
};
