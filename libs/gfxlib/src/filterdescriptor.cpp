// Parsing of filter descriptor texts into FilterDefinition.

#include "gfxlib/filterdescriptor.h"

#include <cstdint>
#include <cstring>

#include "basalt/memory.h"

namespace gfx {

using basalt::PixelFormat;
using basalt::string;
using basalt::Strings;

// These names fill %TEXTURES in parameter texts, and the useres_textures flag adds each as a
// resource path under textures\.
const char* const kTextureNames[kTextureCount] = {"Canvas 1",    "Canvas 2",    "Canvas 3",
                                                  "Cracks",      "Crosshatch",  "Sandstone 1",
                                                  "Sandstone 2", "Stitching 1", "Stitching 2"};

// These names fill %BLENDMODES in parameter texts.
const char* const kBlendModeNames[kBlendModeCount] = {
    "Normal",   "Darken",     "Lighten",   "Add",     "Subtract",   "Multiply",
    "Screen",   "Exclusion",  "Difference", "Negative", "Color Dodge", "Color Burn",
    "Overlay",  "Soft Light", "Medium Light", "Hard Light", "Gamma"};

namespace {

// Field separator between descriptor entries; kValueMark separates a key from its value inside a
// field.
constexpr char kFieldMark = '\x01';
constexpr char kValueMark = '\x02';
// Little CMS TYPE_Lab_8 and TYPE_Lab_16.
constexpr uint32_t kLab8Type = 0xA0019;
constexpr uint32_t kLab16Type = 0xA001A;

// Joins with '|' between names only, so {"A", "B"} gives "A|B" and a count of zero gives an empty
// string.
string JoinNames(const char* const* names, int count)
{
    string out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out.Append('|');
        out.Append(names[i]);
    }
    return out;
}

// Input names are 1-based: InputName(1) is "Input 1".
string InputName(int n)
{
    return string("Input ") + n;
}

// Pixel format of a colour model at a channel depth; none for names outside
// the table.
PixelFormat FormatFor(const string& model, const string& depth)
{
    struct Row {
        const char* model;
        int id8;
        int id16;
    };
    // The numeric ids are passed to PixelFormat unchanged, the first for 8-bit and the second for
    // 16-bit channels.
    static const Row kRows[] = {{"GRAY", 10, 11}, {"AGRAY", 12, 13}, {"RGB", 20, 25},
                                {"BGR", 19, 24},  {"ARGB", 22, 27},  {"CMYK", 23, 28}};
    // The depth must be exactly "8" or "16"; anything else gives a default PixelFormat.
    const bool is8 = depth == "8";
    const bool is16 = depth == "16";
    if (!is8 && !is16)
        return PixelFormat();
    if (model == "LAB")
        return PixelFormat::FromLcmsType(is8 ? kLab8Type : kLab16Type);
    for (const Row& row : kRows) {
        if (model == row.model)
            return PixelFormat(is8 ? row.id8 : row.id16);
    }
    return PixelFormat();
}

}  // namespace

// A null or empty descriptor still gives a definition with one input, one output and, through
// Complete, ARGB at 8 bits.
FilterDefinition::FilterDefinition(const char* descriptor)
{
    const char* p = descriptor ? descriptor : "";
    while (*p) {
        const char* end = std::strchr(p, kFieldMark);
        if (!end)
            end = p + std::strlen(p);
        ParseField(p, end);
        // Steps past the mark; adjacent marks make empty fields, which ParseField drops.
        p = *end ? end + 1 : end;
    }
    // The default single input is added only if neither input_num nor input_names appeared.
    if (!m_inputsDeclared)
        m_inputNames.Add(InputName(1));
    m_outputNames.Add("Output 1");
    Complete();
}

FilterDefinition::~FilterDefinition()
{
    delete[] m_formats;
}

// A field with a key and a value is applied as a setting, a lone word as a flag, and any other
// piece count is ignored. Keys and flags are lowered, values kept as written.
void FilterDefinition::ParseField(const char* begin, const char* end)
{
    Strings pieces;
    const char separator[2] = {kValueMark, 0};
    pieces.Split(string(begin, static_cast<size_t>(end - begin)), separator);
    pieces.Trim();
    pieces.RemoveEmpty();
    if (pieces.Count() == 2)
        ApplyKeyed(pieces[0].Lower(), pieces[1]);
    else if (pieces.Count() == 1)
        ApplyFlag(pieces[0].Lower());
}

// n is 0-based and looked up as the name "Input n + 1"; INT32_MAX is refused because n + 1 would
// overflow. Names set by input_names match only if they have that form.
int FilterDefinition::InputIndexOfNumber(int n) const
{
    if (n == INT32_MAX)
        return -1;
    return m_inputNames.Find(InputName(n + 1));
}

