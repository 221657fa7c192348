#pragma once
// The parameters of one filter: declarations parsed from the descriptor's
// params text and a packed little-endian value block holding the current
// value of each. Reads of unknown names, bad indexes or mismatched types
// give 0 (or the stated fallback); such writes are ignored.

#include <cstdint>
#include <vector>

#include "basalt/geometry.h"
#include "basalt/memory.h"
#include "basalt/ptrlist.h"
#include "basalt/strings.h"

namespace gfx {

enum FilterParamType : int {
    ParamUnknown = -1,
    ParamInt = 0,
    ParamPct = 1,
    ParamBool = 2,
    ParamSeed = 3,
    ParamAngle = 4,
    ParamOpt = 5,
    ParamColor = 6,
    ParamDouble = 7,
    ParamPos = 8,
    ParamFont = 9,
    ParamText = 10,
    ParamAspectRatio = 11,
    ParamHistogram = 12,
    ParamGuiLabel = 13
};

struct FilterFontValue {
    basalt::string face;
    int32_t size = 0;
    int32_t color = 0;
    int32_t word1 = 0;
    int32_t word2 = 0;
};

struct FilterAspectRatio {
    int32_t orientation = 0;  // 0 "A", 1 "P", 2 "L"
    double ratio = 1.0;
};

class FilterParams {
public:
    FilterParams() = default;
    explicit FilterParams(const char* declarations);
    virtual ~FilterParams();
    FilterParams(const FilterParams&) = delete;
    FilterParams& operator=(const FilterParams&) = delete;

    // Forgets every parameter, declares them anew and fills the value block
    // with their defaults.
    void Define(const char* declarations);

    int FindParam(const char* name) const;  // ASCII case ignored; -1 when absent
    int GetCount() const { return static_cast<int>(m_names.Count()); }
    const char* GetName(int i) const;        // "" out of range
    int GetType(int i) const;                // ParamUnknown out of range
    const basalt::string& GetDeclarations() const { return m_declarations; }
    const basalt::ByteBuffer& GetValueBlock() const { return m_values; }

    // Property lookups ignore the key's case; the first occurrence counts; an
    // absent or empty property gives the fallback.
    basalt::string GetPropertyText(int i, const char* key, const char* fallback) const;
    int32_t GetPropertyInt(int i, const char* key, int32_t fallback) const;
    double GetPropertyDouble(int i, const char* key, double fallback) const;
    basalt::Point GetPropertyPos(int i, const char* key, int32_t fallbackX, int32_t fallbackY) const;
    void GetItems(int i, basalt::Strings& out) const;  // appends the "items" texts
    int32_t GetMax(int i) const;                        // "max"; 360 for angles, else 100

    int32_t GetInt(int i, int32_t scale = 0) const;
    double GetDouble(int i, double scale = 0.0) const;
    // Each coordinate x size >> 16 when that size is not 0, raw otherwise.
    basalt::Point GetPos(int i, int32_t width, int32_t height) const;
    basalt::string GetText(int i) const;
    bool GetFont(int i, FilterFontValue& out) const;  // false when i is not a font
    FilterAspectRatio GetAspectRatio(int i) const;
    bool GetHistogram(int i, int32_t levels[3]) const;  // false when nothing was filled

    void SetInt(int i, int32_t value);
    void SetDouble(int i, double value);
    void SetIntByName(const char* name, int32_t value);
    void SetDoubleByName(const char* name, double value);
    void SetBoolByName(const char* name, bool value);
    int32_t GetIntByName(const char* name, int32_t scale = 0) const;
    double GetDoubleByName(const char* name, double scale = 0.0) const;

    basalt::string GetValueText(int i) const;
    // name=value lines (gui labels left out), joined by line feeds; names
    // (bar-separated, case ignored) limits the output when given.
    basalt::string ToText(const char* names = nullptr) const;

private:
    void Clear();
    void Declare(const char* declarations);
    void AddDeclaration(const basalt::string& typeWord, const basalt::string& name);
    void AddProperty(const basalt::string& key, const basalt::string& value);
    void WriteDefaults();
    // Offset of parameter i's value in the block; -1 when it cannot be found.
    int64_t ValueOffset(int i) const;
    int32_t StoredInt(int i, int word = 0) const;
    double StoredDouble(int i) const;
    void StoreInt(int i, int32_t value);
    void StoreDouble(int i, double value);

    basalt::Strings m_names;
    std::vector<int> m_types;
    basalt::DynList<basalt::Strings> m_propertyKeys;
    basalt::DynList<basalt::Strings> m_propertyValues;
    basalt::string m_declarations;
    basalt::ByteBuffer m_values;
};

// Escapes a name or text value for the text form: line feed -> "\n", and
// "=", ";", "|" and "\" each get a backslash before them.
basalt::string EscapeParamText(const char* text);

}  // namespace gfx
