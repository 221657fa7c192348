/*
 * Builds the wizard pages. Each layout base class creates its controls through the helpers below
 * and binds its buttons to virtual handlers; the derived classes set the texts and pass actions to
 * BenchmarkDialog. BenchmarkPanel also serves as the task's BenchmarkLog. Its headings and
 * paragraphs are escaped, wrapped in HTML and queued under a mutex, and only the main thread moves
 * the queue into the log window. Progress and cancel requests travel through atomics that Refresh
 * and the task read.
 */
#include "panels/gpubenchmarkpages.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/html/htmlwin.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/thread.h>

#include "basalt/translate.h"
#include "panels/gpubenchmarkdialog.h"

using basalt::Translate;

namespace {

constexpr int kWrapWidth = 400;
// The log page starts from this source, and ResetForRun returns to it.
const wxString kLogStart = "<h3>Checking the GPU Speed</h3>";

wxPanel* InitPanel(wxPanel* panel, wxWindow* parent)
{
    // The panels are made with wxPanel's default constructor, so this two-step Create must run
    // before any child control is made on them.
    panel->Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    return panel;
}

// An unlabelled box with the text between two stretch spacers, added to the
// panel's sizer.
wxStaticText* AddTextBox(wxPanel* panel, const wxString& text, long textStyle = 0)
{
    auto* box = new wxStaticBoxSizer(new wxStaticBox(panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                                     wxDefaultSize, 0, "groupBox"),
                                     wxVERTICAL);
    // The label is a child of the static box, as wxStaticBoxSizer contents should be.
    auto* label = new wxStaticText(box->GetStaticBox(), wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                   textStyle, "staticText");
    // Wraps the text at 400 pixels so long texts grow in height, not width.
    label->Wrap(kWrapWidth);
    box->AddStretchSpacer();
    box->Add(label, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    box->AddStretchSpacer();
    panel->GetSizer()->Add(box, 1, wxEXPAND | wxALL, 5);
    return label;
}

wxButton* AddButton(wxStdDialogButtonSizer* row, wxPanel* panel, wxWindowID id)
{
    auto* button = new wxButton(panel, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    row->AddButton(button);
    return button;
}

void FinishLayout(wxPanel* panel, wxStdDialogButtonSizer* row)
{
    row->Realize();
    panel->GetSizer()->Add(row, 0, wxEXPAND | wxALL, 5);
    panel->Layout();
    // Fitting gives the panel at least the size its controls need, which the dialog's Fit then
    // builds on.
    panel->GetSizer()->Fit(panel);
}

// Log texts are plain text; the page is HTML.
wxString EscapeHtml(const wxString& text)
{
    wxString escaped;
    // Each character is replaced once, so an existing entity is not double-escaped: "a<b&c"
    // becomes "a&lt;b&amp;c".
    for (wxUniChar c : text) {
        if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else if (c == '&')
            escaped += "&amp;";
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

YesNoPanelBase::YesNoPanelBase(wxWindow* parent, const wxString& text)
{
    InitPanel(this, parent);
    m_text = AddTextBox(this, text);
    m_buttonRow = new wxStdDialogButtonSizer;
    m_yesButton = AddButton(m_buttonRow, this, wxID_YES);
    m_noButton = AddButton(m_buttonRow, this, wxID_NO);
    FinishLayout(this, m_buttonRow);
}

QuestionPanelBase::QuestionPanelBase(wxWindow* parent) : YesNoPanelBase(parent, "Question")
{
    // The lambdas call the virtual handlers when the event arrives, after construction, so the
    // derived panels' overrides apply.
    m_noButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnNo(e); });
    m_yesButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnYes(e); });
}

NoOtherAppsPanelBase::NoOtherAppsPanelBase(wxWindow* parent) : YesNoPanelBase(parent, "Dont run other apps please.")
{
    m_noButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnBack(e); });
    m_yesButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnStartButton(e); });
}

