/*
 * Builds the windows of method-setting rows and makes them follow the row's state. Every container
 * lays its windows into one horizontal row sizer. OnChanged, the value base's change hook,
 * dispatches to the subclass's reaction to off, on or mixed. Plain headings ignore the state, and
 * the checked heading shows the state on its box. The on/off check box shows the value when on and
 * is greyed out when off.
 */
#include "panels/settingcontrols.h"

#include <wx/statline.h>

namespace {

// The three-state style lets the program show the undetermined look for mixed rows.
const long kCheckStyle = wxCHK_3STATE;

} // namespace

TriStateContainer::TriStateContainer(wxWindow* page, const FilterSettingInfo* row)
    : txMethodSettingValue(row, kSettingOn, 0.0f), m_rowSizer(new wxBoxSizer(wxHORIZONTAL)),
      m_parent(page)
{
}

bool TriStateContainer::HoldsWindow(wxWindow* window) const
{
    // Passing false limits the search to direct items, so windows inside nested sizers do not
    // count.
    return window && m_rowSizer->GetItem(window, false) != nullptr;
}

void TriStateContainer::OnChanged()
{
    switch (GetState()) {
    case kSettingOn:
        OnStateOn();
        break;
    case kSettingMixed:
        OnStateMixed();
        break;
    // Any state other than on or mixed is shown as off.
    default:
        OnStateOff();
        break;
    }
}

// ---------------------------------------------------------------------------

LineDelimiterContainer::LineDelimiterContainer(wxWindow* page, const FilterSettingInfo* row,
                                               const wxString& label, int leadLength, int gap)
    : TriStateContainer(page, row)
{
    BuildRow(new wxStaticText(page, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                              "staticText"),
             leadLength, gap);
}

void LineDelimiterContainer::BuildRow(wxWindow* labelWindow, int leadLength, int gap)
{
    // A zero lead length leaves out the leading line and its gap, so the label starts the row.
    if (leadLength != 0) {
        m_rowSizer->Add(new wxStaticLine(m_parent, wxID_ANY, wxDefaultPosition,
                                         wxSize(leadLength, -1), wxLI_HORIZONTAL, "staticLine"),
                        0, wxALIGN_CENTER_VERTICAL);
        m_rowSizer->AddSpacer(gap);
    }
    m_rowSizer->Add(labelWindow, 0, wxALIGN_CENTER_VERTICAL);
    m_rowSizer->AddSpacer(gap);
    // Proportion 1 lets the trailing line take all remaining width.
    m_rowSizer->Add(new wxStaticLine(m_parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxLI_HORIZONTAL, "staticLine"),
                    1, wxALIGN_CENTER_VERTICAL);
}

// ---------------------------------------------------------------------------

SettingCheckBox::SettingCheckBox(wxWindow* page, const wxString& label, TriStateContainer* owner)
    : wxCheckBox(page, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, kCheckStyle,
                 wxDefaultValidator, "check"),
      m_owner(owner)
{
}

void SettingCheckBox::ShowState(bool enabled, wxCheckBoxState state)
{
    Enable(enabled);
    Set3StateValue(state);
}

CheckedDelimiterContainer::CheckedDelimiterContainer(wxWindow* page, const FilterSettingInfo* row,
                                                     const wxString& label, int leadLength,
                                                     int gap)
    : LineDelimiterContainer(page, row),
      m_checkBox(new CheckBox(page, label, this))
{
    // The protected base constructor builds no row, so the check box becomes the heading's label
    // here.
    BuildRow(m_checkBox, leadLength, gap);
}

wxCheckBox* CheckedDelimiterContainer::GetCheckBox() const
{
    return m_checkBox;
}

void CheckedDelimiterContainer::OnStateOff()
{
    m_checkBox->ShowState(true, wxCHK_UNCHECKED);
}

void CheckedDelimiterContainer::OnStateOn()
{
    m_checkBox->ShowState(true, wxCHK_CHECKED);
}

void CheckedDelimiterContainer::OnStateMixed()
{
    m_checkBox->ShowState(true, wxCHK_UNDETERMINED);
}

// ---------------------------------------------------------------------------

TriStateCheckBoxContainer::TriStateCheckBoxContainer(wxWindow* page, const FilterSettingInfo* row,
                                                     const wxString& label)
    : TriStateContainer(page, row), m_checkBox(new CheckBox(page, label, this))
{
    m_rowSizer->Add(m_checkBox, 0, wxALIGN_CENTER_VERTICAL);
}

wxCheckBox* TriStateCheckBoxContainer::GetCheckBox() const
{
    return m_checkBox;
}

void TriStateCheckBoxContainer::OnStateOff()
{
    // Off greys the box out and shows it undetermined.
    m_checkBox->ShowState(false, wxCHK_UNDETERMINED);
}

void TriStateCheckBoxContainer::OnStateOn()
{
    // The box is checked only when the value truncates to exactly 1; 1.7 checks it, for example,
    // while 0.5 and 2 do not.
    m_checkBox->ShowState(true, static_cast<int>(GetValue()) == 1 ? wxCHK_CHECKED
                                                                   : wxCHK_UNCHECKED);
}

void TriStateCheckBoxContainer::OnStateMixed()
{
    m_checkBox->ShowState(true, wxCHK_UNDETERMINED);
}
