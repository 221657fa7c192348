/*
 * Stores a resize method's setting values as a list of owned txMethodSettingValue entries, each
 * pointing at a row description. It converts them to and from short or long command-line text.
 * Rows are found by index in the method's registered row list, falling back to a value's own row,
 * and key lookups scan those rows. A value has a state and a number; switches use state 0 to mean
 * the switch was given. Presets hold one value per registered row.
 */
#include "common/methodsettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <wx/cmdline.h>

#include "basalt/hash.h"
#include "basalt/translate.h"
#include "common/filter.h"
#include "common/quietcmdline.h"
#include "basalt/sizeunits.h"

namespace {

bool KeyEquals(const wchar_t* a, const wchar_t* b)
{
    // A null key on either side never matches.
    return a && b && std::wcscmp(a, b) == 0;
}

bool HasKey(const wchar_t* key)
{
    return key && *key;
}

uint32_t RotateLeft(uint32_t x, unsigned bits)
{
    // Called only with 11 here; bits must stay between 1 and 31, since a shift by 32 is undefined.
    return (x << bits) | (x >> (32 - bits));
}

} // namespace

// --- txMethodSettingValue ---

void txMethodSettingValue::Set(int state, float value)
{
    m_state = state;
    m_value = value;
    OnChanged();
}

bool txMethodSettingValue::Equals(const txMethodSettingValue& other) const
{
    // Two values both in state 0 are equal whatever their numbers; otherwise state and number must
    // both match exactly.
    if (m_state == 0 && other.m_state == 0)
        return true;
    return m_state == other.m_state && m_value == other.m_value;
}

// --- txMethodSettings ---

txMethodSettings::~txMethodSettings()
{
    // The values are owned by the list and deleted with it.
    m_values.DeleteAll();
}

int txMethodSettings::GetSettingCount() const
{
    const basalt::DynList<FilterSettingInfo>* rows = Filter::GetSettingRows(m_methodId);
    return rows ? static_cast<int>(rows->Count()) : 0;
}

int txMethodSettings::GetPresetCount() const
{
    const basalt::DynList<txMethodPreset>* presets = Filter::GetPresetList(m_methodId);
    return presets ? static_cast<int>(presets->Count()) : 0;
}

const FilterSettingInfo* txMethodSettings::GetSettingInfo(int index) const
{
    const basalt::DynList<FilterSettingInfo>* rows = Filter::GetSettingRows(m_methodId);
    // A registered method's row list is used first; for an unregistered method, the value at that
    // index supplies its own row.
    if (rows && index >= 0 && static_cast<uint64_t>(index) < rows->Count())
        return rows->Get(static_cast<uint64_t>(index));
    // A value list of a method that is not registered describes itself.
    if (txMethodSettingValue* value = GetValueAt(index))
        return value->GetRow();
    return nullptr;
}

txMethodSettingValue* txMethodSettings::GetValueAt(int index) const
{
    if (index < 0 || static_cast<uint64_t>(index) >= m_values.Count())
        return nullptr;
    return m_values.Get(static_cast<uint64_t>(index));
}

int txMethodSettings::GetSettingState(int index) const
{
    const txMethodSettingValue* value = GetValueAt(index);
    return value ? value->GetState() : 0;
}

float txMethodSettings::GetSettingValue(int index) const
{
    const txMethodSettingValue* value = GetValueAt(index);
    return value ? value->GetValue() : 0.0f;
}

float txMethodSettings::SetValue(int index, float value)
{
    // An out-of-range index changes nothing; the given value is returned either way.
    if (txMethodSettingValue* v = GetValueAt(index))
        v->SetValueOnly(value);
    return value;
}

void txMethodSettings::SetState(int index, int state)
{
    // Goes through Set with the current number, so OnChanged runs as with any full change.
    if (txMethodSettingValue* v = GetValueAt(index))
        v->Set(state, v->GetValue());
}

