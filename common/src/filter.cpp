/*
 * Implements the preset handling and copying shared by filter methods. Every preset operation
 * looks up the list registered for the method's id through GetPresetList, and it does nothing or
 * returns null when there is no list. A custom preset lives both in that list and in the product
 * config, under a group path for each method. Deleting one removes the config group first and
 * removes the list entry only if that worked. Cloning takes two steps: Clone makes a bare instance
 * of the same method, and CloneWithSettings then copies the values into it.
 */
#include "common/filter.h"

#include <memory>

#include <wx/fileconf.h>

#include "basalt/settings.h"

namespace {

wxString CustomPresetsPath(const wxString& methodKey)
{
    return "/Custom presets/" + methodKey;
}

} // namespace

// Gives a new instance with the method id but none of the setting values; CloneWithSettings makes
// the full copy.
Filter* Filter::Clone() const
{
    Filter* copy = NewInstance();
    copy->SetMethodId(GetMethodId());
    return copy;
}

void Filter::CopyValuesTo(txMethodSettings* target) const
{
    target->AppendCopiesOf(*this);
    target->SetMethodId(GetMethodId());
}

Filter* Filter::CloneWithSettings() const
{
    Filter* copy = Clone();
    CopyValuesTo(copy);
    return copy;
}

// An empty stored region means the whole destination. Otherwise the result is its overlap with
// destRect: region {0,0,100,100} and destRect {50,50,200,200} give {50,50,50,50}. No overlap gives
// a zero-size rectangle at destRect's origin, so there is nothing to render.
basalt::Rect Filter::GetOutputRegion(const basalt::Rect& destRect) const
{
    if (m_outputRegion.width <= 0 || m_outputRegion.height <= 0)
        return destRect;
    const basalt::Rect region = m_outputRegion.Intersection(destRect);
    return region.width > 0 && region.height > 0 ? region : basalt::Rect{destRect.x, destRect.y, 0, 0};
}

wxString Filter::ToCommandLine() const
{
    return wxString::Format("-m %s -s \"%s\"", GetKey(), FormatCommandLine(false));
}

txMethodPreset* Filter::NewBuiltInPreset(const char* name) const
{
    return new txMethodPreset(GetMethodId(), name);
}

void Filter::AddPreset(txMethodPreset* preset, int index)
{
    basalt::DynList<txMethodPreset>* list = GetPresetList(GetMethodId());
    if (!list)
        return;
    if (index < 0 || static_cast<uint64_t>(index) > list->Count())
        list->Add(preset);
    else
        list->Insert(static_cast<uint64_t>(index), preset);
}

void Filter::AddCustomPreset(txMethodPreset* preset)
{
    // Clears both origin flags and then sets only the user-made one, so a preset copied from a
    // translated built-in is no longer treated as translated.
    preset->SetFlags((preset->GetFlags() & ~(PRESET_USER_MADE | PRESET_TRANSLATED)) |
                     PRESET_USER_MADE);
    basalt::DynList<txMethodPreset>* list = GetPresetList(GetMethodId());
    if (!list)
        return;
    // A new custom preset goes in front of the last entry, which stays at the end: with three
    // presets the new one lands at index 2.
    if (list->Count() == 0)
        list->Add(preset);
    else
        list->Insert(list->Count() - 1, preset);
}

namespace {

// Appends every preset that passes the test to out without clearing out first; a missing list adds
// nothing.
template <class Pass>
void CollectPresets(const basalt::DynList<txMethodPreset>* all,
                    basalt::DynList<txMethodPreset>& out, Pass pass)
{
    if (!all)
        return;
    for (uint64_t i = 0; i < all->Count(); ++i) {
        if (pass(all->Get(i)))
            out.Add(all->Get(i));
    }
}

} // namespace

void Filter::GetEnabledPresets(basalt::DynList<txMethodPreset>& list) const
{
    CollectPresets(GetPresetList(GetMethodId()), list,
                   [](const txMethodPreset* p) { return p->IsEnabled(); });
}

void Filter::GetAllPresets(basalt::DynList<txMethodPreset>& list) const
{
    CollectPresets(GetPresetList(GetMethodId()), list, [](const txMethodPreset*) { return true; });
}

