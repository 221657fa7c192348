/*
 * Helpers that tell the user's presets from built-in ones, look a preset up by typed name, move a
 * user preset's stored settings to a new name, and make names fit for menu labels.
 */
#include "panels/presetnames.h"

#include <wx/textdlg.h>

#include "basalt/msgbox.h"
#include "common/filter.h"

bool IsCustomPreset(const txMethodPreset* preset)
{
    return preset && preset->IsUserMade() && (preset->GetFlags() & PRESET_TRANSLATED) == 0;
}

txMethodPreset* FindPresetIgnoringCase(const Filter* method, const wxString& name)
{
    if (!method)
        return nullptr;
    basalt::DynList<txMethodPreset> all;
    method->GetAllPresets(all);
    // Two passes, so a stored-name match anywhere in the list wins over an earlier display-name
    // match.
    for (uint64_t i = 0; i < all.Count(); ++i)
        if (all[i]->GetStoredName().CmpNoCase(name) == 0)
            return all[i];
    for (uint64_t i = 0; i < all.Count(); ++i)
        if (all[i]->GetDisplayName().CmpNoCase(name) == 0)
            return all[i];
    return nullptr;
}

int FindPresetPosition(const Filter* method, const txMethodPreset* preset)
{
    basalt::DynList<txMethodPreset> all;
    method->GetAllPresets(all);
    return static_cast<int>(all.Find(preset));
}

bool RenameCustomPreset(Filter* method, txMethodPreset* preset, const wxString& name)
{
    const wxString oldName = preset->GetStoredName();
    // The comparison is case-sensitive, so renaming "Sharp" to "sharp" still goes through the
    // delete and the rename.
    if (oldName == name)
        return true;
    if (!method->DeleteCustomPresetConfig(FindPresetPosition(method, preset)))
        return false;
    if (method->GetDefaultPresetName() == oldName)
        method->SetDefaultPresetName(name);
    preset->SetName(name);
    return true;
}

wxString NameAsMenuLabel(const wxString& name)
{
    wxString label;
    // Example: "A&B", a tab and "C" become "A&&B C"; tabs, newlines and the other control
    // characters all turn into spaces.
    for (wxUniChar c : name) {
        if (c == '&')
            label << "&&";
        else if (c < 0x20 || c == 0x7F)
            label << ' ';
        else
            label << c;
    }
    return label;
}

wxString AskForName(const wxString& prompt, const wxString& proposal)
{
    // No parent window is given; the final true centres the box on the screen.
    return wxGetTextFromUser(prompt, basalt::GetAppDisplayName(), proposal, nullptr,
                             wxDefaultCoord, wxDefaultCoord, true);
}