void txMethodSettings::SetSettingValue(int index, const txMethodSettingValue& value)
{
    if (txMethodSettingValue* v = GetValueAt(index))
        v->Set(value.GetState(), value.GetValue());
}

bool txMethodSettings::IsOn(int index) const
{
    const txMethodSettingValue* v = GetValueAt(index);
    // On means a nonzero state and a number whose integer part is 1; e.g. 1.7 is on, while 2.0 and
    // 0.9 are off.
    return v && v->GetState() != 0 && std::trunc(v->GetValue()) == 1.0f;
}

int txMethodSettings::FindRowByKey(const wchar_t* shortKey) const
{
    // Returns the first index whose row's short key equals shortKey, or -1; a null key finds
    // nothing.
    const int count = GetValueCount();
    for (int i = 0; i < count; ++i) {
        const FilterSettingInfo* row = GetSettingInfo(i);
        if (row && KeyEquals(row->shortKey, shortKey))
            return i;
    }
    return -1;
}

bool txMethodSettings::IsOnByKey(const wchar_t* shortKey) const
{
    const int index = FindRowByKey(shortKey);
    return index >= 0 && IsOn(index);
}

float txMethodSettings::GetValueByKey(const wchar_t* shortKey) const
{
    const int index = FindRowByKey(shortKey);
    return index >= 0 ? GetSettingValue(index) : 0.0f;
}

void txMethodSettings::AppendCopiesOf(const txMethodSettings& other)
{
    // Appends new values copying the other list's rows, states and numbers, so both lists own
    // separate entries.
    for (uint64_t i = 0; i < other.m_values.Count(); ++i) {
        const txMethodSettingValue* v = other.m_values.Get(i);
        m_values.Add(new txMethodSettingValue(v->GetRow(), v->GetState(), v->GetValue()));
    }
}

bool txMethodSettings::EqualValues(const txMethodSettings& other) const
{
    // Equal only with the same count and each pair equal in order, per
    // txMethodSettingValue::Equals.
    if (other.m_values.Count() != m_values.Count())
        return false;
    for (uint64_t i = 0; i < m_values.Count(); ++i) {
        if (!m_values.Get(i)->Equals(*other.m_values.Get(i)))
            return false;
    }
    return true;
}

// The short form writes -key value and the long form --key=value. Parameters get up to four
// decimals, on/off rows get 1 or 0, and switches are written only when not on. E.g. an on/off row
// that is on gives -k 1 short or --name=1 long.
wxString txMethodSettings::FormatCommandLine(bool longForm) const
{
    wxString text;
    const int count = GetValueCount();
    for (int i = 0; i < count; ++i) {
        const FilterSettingInfo* row = GetSettingInfo(i);
        if (!row)
            continue;
        const wxString key(longForm ? row->longKey : row->shortKey);
        switch (row->kind) {
        case FSI_PARAMETER:
            text << (longForm ? "--" : "-") << key << (longForm ? "=" : " ")
                 << FormatNumberC(0, 0, 4, GetSettingValue(i)) << " ";
            break;
        case FSI_ON_OFF:
            text << (longForm ? "--" : "-") << key << (longForm ? "=" : " ")
                 << (IsOn(i) ? 1 : 0) << " ";
            break;
        case FSI_SWITCH:
            if (!IsOn(i))
                text << (longForm ? "--" : "-") << key << " ";
            break;
        default:
            break;
        }
    }
    return text.Trim(true);
}

