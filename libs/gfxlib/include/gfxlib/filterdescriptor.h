#pragma once
// A filter descriptor is one text constant: fields introduced by 0x01, key
// and value separated by 0x02. FilterDefinition is its parsed form.

#include <cstdint>

#include "basalt/pixelformat.h"
#include "basalt/strings.h"

namespace gfx {

// Flag bits of FilterDefinition::m_flags.
enum FilterFlags : int32_t {
    FilterFlagAnimated = 0x1,
    FilterFlagMasking = 0x2,
    FilterFlagColorsOnly = 0x4,
    FilterFlagNoThreading = 0x8,        // always one thread
    FilterFlagNoBlockPartition = 0x10,
    FilterFlagOverPartition = 0x20,     // may be split into blocks
    FilterFlagCustomPartition = 0x40    // split by the partitioner registered for the id
};

constexpr int kTextureCount = 9;
constexpr int kBlendModeCount = 17;
// "Canvas 1" ... "Stitching 2", in their fixed order.
extern const char* const kTextureNames[kTextureCount];
// "Normal" ... "Gamma", in their fixed order.
extern const char* const kBlendModeNames[kBlendModeCount];

class FilterDefinition {
public:
    explicit FilterDefinition(const char* descriptor);
    ~FilterDefinition();
    FilterDefinition(const FilterDefinition&) = delete;
    FilterDefinition& operator=(const FilterDefinition&) = delete;

    int32_t GetId() const { return m_id; }
    const basalt::string& GetName() const { return m_name; }
    const basalt::string& GetParamsText() const { return m_paramsText; }
    const basalt::Strings& GetInputNames() const { return m_inputNames; }
    const basalt::Strings& GetOutputNames() const { return m_outputNames; }
    int GetInputCount() const { return static_cast<int>(m_inputNames.Count()); }
    int32_t GetFlags() const { return m_flags; }
    bool HasFlag(int32_t flag) const { return (m_flags & flag) != 0; }
    // (depths x models) + 1 entries; entry d + m x depths is model m at
    // depth d; the last entry is the end marker (custom, no type word).
    const basalt::PixelFormat* GetFormats() const { return m_formats; }
    int GetFormatCount() const { return m_formatCount; }

    int32_t m_id = 0;
    basalt::string m_name;
    basalt::string m_paramsText;
    basalt::Strings m_inputNames;
    basalt::Strings m_outputNames;
    basalt::Strings m_resourceImages;
    basalt::Strings m_channelDepths;
    basalt::Strings m_colorModels;
    int32_t m_precopyInput = -1;
    int32_t m_uniqueInputs = 0;  // bit i = input i
    int32_t m_flags = 0;
    basalt::PixelFormat* m_formats = nullptr;
    int m_formatCount = 0;

private:
    bool m_inputsDeclared = false;  // an input_num or input_names field was met

    void ParseField(const char* begin, const char* end);
    void ApplyKeyed(const basalt::string& key, const basalt::string& value);
    void ApplyFlag(const basalt::string& flag);
    int InputIndexOfNumber(int n) const;
    void Complete();
    void BuildFormatTable();
};

// The integer value syntax of descriptors and parameter values: "true"/"yes"
// give 1, "false"/"no" 0, "#" and "0x" switch to hexadecimal, a leading "-"
// negates; the first character that does not fit ends the number.
int32_t ParseDescriptorInt(const char* text);
// The double syntax: leading blanks skipped, one sign anywhere, "." or ","
// as the decimal separator.
double ParseDescriptorDouble(const char* text);

}  // namespace gfx