UnSupportedPanelBase::UnSupportedPanelBase(wxWindow* parent)
{
    InitPanel(this, parent);
    auto* box = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                                     wxDefaultSize, 0, "groupBox"),
                                     wxVERTICAL);
    // A placeholder label; UnSupportedPanel replaces it with the caller's text.
    m_text = new wxStaticText(box->GetStaticBox(), wxID_ANY, "Not Supported", wxDefaultPosition, wxDefaultSize, 0,
                              "staticText");
    box->Add(m_text, 1, wxEXPAND | wxALL, 15);
    GetSizer()->Add(box, 1, wxEXPAND | wxALL, 5);
    m_buttonRow = new wxStdDialogButtonSizer;
    m_okButton = AddButton(m_buttonRow, this, wxID_OK);
    FinishLayout(this, m_buttonRow);
    m_okButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnOK(e); });
}

BenchmarkPanelBase::BenchmarkPanelBase(wxWindow* parent)
{
    InitPanel(this, parent);
    // The cast holds because InitPanel gave the panel a vertical wxBoxSizer.
    m_panelSizer = static_cast<wxBoxSizer*>(GetSizer());
    m_text = AddTextBox(this, "Running GPU Benchmark", wxALIGN_CENTRE_HORIZONTAL);
    m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL,
                          wxDefaultValidator, "gauge");
    m_gauge->SetMinSize(wxSize(200, -1));
    m_panelSizer->Add(m_gauge, 0, wxEXPAND | wxALL, 5);
    m_logWindow = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxSize(300, 300), wxHW_SCROLLBAR_AUTO,
                                   "htmlWindow");
    // Its size must not follow its content, or the wizard grows with the log.
    m_logWindow->SetMinSize(wxSize(300, 300));
    // The log starts hidden and disabled; SetRunningText shows it only when the log is enabled.
    m_logWindow->Disable();
    m_logWindow->Hide();
    // Proportion 100 against the text box's 1 gives the log about 100/101 of the spare height.
    m_panelSizer->Add(m_logWindow, 100, wxEXPAND | wxALL, 5);
    m_buttonRow = new wxStdDialogButtonSizer;
    m_cancelButton = AddButton(m_buttonRow, this, wxID_CANCEL);
    FinishLayout(this, m_buttonRow);
    m_cancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnCancel(e); });
}

QuestionPanel::QuestionPanel(wxWindow* parent, BenchmarkDialog* dialog, const wxString& question)
    : QuestionPanelBase(parent), m_dialog(dialog)
{
    m_text->SetLabel(question);
    m_text->Wrap(kWrapWidth);
}

void QuestionPanel::OnNo(wxCommandEvent&)
{
    m_dialog->EndModal(BenchmarkDialog::kDeclined);
}

void QuestionPanel::OnYes(wxCommandEvent&)
{
    m_dialog->ShowPage(BenchmarkDialog::kNoOtherAppsPage);
}

NoOtherAppsPanel::NoOtherAppsPanel(wxWindow* parent, BenchmarkDialog* dialog, const wxString& preparation)
    : NoOtherAppsPanelBase(parent), m_dialog(dialog)
{
    m_text->SetLabel(preparation);
    m_text->Wrap(kWrapWidth);
    m_noButton->SetLabel(Translate("Back"));
    m_yesButton->SetLabel(Translate("Start"));
}

void NoOtherAppsPanel::OnBack(wxCommandEvent&)
{
    m_dialog->ShowPage(BenchmarkDialog::kQuestionPage);
}

void NoOtherAppsPanel::OnStartButton(wxCommandEvent&)
{
    m_dialog->StartBenchmark();
}

UnSupportedPanel::UnSupportedPanel(wxWindow* parent, const wxString& text, BenchmarkDialog* dialog)
    : UnSupportedPanelBase(parent), m_dialog(dialog)
{
    m_text->SetLabel(text);
}

void UnSupportedPanel::OnOK(wxCommandEvent& event)
{
    // The wizard ends as finished, because this page is shown only after a completed run.
    if (m_dialog)
        m_dialog->EndModal(BenchmarkDialog::kFinished);
    else
        event.Skip();
}

