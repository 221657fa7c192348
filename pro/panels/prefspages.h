#pragma once
// The pages of the preferences dialog, each made on the dialog's notebook.
class qvPrefsPanel;
class wxWindow;

qvPrefsPanel* CreatePresetPrefsPage(wxWindow* notebook);      // "Presets"
qvPrefsPanel* CreateFormatPrefsPage(wxWindow* notebook);      // "Image Formats"
qvPrefsPanel* CreateProcessingPrefsPage(wxWindow* notebook);  // "Processing"
