#pragma once
// The start-up reminder: at most once a day, and only when the last check
// is older than the chosen number of days, the question whether to look
// for a newer version; every few months the service's last upgrade
// announcement. Times are seconds since 1970.
#include <cstdint>

#include <wx/dialog.h>

class qvUpdatePrefsPanel;

// Days between reminders, 0 to 99 (0: never ask); read once, then cached.
int GetReminderFrequency();
// Stores the interval ("CheckForUpdateReminderFreq") and caches it.
void StoreReminderFrequency(int days);
// Forgets the cached interval, so the next call reads the setting again.
void ForgetReminderFrequency();
// The interval for the rest of this run, without storing it (a program run
// by a test that must not wait for the start-up question sets 0).
void UseReminderFrequency(int days);

enum AskAnswer { kNotAsked = 0, kDeclined = 1, kAccepted = 2 };

// True when the user wants a check now (the caller then runs it). Also
// shows the upgrade announcement when it is due and nothing was asked.
bool RunStartupUpdateCheck();
// intervalSeconds 0 never asks.
int AskForUpdateCheck(int64_t intervalSeconds, bool useDialog);
// The first call stores the first due time (11 days ahead).
bool IsUpgradeReminderDue();
// Shows the stored announcement; false when there is none.
bool ShowUpgradeInformation();

constexpr int64_t kFirstUpgradeReminderDelay = 264 * 3600;   // 11 days
constexpr int64_t kNextUpgradeReminderDelay = 2616 * 3600;   // 109 days
constexpr int64_t kUpgradeReminderHorizon = 3600 * 3600;     // 150 days

// The start-up question, with the reminder interval below it; any button
// stores the interval shown (not while the program ends).
class qvAskUpdateDialog : public wxDialog {
public:
    explicit qvAskUpdateDialog(wxWindow* parent);
    qvUpdatePrefsPanel* GetReminderPanel() const { return m_reminderPanel; }
    // Whether it came on the screen (a dialog refused before it shows
    // never does).
    bool WasShown() const { return m_shown; }
    bool Show(bool show = true) override;

private:
    void OnButton(wxCommandEvent& event);

    qvUpdatePrefsPanel* m_reminderPanel = nullptr;
    bool m_shown = false;

    wxDECLARE_EVENT_TABLE();
};
