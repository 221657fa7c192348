/*
 * Builds the reminder-interval panel from one translated sentence: a check box, a 1-to-99-day spin
 * control and a trailing label, with an optional Check Now button. The stored interval seeds the
 * controls, with 0 meaning switched off. SaveSettings writes the shown interval back only when it
 * differs from the cached value. Button and check box handlers test the sender, so events from
 * other controls in the same window pass on.
 */
#include "update/updateprefspanel.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "basalt/translate.h"
#include "update/updatecheck.h"
#include "update/updatehost.h"
#include "update/updatereminder.h"

wxBEGIN_EVENT_TABLE(qvUpdatePrefsPanel, qvPrefsPanel)
    EVT_BUTTON(wxID_ANY, qvUpdatePrefsPanel::OnCheckNow)
    EVT_CHECKBOX(wxID_ANY, qvUpdatePrefsPanel::OnRemindCheck)
wxEND_EVENT_TABLE()

qvUpdatePrefsPanel::qvUpdatePrefsPanel(wxWindow* parent, bool withCheckNow)
    : qvPrefsPanel(parent), m_withCheckNow(withCheckNow)
{
    InitLayout();
}

void qvUpdatePrefsPanel::CreateControls()
{
    m_contentSizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);

    const wxString text = basalt::Translate("Remind me at startup every %d days");
    // Example: "Remind me at startup every %d days" splits into "Remind me at startup every" for
    // the check box and "days" for the label. A translation without "%d" puts all its text on the
    // check box and leaves the label empty.
    wxString before = text, after;
    if (text.Contains("%d")) {
        // The head ends at the first percent sign, while the tail starts after the first "%d".
        before = text.BeforeFirst('%');
        after = text.Mid(text.find("%d") + 2);
    }
    before.Trim().Trim(false);
    after.Trim().Trim(false);

    const int frequency = GetReminderFrequency();
    m_remindCheck = new wxCheckBox(this, wxID_ANY, before, wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, "check");
    m_remindCheck->SetValue(true);
    row->Add(m_remindCheck, 0, wxALIGN_CENTER_VERTICAL);

    m_daysSpin = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, 1, 99, frequency == 0 ? 30 : frequency, "wxSpinCtrl");
    const wxSize best = m_daysSpin->GetBestSize();
    // At least as wide as eight '#' characters, so two-digit values fit whatever the platform's
    // best size is.
    m_daysSpin->SetMinSize(wxSize(std::max(best.x, m_daysSpin->GetTextExtent("########").x), -1));
    row->Add(m_daysSpin, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, wxSizerFlags::GetDefaultBorder());

    m_daysLabel = new wxStaticText(this, wxID_ANY, after, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    row->Add(m_daysLabel, 0, wxALIGN_CENTER_VERTICAL);

    // Off state: the box is unticked and the days are greyed out, but the spin keeps its value.
    if (frequency == 0) {
        m_remindCheck->SetValue(false);
        EnableDays(false);
    }
    // Only the preferences-page variant gets a border. Inside the start-up question the row sits
    // flush, within that dialog's own 10-pixel border.
    m_contentSizer->Add(row, 0, m_withCheckNow ? wxALL : 0, m_withCheckNow ? wxSizerFlags::GetDefaultBorder() : 0);
    if (m_withCheckNow) {
        // The stretch spacer pushes Check Now to the bottom of the page.
        m_contentSizer->AddStretchSpacer();
        m_checkNowButton = new wxButton(this, wxID_ANY, basalt::Translate("Check Now"), wxDefaultPosition,
                                        wxDefaultSize, 0, wxDefaultValidator, "button");
        m_contentSizer->Add(m_checkNowButton, 0, wxALL, wxSizerFlags::GetDefaultBorder());
    }
}

void qvUpdatePrefsPanel::EnableDays(bool enable)
{
    m_daysSpin->Enable(enable);
    m_daysLabel->Enable(enable);
}

void qvUpdatePrefsPanel::OnRemindCheck(wxCommandEvent& event)
{
    if (event.GetEventObject() != m_remindCheck) {
        event.Skip();
        return;
    }
    EnableDays(m_remindCheck->GetValue());
}

void qvUpdatePrefsPanel::OnCheckNow(wxCommandEvent& event)
{
    // Without Check Now, m_checkNowButton is null and every button event is passed on.
    if (!m_checkNowButton || event.GetEventObject() != m_checkNowButton) {
        event.Skip();
        return;
    }
    // Runs the interactive check with an empty build.
    DoCheckForUpdatesDialog(UpdateProductName(), GetUpdateHost().GetUpdateVersion(), wxString());
}

void qvUpdatePrefsPanel::SaveSettings()
{
    // An unticked box stores 0. The clamp repeats the spin's range.
    const int value = m_remindCheck->GetValue() ? std::clamp(m_daysSpin->GetValue(), 0, 99) : 0;
    // Comparing against the cached value avoids writing an unchanged setting.
    if (value != GetReminderFrequency())
        StoreReminderFrequency(value);
}

qvPrefsPanel* CreateUpdatePrefsPanel(wxWindow* parent)
{
    return new qvUpdatePrefsPanel(parent, true);
}
