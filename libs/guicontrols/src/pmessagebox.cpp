/*
 * Shows a message box that the user can ask not to see again, with the choice kept in a
 * wxConfigBase entry named by a key. wxPMessageBox reads that entry first: a remembered answer is
 * returned at once, and only the show markers lead to the dialog. wxPMessageDialog lays out an
 * icon, the message, the standard buttons and an optional checkbox with radio choices; the choices
 * are enabled only while the box is ticked. After a non-cancel answer, GetOptionSelection decides
 * what is written back: the unticked marker or the answer itself. HiddenDialogEntry moves the
 * config into the entry's group and restores the caller's path when it is destroyed.
 */
#include "guicontrols/pmessagebox.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "basalt/msgbox.h"
#include "basalt/systempath.h"
#include "basalt/translate.h"

namespace {

constexpr int kBorder = 5;
// Both values mean the dialog is shown. 0 is also what a missing entry reads as. -1 records that
// the box was unticked the last time, and it starts the checkbox unticked.
constexpr long kStoredShow = 0, kStoredShowUnticked = -1;

// Checks error first, then question, then warning, so a style carrying several icon bits gets the
// first one set in that order; no bit gives information.
wxString IconArt(long style)
{
    if (style & wxICON_ERROR)
        return wxART_ERROR;
    if (style & wxICON_QUESTION)
        return wxART_QUESTION;
    if (style & wxICON_WARNING)
        return wxART_WARNING;
    return wxART_INFORMATION;
}

// Switches the store to the key's group for the lifetime of the object and
// restores the caller's path after.
class HiddenDialogEntry {
public:
    // A relative key lives under /HiddenDialogs. For example, "Foo" gives group "/HiddenDialogs"
    // and entry "Foo". An absolute key "/Bar" gives an empty group, which becomes the root "/".
    HiddenDialogEntry(wxConfigBase* config, const wxString& key) : m_config(config), m_oldPath(config->GetPath())
    {
        wxString path = key.StartsWith("/") ? key : "/HiddenDialogs/" + key;
        m_entry = path.AfterLast('/');
        const wxString group = path.BeforeLast('/');
        m_config->SetPath(group.empty() ? wxString("/") : group);
    }
    ~HiddenDialogEntry() { m_config->SetPath(m_oldPath); }
    long Read() const { return m_config->ReadLong(m_entry, kStoredShow); }
    void Write(long value) { m_config->Write(m_entry, value); }

private:
    wxConfigBase* m_config;
    wxString m_oldPath;
    wxString m_entry;
};

}  // namespace

wxBEGIN_EVENT_TABLE(wxPMessageDialog, wxDialog)
    EVT_BUTTON(wxID_ANY, wxPMessageDialog::OnButton)
    EVT_CHECKBOX(wxID_ANY, wxPMessageDialog::OnCheck)
wxEND_EVENT_TABLE()

wxPMessageDialog::wxPMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                                   const wxPMessageOptions& options)
    : wxDialog(parent, wxID_ANY, basalt::DisplayPath(caption), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
      m_disableNoWhenChecked(options.dontRememberNo),
      m_style(style)
{
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const wxBitmap icon = wxArtProvider::GetBitmap(IconArt(style), wxART_OTHER);
    row->Add(new wxStaticBitmap(this, wxID_ANY, icon, wxDefaultPosition, wxDefaultSize, 0, "staticBitmap"), 0,
             wxRIGHT, kBorder);
    auto* text = new wxStaticText(this, wxID_ANY, basalt::DisplayPath(message), wxDefaultPosition, wxDefaultSize, 0,
                                  "staticText");
    row->Add(text, 1, wxALL, kBorder);
    column->Add(row, 1, wxEXPAND);
    column->AddSpacer(kBorder);
    // Only the button bits of style are passed on, so the icon bits never turn into buttons.
    if (wxSizer* buttons = CreateStdDialogButtonSizer(style & (wxOK | wxCANCEL | wxYES | wxNO)))
        column->Add(buttons, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxTOP, kBorder);
    outer->Add(column, 1, wxEXPAND | wxALL, kBorder);

    if (!options.checkText.empty()) {
        auto* checkRow = new wxBoxSizer(wxHORIZONTAL);
        m_check = new wxCheckBox(this, wxID_ANY, options.checkText, wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "check");
        checkRow->Add(m_check, 0, wxALIGN_CENTER_VERTICAL);
        // Radio choices appear only when there are at least two, and at most kMaxChoices of them
        // are made. The first one opens the group, so exactly one in the set can be checked.
        if (options.choices.size() >= 2) {
            m_choiceCount = unsigned(std::min<size_t>(options.choices.size(), kMaxChoices));
            auto* radios = new wxBoxSizer(wxVERTICAL);
            for (unsigned i = 0; i < m_choiceCount; ++i) {
                m_choiceButtons[i] = new wxRadioButton(this, wxID_ANY, options.choices[i], wxDefaultPosition,
                                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0, wxDefaultValidator,
                                                       "radioButton");
                m_choiceButtons[i]->SetValue(int(i) == options.selection);
                radios->Add(m_choiceButtons[i], 0, wxBOTTOM, kBorder);
            }
            checkRow->Add(radios, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, kBorder);
        }
        outer->Add(checkRow, 0, wxALL, kBorder);
        // A selection of -1 means "not remembered", so it starts the box unticked. Any other value
        // ticks it and checks the matching radio.
        m_check->SetValue(options.selection != -1);
        EnableChoices(m_check->GetValue());
    }
    SetSizerAndFit(outer);
    Centre(wxBOTH);
}

void wxPMessageDialog::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case wxID_OK:
        EndModal(wxOK);
        return;
    case wxID_YES:
        EndModal(wxYES);
        return;
    case wxID_NO:
        EndModal(wxNO);
        return;
    default:
        // A Yes/No question without Cancel can only be answered Yes or No.
        if ((m_style & wxYES_NO) == wxYES_NO && !(m_style & wxCANCEL))
            return;
        // Any other button, Cancel among them, closes the dialog with wxCANCEL.
        EndModal(wxCANCEL);
    }
}

