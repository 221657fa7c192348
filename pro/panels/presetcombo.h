#pragma once
// The preset chooser of a method page: the method's enabled presets (the
// first of its full list marked " *"), then two command entries.

#include <wx/choice.h>

class Filter;

class txPresetCombo : public wxChoice {
public:
    txPresetCombo(wxWindow* page, wxWindowID id);

    // Rebuilds the entries and selects the first.
    void FillPresets(const Filter* method);
    // Entries below this number are presets; the two after are commands.
    int GetPresetEntryCount() const { return m_presetCount; }

private:
    int m_presetCount = 0;
};
