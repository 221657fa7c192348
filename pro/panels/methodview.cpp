/*
 * Keeps the method panel in step with the batch document's selected jobs and writes the user's
 * choices back into them. UpdateFromJobs merges the selected jobs' settings, marking values that
 * differ as mixed, then either shows the shared method's page with a matching preset entry and the
 * control states, or clears the page when the methods differ or nothing is selected.
 * ReadPageSettings and CreatePageSettings turn the shown page into new method settings, and
 * ApplyPreset writes a preset straight into the matching jobs before broadcasting an update.
 * m_currentPage holds the page last shown by the view, -1 for none; book page indices are method
 * registry indices.
 */
#include "panels/methodview.h"

#include <memory>

#include "batch.h"
#include "common/filter.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "panels/methodbook.h"
#include "panels/methodpage.h"
#include "panels/methodpanel.h"
#include "panels/presetcombo.h"
#include "panels/profiles.h"
#include "panels/settingcontrols.h"

namespace {

txMethodView* g_methodView = nullptr;

// FindMethodIndexByCode checks for this code before searching the registry and reports it as no
// method.
const uint32_t kBlankCode = 0x20202020;

// State and value must both match; since NaN never equals itself, a NaN value always makes the
// setting count as differing, so it shows as mixed.
bool SameSetting(const txMethodSettings& a, const txMethodSettings& b, int index)
{
    // NaN differs from everything, itself included.
    return a.GetSettingState(index) == b.GetSettingState(index) &&
           a.GetSettingValue(index) == b.GetSettingValue(index);
}

} // namespace

txMethodView* GetMethodView()
{
    return g_methodView;
}

void SetMethodView(txMethodView* view)
{
    g_methodView = view;
}

int FindMethodIndexByCode(uint32_t code)
{
    if (code == kBlankCode)
        return -1;
    for (int i = 0; i < Filter::GetMethodCount(); ++i)
        if (Filter::GetMethod(i)->GetCode() == code)
            return i;
    return -1;
}

txMethodView::txMethodView(wxWindow* parent) : m_parentWindow(parent)
{
    m_panel = new FullPanel(this, parent);
    m_currentPage = m_panel->GetBook()->GetSelection();
}

txMethodView::~txMethodView()
{
    FreeResizeProfiles();
    // Clears the global only while it still points here, so a view registered later keeps its
    // place.
    if (g_methodView == this)
        g_methodView = nullptr;
}

txFilterDocSelection* txMethodView::GetSelection() const
{
    return dynamic_cast<txFilterDocSelection*>(GetDocument());
}

txResizeMethodPanel* txMethodView::GetCurrentPagePanel() const
{
    return m_panel->GetPage(m_currentPage);
}

int txMethodView::GetCurrentMethodIndex() const
{
    return m_panel->GetBook()->GetSelection();
}

txMethodSettings* txMethodView::GetMethodSettings()
{
    // With no page selected, the settings come from Filter::CreateMethod(-1) instead of from page
    // controls.
    if (m_panel->GetBook()->GetSelection() == wxNOT_FOUND)
        return Filter::CreateMethod(-1);
    return ReadPageSettings();
}

void txMethodView::ReloadPresets()
{
    for (size_t i = 0; i < m_panel->GetBook()->GetPageCount(); ++i) {
        txResizeMethodPanel* page = m_panel->GetPage(static_cast<int>(i));
        page->GetPresetChooser()->FillPresets(page->GetMethod());
    }
    // Passes a null sender, so refreshing the presets broadcasts no HINT_METHOD_CHOSEN.
    UpdateFromJobs(nullptr);
}

void txMethodView::OnUpdate(wxView*, wxObject* hint)
{
    auto* viewHint = dynamic_cast<txUpdateViewHint*>(hint);
    // A missing or foreign hint refreshes everything; a view hint refreshes only when its
    // HINT_METHOD bit is set, and its object becomes the sender.
    if (!viewHint) {
        UpdateFromJobs(nullptr);
        return;
    }
    if (viewHint->m_flags & HINT_METHOD)
        UpdateFromJobs(viewHint->m_object);
}

