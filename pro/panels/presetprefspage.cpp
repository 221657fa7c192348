/*
 * Keeps, for the whole run, one FilterInfo per registered resize method with a tick per built-in
 * preset, and shows one method's ticks at a time in a check list. Ticks are loaded from the
 * presets' enabled flags the first time a method is shown. They are changed through StoreState by
 * the list and by the Enable All and Disable All buttons. Only SaveSettings copies them back into
 * the flags and the config file. MatchRegistry rebuilds the records whenever the registered
 * methods are no longer the same objects.
 */
#include "panels/presetprefspage.h"

#include <memory>

#include <wx/fileconf.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "basalt/settings.h"
#include "basalt/translate.h"
#include "common/filter.h"
#include "panels/methodview.h"
#include "panels/prefspages.h"

namespace {

// Lives outside any panel, so ticks set in one opening of the dialog are still there at the next.
basalt::DynList<txPresetPrefsPanel::FilterInfo> g_filterInfos;

// The records follow the registry: when its methods were made anew (a
// second start of the engine in one process), so are the records.
void MatchRegistry()
{
    const uint64_t methods = static_cast<uint64_t>(Filter::GetMethodCount());
    // Records match only when the count and every method pointer agree in registry order; any
    // difference rebuilds all of them and drops ticks not yet saved.
    bool matches = g_filterInfos.Count() == methods;
    for (uint64_t i = 0; matches && i < methods; ++i)
        matches = g_filterInfos[i]->m_method == Filter::GetMethod(static_cast<int>(i));
    if (matches)
        return;
    g_filterInfos.DeleteAll();
    for (uint64_t i = 0; i < methods; ++i)
        g_filterInfos.Add(new txPresetPrefsPanel::FilterInfo(Filter::GetMethod(static_cast<int>(i))));
}

void BuiltInPresets(const Filter* method, basalt::DynList<txMethodPreset>& presets)
{
    method->GetBuiltInPresets(presets);
}

} // namespace

qvPrefsPanel* CreatePresetPrefsPage(wxWindow* notebook)
{
    return new txPresetPrefsPanel(notebook);
}

basalt::DynList<txPresetPrefsPanel::FilterInfo>& txPresetPrefsPanel::GetFilterInfos()
{
    return g_filterInfos;
}

txPresetPrefsPanel::FilterInfo::FilterInfo(Filter* method) : m_method(method)
{
    basalt::DynList<txMethodPreset> presets;
    BuiltInPresets(method, presets);
    // -1 marks "not loaded yet"; later code tests only the first element.
    m_states.assign(presets.Count(), -1);
}

void txPresetPrefsPanel::FilterInfo::LoadStates()
{
    // An empty list has nothing to load. A first state other than -1 means the ticks were loaded
    // before and may hold unsaved edits, which the flags must not overwrite.
    if (m_states.empty() || m_states[0] != -1)
        return;
    basalt::DynList<txMethodPreset> presets;
    BuiltInPresets(m_method, presets);
    for (size_t i = 0; i < m_states.size() && i < presets.Count(); ++i)
        m_states[i] = presets[i]->IsEnabled() ? 1 : 0;
}

void txPresetPrefsPanel::FilterInfo::SaveStates(wxConfigBase& store)
{
    // A method never shown holds nothing the user changed.
    if (m_states.empty() || m_states[0] == -1)
        return;
    basalt::DynList<txMethodPreset> presets;
    BuiltInPresets(m_method, presets);
    wxString hidden;
    bool changed = false;
    for (size_t i = 0; i < m_states.size() && i < presets.Count(); ++i) {
        txMethodPreset* preset = presets[i];
        const bool shown = m_states[i] >= 1;
        // Example: ticks {1,0,0} on presets A, B, C give "B|C"; the string lists every hidden
        // preset, not only the changed ones.
        if (!shown) {
            if (!hidden.empty())
                hidden << "|";
            hidden << preset->GetStoredName();
        }
        if (shown != preset->IsEnabled()) {
            preset->SetFlags(shown ? preset->GetFlags() | PRESET_ENABLED
                                   : preset->GetFlags() & ~PRESET_ENABLED);
            changed = true;
        }
    }
    // The config is touched only when a flag really changed, so ticks equal to the current flags
    // write nothing.
    if (!changed)
        return;
    store.SetPath("/Resize Methods/" + m_method->GetKey());
    if (!hidden.empty())
        store.Write("DisabledPresets", hidden);
    else
        store.DeleteEntry("DisabledPresets", true);
    // The path is reset so that later users of the same store start at the root.
    store.SetPath("/");
}

txPresetPrefsPanel::txPresetPrefsPanel(wxWindow* notebook) : qvPrefsPanel(notebook)
{
    InitLayout();
}

