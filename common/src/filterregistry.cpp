/*
 * Keeps a process-wide registry of filter method prototypes, each identified by its index.
 * Per-method setting rows, preset lists and default preset names sit in parallel lists at the same
 * index. Register assigns the next id and creates those entries. It then lets the prototype fill
 * in its settings and presets, adds a "Custom-made" preset seeded from the first enabled preset,
 * loads saved configuration and applies the default preset. CreateMethod clones a prototype for
 * use, while the configuration functions read and write default, custom and disabled presets under
 * per-method paths. UnregisterAll tears everything down, including the shared preview cache
 * created on first registration.
 */
#include <memory>

#include <wx/confbase.h>
#include <wx/fileconf.h>

#include "basalt/settings.h"
#include "common/filter.h"
#include "common/previewcache.h"

namespace {

// The registry, indexed by method id.
struct MethodRegistry {
    // Index i in every list belongs to the method whose id is i. The three parallel lists are
    // filled before the prototype is appended.
    basalt::DynList<Filter> prototypes;
    basalt::DynList<basalt::DynList<FilterSettingInfo>> rows;
    basalt::DynList<basalt::DynList<txMethodPreset>> presets;
    basalt::Strings defaultPresetNames;
    // Created by the first Register call and deleted by UnregisterAll.
    PreviewCache* previewCache = nullptr;
};

MethodRegistry& Registry()
{
    static MethodRegistry registry;
    return registry;
}

bool IsKnownId(int64_t methodId, const basalt::PtrList& list)
{
    // Negative ids and ids past the end are rejected, so callers get null or do nothing instead of
    // indexing out of range.
    return methodId >= 0 && static_cast<uint64_t>(methodId) < list.Count();
}

// Preference order for the default method: the first of these codes found among the registered
// prototypes wins.
const uint32_t kDefaultMethodCodes[] = {MethodCode("ltx2"), MethodCode("ltmx"),
                                        MethodCode("ltxl"), MethodCode("latx")};

} // namespace

const basalt::DynList<FilterSettingInfo>* Filter::GetSettingRows(int64_t methodId)
{
    MethodRegistry& r = Registry();
    return IsKnownId(methodId, r.rows) ? r.rows.Get(static_cast<uint64_t>(methodId)) : nullptr;
}

basalt::DynList<txMethodPreset>* Filter::GetPresetList(int64_t methodId)
{
    MethodRegistry& r = Registry();
    return IsKnownId(methodId, r.presets) ? r.presets.Get(static_cast<uint64_t>(methodId))
                                          : nullptr;
}

void Filter::AddSettingRow(const FilterSettingInfo* row)
{
    MethodRegistry& r = Registry();
    // A row for an unknown id is not added. The const row pointer is stored in the list as
    // non-const.
    if (IsKnownId(GetMethodId(), r.rows))
        r.rows.Get(static_cast<uint64_t>(GetMethodId()))->Add(const_cast<FilterSettingInfo*>(row));
}

wxString Filter::GetDefaultPresetName() const
{
    const basalt::Strings& names = Registry().defaultPresetNames;
    const int64_t id = GetMethodId();
    if (id < 0 || static_cast<size_t>(id) >= names.Count())
        return wxString();
    return wxString::FromUTF8(names[static_cast<size_t>(id)].c_str());
}

void Filter::SetDefaultPresetName(const wxString& name)
{
    basalt::Strings& names = Registry().defaultPresetNames;
    const int64_t id = GetMethodId();
    if (id >= 0 && static_cast<size_t>(id) < names.Count())
        names[static_cast<size_t>(id)] = name.utf8_str().data();
}

int Filter::Register(Filter* prototype, wxConfigBase* store)
{
    MethodRegistry& r = Registry();
    if (r.prototypes.Count() == 0 && !r.previewCache)
        r.previewCache = new PreviewCache;
    // Registering the same prototype again returns its existing one-based position and changes
    // nothing.
    const int64_t existing = r.prototypes.Find(prototype);
    if (existing >= 0)
        return static_cast<int>(existing) + 1;

    // The new id is the current prototype count, so ids run 0, 1, 2, … in registration order. The
    // parallel slots are added before InitSettingsAndPresets, so AddSettingRow called from there
    // finds its slot.
    const int64_t id = static_cast<int64_t>(r.prototypes.Count());
    prototype->SetMethodId(id);
    r.defaultPresetNames.Add("");
    r.rows.Add(new basalt::DynList<FilterSettingInfo>);
    r.presets.Add(new basalt::DynList<txMethodPreset>);

    prototype->InitSettingsAndPresets();

    // The custom-made preset copies the values of the first enabled preset, or keeps no values if
    // none is enabled.
    auto* customMade = new txMethodPreset(id, "Custom-made");
    customMade->SetFlags(PRESET_USER_MADE | PRESET_ENABLED | PRESET_TRANSLATED);
    basalt::DynList<txMethodPreset> enabled;
    prototype->GetEnabledPresets(enabled);
    if (enabled.Count() > 0) {
        const txMethodPreset* first = enabled.Get(0);
        for (int i = 0; i < first->GetValueCount(); ++i)
            customMade->SetSettingValue(i, *first->GetValueAt(i));
    }
    prototype->AddPreset(customMade);

    // Saved configuration is read before the default preset is applied, so a stored default preset
    // name takes effect.
    if (store)
        prototype->LoadConfig(store);
    prototype->ApplyDefaultPreset();

    // The prototype joins the list only here, so GetMethodCount does not count it during the steps
    // above. The return value is its id plus one.
    r.prototypes.Add(prototype);
    return static_cast<int>(r.prototypes.Count());
}

