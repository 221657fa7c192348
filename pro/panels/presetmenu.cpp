// The "..." button's menu: the presets of the selected jobs' method on top
// and those of every other method in submenus, so that method and preset
// change in one step.

#include <memory>

#include "basalt/translate.h"
#include "batch.h"
#include "common/filter.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "panels/methodcommand.h"
#include "panels/methodpanel.h"
#include "panels/methodview.h"
#include "panels/presetnames.h"

namespace {

// Counts as custom-made only when both the user-made and the translated flags are set; a preset
// with just one of them does not.
bool IsCustomMade(const txMethodPreset* preset)
{
    const int both = PRESET_USER_MADE | PRESET_TRANSLATED;
    return (preset->GetFlags() & both) == both;
}

} // namespace

void FullPanel::OnPresetMenuButton(wxCommandEvent&)
{
    // PopupMenu returns after the menu closes, so the unique_ptr can delete the menu afterwards; a
    // null menu shows nothing.
    std::unique_ptr<wxMenu> menu(BuildPresetMenu());
    if (menu)
        PopupMenu(menu.get());
}

wxMenu* FullPanel::BuildPresetMenu()
{
    // Item ids come fresh from wxID_ANY on every build, so the id maps of the last menu are
    // dropped first.
    m_menuMethods.clear();
    m_menuPresets.clear();
    txFilterDocSelection* selection = m_view->GetSelection();
    const FilterDoc* job = selection ? selection->GetFirstSelectedDoc() : nullptr;
    const Filter* first = job ? job->GetMethod() : nullptr;
    if (!first)
        return nullptr;
    auto* menu = new wxMenu;
    const int methods = Filter::GetMethodCount();
    const int firstIndex = FindMethodIndexByCode(first->GetCode());
    // Example: with three methods and a selection that shares method 1, method 1's presets go on
    // top and methods 0 and 2 into submenus; a mixed selection puts all three into submenus.
    const bool onTop = methods < 2 || selection->SelectedDocsShareMethod();
    if (onTop) {
        wxString heading = basalt::Translate("Presets");
        if (methods >= 2) {
            heading = basalt::Translate("%s Presets:");
            heading.Replace("%s", first->GetDisplayName(), false);
        }
        menu->Append(wxID_ANY, heading)->Enable(false);
        menu->AppendSeparator();
        AppendPresetItems(first, menu, selection->SelectedDocsShareSettings());
        if (methods > 1)
            menu->AppendSeparator();
    } else {
        // Without top items AppendPresetItems never binds the top menu, so it is bound here.
        menu->Bind(wxEVT_MENU, &FullPanel::OnPresetMenu, this);
    }
    for (int i = 0; i < methods; ++i) {
        if (onTop && i == firstIndex)
            continue;
        const Filter* method = Filter::GetMethod(i);
        auto* submenu = new wxMenu;
        AppendPresetItems(method, submenu, false);
        menu->AppendSubMenu(submenu, method->GetDisplayName(), wxString());
    }
    return menu;
}

void FullPanel::AppendPresetItems(const Filter* method, wxMenu* menu, bool checkable)
{
    menu->Bind(wxEVT_MENU, &FullPanel::OnPresetMenu, this);
    basalt::DynList<txMethodPreset> enabled;
    method->GetEnabledPresets(enabled);
    const int count = static_cast<int>(enabled.Count());
    bool checked = false;
    for (int i = 0; i < count; ++i) {
        const txMethodPreset* preset = enabled[static_cast<uint64_t>(i)];
        // Custom-made presets are listed only in a radio list, and only until an item has been
        // checked.
        if (IsCustomMade(preset) && (!checkable || checked))
            continue;
        const wxItemKind kind = checkable ? wxITEM_RADIO : wxITEM_NORMAL;
        wxMenuItem* item = menu->Append(wxID_ANY, NameAsMenuLabel(preset->GetDisplayName()), wxString(), kind);
        m_menuMethods[item->GetId()] = method->GetCode();
        // The stored number is the position in the enabled list, skipped presets included, and is
        // what OnPresetMenu passes to CreatePageSettings.
        m_menuPresets[item->GetId()] = i;
        // The radio mark goes to the first listed preset whose values equal the method's current
        // ones, else to the last preset of the list, so a non-empty list always has one checked
        // item.
        if (checkable && !checked && (preset->EqualValues(*method) || i == count - 1)) {
            item->Check(true);
            checked = true;
        }
    }
}

void FullPanel::OnPresetMenu(wxCommandEvent& event)
{
    const auto method = m_menuMethods.find(event.GetId());
    const auto preset = m_menuPresets.find(event.GetId());
    txFilterDocSelection* selection = m_view->GetSelection();
    // Ids that the last build did not make are left to other handlers.
    if (method == m_menuMethods.end() || preset == m_menuPresets.end() || !selection) {
        event.Skip();
        return;
    }
    std::unique_ptr<Filter> settings(
        txMethodView::CreatePageSettings(FindMethodIndexByCode(method->second), preset->second));
    // With no settings or no selected job nothing is submitted, yet the selection is still marked
    // modified and the views still get the method-chosen hint.
    if (settings && selection->GetSelectedCount() > 0)
        txSetMethodCommand::Submit(selection, *settings);
    selection->Modify(true);
    txUpdateViewHint hint(HINT_METHOD_CHOSEN, nullptr);
    selection->UpdateAllViews(nullptr, &hint);
}
