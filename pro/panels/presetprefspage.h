#pragma once
// The "Presets" preference page: which built-in presets of each resize
// method the preset choosers show. The ticks live for the whole run (a
// Cancel keeps them for the next opening); only OK writes them.

#include <vector>

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>

#include "basalt/ptrlist.h"
#include "guicontrols/prefspanel.h"

class Filter;
class wxConfigBase;

class txPresetPrefsPanel : public qvPrefsPanel {
public:
    // One method's ticks: 1 shown, 0 hidden, per built-in preset in list
    // order; all -1 until the method is first shown.
    struct FilterInfo {
        explicit FilterInfo(Filter* method);
        void LoadStates();
        void SaveStates(wxConfigBase& store);

        std::vector<int> m_states;
        Filter* m_method;
    };

    explicit txPresetPrefsPanel(wxWindow* notebook);

    void SaveSettings() override;
    void ShowMethod(unsigned index);

    wxChoice* GetMethodChoice() const { return m_methodChoice; }
    wxCheckListBox* GetPresetList() const { return m_presetList; }
    wxButton* GetEnableAllButton() const { return m_enableAllButton; }
    wxButton* GetDisableAllButton() const { return m_disableAllButton; }
    unsigned GetCurrentMethod() const { return m_currentMethod; }

    // The records of the run, one per registered method in registry order.
    static basalt::DynList<FilterInfo>& GetFilterInfos();

protected:
    void CreateControls() override;

private:
    void StoreState(unsigned item);
    void OnEnableButtons(wxCommandEvent& event);
    void OnMethodChoice(wxCommandEvent& event);
    void OnPresetToggled(wxCommandEvent& event);

    unsigned m_currentMethod = 0;
    wxCheckListBox* m_presetList = nullptr;
    wxButton* m_enableAllButton = nullptr;
    wxButton* m_disableAllButton = nullptr;
    wxChoice* m_methodChoice = nullptr;
};
