#pragma once
class qvPrefsPanel;
class wxWindow;

// The "Check for Updates" page of the preferences.
qvPrefsPanel* CreateUpdatePrefsPanel(wxWindow* parent);