void Filter::LoadConfig(wxConfigBase* store)
{
    const wxString key = GetKey();
    // DefaultPreset is read from /Resize Methods/<key>. Then each group under /Custom
    // presets/<key> that has a Settings entry becomes a custom preset, and groups without one are
    // skipped.
    store->SetPath("/Resize Methods/" + key);
    wxString defaultName;
    if (store->Read("DefaultPreset", &defaultName))
        SetDefaultPresetName(defaultName);

    store->SetPath("/Custom presets/" + key);
    for (const wxString& g : basalt::GetGroupNames(*store)) {
        wxString text;
        if (!store->Read(g + "/Settings", &text))
            continue;
        auto* preset = new txMethodPreset(GetMethodId(), GroupToPresetName(g).utf8_str().data());
        preset->ParseCommandLine(text);
        AddCustomPreset(preset);
    }
    // The path is reset to the root, so later reads by other code are not relative to this method.
    store->SetPath("/");
}

int Filter::GetMethodCount()
{
    return static_cast<int>(Registry().prototypes.Count());
}

Filter* Filter::GetMethod(int index)
{
    MethodRegistry& r = Registry();
    if (index < 0 || static_cast<uint64_t>(index) >= r.prototypes.Count())
        return nullptr;
    return r.prototypes.Get(static_cast<uint64_t>(index));
}

int Filter::GetDefaultMethodIndex()
{
    const int count = GetMethodCount();
    // Codes are tried in order, and for each code the last prototype with that code wins. Index 0
    // is the fallback when nothing matches, including when no method is registered, in which case
    // CreateMethod then returns null.
    for (uint32_t code : kDefaultMethodCodes) {
        for (int i = count - 1; i >= 0; --i) {
            if (GetMethod(i)->GetCode() == code)
                return i;
        }
    }
    return 0;
}

Filter* Filter::CreateMethod(int index)
{
    // An index of -1 asks for the default method.
    if (index == -1)
        index = GetDefaultMethodIndex();
    const Filter* prototype = GetMethod(index);
    if (!prototype)
        return nullptr;
    Filter* method = prototype->Clone();
    method->ApplyDefaultPreset();
    return method;
}

void Filter::SaveDefaultPresets()
{
    std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
    if (!store)
        return;
    for (int i = 0; i < GetMethodCount(); ++i) {
        const Filter* method = GetMethod(i);
        store->SetPath("/Resize Methods/" + method->GetKey());
        const wxString name = method->GetDefaultPresetName();
        // An empty name removes any stored DefaultPreset instead of writing an empty entry.
        if (!name.empty())
            store->Write("DefaultPreset", name);
        else if (store->HasEntry("DefaultPreset"))
            store->DeleteEntry("DefaultPreset");
    }
    store->SetPath("/");
}

void Filter::UnregisterAll()
{
    MethodRegistry& r = Registry();
    // Preset lists are emptied and removed from the end, and the rows list at the same index goes
    // with each one. Anything still left in rows is cleared afterwards.
    while (r.presets.Count() > 0) {
        const uint64_t last = r.presets.Count() - 1;
        r.presets.Get(last)->DeleteAll();
        r.presets.DeleteAt(last);
        if (last < r.rows.Count())
            r.rows.DeleteAt(last);
    }
    r.rows.DeleteAll();
    r.prototypes.DeleteAll();
    r.defaultPresetNames.Clear();
    delete r.previewCache;
    r.previewCache = nullptr;
}

PreviewCache* Filter::GetPreviewCache()
{
    return Registry().previewCache;
}

void LoadDisabledPresets(Filter* method, wxConfigBase* store)
{
    store->SetPath("/Resize Methods/" + method->GetKey());
    wxString text;
    if (store->Read("DisabledPresets", &text) && !text.empty()) {
        // The value is a "|"-separated list of preset names. Each name that is found clears that
        // preset's enabled flag, and unknown names are skipped.
        for (const wxString& name : wxSplit(text, '|', '\0')) {
            if (txMethodPreset* preset = method->FindPreset(name, false))
                preset->SetFlags(preset->GetFlags() & ~PRESET_ENABLED);
        }
    }
    store->SetPath("/");
}

void ReloadDisabledPresetsForAllMethods()
{
    std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
    if (!store)
        return;
    for (int i = 0; i < Filter::GetMethodCount(); ++i)
        LoadDisabledPresets(Filter::GetMethod(i), store.get());
}
