#pragma once
// A resize method (Filter) and the process-wide registry of methods, their
// settings rows, their presets and their default presets. At start-up one
// prototype of each method is registered; jobs and runs work on copies.

#include <cstdint>

#include <wx/string.h>

#include "basalt/geometry.h"
#include "basalt/ptrlist.h"
#include "common/methodsettings.h"

namespace gfx {
class ImageAccessor;
}
class ResizeBase;
class PreviewCache;
class wxConfigBase;

// A four-character code, first character in the most significant byte.
constexpr uint32_t MethodCode(const char (&c)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(c[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(c[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(c[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(c[3]));
}

class Filter : public txMethodSettings {
public:
    Filter() = default;
    ~Filter() override = default;

    // Appends the method's rows (AddSettingRow) and its built-in presets
    // (NewBuiltInPreset, filled, then AddPreset).
    virtual void InitSettingsAndPresets() = 0;
    virtual uint32_t GetCode() const = 0;
    // Progress of the running resample, 0..1.
    virtual float GetProgress() const = 0;
    // Part of the output that is already final; GetProgress unless the
    // method knows better.
    virtual float GetCompletedPart() const { return GetProgress(); }
    // A new method of the same kind and method id, without values.
    virtual Filter* Clone() const;
    virtual Filter* NewInstance() const = 0;
    virtual void Resample(gfx::ImageAccessor* source, const basalt::RectF& sourceRect,
                          gfx::ImageAccessor* destination, const basalt::Rect& destRect,
                          ResizeBase* run, bool useCache, int32_t cacheKey) = 0;
    virtual wxString GetDisplayName() const = 0;
    virtual wxString GetKey() const = 0;
    // Appends a copy of every value to target and gives it this method id.
    virtual void CopyValuesTo(txMethodSettings* target) const;

    // Clone with equal values; the caller owns it.
    Filter* CloneWithSettings() const;
    // Resamples for a run: through the preview cache when the run uses it,
    // keyed by the job's preview checksum of the two rectangles and the
    // run's output region. Defined with the resize runs, which know the
    // run's job.
    void Run(gfx::ImageAccessor* source, const basalt::RectF& sourceRect,
             gfx::ImageAccessor* destination, const basalt::Rect& destRect, ResizeBase* run);
    // The part of the destination rectangle the next resample computes, in
    // destination pixels; an empty one means all of it. Everything that
    // depends on a pixel's place (kernel phases, grain, generated detail,
    // tiles) keeps following the whole rectangle, so a region equals the
    // same pixels of the whole output.
    void SetOutputRegion(const basalt::Rect& region) { m_outputRegion = region; }
    // The region within destRect; destRect itself without one.
    basalt::Rect GetOutputRegion(const basalt::Rect& destRect) const;

    // The method's part of a job command line: -m key -s "settings".
    wxString ToCommandLine() const;

    // Presets of this method (shared by the prototype and its copies).
    // index -1 appends.
    void AddPreset(txMethodPreset* preset, int index = -1);
    // A user's preset: made user-made and not translated, placed just before
    // "Custom-made", which stays last.
    void AddCustomPreset(txMethodPreset* preset);
    void GetEnabledPresets(basalt::DynList<txMethodPreset>& list) const;
    void GetAllPresets(basalt::DynList<txMethodPreset>& list) const;
    void GetBuiltInPresets(basalt::DynList<txMethodPreset>& list) const;
    // The first preset whose stored name (or, with byDisplayName, display
    // name) is name; nullptr when none.
    txMethodPreset* FindPreset(const wxString& name, bool byDisplayName) const;
    txMethodPreset* FindEnabledPreset(const wxString& name, bool byDisplayName) const;
    txMethodPreset* GetPresetAt(int index) const;

    // The default preset: the enabled preset named by the default-preset
    // name, else the first enabled one.
    txMethodPreset* GetDefaultPreset() const;
    // Appends a copy of the default preset's values to this method's values.
    void ApplyDefaultPreset();
    wxString GetDefaultPresetName() const;
    void SetDefaultPresetName(const wxString& name);

    // Writes a user's preset to the settings store.
    void SaveCustomPreset(const txMethodPreset* preset) const;
    // Deletes the stored group of the user-made preset at index (among all
    // presets); false for built-in presets and indexes out of range.
    bool DeleteCustomPresetConfig(int index) const;
    // DeleteCustomPresetConfig, and on success drops the preset.
    void DeleteCustomPreset(int index);

    // Registry. Register returns the method's 1-based position; a store
    // given loads the default-preset name and the user's presets.
    static int Register(Filter* prototype, wxConfigBase* store);
    static int GetMethodCount();
    static Filter* GetMethod(int index);
    static int GetDefaultMethodIndex();
    // A working copy with the default preset applied; -1 is the default
    // method. The caller owns it.
    static Filter* CreateMethod(int index);
    static void SaveDefaultPresets();
    static void UnregisterAll();
    // The process's preview cache; nullptr before the first registration.
    static PreviewCache* GetPreviewCache();

    // The rows of the method with that id (nullptr for an unknown id).
    static const basalt::DynList<FilterSettingInfo>* GetSettingRows(int64_t methodId);
    static basalt::DynList<txMethodPreset>* GetPresetList(int64_t methodId);

    // For InitSettingsAndPresets: appends a row to this method's rows.
    void AddSettingRow(const FilterSettingInfo* row);
    // A new built-in preset of this method: enabled, translated, one value
    // per row, each on with value 0.
    txMethodPreset* NewBuiltInPreset(const char* name) const;

private:
    void LoadConfig(wxConfigBase* store);

    basalt::Rect m_outputRegion{0, 0, 0, 0};
};

// Creates and registers the twelve methods, in registry order.
void CreateResizeMethods(wxConfigBase* store);
// Reads which built-in presets the user disabled, for every method.
void ReloadDisabledPresetsForAllMethods();
void LoadDisabledPresets(Filter* method, wxConfigBase* store);

// User-typed preset names as settings-store group names: "%", "/" and names
// made only of dots are escaped, so a name can never address another group.
wxString PresetNameToGroup(const wxString& name);
wxString GroupToPresetName(const wxString& group);
