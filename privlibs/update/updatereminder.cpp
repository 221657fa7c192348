#include "update/updatereminder.h"

#include <algorithm>
#include <ctime>

#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "basalt/settings.h"
#include "basalt/platform.h"
#include "basalt/translate.h"
#include "update/updatedialog.h"
#include "update/updatehost.h"
#include "update/updateprefspanel.h"
#include "update/updateservice.h"

namespace {

const char* const kFrequencyKey = "CheckForUpdateReminderFreq";
constexpr int kDefaultFrequency = 30;
constexpr int64_t kOneDay = 24 * 3600;

int g_frequency = -1;

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// Only an age below the limit holds back: a time in the future (a clock
// set back) does not. A time of this very second counts as recent.
bool IsRecent(int64_t stored, int64_t limit)
{
    const int64_t age = Now() - stored;
    return age >= 0 && age < limit;
}

} // namespace

int GetReminderFrequency()
{
    if (g_frequency < 0) {
        int stored = kDefaultFrequency;
        basalt::ReadProductInt(kFrequencyKey, stored);
        g_frequency = std::clamp(stored, 0, 99);
    }
    return g_frequency;
}

void StoreReminderFrequency(int days)
{
    g_frequency = std::clamp(days, 0, 99);
    basalt::WriteProductInt(kFrequencyKey, g_frequency);
}

void ForgetReminderFrequency() { g_frequency = -1; }

void UseReminderFrequency(int days) { g_frequency = std::clamp(days, 0, 99); }

int AskForUpdateCheck(int64_t intervalSeconds, bool useDialog)
{
    // The reminder switched off means no question at all, not one a day.
    if (intervalSeconds <= 0)
        return kNotAsked;
    const int64_t asked = basalt::ReadLastAskedCheckForUpdate();
    if (asked != 0 && IsRecent(asked, kOneDay))
        return kNotAsked;
    const int64_t checked = basalt::ReadLastCheckForUpdate();
    if (checked != 0 && IsRecent(checked, intervalSeconds))
        return kNotAsked;
    // Recorded as asked once the question was answered or closed, by any
    // of its ways: one refused before it showed (it comes back cancelled,
    // never on the screen), or cut short because the program is ending, is
    // asked at the next start.
    bool refused = false;
    bool yes = false;
    if (useDialog) {
        qvAskUpdateDialog dialog(UpdateParentWindow());
        const int answer = dialog.ShowModal();
        yes = answer == wxID_YES;
        refused = !dialog.WasShown() && !yes && answer != wxID_NO;
    } else {
        // The desktop's box cannot tell; only the end refuses it.
        yes = wxMessageBox(basalt::Translate("Do you want to check if there's a newer version available?"),
                           UpdateCaption(), wxYES_NO | wxICON_QUESTION, UpdateParentWindow()) == wxYES;
    }
    if (refused || GetUpdateHost().IsEnding())
        return kNotAsked;
    basalt::WriteLastAskedCheckForUpdate();
    return yes ? kAccepted : kDeclined;
}

bool IsUpgradeReminderDue()
{
    const int64_t due = basalt::ReadUpgradeData();
    const int64_t now = Now();
    if (due == 0) {
        basalt::WriteUpgradeData(now + kFirstUpgradeReminderDelay);
        return false;
    }
    return now > due || due - now > kUpgradeReminderHorizon;
}

bool ShowUpgradeInformation()
{
    wxString text = wxString::FromUTF8(basalt::ReadUpgradeInfo().c_str());
    if (text.empty() || text == "_")
        return false;
    const wxChar kind = text[0];
    const bool information = kind == '^';
    if (information || kind == '?')
        text.Remove(0, 1);
    else
        text += "\n\n" + basalt::Translate("Would you like to visit our website for more information or a trial version?");

    const wxString caption = wxString::Format(basalt::Translate("%s Upgrade Information"), UpdateCaption());
    const long style = information ? (wxOK | wxICON_INFORMATION) : (wxYES_NO | wxICON_QUESTION);
    const int answer = wxMessageBox(text, caption, style, UpdateParentWindow());
    if (!information && answer == wxYES) {
        const wxString page = GetUpdateHost().GetUpgradePageAddress();
        basalt::OpenUrlInBrowser(page.empty() ? GetDownloadPageAddress() : page);
    }
    // Refused or closed by the program's end, it was never read: it stays
    // due for the next start.
    if (answer == wxCANCEL && GetUpdateHost().IsEnding())
        return true;
    basalt::WriteUpgradeData(Now() + kNextUpgradeReminderDelay);
    return true;
}

bool RunStartupUpdateCheck()
{
    const int asked = AskForUpdateCheck(int64_t(GetReminderFrequency()) * kOneDay, true);
    const bool due = IsUpgradeReminderDue();
    if (asked == kNotAsked && due)
        ShowUpgradeInformation();
    return asked == kAccepted;
}

wxBEGIN_EVENT_TABLE(qvAskUpdateDialog, wxDialog)
    EVT_BUTTON(wxID_ANY, qvAskUpdateDialog::OnButton)
wxEND_EVENT_TABLE()

qvAskUpdateDialog::qvAskUpdateDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, UpdateCaption(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(CreateQuestionRow(this, basalt::Translate("Do you want to check if there's a newer version available?")),
             0, wxLEFT | wxRIGHT | wxTOP, 10);
    top->Add(CreateButtonSizer(wxYES_NO), 0, wxALIGN_CENTER | wxALL, wxSizerFlags::GetDefaultBorder());
    SetEscapeId(wxID_NO);
    m_reminderPanel = new qvUpdatePrefsPanel(this, false);
    top->Add(m_reminderPanel, 0, wxALL, 10);
    SetSizerAndFit(top);
    Centre(wxBOTH);
}

bool qvAskUpdateDialog::Show(bool show)
{
    m_shown = m_shown || show;
    return wxDialog::Show(show);
}

void qvAskUpdateDialog::OnButton(wxCommandEvent& event)
{
    // The program's end closes it as its close box does, which presses No:
    // an interval the person changed but confirmed with no button stays
    // unstored.
    if (!GetUpdateHost().IsEnding())
        m_reminderPanel->SaveSettings();
    EndModal(event.GetId() == wxID_YES ? wxID_YES : wxID_NO);
}
