/*
 * Runs the GPU benchmark wizard in a wxSimplebook whose pages are switched by index.
 * StartBenchmark, called from the preparation page, runs the task synchronously inside the modal
 * loop. It then ends the loop with kDeclined or kFinished, or shows the not-supported page, whose
 * OK ends it as finished. The close box never closes the window directly: it ends the loop only
 * once the benchmark page has finished, and otherwise only asks for a cancel. Both free functions
 * create, centre, show modally and destroy their dialog.
 */
#include "panels/gpubenchmarkdialog.h"

#include <wx/simplebook.h>
#include <wx/sizer.h>

#include "basalt/utils.h"
#include "common/oclbenchmark.h"
#include "panels/gpubenchmarkpages.h"

BenchmarkDialog::BenchmarkDialog(wxWindow* parent, BenchmarkTask* task, bool showLog, const wxString& title,
                                 const wxString& question, const wxString& preparation,
                                 const wxString& runningText, const wxString& notSupportedText)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog"),
      m_task(task),
      m_hasUnsupportedPage(!notSupportedText.empty())
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    m_book = new wxSimplebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxEmptyString);
    // The pages must be added in Page enum order, because ShowPage uses the enum value as the page
    // index.
    m_book->AddPage(new QuestionPanel(m_book, this, question), wxEmptyString, false);
    m_book->AddPage(new NoOtherAppsPanel(m_book, this, preparation), wxEmptyString, false);
    m_benchmarkPage = new BenchmarkPanel(m_book, showLog, this);
    m_benchmarkPage->SetRunningText(runningText);
    // A negative progress makes Refresh pulse the gauge instead of setting a value.
    m_benchmarkPage->SetProgress(-1.0);
    m_benchmarkPage->Layout();
    m_book->AddPage(m_benchmarkPage, wxEmptyString, false);
    m_book->AddPage(new UnSupportedPanel(m_book, notSupportedText, this), wxEmptyString, false);
    m_book->ChangeSelection(kQuestionPage);
    sizer->Add(m_book, 1, wxEXPAND);
    Layout();
    sizer->Fit(this);
    Bind(wxEVT_CLOSE_WINDOW, &BenchmarkDialog::OnClose, this);
}

void BenchmarkDialog::ShowPage(Page page)
{
    m_book->ChangeSelection(size_t(page));
}

void BenchmarkDialog::StartBenchmark()
{
    // A cancel asked for before this run (the close box on an earlier page,
    // an earlier run) must not stop it.
    m_benchmarkPage->ResetForRun();
    ShowPage(kBenchmarkPage);
    m_benchmarkPage->Refresh();
    // A false from Run ends the wizard as declined, even if some measuring was done.
    if (!m_task->Run(*m_benchmarkPage)) {
        EndModal(kDeclined);
        return;
    }
    // The not-supported page appears only when the caller gave a text and the task does not
    // recommend the GPU.
    if (m_hasUnsupportedPage && !m_task->IsGpuRecommended())
        ShowPage(kUnsupportedPage);
    else
        EndModal(kFinished);
}

void BenchmarkDialog::OnClose(wxCloseEvent& event)
{
    // After the run, closing ends the wizard: declined if a cancel was asked for, finished
    // otherwise.
    if (m_benchmarkPage->IsFinished()) {
        EndModal(m_benchmarkPage->IsCancelRequested() ? kDeclined : kFinished);
        return;
    }
    // Until then, on the earlier pages too, closing only sets the cancel flag and is vetoed where
    // allowed; the running task is expected to see the flag and stop.
    m_benchmarkPage->RequestCancel();
    if (event.CanVeto())
        event.Veto();
}

bool RunBenchmarkDialog(wxWindow* parent, BenchmarkTask* task, bool showLog, const wxString& title,
                        const wxString& question, const wxString& preparation, const wxString& runningText,
                        const wxString& notSupportedText)
{
    auto* dialog =
        new BenchmarkDialog(parent, task, showLog, title, question, preparation, runningText, notSupportedText);
    basalt::AssignDialogMnemonics(dialog, wxString());
    dialog->Layout();
    dialog->Fit();
    dialog->Centre(wxBOTH);
    const int result = dialog->ShowModal();
    dialog->Destroy();
    // Any other return value of ShowModal counts as not finished.
    return result == BenchmarkDialog::kFinished;
}

void ShowGpuNotSupportedDialog(wxWindow* parent, const wxString& text)
{
    auto* dialog = new wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxDEFAULT_DIALOG_STYLE, "dialog");
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    dialog->SetSizer(sizer);
    // A null wizard makes the panel's OK skip its event, so this dialog's own wxID_OK handling
    // ends the modal loop.
    auto* panel = new UnSupportedPanel(dialog, text, nullptr);
    sizer->Add(panel, 1, wxEXPAND);
    panel->Layout();
    panel->Fit();
    basalt::AssignDialogMnemonics(dialog, wxString());
    dialog->Layout();
    dialog->Fit();
    dialog->Centre(wxBOTH);
    dialog->ShowModal();
    dialog->Destroy();
}