bool txMethodSettings::ParseCommandLine(const wxString& text)
{
    // Registers an option for each keyed parameter or on/off row and a switch for each keyed
    // switch row, then parses text. On a parse error nothing is changed and false is returned.
    const int count = GetValueCount();
    wxCmdLineParser parser;
    for (int i = 0; i < count; ++i) {
        const FilterSettingInfo* row = GetSettingInfo(i);
        if (!row || !HasKey(row->shortKey))
            continue;
        if (row->kind == FSI_PARAMETER || row->kind == FSI_ON_OFF)
            parser.AddOption(row->shortKey, row->longKey, "Param");
        else if (row->kind == FSI_SWITCH)
            parser.AddSwitch(row->shortKey, row->longKey, "Switch");
    }
    if (ParseQuietly(parser, text) != 0)
        return false;

    for (int i = 0; i < count; ++i) {
        const FilterSettingInfo* row = GetSettingInfo(i);
        if (!row || !HasKey(row->shortKey))
            continue;
        // A given switch gets state 0 and number 0, and its dependent rows get state 0. An absent
        // switch gets state 1 and number 1, so FormatCommandLine writes it back only when it was
        // given.
        if (row->kind == FSI_SWITCH) {
            if (parser.Found(row->shortKey)) {
                SetState(i, 0);
                const int dependents = CountDependentRows(i);
                for (int j = i + 1; j <= i + dependents; ++j)
                    SetState(j, 0);
                SetValue(i, 0.0f);
            } else {
                SetState(i, 1);
                SetValue(i, 1.0f);
            }
        } else if (row->kind == FSI_PARAMETER || row->kind == FSI_ON_OFF) {
            wxString option;
            double number = 0.0;
            // A missing or unparsable number leaves the value unchanged. Others are clamped to the
            // row's range, e.g. 12 with maximum 10 becomes 10, and on/off values become 0 or 1;
            // the state is not changed.
            if (!parser.Found(row->shortKey, &option) || !ParseNumber(option, number))
                continue;
            if (number < row->minimum)
                number = row->minimum;
            if (number > row->maximum)
                number = row->maximum;
            if (row->kind == FSI_ON_OFF)
                number = std::trunc(number) != 0.0 ? 1.0 : 0.0;
            SetValue(i, static_cast<float>(number));
        }
    }
    return true;
}

uint32_t txMethodSettings::ComputeChecksum() const
{
    // For each value in state 1, in list order, the running value is xored with the hash of its
    // number, rotated left by 11 and raised by 666. Values in other states do not affect the
    // result, and a list with none in state 1 gives 0.
    uint32_t checksum = 0;
    for (uint64_t i = 0; i < m_values.Count(); ++i) {
        const txMethodSettingValue* v = m_values.Get(i);
        if (v->GetState() != 1)
            continue;
        const float value = v->GetValue();
        const uint32_t hash = basalt::HashBytes(&value, sizeof value);
        checksum = RotateLeft(hash ^ checksum, 11) + 666;
    }
    return checksum;
}

int txMethodSettings::CountDependentRows(int index) const
{
    // For a switch or group row, counts the following rows up to the next switch, group or missing
    // row; other kinds have no dependents. E.g. a switch at 2, parameters at 3 and 4 and a group
    // at 5 give 2.
    const FilterSettingInfo* row = GetSettingInfo(index);
    if (!row || (row->kind != FSI_SWITCH && row->kind != FSI_GROUP))
        return 0;
    const int count = std::max(GetSettingCount(), GetValueCount());
    int dependents = 0;
    for (int i = index + 1; i < count; ++i) {
        const FilterSettingInfo* next = GetSettingInfo(i);
        if (!next || next->kind == FSI_SWITCH || next->kind == FSI_GROUP)
            break;
        ++dependents;
    }
    return dependents;
}

// --- txMethodPreset ---

txMethodPreset::txMethodPreset(int64_t methodId, const char* name)
    : txMethodSettings(methodId), m_name(name)
{
    // One value per registered row, each in state 1 with number 0; an unregistered method gives an
    // empty preset.
    if (const basalt::DynList<FilterSettingInfo>* rows = Filter::GetSettingRows(methodId)) {
        for (uint64_t i = 0; i < rows->Count(); ++i)
            AddValue(new txMethodSettingValue(rows->Get(i), 1, 0.0f));
    }
}

wxString txMethodPreset::GetDisplayName() const
{
    const wxString stored = GetStoredName();
    // Names flagged PRESET_TRANSLATED are translated at display time; others are shown as stored.
    if (m_flags & PRESET_TRANSLATED)
        return basalt::Translate(stored);
    return stored;
}
