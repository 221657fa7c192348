/*
 * Builds one page of the method book: a preset chooser above one control row per method setting.
 * The page passes every edit to the selected jobs that use the same method. A control's index
 * equals its setting index, and that index routes each edit. The first matching job also moves the
 * chooser to the equal preset, or to the last entry, which keeps hand-edited values. A switch row
 * turns the rows below it on or off, up to the next switch or group row.
 */
#include "panels/methodpage.h"

#include "basalt/translate.h"
#include "batch.h"
#include "common/filter.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "panels/commonvalue.h"
#include "panels/managepresets.h"
#include "panels/methodpanel.h"
#include "panels/methodview.h"
#include "panels/presetcombo.h"
#include "panels/settingcontrols.h"

namespace {

const int kDelimiterLead = 4;
const int kDelimiterGap = 4;
const int kRowGap = 3;
const int kNumberIndent = 12;

// Only on/off and switch rows have a check box. Any other control counts as unchecked, and so does
// an undetermined box.
bool IsChecked(TriStateContainer* control)
{
    wxCheckBox* box = nullptr;
    if (auto* onOff = dynamic_cast<TriStateCheckBoxContainer*>(control))
        box = onOff->GetCheckBox();
    else if (auto* sw = dynamic_cast<CheckedDelimiterContainer*>(control))
        box = sw->GetCheckBox();
    return box && box->Get3StateValue() == wxCHK_CHECKED;
}

// A switch's dependent rows run up to the next switch or group row.
bool EndsGroup(const FilterSettingInfo* row)
{
    return row->kind == FSI_SWITCH || row->kind == FSI_GROUP;
}

} // namespace

