#pragma once
// The controls of one method-setting row on a method page. Each is at the
// same time the row's value: assigning state and value together (Set)
// updates its windows. States: 0 off, 1 on, 2 mixed (the selected jobs
// differ).

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "common/methodsettings.h"
#include "guicontrols/editrange.h"

class wxWindow;

enum : int { kSettingOff = 0, kSettingOn = 1, kSettingMixed = 2 };

class TriStateContainer : public txMethodSettingValue {
public:
    TriStateContainer(wxWindow* page, const FilterSettingInfo* row);
    ~TriStateContainer() override = default;

    // The row's windows; the page's settings sizer takes ownership.
    wxBoxSizer* GetRowSizer() const { return m_rowSizer; }
    wxWindow* GetPage() const { return m_parent; }
    // Whether the window sits directly in this row.
    bool HoldsWindow(wxWindow* window) const;

    void OnChanged() override;

protected:
    virtual void OnStateOff() = 0;
    virtual void OnStateOn() = 0;
    virtual void OnStateMixed() = 0;

    wxBoxSizer* m_rowSizer;
    wxWindow* m_parent;
};

// The check box of a switch or an on/off row; it knows its row. The user
// can only check and uncheck, the undetermined look is set by the program.
class SettingCheckBox : public wxCheckBox {
public:
    SettingCheckBox(wxWindow* page, const wxString& label, TriStateContainer* owner);
    TriStateContainer* GetOwner() const { return m_owner; }
    void ShowState(bool enabled, wxCheckBoxState state);

private:
    TriStateContainer* m_owner;
};

// A group heading: a line, the label, a line to the end of the row.
class LineDelimiterContainer : public TriStateContainer {
public:
    LineDelimiterContainer(wxWindow* page, const FilterSettingInfo* row, const wxString& label,
                           int leadLength, int gap);

protected:
    // A heading whose label window the subclass makes.
    LineDelimiterContainer(wxWindow* page, const FilterSettingInfo* row)
        : TriStateContainer(page, row) {}
    // Builds the heading row around the label window.
    void BuildRow(wxWindow* labelWindow, int leadLength, int gap);
    void OnStateOff() override {}
    void OnStateOn() override {}
    void OnStateMixed() override {}
};

// A switch heading a group: the heading with a check box for its label.
// The box shows the state, never the value.
class CheckedDelimiterContainer : public LineDelimiterContainer {
public:
    using CheckBox = SettingCheckBox;
    CheckedDelimiterContainer(wxWindow* page, const FilterSettingInfo* row, const wxString& label,
                              int leadLength, int gap);
    wxCheckBox* GetCheckBox() const;

protected:
    void OnStateOff() override;
    void OnStateOn() override;
    void OnStateMixed() override;

private:
    CheckBox* m_checkBox;
};

// An on/off number shown as a check box.
class TriStateCheckBoxContainer : public TriStateContainer {
public:
    using CheckBox = SettingCheckBox;
    TriStateCheckBoxContainer(wxWindow* page, const FilterSettingInfo* row, const wxString& label);
    wxCheckBox* GetCheckBox() const;

protected:
    void OnStateOff() override;
    void OnStateOn() override;
    void OnStateMixed() override;

private:
    CheckBox* m_checkBox;
};