Filter* txMethodView::MergeSelectedSettings(txFilterDocSelection* selection) const
{
    // Jobs with differing methods give null, which UpdateFromJobs takes as "show no page".
    if (!selection->SelectedDocsShareMethod())
        return nullptr;
    const FilterDoc* firstJob = selection->GetFirstSelectedDoc();
    const Filter* first = firstJob ? firstJob->GetMethod() : nullptr;
    if (!first)
        return nullptr;
    // The clone keeps the first job's values; each setting is compared with every other selected
    // job, and the first mismatch changes only the state to mixed. Example: three jobs holding 1,
    // 1 and 2 for one setting: j=1 matches, j=2 differs, so the setting is marked mixed.
    Filter* merged = first->CloneWithSettings();
    const size_t count = selection->GetSelectedCount();
    for (int s = 0; s < merged->GetValueCount(); ++s) {
        for (size_t j = 1; j < count; ++j) {
            const FilterDoc* other = selection->GetSelectedDoc(j);
            // Jobs without a method are skipped, not counted as differing.
            if (other && other->GetMethod() && !SameSetting(*first, *other->GetMethod(), s)) {
                merged->GetValueAt(s)->SetStateOnly(kSettingMixed);
                break;
            }
        }
    }
    return merged;
}

void txMethodView::UpdateFromJobs(wxObject* sender)
{
    txFilterDocSelection* selection = GetSelection();
    if (!selection)
        return;
    // No selection disables the whole panel, whereas differing methods keep it enabled.
    if (selection->GetSelectedCount() == 0) {
        m_panel->Disable();
        ClearPage();
        return;
    }
    const std::unique_ptr<Filter> merged(MergeSelectedSettings(selection));
    if (merged) {
        ShowJobSettings(*merged, sender);
    } else {
        // Jobs of different methods: no page, but a method can be chosen
        // for all of them.
        m_panel->Enable();
        ClearPage();
    }
    // Only a non-null sender leads to HINT_METHOD_CHOSEN going out; this view is passed as the
    // sender, so it is skipped.
    if (sender) {
        txUpdateViewHint hint(HINT_METHOD_CHOSEN, sender);
        selection->UpdateAllViews(this, &hint);
    }
}

void txMethodView::ClearPage()
{
    if (txResizeMethodPanel* page = GetCurrentPagePanel()) {
        page->Disable();
        page->Hide();
    }
    m_panel->GetBook()->SelectPageFromView(wxNOT_FOUND, true);
    // With -1 here, the next ShowJobSettings treats any method as a page switch and shows its
    // settings area again.
    m_currentPage = -1;
    m_panel->Relayout();
}

void txMethodView::ShowJobSettings(const Filter& settings, wxObject* sender)
{
    const int pageIndex = FindMethodIndexByCode(settings.GetCode());
    txResizeMethodPanel* page = m_panel->GetPage(pageIndex);
    // An unregistered method code gives index -1, GetPage returns null and nothing changes.
    if (!page)
        return;
    m_panel->Enable();
    page->Enable();
    if (pageIndex != m_currentPage) {
        // Showing the jobs' method must never write the page's old values
        // into the jobs: the switch is the view's, not the user's.
        m_panel->GetBook()->SelectPageFromView(pageIndex, false);
        m_currentPage = pageIndex;
        ShowSettingsArea(true);
    }

    basalt::DynList<txMethodPreset> enabled;
    page->GetMethod()->GetEnabledPresets(enabled);
    const int presets = static_cast<int>(enabled.Count());
    // The entry defaults to the last enabled preset; only the others are compared. Example: four
    // presets, values equal to preset 1 give entry 1, matching none gives entry 3; with no presets
    // entry is -1 and nothing is selected.
    int entry = presets - 1;
    for (int i = 0; i + 1 < presets; ++i) {
        if (enabled[static_cast<uint64_t>(i)]->EqualValues(settings)) {
            entry = i;
            break;
        }
    }
    if (entry >= 0)
        SelectPresetEntry(entry);

    // A switch row takes only the state and keeps its control's value, and it sets the state for
    // the rows after it; a group row resets that to on. Other rows show their own state only while
    // the latest switch is on, else off: group, switch off, value on shows the value off.
    int groupState = kSettingOn;
    for (int i = 0; i < page->GetControlCount(); ++i) {
        TriStateContainer* control = page->GetControl(i);
        const int state = settings.GetSettingState(i);
        switch (control->GetRow()->kind) {
        case FSI_SWITCH:
            control->Set(state, control->GetValue());
            groupState = state;
            break;
        case FSI_GROUP:
            groupState = kSettingOn;
            break;
        default:
            control->Set(groupState == kSettingOn ? state : kSettingOff,
                         settings.GetSettingValue(i));
            break;
        }
    }
}

