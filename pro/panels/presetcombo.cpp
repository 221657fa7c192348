/*
 * Fills a wxChoice with a method's enabled presets followed by two command entries, and counts the
 * preset entries so callers can tell a preset pick from a command pick.
 */
#include "panels/presetcombo.h"

#include "basalt/translate.h"
#include "common/filter.h"

txPresetCombo::txPresetCombo(wxWindow* page, wxWindowID id)
    : wxChoice(page, id, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator,
               "choice")
{
}

void txPresetCombo::FillPresets(const Filter* method)
{
    Clear();
    m_presetCount = 0;
    if (method) {
        basalt::DynList<txMethodPreset> presets;
        method->GetAllPresets(presets);
        for (uint64_t i = 0; i < presets.Count(); ++i) {
            const txMethodPreset* preset = presets[i];
            if (!preset->IsEnabled())
                continue;
            // The mark goes by position in the full list, so when the first preset is disabled no
            // entry carries " *".
            Append(i == 0 ? preset->GetDisplayName() + " *" : preset->GetDisplayName());
            ++m_presetCount;
        }
    }
    Append(basalt::Translate("Add Custom Preset..."));
    Append(basalt::Translate("Manage Custom Presets..."));
    // With a null method or no enabled preset, entry 0 is "Add Custom Preset...", so that command
    // ends up selected.
    SetSelection(0);
}
