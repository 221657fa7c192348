#pragma once
// The settings of a resize method: the static rows that describe them
// (FilterSettingInfo), one value per row (txMethodSettingValue), a method's
// list of values (txMethodSettings) with its text form, and named sets of
// values (txMethodPreset).

#include <cstdint>

#include <wx/string.h>

#include "basalt/ptrlist.h"
#include "basalt/strings.h"

// Kinds of a settings row.
enum : int {
    FSI_SWITCH = 0,      // on when value 1 and state on; governs the rows after it
    FSI_GROUP = 1,       // a heading; no value
    FSI_PARAMETER = 2,   // a real value within minimum .. maximum
    FSI_ON_OFF = 3       // a parameter that is 0 or 1
};

// One row of a method's settings table; rows live in constant tables.
struct FilterSettingInfo {
    int visible;             // the method panel shows rows with a non-zero value
    const char* label;       // translated by the panel
    int kind;                // FSI_...
    float minimum;
    float maximum;
    int reserved;
    const wchar_t* shortKey; // "in" in "-in 1"
    const wchar_t* longKey;  // "intensity" in "--intensity=1"
};

class txMethodSettingValue {
public:
    txMethodSettingValue(const FilterSettingInfo* row, int state, float value)
        : m_state(state), m_value(value), m_row(row) {}
    virtual ~txMethodSettingValue() = default;

    // Sets state and value, then runs the change hook.
    void Set(int state, float value);
    // Called after Set; the interface's controls override it.
    virtual void OnChanged() {}

    int GetState() const { return m_state; }
    float GetValue() const { return m_value; }
    void SetValueOnly(float value) { m_value = value; }
    void SetStateOnly(int state) { m_state = state; }
    const FilterSettingInfo* GetRow() const { return m_row; }

    // Both off (values ignored), or the same state and equal floats.
    bool Equals(const txMethodSettingValue& other) const;

private:
    int m_state;   // 0 off or not applicable, 1 on
    float m_value;
    const FilterSettingInfo* m_row;
};

class txMethodSettings {
public:
    txMethodSettings() = default;
    explicit txMethodSettings(int64_t methodId) : m_methodId(methodId) {}
    virtual ~txMethodSettings();
    txMethodSettings(const txMethodSettings&) = delete;
    txMethodSettings& operator=(const txMethodSettings&) = delete;

    int64_t GetMethodId() const { return m_methodId; }
    void SetMethodId(int64_t id) { m_methodId = id; }

    // Rows of the method (from the registry) and values held.
    int GetSettingCount() const;
    int GetValueCount() const { return static_cast<int>(m_values.Count()); }
    int GetPresetCount() const;
    // index must be valid.
    const FilterSettingInfo* GetSettingInfo(int index) const;

    // Indexes past the values are ignored by setters and read as 0.
    int GetSettingState(int index) const;
    float GetSettingValue(int index) const;
    float SetValue(int index, float value);    // no change hook
    void SetState(int index, int state);       // through Set: the hook runs
    void SetSettingValue(int index, const txMethodSettingValue& value);
    bool IsOn(int index) const;
    bool IsOnByKey(const wchar_t* shortKey) const;
    float GetValueByKey(const wchar_t* shortKey) const;
    txMethodSettingValue* GetValueAt(int index) const;

    void AddValue(txMethodSettingValue* value) { m_values.Add(value); }
    // Appends a copy of every value of other.
    void AppendCopiesOf(const txMethodSettings& other);
    void DeleteValues() { m_values.DeleteAll(); }

    bool EqualValues(const txMethodSettings& other) const;

    // "-nousm -in 1 -ra 2.5" (short form) or "--disable-unsharpmasking
    // --intensity=1 --radius=2.5" (long form).
    wxString FormatCommandLine(bool longForm) const;
    // Reads a settings text; false (and nothing changed) when the text is
    // rejected. Numbers out of a row's range are clamped.
    bool ParseCommandLine(const wxString& text);
    uint32_t ComputeChecksum() const;
    // Rows after a switch or group row up to the next one.
    int CountDependentRows(int index) const;

private:
    int FindRowByKey(const wchar_t* shortKey) const;

    int64_t m_methodId = 0;
    basalt::DynList<txMethodSettingValue> m_values;
};

// Preset flags.
enum : int {
    PRESET_USER_MADE = 1,
    PRESET_ENABLED = 2,
    PRESET_TRANSLATED = 4
};

class txMethodPreset : public txMethodSettings {
public:
    // Flags enabled and translated; one value per row of the method, each on
    // with value 0.
    txMethodPreset(int64_t methodId, const char* name);

    int GetFlags() const { return m_flags; }
    void SetFlags(int flags) { m_flags = flags; }
    bool IsUserMade() const { return (m_flags & PRESET_USER_MADE) != 0; }
    bool IsEnabled() const { return (m_flags & PRESET_ENABLED) != 0; }

    // The stored, untranslated name.
    const basalt::string& GetName() const { return m_name; }
    wxString GetStoredName() const { return wxString::FromUTF8(m_name.c_str()); }
    void SetName(const wxString& name) { m_name = name.utf8_str().data(); }
    // Translated for built-in names.
    wxString GetDisplayName() const;

private:
    int m_flags = PRESET_ENABLED | PRESET_TRANSLATED;
    basalt::string m_name;
};