void Filter::GetBuiltInPresets(basalt::DynList<txMethodPreset>& list) const
{
    CollectPresets(GetPresetList(GetMethodId()), list,
                   [](const txMethodPreset* p) { return !p->IsUserMade(); });
}

txMethodPreset* Filter::GetPresetAt(int index) const
{
    const basalt::DynList<txMethodPreset>* list = GetPresetList(GetMethodId());
    if (!list || index < 0 || static_cast<uint64_t>(index) >= list->Count())
        return nullptr;
    return list->Get(static_cast<uint64_t>(index));
}

namespace {

bool PresetIsNamed(const txMethodPreset* preset, const wxString& name, bool byDisplayName)
{
    // The stored name is always compared; the display name is compared only when byDisplayName is
    // set.
    return preset->GetStoredName() == name || (byDisplayName && preset->GetDisplayName() == name);
}

} // namespace

txMethodPreset* Filter::FindPreset(const wxString& name, bool byDisplayName) const
{
    if (const basalt::DynList<txMethodPreset>* list = GetPresetList(GetMethodId())) {
        for (uint64_t i = 0; i < list->Count(); ++i) {
            if (PresetIsNamed(list->Get(i), name, byDisplayName))
                return list->Get(i);
        }
    }
    return nullptr;
}

txMethodPreset* Filter::FindEnabledPreset(const wxString& name, bool byDisplayName) const
{
    if (const basalt::DynList<txMethodPreset>* list = GetPresetList(GetMethodId())) {
        for (uint64_t i = 0; i < list->Count(); ++i) {
            txMethodPreset* preset = list->Get(i);
            if (preset->IsEnabled() && PresetIsNamed(preset, name, byDisplayName))
                return preset;
        }
    }
    return nullptr;
}

// Picks the enabled preset stored under the default name, then the first enabled one, then the
// first preset of all. It returns null only when the list is missing or empty.
txMethodPreset* Filter::GetDefaultPreset() const
{
    const basalt::DynList<txMethodPreset>* list = GetPresetList(GetMethodId());
    if (!list || list->Count() == 0)
        return nullptr;
    const wxString name = GetDefaultPresetName();
    if (!name.empty()) {
        for (uint64_t i = 0; i < list->Count(); ++i) {
            txMethodPreset* preset = list->Get(i);
            if (preset->IsEnabled() && preset->GetStoredName() == name)
                return preset;
        }
    }
    for (uint64_t i = 0; i < list->Count(); ++i) {
        if (list->Get(i)->IsEnabled())
            return list->Get(i);
    }
    // Every preset disabled: the values must still come from somewhere.
    return list->Get(0);
}

void Filter::ApplyDefaultPreset()
{
    if (const txMethodPreset* preset = GetDefaultPreset())
        AppendCopiesOf(*preset);
}

void Filter::SaveCustomPreset(const txMethodPreset* preset) const
{
    const wxString group = PresetNameToGroup(preset->GetStoredName());
    if (group.empty())
        return;
    std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
    if (!store)
        return;
    // Each preset gets its own group under the method key, and the path is reset to the root
    // afterwards.
    store->SetPath(CustomPresetsPath(GetKey()) + "/" + group);
    store->Write("Settings", preset->FormatCommandLine(false));
    store->SetPath("/");
}

// Only user-made presets have a config group; built-in presets, bad indices and names that map to
// no group all return false.
bool Filter::DeleteCustomPresetConfig(int index) const
{
    const txMethodPreset* preset = GetPresetAt(index);
    if (!preset || !preset->IsUserMade())
        return false;
    const wxString group = PresetNameToGroup(preset->GetStoredName());
    if (group.empty())
        return false;
    std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
    if (!store)
        return false;
    store->SetPath(CustomPresetsPath(GetKey()));
    const bool deleted = store->DeleteGroup(group);
    store->SetPath("/");
    return deleted;
}

void Filter::DeleteCustomPreset(int index)
{
    // The list entry is removed only after its config group was deleted, which keeps the list and
    // the config in step. GetPresetAt has already range-checked the index.
    if (!DeleteCustomPresetConfig(index))
        return;
    if (basalt::DynList<txMethodPreset>* list = GetPresetList(GetMethodId()))
        list->DeleteAt(static_cast<uint64_t>(index));
}