BenchmarkPanel::BenchmarkPanel(wxWindow* parent, bool showLog, BenchmarkDialog* dialog)
    : BenchmarkPanelBase(parent), m_logEnabled(showLog), m_dialog(dialog)
{
    // A placeholder; the wizard replaces it through SetRunningText.
    m_text->SetLabel("Running a benchmark");
    m_logPage = kLogStart;
    m_logWindow->SetPage(m_logPage);
    m_gauge->SetValue(0);
}

void BenchmarkPanel::SetRunningText(const wxString& text)
{
    m_text->SetLabel(text);
    m_text->Wrap(kWrapWidth);
    // An empty running text hides the label instead of leaving a blank box.
    m_text->Show(!text.empty());
    m_logWindow->Show(m_logEnabled);
    m_logWindow->Enable(m_logEnabled);
    // Sizers keep the proportions even in the minimum size: a growing text
    // box beside the log would make the page many times the text's height.
    if (m_logEnabled)
        m_panelSizer->GetItem(size_t(0))->SetProportion(0);
}

void BenchmarkPanel::ResetForRun()
{
    m_cancelRequested.store(false);
    m_finished = false;
    m_progress.store(-1.0);
    // Clears the Close label that Finish set.
    m_cancelButton->SetLabel(wxEmptyString);
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        // Texts queued by an earlier run are dropped under the lock, so workers cannot add to them
        // meanwhile.
        m_queued.clear();
    }
    m_logPage = kLogStart;
    m_logWindow->SetPage(m_logPage);
    m_gauge->SetValue(0);
}

void BenchmarkPanel::OnCancel(wxCommandEvent&)
{
    // While running, the flag is all the task sees; once Finish has run the button reads Close and
    // ends the wizard as finished.
    m_cancelRequested.store(true);
    if (m_finished)
        m_dialog->EndModal(BenchmarkDialog::kFinished);
}

void BenchmarkPanel::Append(const wxString& html)
{
    // Without a log, texts are dropped rather than queued, so the queue never grows.
    if (!m_logEnabled)
        return;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        m_queued += html;
    }
    // On a worker thread the text waits in the queue until the next Refresh on the main thread.
    if (wxThread::IsMain())
        ShowQueuedTexts();
}

void BenchmarkPanel::AddHeading(const wxString& text)
{
    Append("<h3>" + EscapeHtml(text) + "</h3>");
}

void BenchmarkPanel::AddParagraph(const wxString& text)
{
    Append("<p>" + EscapeHtml(text) + "</p>");
}

void BenchmarkPanel::ShowQueuedTexts()
{
    wxString html;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        // The swap takes the whole queue and leaves it empty under the lock; the slow HTML append
        // then runs without holding it.
        html.swap(m_queued);
    }
    if (html.empty())
        return;
    // m_logPage keeps the full page source alongside the window's.
    m_logPage += html;
    m_logWindow->AppendToPage(html);
}

void BenchmarkPanel::Refresh()
{
    ShowQueuedTexts();
    const double progress = m_progress.load();
    if (progress >= 0.0)
        m_gauge->SetValue(int(progress * 100.0));
    else
        m_gauge->Pulse();
    ScrollToEnd();
    m_logWindow->Refresh();
    m_logWindow->Update();
}

void BenchmarkPanel::ScrollToEnd()
{
    int unitX = 0;
    int unitY = 0;
    m_logWindow->GetScrollPixelsPerUnit(&unitX, &unitY);
    // Without scroll units there is nothing to scroll, and dividing by zero is avoided.
    if (unitY <= 0)
        return;
    // For example, a virtual height of 900, a client height of 300 and 10 pixels per unit give row
    // 60; a shorter log gives 0.
    const int row = (m_logWindow->GetVirtualSize().y - m_logWindow->GetClientSize().y) / unitY;
    m_logWindow->Scroll(0, row > 0 ? row : 0);
}

void BenchmarkPanel::Finish()
{
    m_cancelButton->SetLabel(Translate("Close"));
    SetProgress(1.0);
    // The final Refresh shows any remaining queued texts and a full gauge before the page counts
    // as finished.
    Refresh();
    m_finished = true;
}
