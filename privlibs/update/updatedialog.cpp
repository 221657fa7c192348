/*
 * Lays out the update result dialog. On top is a row with the message-box question icon and the
 * message, then a rule, then Yes/No buttons beside a Details toggle, then a hidden read-only box
 * holding the details. The event table sends every button to OnButton, which ends the modal loop
 * with Yes or No, or flips the details pane through ShowDetails. ShowDetails reapplies the sizer's
 * size hints and refits, so the dialog grows and shrinks with the pane.
 */
#include "update/updatedialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/textctrl.h>

#include "basalt/translate.h"
#include "update/updatehost.h"

wxBEGIN_EVENT_TABLE(qvUpdateDialog, wxDialog)
    EVT_BUTTON(wxID_ANY, qvUpdateDialog::OnButton)
wxEND_EVENT_TABLE()

wxSizer* CreateQuestionRow(wxWindow* parent, const wxString& message)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* icon = new wxStaticBitmap(parent, wxID_ANY, wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX),
                                    wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
    row->Add(icon, 0, wxALIGN_CENTER_VERTICAL);
    auto* dialog = wxDynamicCast(parent, wxDialog);
    // CreateTextSizer belongs to wxDialog. Any other parent gets an empty vertical sizer, and the
    // message is not shown.
    wxSizer* text = dialog ? dialog->CreateTextSizer(message) : new wxBoxSizer(wxVERTICAL);
    row->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    return row;
}

namespace {

wxString DetailsLabel(bool shown)
{
    const wxString details = basalt::Translate("Details");
    // Example: while shown the label reads "<< Details"; while hidden it reads "Details >>", using
    // the translated word.
    return shown ? "<< " + details : details + " >>";
}

} // namespace

qvUpdateDialog::qvUpdateDialog(const wxString& message, const wxString& details)
    : wxDialog(nullptr, wxID_ANY, UpdateCaption(), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxMINIMIZE_BOX, "dialog")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(CreateQuestionRow(this, message), 0, wxLEFT | wxRIGHT | wxTOP, 10);
    top->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
             wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(CreateButtonSizer(wxYES_NO), 0, wxALIGN_CENTER_VERTICAL);
    // A fixed 25-pixel gap, then a stretch spacer, push the Details button to the right edge.
    buttons->AddSpacer(25);
    buttons->AddStretchSpacer();
    m_detailsButton = new wxButton(this, wxID_ANY, DetailsLabel(false), wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, "button");
    buttons->Add(m_detailsButton, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);

    wxString shown = details;
    // The service's "<br>" marks become line breaks. Any other markup stays as plain text.
    shown.Replace("<br>", "\n");
    m_detailsText = new wxTextCtrl(this, wxID_ANY, shown, wxDefaultPosition, wxDefaultSize,
                                   wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "text");
    // The width is about 82 average characters, so the unfolded pane is wide enough to read; the
    // sizer sets the height.
    m_detailsText->SetMinSize(wxSize(82 * m_detailsText->GetCharWidth(), -1));
    top->Add(m_detailsText, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    // Hidden after being added, so SetSizerAndFit sizes the dialog without the pane.
    m_detailsText->Hide();

    // Escape presses No, which OnButton turns into EndModal(wxID_NO).
    SetEscapeId(wxID_NO);
    SetSizerAndFit(top);
    Centre(wxBOTH);
}

bool qvUpdateDialog::AreDetailsShown() const { return m_detailsText->IsShown(); }

void qvUpdateDialog::ShowDetails(bool show)
{
    m_detailsText->Show(show);
    m_detailsButton->SetLabel(DetailsLabel(show));
    // Recomputing the minimum size lets the dialog shrink again once the pane is hidden.
    GetSizer()->SetSizeHints(this);
    Fit();
}

void qvUpdateDialog::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case wxID_YES:
        EndModal(wxID_YES);
        return;
    case wxID_NO:
    // Cancel is treated as No, so the caller only ever gets wxID_YES or wxID_NO.
    case wxID_CANCEL:
        EndModal(wxID_NO);
        return;
    default:
        // Other buttons are skipped so their default handling runs.
        if (event.GetEventObject() == m_detailsButton)
            ShowDetails(!AreDetailsShown());
        else
            event.Skip();
    }
}
