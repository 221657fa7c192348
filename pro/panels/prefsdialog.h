#pragma once
class wxWindow;

// The preferences notebook, modal; OK writes every page.
void ShowPreferencesDialog(wxWindow* parent);
