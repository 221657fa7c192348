/*
 * Maps the dialog's list to the method's enabled custom presets through m_entryPositions, which
 * GetItemNames builds and DeleteItem keeps in step. Renaming checks the name against every preset
 * regardless of case, then renames and saves the preset. Deleting removes the preset by its
 * position in the full list and shifts the later stored positions down.
 */
#include "panels/managepresets.h"

#include <wx/msgdlg.h>

#include "basalt/msgbox.h"
#include "basalt/translate.h"
#include "common/filter.h"
#include "panels/presetnames.h"

wxString txManageCustomPresetsDialog::GetDialogTitle() const
{
    return basalt::Translate("Manage Custom Presets");
}

void txManageCustomPresetsDialog::GetItemNames(wxArrayString& names)
{
    m_entryPositions.clear();
    basalt::DynList<txMethodPreset> all;
    m_method->GetAllPresets(all);
    // Disabled and non-custom presets are skipped, so list entry i maps to m_entryPositions[i],
    // not to position i.
    for (uint64_t i = 0; i < all.Count(); ++i) {
        if (!all[i]->IsEnabled() || !IsCustomPreset(all[i]))
            continue;
        names.Add(all[i]->GetDisplayName());
        m_entryPositions.push_back(static_cast<int>(i));
    }
}

bool txManageCustomPresetsDialog::RenameItem(const wxString& name)
{
    const int entry = GetSelectedPosition();
    if (entry < 0 || entry >= static_cast<int>(m_entryPositions.size()))
        return false;
    txMethodPreset* preset = m_method->GetPresetAt(m_entryPositions[static_cast<size_t>(entry)]);
    if (!preset)
        return false;
    // Another preset's name in any letter case would make two presets
    // answer to it, and the settings store keeps one group for both.
    const txMethodPreset* other = FindPresetIgnoringCase(m_method, name);
    if (other && other != preset) {
        wxString text = basalt::Translate("Preset '%s' already exists and can't be overwritten.");
        // The false argument replaces only the first "%s".
        text.Replace("%s", name, false);
        wxMessageBox(text, basalt::GetAppDisplayName(), wxOK | wxICON_INFORMATION);
        return false;
    }
    if (!RenameCustomPreset(m_method, preset, name))
        return false;
    m_method->SaveCustomPreset(preset);
    return true;
}

void txManageCustomPresetsDialog::DeleteItem(int removedPosition)
{
    if (removedPosition < 0 || removedPosition >= static_cast<int>(m_entryPositions.size()))
        return;
    const int position = m_entryPositions[static_cast<size_t>(removedPosition)];
    const int before = m_method->GetPresetCount();
    m_method->DeleteCustomPreset(position);
    // An unchanged count means nothing was deleted, so the mapping stays. Otherwise later
    // positions drop by one: deleting full position 3 from {1,3,5} leaves {1,4}.
    if (m_method->GetPresetCount() == before)
        return;
    m_entryPositions.erase(m_entryPositions.begin() + removedPosition);
    for (int& p : m_entryPositions)
        if (p > position)
            --p;
}
