#pragma once
// The reminder interval, as the "Check for Updates" page of the preferences
// (with "Check Now") and inside the start-up question (without).
#include "guicontrols/prefspanel.h"

class wxCheckBox;
class wxSpinCtrl;
class wxStaticText;

class qvUpdatePrefsPanel : public qvPrefsPanel {
public:
    qvUpdatePrefsPanel(wxWindow* parent, bool withCheckNow);

    void SaveSettings() override;

    wxCheckBox* GetRemindCheck() const { return m_remindCheck; }
    wxSpinCtrl* GetDaysSpin() const { return m_daysSpin; }
    wxStaticText* GetDaysLabel() const { return m_daysLabel; }
    wxButton* GetCheckNowButton() const { return m_checkNowButton; }

protected:
    void CreateControls() override;

private:
    void OnCheckNow(wxCommandEvent& event);
    void OnRemindCheck(wxCommandEvent& event);
    void EnableDays(bool enable);

    bool m_withCheckNow;
    wxCheckBox* m_remindCheck = nullptr;
    wxStaticText* m_daysLabel = nullptr;
    wxSpinCtrl* m_daysSpin = nullptr;
    wxButton* m_checkNowButton = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// The "Check for Updates" page of the preferences.
qvPrefsPanel* CreateUpdatePrefsPanel(wxWindow* parent);
