#pragma once
// The GPU benchmark wizard: asks whether to run a benchmark task, asks the
// user to close other programs, runs the task with its progress, and (when
// the caller gives a not-supported text) tells the user that the video card
// does not pay off. Pages in order: question, preparation, benchmark,
// not supported.
#include <wx/dialog.h>

class BenchmarkPanel;
class BenchmarkTask;
class wxSimplebook;

class BenchmarkDialog : public wxDialog {
public:
    enum Page { kQuestionPage, kNoOtherAppsPage, kBenchmarkPage, kUnsupportedPage };
    // The wizard's own answers. Whatever else ends its loop (the program's
    // end) is no finished run.
    enum Result { kDeclined = 0, kFinished = 1 };

    // task: not owned. An empty running text hides the page's text.
    BenchmarkDialog(wxWindow* parent, BenchmarkTask* task, bool showLog, const wxString& title,
                    const wxString& question, const wxString& preparation, const wxString& runningText,
                    const wxString& notSupportedText);

    void ShowPage(Page page);
    // Runs the task on the benchmark page and ends the wizard by its answer.
    void StartBenchmark();
    void OnClose(wxCloseEvent& event);

    wxSimplebook* GetBook() const { return m_book; }
    BenchmarkPanel* GetBenchmarkPage() const { return m_benchmarkPage; }

private:
    BenchmarkPanel* m_benchmarkPage;
    BenchmarkTask* m_task;
    wxSimplebook* m_book;
    bool m_hasUnsupportedPage;
};

// Shows the wizard modally; true when it ended with a result (a finished
// run), false when declined or cancelled.
bool RunBenchmarkDialog(wxWindow* parent, BenchmarkTask* task, bool showLog, const wxString& title,
                        const wxString& question, const wxString& preparation, const wxString& runningText,
                        const wxString& notSupportedText);

// The not-supported page on its own, closed by its OK.
void ShowGpuNotSupportedDialog(wxWindow* parent, const wxString& text);