void FilterDefinition::ApplyKeyed(const string& key, const string& value)
{
    // Unknown keys are ignored.
    if (key == "id") {
        m_id = ParseDescriptorInt(value);
    } else if (key == "name") {
        m_name = value;
    } else if (key == "params") {
        const string textures = JoinNames(kTextureNames, kTextureCount);
        const string blends = JoinNames(kBlendModeNames, kBlendModeCount);
        m_paramsText = value.Replace("%TEXTURES", textures).Replace("%BLENDMODES", blends);
    } else if (key == "input_num") {
        m_inputsDeclared = true;
        const int32_t n = ParseDescriptorInt(value);
        // A count of zero or below adds no inputs, but still counts as declared.
        for (int32_t i = 1; i <= n; ++i)
            m_inputNames.Add(InputName(i));
    } else if (key == "input_names") {
        m_inputsDeclared = true;
        m_inputNames.Split(value, "|");
    } else if (key == "precopy_nr") {
        // The lookup uses the input names parsed so far, so precopy and unique fields must come
        // after the input fields in the text.
        m_precopyInput = InputIndexOfNumber(ParseDescriptorInt(value));
    } else if (key == "precopy_name") {
        m_precopyInput = m_inputNames.Find(value);
    } else if (key == "unique_nrs" || key == "unique_names") {
        Strings items;
        items.Split(value, "|");
        for (size_t i = 0; i < items.Count(); ++i) {
            // A number or name that matches no input gives a negative index and marks nothing.
            const int index = key == "unique_nrs" ? InputIndexOfNumber(ParseDescriptorInt(items[i]))
                                                  : m_inputNames.Find(items[i]);
            // The mask has 32 bits; later inputs cannot be marked.
            if (index >= 0 && index < 32)
                m_uniqueInputs |= static_cast<int32_t>(1u << index);
        }
    } else if (key == "useresimg") {
        m_resourceImages.Split(value, "|");
    } else if (key == "colormodels") {
        m_colorModels.Split(value, "|");
    } else if (key == "bitsperchannel") {
        m_channelDepths.Split(value, "|");
    }
}

// Applies a lone word: allunique marks every input, useres_textures adds all texture paths, a word
// from the table sets its flag bit, and any other word is ignored.
void FilterDefinition::ApplyFlag(const string& flag)
{
    struct FlagBit {
        const char* word;
        int32_t bit;
    };
    static const FlagBit kFlags[] = {{"animated", FilterFlagAnimated},
                                     {"masking", FilterFlagMasking},
                                     {"colors_only", FilterFlagColorsOnly},
                                     {"nothreading", FilterFlagNoThreading},
                                     {"noblockpartition", FilterFlagNoBlockPartition},
                                     {"overpartition", FilterFlagOverPartition},
                                     {"custompartition", FilterFlagCustomPartition}};
    if (flag == "allunique") {
        // All 32 bits set marks every input, however many there are.
        m_uniqueInputs = -1;
        return;
    }
    if (flag == "useres_textures") {
        for (const char* texture : kTextureNames)
            m_resourceImages.Add(string("textures\\") + texture);
        return;
    }
    for (const FlagBit& f : kFlags) {
        if (flag == f.word)
            m_flags |= f.bit;
    }
}

// Runs once after all fields, so defaults apply only where the descriptor named no model or depth.
void FilterDefinition::Complete()
{
    if (m_channelDepths.IsEmpty())
        m_channelDepths.Add("8");
    if (m_colorModels.IsEmpty())
        m_colorModels.Add("ARGB");
    BuildFormatTable();
}

// Lays out one format per model and depth pair with depths varying fastest: models RGB|CMYK and
// depths 8|16 give RGB 8, RGB 16, CMYK 8, CMYK 16, then the extra entry from FromLcmsType(0).
// Unknown names still take their slot, as a default PixelFormat.
void FilterDefinition::BuildFormatTable()
{
    const size_t depths = m_channelDepths.Count();
    const size_t models = m_colorModels.Count();
    m_formatCount = static_cast<int>(depths * models + 1);
    // The array is freed with delete[] in the destructor.
    m_formats = new PixelFormat[m_formatCount];
    for (size_t m = 0; m < models; ++m) {
        for (size_t d = 0; d < depths; ++d)
            m_formats[d + m * depths] = FormatFor(m_colorModels[m], m_channelDepths[d]);
    }
    m_formats[m_formatCount - 1] = PixelFormat::FromLcmsType(0);
}

}  // namespace gfx
