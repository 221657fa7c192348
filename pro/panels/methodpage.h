#pragma once
// One page of the method book: the preset chooser and one control per
// setting row of the method.

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "basalt/ptrlist.h"

class Filter;
class TriStateContainer;
class txMethodView;
class txPresetCombo;
class txMethodSettings;
struct FilterSettingInfo;

class txResizeMethodPanel : public wxPanel {
public:
    txResizeMethodPanel(txMethodView* view, wxWindow* book, Filter* method);
    ~txResizeMethodPanel() override;

    Filter* GetMethod() const { return m_method; }
    txPresetCombo* GetPresetChooser() const { return m_presetChooser; }
    wxSizer* GetSettingsSizer() const { return m_settingsSizer; }
    int GetControlCount() const { return static_cast<int>(m_controls.Count()); }
    // The control of a setting row (its index in the list is the setting's).
    TriStateContainer* GetControl(int index) const;
    int FindControl(const TriStateContainer* control) const;

    // Writes the edited setting into every selected job of this method.
    void ApplySettingToJobs(int index);
    // "Add Custom Preset...": stores the current job's values under a name.
    void SaveCustomPreset();

private:
    TriStateContainer* MakeControl(const FilterSettingInfo* row);
    void ApplyToJob(int index, txMethodSettings* job, bool first);
    void FollowPresets(int index, txMethodSettings* job);
    void OnCheckBox(wxCommandEvent& event);
    void OnEditChanged(wxCommandEvent& event);
    void OnPresetChoice(wxCommandEvent& event);

    wxBoxSizer* m_settingsSizer = nullptr;
    basalt::DynList<TriStateContainer> m_controls;
    wxStaticText* m_presetLabel = nullptr;
    txPresetCombo* m_presetChooser = nullptr;
    Filter* m_method;
    txMethodView* m_view;
};