txResizeMethodPanel::txResizeMethodPanel(txMethodView* view, wxWindow* book, Filter* method)
    : wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel"),
      m_method(method), m_view(view)
{
    auto* presetRow = new wxBoxSizer(wxHORIZONTAL);
    m_presetLabel = new wxStaticText(this, wxID_ANY, basalt::Translate("Presets:"));
    presetRow->Add(m_presetLabel, 0, wxALIGN_CENTER_VERTICAL);
    m_presetChooser = new txPresetCombo(this, kPresetChooserId);
    m_presetChooser->SetToolTip(
        basalt::Translate("Selects the resize method's pre-customized settings"));
    presetRow->Add(m_presetChooser, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    m_presetChooser->FillPresets(method);

    basalt::DynList<txMethodPreset> presets;
    method->GetAllPresets(presets);
    const txMethodPreset* first = presets.Count() > 0 ? presets[0] : nullptr;

    m_settingsSizer = new wxBoxSizer(wxVERTICAL);
    const int rows = method->GetSettingCount();
    for (int i = 0; i < rows; ++i) {
        const FilterSettingInfo* row = method->GetSettingInfo(i);
        TriStateContainer* control = MakeControl(row);
        // A page not shown yet holds the first preset, states included.
        if (first)
            control->Set(first->GetSettingState(i), first->GetSettingValue(i));
        else
            control->Set(kSettingOn, 0.0f);
        m_controls.Add(control);
        // The gap goes between rows only, not above the first.
        if (i > 0)
            m_settingsSizer->AddSpacer(kRowGap);
        // Parameter and on/off rows get a 12-pixel leading spacer, so they sit indented under
        // their delimiter rows.
        if (row->kind == FSI_PARAMETER || row->kind == FSI_ON_OFF)
            control->GetRowSizer()->Insert(0, kNumberIndent, kNumberIndent);
        m_settingsSizer->Add(control->GetRowSizer(), 0, wxEXPAND);
    }

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(presetRow, 0, wxEXPAND | wxTOP | wxBOTTOM, 8);
    sizer->Add(m_settingsSizer, 0, wxEXPAND);
    sizer->AddStretchSpacer(1);
    SetSizerAndFit(sizer);
    // The rows are hidden after the fit, so the fitted size still includes them.
    sizer->Show(m_settingsSizer, false);

    Bind(wxEVT_CHECKBOX, &txResizeMethodPanel::OnCheckBox, this);
    Bind(qvEVT_EDITRANGE_CHANGED, &txResizeMethodPanel::OnEditChanged, this);
    Bind(wxEVT_CHOICE, &txResizeMethodPanel::OnPresetChoice, this, kPresetChooserId);
}

txResizeMethodPanel::~txResizeMethodPanel()
{
    // The windows go with the page; the controls are only values.
    m_controls.DeleteAll();
}

TriStateContainer* txResizeMethodPanel::MakeControl(const FilterSettingInfo* row)
{
    const wxString label = basalt::Translate(wxString::FromUTF8(row->label));
    switch (row->kind) {
    case FSI_SWITCH:
        return new CheckedDelimiterContainer(this, row, label, kDelimiterLead, kDelimiterGap);
    case FSI_GROUP:
        return new LineDelimiterContainer(this, row, label, kDelimiterLead, kDelimiterGap);
    case FSI_ON_OFF:
        return new TriStateCheckBoxContainer(this, row, label);
    default:
        // Parameter rows, and any kind not named above, get a numeric edit limited to the row's
        // minimum and maximum, with ":" after the label.
        return new CommonValue(this, row, label + ":", row->minimum, row->maximum);
    }
}

TriStateContainer* txResizeMethodPanel::GetControl(int index) const
{
    if (index < 0 || index >= GetControlCount())
        return nullptr;
    return m_controls[static_cast<uint64_t>(index)];
}

int txResizeMethodPanel::FindControl(const TriStateContainer* control) const
{
    return control ? static_cast<int>(m_controls.Find(control)) : -1;
}

void txResizeMethodPanel::OnCheckBox(wxCommandEvent& event)
{
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    // The row is found by the window that sent the event. An event from no row's window is passed
    // on with Skip.
    for (int i = 0; i < GetControlCount(); ++i) {
        TriStateContainer* control = GetControl(i);
        if (!control->HoldsWindow(window))
            continue;
        control->SetValueOnly(event.GetInt() != 0 ? 1.0f : 0.0f);
        ApplySettingToJobs(i);
        return;
    }
    event.Skip();
}

void txResizeMethodPanel::OnEditChanged(wxCommandEvent& event)
{
    auto* edit = dynamic_cast<CommonValueEdit*>(event.GetEventObject());
    const int index = edit ? FindControl(edit->GetOwner()) : -1;
    if (index < 0) {
        event.Skip();
        return;
    }
    ApplySettingToJobs(index);
}

void txResizeMethodPanel::OnPresetChoice(wxCommandEvent& event)
{
    txFilterDocSelection* selection = m_view->GetSelection();
    if (!selection || selection->GetSelectedCount() == 0)
        return;
    const int entry = event.GetSelection();
    // The chooser lists the preset entries first. The entry right after them saves a custom
    // preset, and the one after that opens the manage dialog.
    if (entry >= 0 && entry < m_presetChooser->GetPresetEntryCount()) {
        m_view->ApplyPreset(entry);
        return;
    }
    Filter* current = m_view->GetCurrentJobMethod();
    if (entry == m_presetChooser->GetPresetEntryCount() + 1) {
        // The dialog edits the current job's method when there is one, otherwise the page's. The
        // chooser is then refilled from the page's method.
        txManageCustomPresetsDialog dialog(current ? current : m_method);
        dialog.CentreOnScreen();
        dialog.ShowModal();
        m_presetChooser->FillPresets(m_method);
    } else if (entry == m_presetChooser->GetPresetEntryCount()) {
        SaveCustomPreset();
    }
    // Afterwards the chooser shows the entry that matches the job again.
    if (current)
        m_view->ShowJobSettings(*current, nullptr);
}

void txResizeMethodPanel::ApplyToJob(int index, txMethodSettings* job, bool first)
{
    TriStateContainer* control = GetControl(index);
    switch (control->GetRow()->kind) {
    case FSI_PARAMETER:
        job->SetValue(index, control->GetValue());
        return;
    case FSI_ON_OFF:
        job->SetValue(index, IsChecked(control) ? 1.0f : 0.0f);
        return;
    case FSI_SWITCH:
        break;
    default:
        return;
    }
    // A switch stores its state as its value too: kSettingOn or kSettingOff, as a float.
    const int c = IsChecked(control) ? kSettingOn : kSettingOff;
    if (first)
        control->Set(c, static_cast<float>(c));
    job->SetState(index, c);
    job->SetValue(index, static_cast<float>(c));
    for (int r = index + 1; r < GetControlCount(); ++r) {
        TriStateContainer* dependent = GetControl(r);
        if (EndsGroup(dependent->GetRow()))
            break;
        if (first) {
            dependent->Set(c, job->GetSettingValue(r));
            job->SetState(r, c);
        } else {
            job->SetState(r, c);
            if (c == kSettingOn)
                job->SetValue(r, dependent->GetValue());
        }
    }
}

void txResizeMethodPanel::FollowPresets(int index, txMethodSettings* job)
{
    basalt::DynList<txMethodPreset> enabled;
    m_method->GetEnabledPresets(enabled);
    const int count = static_cast<int>(enabled.Count());
    for (int i = 0; i + 1 < count; ++i) {
        if (enabled[static_cast<uint64_t>(i)]->EqualValues(*job)) {
            m_view->SelectPresetEntry(i);
            return;
        }
    }
    if (count == 0)
        return;
    if (m_presetChooser->GetSelection() != count - 1)
        m_view->SelectPresetEntry(count - 1);
    // "Custom-made" keeps the hand-edited values (a switch with its group).
    basalt::DynList<txMethodPreset> all;
    m_method->GetAllPresets(all);
    // The hand-edited values go into the last preset of the full list, not of the enabled list.
    txMethodPreset* custom = all.Count() > 0 ? all[all.Count() - 1] : nullptr;
    if (!custom)
        return;
    int last = index;
    // A switch copies its dependent rows too. Example: a switch at 5 with 2 dependents copies rows
    // 5 to 7.
    if (GetControl(index)->GetRow()->kind == FSI_SWITCH)
        last += job->CountDependentRows(index);
    for (int r = index; r <= last && r < job->GetValueCount(); ++r)
        custom->SetSettingValue(r, *job->GetValueAt(r));
}

void txResizeMethodPanel::ApplySettingToJobs(int index)
{
    txFilterDocSelection* selection = m_view->GetSelection();
    if (!selection || !GetControl(index))
        return;
    bool first = true;
    const size_t count = selection->GetSelectedCount();
    for (size_t j = 0; j < count; ++j) {
        FilterDoc* doc = selection->GetSelectedDoc(j);
        Filter* job = doc ? doc->GetMethod() : nullptr;
        // Only jobs of the shown method take its settings.
        if (!job || job->GetCode() != m_method->GetCode())
            continue;
        ApplyToJob(index, job, first);
        // Only the first matching job drives the chooser and the custom-made values.
        if (first)
            FollowPresets(index, job);
        first = false;
    }
    selection->Modify(true);
    txUpdateViewHint hint(HINT_METHOD, m_view);
    // The hint goes to every view except this page's view, which already shows the edit.
    selection->UpdateAllViews(m_view, &hint);
}
