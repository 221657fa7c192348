#pragma once
// The result of a check that found an update: the question whether to go to
// the download page, with the service's details folded away below.
#include <wx/dialog.h>

class wxButton;
class wxTextCtrl;

class qvUpdateDialog : public wxDialog {
public:
    qvUpdateDialog(const wxString& message, const wxString& details);

    void ShowDetails(bool show);
    bool AreDetailsShown() const;
    wxButton* GetDetailsButton() const { return m_detailsButton; }
    wxTextCtrl* GetDetailsText() const { return m_detailsText; }

private:
    void OnButton(wxCommandEvent& event);

    wxButton* m_detailsButton = nullptr;
    wxTextCtrl* m_detailsText = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// The question icon of message boxes, as the dialogs' left-hand picture.
class wxSizer;
class wxWindow;
wxSizer* CreateQuestionRow(wxWindow* parent, const wxString& message);