void txMethodView::ShowSettingsArea(bool forced)
{
    txResizeMethodPanel* page = GetCurrentPagePanel();
    if (!page)
        return;
    // Unforced calls act only while the marker is still -2, before the area was first shown; once
    // it is 1, only forced calls pass.
    if (!forced && m_settingsAreaMarker != -2)
        return;
    page->InvalidateBestSize();
    wxSizer* pageSizer = page->GetSizer();
    if (pageSizer && !pageSizer->IsShown(page->GetSettingsSizer()))
        pageSizer->Show(page->GetSettingsSizer(), true);
    m_settingsAreaMarker = 1;
    m_panel->Relayout();
}

void txMethodView::SelectPresetEntry(int index)
{
    txResizeMethodPanel* page = GetCurrentPagePanel();
    // Indices outside the chooser's entries are ignored.
    if (!page || index < 0 || index >= static_cast<int>(page->GetPresetChooser()->GetCount()))
        return;
    page->GetPresetChooser()->SetSelection(index);
    ShowSettingsArea(false);
}

Filter* txMethodView::CreatePageSettings(int methodIndex, int presetIndex)
{
    if (methodIndex < 0 || methodIndex >= Filter::GetMethodCount())
        return nullptr;
    Filter* settings = Filter::CreateMethod(methodIndex);
    // Preset index -1 returns the method exactly as CreateMethod made it.
    if (!settings || presetIndex == -1)
        return settings;
    basalt::DynList<txMethodPreset> enabled;
    settings->GetEnabledPresets(enabled);
    // Other indices outside the enabled presets also leave the created values as they are.
    if (presetIndex >= 0 && static_cast<uint64_t>(presetIndex) < enabled.Count()) {
        const txMethodPreset* preset = enabled[static_cast<uint64_t>(presetIndex)];
        for (int i = 0; i < settings->GetValueCount(); ++i)
            settings->SetSettingValue(i, *preset->GetValueAt(i));
    }
    return settings;
}

Filter* txMethodView::ReadPageSettings()
{
    const int pageIndex = m_panel->GetBook()->GetSelection();
    // A selection of -1 makes CreatePageSettings return null, which is handed back unchanged.
    Filter* settings = CreatePageSettings(pageIndex, -1);
    txResizeMethodPanel* page = m_panel->GetPage(pageIndex);
    if (!settings || !page)
        return settings;
    for (int i = 0; i < settings->GetValueCount(); ++i) {
        TriStateContainer* control = page->GetControl(i);
        // Every row except group rows overwrites the fresh value with its control's state and
        // value.
        if (control && control->GetRow()->kind != FSI_GROUP)
            settings->SetSettingValue(i, *control);
    }
    return settings;
}

Filter* txMethodView::GetCurrentJobMethod()
{
    txFilterDocSelection* selection = GetSelection();
    FilterDoc* job = selection ? selection->GetFirstSelectedDoc() : nullptr;
    return job ? job->GetMethod() : nullptr;
}

void txMethodView::ApplyPreset(int entry)
{
    txFilterDocSelection* selection = GetSelection();
    Filter* first = GetCurrentJobMethod();
    // The preset is picked from the first selected job's method; negative entries are rejected
    // here and entries past the list below.
    if (entry < 0 || !selection || !first)
        return;
    basalt::DynList<txMethodPreset> enabled;
    first->GetEnabledPresets(enabled);
    if (static_cast<uint64_t>(entry) >= enabled.Count())
        return;
    const txMethodPreset* preset = enabled[static_cast<uint64_t>(entry)];
    const uint32_t code = first->GetCode();
    for (size_t j = 0; j < selection->GetSelectedCount(); ++j) {
        FilterDoc* doc = selection->GetSelectedDoc(j);
        Filter* job = doc ? doc->GetMethod() : nullptr;
        // Only jobs whose method has the first job's code are changed; others keep their settings.
        if (!job || job->GetCode() != code)
            continue;
        // Copies up to the shorter of the two value counts; a job with 5 values and a preset with
        // 4 gets the first 4.
        for (int i = 0; i < job->GetValueCount() && i < preset->GetValueCount(); ++i)
            job->SetSettingValue(i, *preset->GetValueAt(i));
    }
    selection->Modify(true);
    txUpdateViewHint hint(HINT_METHOD_CHOSEN, nullptr);
    // A null sender and null hint object make every view refresh, this one included, and no
    // page-change sender is passed on.
    selection->UpdateAllViews(nullptr, &hint);
    const int methodIndex = FindMethodIndexByCode(code);
    // Records the preset's stored name as the registered method's default preset name.
    if (methodIndex >= 0)
        Filter::GetMethod(methodIndex)->SetDefaultPresetName(preset->GetStoredName());
}