void wxPMessageDialog::OnCheck(wxCommandEvent& event)
{
    if (m_check && event.GetEventObject() == m_check)
        EnableChoices(m_check->GetValue());
}

void wxPMessageDialog::EnableChoices(bool ticked)
{
    for (unsigned i = 0; i < m_choiceCount; ++i)
        m_choiceButtons[i]->Enable(ticked);
    // With dontRememberNo, No cannot be pressed while the box is ticked, so a remembered answer is
    // never No.
    if (m_disableNoWhenChecked)
        if (wxWindow* no = FindWindow(wxID_NO))
            no->Enable(!ticked);
}

// Returns -1 when the box is absent or unticked, 0 for a ticked box without radios, and otherwise
// the index of the checked radio (-1 if none is checked).
int wxPMessageDialog::GetOptionSelection() const
{
    if (!m_check || !m_check->GetValue())
        return -1;
    if (m_choiceCount == 0)
        return 0;
    for (unsigned i = 0; i < m_choiceCount; ++i)
        if (m_choiceButtons[i]->GetValue())
            return int(i);
    return -1;
}

int wxPMessageBox(const wxString& key, const wxString& message, const wxString& caption, long style,
                  wxWindow* parent, wxConfigBase* config, wxPMessageOptions* options)
{
    // Without a key or any config there is nothing to remember, so a plain message box is shown.
    if (!config)
        config = wxConfigBase::Get(false);
    if (key.empty() || !config)
        return basalt::MessageBox(message, caption, style, parent);

    HiddenDialogEntry entry(config, key);
    const long stored = entry.Read();
    // A stored Yes or No is returned without showing anything. The values 32 and 64 are taken as
    // the same two answers.
    if (stored == wxYES || stored == 32)
        return wxYES;
    if (stored == wxNO || stored == 64)
        return wxNO;
    // Any other value that is not one of the show markers is returned unchanged as the answer.
    if (stored != kStoredShow && stored != kStoredShowUnticked)
        return int(stored);

    wxPMessageOptions defaults;
    defaults.checkText = basalt::Translate("Don't show this message again ");
    // The caller's options, when given, are used directly, so their selection is overwritten with
    // the user's choice on return.
    wxPMessageOptions& o = options ? *options : defaults;
    if (stored == kStoredShowUnticked)
        o.selection = -1;
    wxPMessageDialog dialog(parent, message, caption, style, o);
    const int answer = dialog.ShowModal();
    // Cancel is never remembered, and either cancel code gives wxCANCEL.
    if (answer == wxCANCEL || answer == wxID_CANCEL)
        return wxCANCEL;
    o.selection = dialog.GetOptionSelection();
    // An unticked box stores the show-unticked marker. A ticked box stores the answer, except No
    // when dontRememberNo is set, which leaves the entry as it was.
    if (o.selection == -1)
        entry.Write(kStoredShowUnticked);
    else if (!(answer == wxNO && o.dontRememberNo))
        entry.Write(answer);
    return answer;
}