void txPresetPrefsPanel::CreateControls()
{
    auto* content = new wxBoxSizer(wxVERTICAL);
    auto* label = new wxStaticText(this, wxID_ANY, basalt::Translate("Enabled Built-in Presets for:"),
                                   wxDefaultPosition, wxDefaultSize, 0, "staticText");
    // The view's current method is preselected; without a view, or with a negative index, the
    // registry's default is used.
    int initial = -1;
    if (txMethodView* view = GetMethodView())
        initial = view->GetCurrentMethodIndex();
    if (initial < 0)
        initial = Filter::GetDefaultMethodIndex();

    m_methodChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                  wxDefaultValidator, "choice");
    m_methodChoice->SetToolTip(
        basalt::Translate("Selects the resize method that will be used to resize the image"));
    for (int i = 0; i < Filter::GetMethodCount(); ++i)
        m_methodChoice->Append(Filter::GetMethod(i)->GetDisplayName());
    // The records must match the registry before ShowMethod indexes them.
    MatchRegistry();
    m_methodChoice->SetSelection(initial);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(label, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(m_methodChoice, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    content->Add(row, 0, wxALIGN_CENTER | wxALL, 5);

    m_presetList = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                      0, wxDefaultValidator, "listBox");
    // Needs m_presetList to exist already; a wxNOT_FOUND selection becomes a huge unsigned index,
    // which ShowMethod ignores.
    ShowMethod(static_cast<unsigned>(m_methodChoice->GetSelection()));
    content->Add(m_presetList, 1, wxEXPAND | wxTOP, 4);
    content->AddSpacer(10);

    m_enableAllButton = new wxButton(this, wxID_ANY, basalt::Translate("Enable All"),
                                     wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                     "button");
    m_disableAllButton = new wxButton(this, wxID_ANY, basalt::Translate("Disable All"),
                                      wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                      "button");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_enableAllButton);
    buttons->AddSpacer(12);
    buttons->Add(m_disableAllButton);
    content->Add(buttons, 0);
    m_contentSizer = WrapInBorderSizer(content);

    // Every button event from the panel's children arrives here; OnEnableButtons tells the two
    // buttons apart by event object.
    Bind(wxEVT_BUTTON, &txPresetPrefsPanel::OnEnableButtons, this);
    Bind(wxEVT_CHOICE, &txPresetPrefsPanel::OnMethodChoice, this);
    Bind(wxEVT_CHECKLISTBOX, &txPresetPrefsPanel::OnPresetToggled, this);
}

void txPresetPrefsPanel::ShowMethod(unsigned index)
{
    m_currentMethod = index;
    // m_currentMethod is kept even when out of range, so StoreState also ignores later clicks.
    if (index >= g_filterInfos.Count())
        return;
    m_presetList->Clear();
    FilterInfo* info = g_filterInfos[index];
    info->LoadStates();
    basalt::DynList<txMethodPreset> presets;
    BuiltInPresets(info->m_method, presets);
    // Stops at the shorter of the two lists, so list rows line up with m_states indexes.
    for (size_t i = 0; i < presets.Count() && i < info->m_states.size(); ++i) {
        const unsigned item = m_presetList->Append(presets[i]->GetDisplayName());
        m_presetList->Check(item, info->m_states[i] != 0);
    }
}

void txPresetPrefsPanel::StoreState(unsigned item)
{
    if (m_currentMethod >= g_filterInfos.Count())
        return;
    std::vector<int>& states = g_filterInfos[m_currentMethod]->m_states;
    if (item < states.size())
        states[item] = m_presetList->IsChecked(item) ? 1 : 0;
}

void txPresetPrefsPanel::OnEnableButtons(wxCommandEvent& event)
{
    // Any button other than Enable All counts as Disable All.
    const bool enable = event.GetEventObject() == m_enableAllButton;
    for (unsigned i = 0; i < m_presetList->GetCount(); ++i) {
        m_presetList->Check(i, enable);
        StoreState(i);
    }
}

void txPresetPrefsPanel::OnMethodChoice(wxCommandEvent& event)
{
    if (event.GetSelection() != wxNOT_FOUND)
        ShowMethod(static_cast<unsigned>(event.GetSelection()));
}

void txPresetPrefsPanel::OnPresetToggled(wxCommandEvent& event)
{
    // For a check-list event the selection is the toggled row, which equals its state index.
    StoreState(static_cast<unsigned>(event.GetSelection()));
}

void txPresetPrefsPanel::SaveSettings()
{
    // A null store writes nothing and leaves the presets' flags as they are.
    std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
    if (!store)
        return;
    // A registry rebuilt since the page opened leaves fresh records at -1, which SaveStates skips.
    MatchRegistry();
    for (uint64_t i = 0; i < g_filterInfos.Count(); ++i)
        g_filterInfos[i]->SaveStates(*store);
}
