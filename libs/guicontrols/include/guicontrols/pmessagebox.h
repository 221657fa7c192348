#pragma once
// A message box the user can silence: a check box below the message (and
// up to six radio choices) lets the answer be remembered under a key of
// the settings group "/HiddenDialogs/"; later calls with that key answer at
// once without showing anything.

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/string.h>

class wxCheckBox;
class wxConfigBase;
class wxRadioButton;

struct wxPMessageOptions {
    // Empty: no check box. Callers that give no options get the
    // catalogue's "Don't show this message again ".
    wxString checkText;
    wxArrayString choices;
    // In: -1 leaves the box off, else ticks it and selects that choice.
    // Out: -1 box off (or no choice), 0 ticked without choices, else the
    // selected choice.
    int selection = -1;
    // A No is never remembered; No is disabled while the box is ticked.
    bool dontRememberNo = false;
};

class wxPMessageDialog : public wxDialog {
public:
    static constexpr unsigned kMaxChoices = 6;

    wxPMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                     const wxPMessageOptions& options);

    int GetOptionSelection() const;
    void EnableChoices(bool ticked);
    wxCheckBox* GetCheckBox() const { return m_check; }
    unsigned GetChoiceCount() const { return m_choiceCount; }

private:
    void OnButton(wxCommandEvent& event);
    void OnCheck(wxCommandEvent& event);

    wxCheckBox* m_check = nullptr;
    unsigned m_choiceCount = 0;
    wxRadioButton* m_choiceButtons[kMaxChoices] = {};
    bool m_disableNoWhenChecked = false;
    long m_style;

    wxDECLARE_EVENT_TABLE();
};

// Answers with the toolkit's codes: wxYES (2), wxOK (4), wxNO (8), wxCANCEL
// (16). An empty key or no settings store (neither given nor the
// toolkit's global one) gives an ordinary message box.
int wxPMessageBox(const wxString& key, const wxString& message, const wxString& caption, long style,
                  wxWindow* parent, wxConfigBase* config = nullptr, wxPMessageOptions* options = nullptr);
