// Parameter declarations and the packed value block of FilterParams.

#include "gfxlib/filterparams.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>

#include "basalt/prng.h"
#include "gfxlib/filterdescriptor.h"
#include "valueblock.h"

namespace gfx {

using basalt::Point;
using basalt::string;
using basalt::Strings;

namespace {

// Each word's position in this array is the type code that AddDeclaration stores, and the switches
// below compare against those codes, so reordering the words changes both which type a declaration
// gets and which types count as int-like.
constexpr const char* kTypeWords[] = {"int",   "pct",  "bool", "seed", "angle",       "opt",       "color",
                                      "double", "pos", "font", "text", "aspectratio", "histogram", "gui_label"};
constexpr int32_t kMiddle = 0x8000;

// Int-like types are the contiguous range from ParamInt to ParamColor. Each of them stores one
// 4-byte int in the value block, and GetInt reads all of them.
bool IsIntLike(int type)
{
    return type >= ParamInt && type <= ParamColor;
}

// The process-wide generator behind fresh seeds.
uint32_t NextProcessRandom()
{
    // The function-local statics are built once, on first call. The generator is seeded from
    // random_device mixed with the steady clock, and the mutex serialises Next so concurrent
    // Define calls cannot interleave generator steps.
    static std::mutex mutex;
    static basalt::Prng generator([] {
        std::random_device device;
        const auto ticks = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return device() ^ ticks;
    }());
    std::lock_guard<std::mutex> lock(mutex);
    return generator.Next();
}

// Truncation toward zero that stays defined for values outside int32.
int32_t TruncateToInt(double v)
{
    // NaN maps to 0. Out-of-range values saturate before the cast, because converting a double
    // outside int32 range is undefined. For example, 3e9 gives INT32_MAX.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

Point ParsePosition(const char* text)
{
    // Accepts "x|y" or a single number. For a single number the x value is used for both
    // coordinates, so "100" gives (100,100) and "100|40" gives (100,40).
    const char* bar = text ? std::strchr(text, '|') : nullptr;
    const int32_t x = ParseDescriptorInt(text);
    return Point(x, bar ? ParseDescriptorInt(bar + 1) : x);
}

FilterAspectRatio ParseAspectRatio(const char* text)
{
    FilterAspectRatio result;
    Strings parts;
    parts.Split(text, "|");
    // An empty or missing ratio part leaves the default-constructed ratio in place.
    if (parts.Count() > 0 && !parts[0].IsEmpty())
        result.ratio = ParseDescriptorDouble(parts[0]);
    if (parts.Count() > 1) {
        const char c = parts[1][0];
        // Only the first letter of the second part matters, and case is ignored: p gives 1, l
        // gives 2, and anything else gives 0. For example, "1.0|A" gives ratio 1.0 and orientation
        // 0.
        result.orientation = (c == 'p' || c == 'P') ? 1 : (c == 'l' || c == 'L') ? 2 : 0;
    }
    return result;
}

}  // namespace

FilterParams::FilterParams(const char* declarations)
{
    Define(declarations);
}

FilterParams::~FilterParams()
{
    Clear();
}

void FilterParams::Clear()
{
    m_names.Clear();
    m_types.clear();
    m_propertyKeys.DeleteAll();
    m_propertyValues.DeleteAll();
}

void FilterParams::Define(const char* declarations)
{
    // Clearing first means a second Define replaces the parameters instead of appending to them.
    // WriteDefaults must come after Declare because it reads the "def" and other properties that
    // Declare attaches.
    Clear();
    m_declarations = declarations;
    Declare(m_declarations);
    WriteDefaults();
}

void FilterParams::Declare(const char* declarations)
{
    Strings segments;
    segments.Split(declarations, ";");
    segments.Trim();
    for (size_t s = 0; s < segments.Count(); ++s) {
        const string& segment = segments[s];
        // The first space or '=' decides the segment's kind. For "int radius" the space comes
        // first, making a declaration. For "def=5" the '=' comes first, making a property of the
        // latest declaration. So "int radius; def=5; max=20" declares radius with two properties.
        // Both the type word and the property key are lowercased, but the name keeps its case.
        const char* mark = std::strpbrk(segment.c_str(), " =");
        if (!mark)
            continue;
        const int at = static_cast<int>(mark - segment.c_str());
        const string leading = segment.Left(at).Lower();
        const string rest = segment.Tail(at + 1).TrimLeft();
        if (*mark == ' ')
            AddDeclaration(leading, rest);
        else
            AddProperty(leading, rest);
    }
}

void FilterParams::AddDeclaration(const string& typeWord, const string& name)
{
    int type = ParamUnknown;
    // A type word not found in the table leaves ParamUnknown. The parameter still gets a name and
    // property lists, so indices stay aligned with the declaration order.
    for (int t = 0; t < static_cast<int>(std::size(kTypeWords)); ++t) {
        if (typeWord == kTypeWords[t])
            type = t;
    }
    m_names.Add(name);
    m_types.push_back(type);
    // The key and value lists are parallel per parameter: index i in m_names, m_types,
    // m_propertyKeys and m_propertyValues refers to the same declaration.
    m_propertyKeys.Add(new Strings);
    m_propertyValues.Add(new Strings);
}

void FilterParams::AddProperty(const string& key, const string& value)
{
    // A property that appears before any declaration has no owner and is dropped.
    if (m_names.IsEmpty())
        return;
    m_propertyKeys.Get(m_propertyKeys.Count() - 1)->Add(key);
    m_propertyValues.Get(m_propertyValues.Count() - 1)->Add(value);
}

void FilterParams::WriteDefaults()
{
    detail::BlockWriter w;
    // The block starts with the declaration text and continues with each parameter's value in
    // declaration order. The byte sizes written here must match the skips in ValueOffset, or every
    // later parameter would be read at the wrong position.
    w.Text(m_declarations);
    for (int i = 0; i < GetCount(); ++i) {
        switch (m_types[i]) {
        case ParamSeed:
            // A seed ignores any "def" property and gets a fresh random value on every Define.
            w.Int(static_cast<int32_t>(NextProcessRandom()));
            break;
        case ParamDouble:
            w.Double(GetPropertyDouble(i, "def", 0.0));
            break;
        case ParamPos: {
            // Without a "def" property, both coordinates are 0x8000. GetPos scales this by the
            // width and height and a 16-bit shift, so 0x8000 with width 640 gives 320.
            const Point p = GetPropertyPos(i, "def", kMiddle, kMiddle);
            w.Int(p.x);
            w.Int(p.y);
            break;
        }
        case ParamFont:
            // The leading 1 is the flag that ValueOffset and GetFont test before they treat the
            // face text and the four following ints as present.
            w.Int(1);
            w.Text("Arial");
            w.Int(25);
            w.Int(GetPropertyInt(i, "color", 0xFFFFFF));
            w.Int(0);
            w.Int(0);
            break;
        case ParamText:
            w.Text(GetPropertyText(i, "def", "Text"));
            break;
        case ParamAspectRatio: {
            const FilterAspectRatio a = ParseAspectRatio(GetPropertyText(i, "def", "1.0|A"));
            w.Double(a.ratio);
            w.Int(a.orientation);
            break;
        }
        case ParamHistogram:
            // The first word is the same kind of presence flag, tested by GetHistogram; the three
            // words after it are the levels it returns.
            w.Int(1);
            w.Int(0);
            w.Int(128);
            w.Int(255);
            break;
        default:
            // Types outside every case and outside the int-like range, such as unknown ones, write
            // nothing, so they take no space in the block.
            if (IsIntLike(m_types[i]))
                w.Int(GetPropertyInt(i, "def", 0));
            break;
        }
    }
    const auto& bytes = w.Bytes();
    m_values.SetSize(static_cast<int>(bytes.size()));
    std::memcpy(m_values.Data(), bytes.data(), bytes.size());
}

int FilterParams::FindParam(const char* name) const
{
    for (size_t i = 0; i < m_names.Count(); ++i) {
        // Matching ignores case, and the first of several equal names wins. A null name is
        // compared as an empty string, so it finds nothing unless a parameter has an empty name.
        if (m_names[i].EqualsNoCase(name ? name : ""))
            return static_cast<int>(i);
    }
    return -1;
}

const char* FilterParams::GetName(int i) const
{
    return (i >= 0 && i < GetCount()) ? m_names[i].c_str() : "";
}

int FilterParams::GetType(int i) const
{
    return (i >= 0 && i < GetCount()) ? m_types[i] : ParamUnknown;
}

// ---- properties ----

string FilterParams::GetPropertyText(int i, const char* key, const char* fallback) const
{
    if (i < 0 || i >= GetCount())
        return string(fallback);
    const Strings& keys = *m_propertyKeys.Get(i);
    const int k = keys.Find(key, 0, false);
    // A key that is present but has an empty value counts as missing, so "def=" falls back just
    // like an absent "def".
    if (k < 0 || (*m_propertyValues.Get(i))[k].IsEmpty())
        return string(fallback);
    return (*m_propertyValues.Get(i))[k];
}

int32_t FilterParams::GetPropertyInt(int i, const char* key, int32_t fallback) const
{
    // Passing nullptr as the fallback lets the numeric getters tell a missing or empty value by
    // IsEmpty and then apply their own typed fallback.
    const string text = GetPropertyText(i, key, nullptr);
    return text.IsEmpty() ? fallback : ParseDescriptorInt(text);
}

double FilterParams::GetPropertyDouble(int i, const char* key, double fallback) const
{
    const string text = GetPropertyText(i, key, nullptr);
    return text.IsEmpty() ? fallback : ParseDescriptorDouble(text);
}

Point FilterParams::GetPropertyPos(int i, const char* key, int32_t fallbackX, int32_t fallbackY) const
{
    const string text = GetPropertyText(i, key, nullptr);
    return text.IsEmpty() ? Point(fallbackX, fallbackY) : ParsePosition(text);
}

void FilterParams::GetItems(int i, Strings& out) const
{
    const string items = GetPropertyText(i, "items", nullptr);
    out.Split(items, "|");
}

int32_t FilterParams::GetMax(int i) const
{
    // Angles default to a maximum of 360 and every other type to 100, unless a "max" property
    // overrides it.
    return GetPropertyInt(i, "max", GetType(i) == ParamAngle ? 360 : 100);
}

// ---- value block ----

int64_t FilterParams::ValueOffset(int i) const
{
    if (i < 0 || i >= GetCount())
        return -1;
    // The offset is found by walking the block from its start, so the cost grows with the
    // parameter index. A cursor that runs past the end makes the result -1.
    detail::BlockCursor c(m_values.Data(), m_values.Size());
    c.Text();
    for (int j = 0; j < i && c.Ok(); ++j) {
        switch (m_types[j]) {
        case ParamDouble:
        case ParamPos:
            c.Skip(8);
            break;
        case ParamFont:
            // A font whose flag is not 1 occupies only its 4-byte flag.
            if (c.Int() == 1) {
                c.Text();
                c.Skip(16);
            }
            break;
        case ParamText:
            c.Text();
            break;
        case ParamAspectRatio:
            // An aspect ratio takes 12 bytes, an 8-byte double plus a 4-byte orientation; a
            // histogram takes 16 bytes, its four ints.
            c.Skip(12);
            break;
        case ParamHistogram:
            c.Skip(16);
            break;
        default:
            if (IsIntLike(m_types[j]))
                c.Skip(4);
            break;
        }
    }
    return c.Ok() ? c.Position() : -1;
}

int32_t FilterParams::StoredInt(int i, int word) const
{
    const int64_t at = ValueOffset(i);
    if (at < 0)
        return 0;
    // Each word is 4 bytes after the parameter's start. A position uses word 0 for x and word 1
    // for y, and a histogram uses words 0 to 3.
    detail::BlockCursor c(m_values.Data(), m_values.Size(), at + 4 * static_cast<int64_t>(word));
    return c.Int();
}

double FilterParams::StoredDouble(int i) const
{
    const int64_t at = ValueOffset(i);
    if (at < 0)
        return 0.0;
    detail::BlockCursor c(m_values.Data(), m_values.Size(), at);
    return c.Double();
}

void FilterParams::StoreInt(int i, int32_t value)
{
    const int64_t at = ValueOffset(i);
    // Writes overwrite the value in place. Every type written this way has a fixed size, so the
    // offsets of later parameters do not move.
    if (at >= 0)
        detail::PutInt(m_values.Data(), m_values.Size(), at, value);
}

void FilterParams::StoreDouble(int i, double value)
{
    const int64_t at = ValueOffset(i);
    if (at >= 0)
        detail::PutDouble(m_values.Data(), m_values.Size(), at, value);
}

// ---- typed reads ----

int32_t FilterParams::GetInt(int i, int32_t scale) const
{
    const int type = GetType(i);
    // A double parameter is read through GetDouble with no scaling, so it is clamped to its
    // min/max before truncation.
    if (type == ParamDouble)
        return TruncateToInt(GetDouble(i, 0.0));
    if (!IsIntLike(type))
        return 0;
    // The stored value is widened to 64 bits so that the scale products below cannot overflow.
    int64_t v = StoredInt(i);
    switch (type) {
    case ParamInt:
    case ParamOpt: {
        const int64_t lo = GetPropertyInt(i, "min", 0);
        const int64_t hi = GetMax(i);
        // Clamping happens only when min does not exceed max. A declaration with min above max
        // returns the stored value unclamped.
        if (lo <= hi)
            v = v < lo ? lo : (v > hi ? hi : v);
        if (type == ParamInt && scale != 0 && lo < hi)
            v = (v - lo) * scale / (hi - lo);
        return static_cast<int32_t>(v);
    }
    case ParamPct:
        v = v < 0 ? 0 : (v > 100 ? 100 : v);
        // The percentage is clamped to 0 to 100 and then scaled. For example, 40 with scale 255
        // gives 255*40/100 = 102.
        return static_cast<int32_t>(scale != 0 ? static_cast<int64_t>(scale) * v / 100 : v);
    case ParamBool:
        return v != 0 ? 1 : 0;
    case ParamAngle:
        // The value is wrapped into 0 to 359, negatives included. For example, -30 gives ((-30 %
        // 360) + 360) % 360 = 330.
        return static_cast<int32_t>(((v % 360) + 360) % 360);
    default:  // seed, color
        return static_cast<int32_t>(v);
    }
}

double FilterParams::GetDouble(int i, double scale) const
{
    const int type = GetType(i);
    double value = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    switch (type) {
    case ParamBool:
    case ParamSeed:
    case ParamColor:
    case ParamOpt:
        // These types are returned as plain integers, with no range or scaling.
        return GetInt(i, 0);
    case ParamInt:
        value = GetInt(i, 0);
        lo = GetPropertyInt(i, "min", 0);
        hi = GetMax(i);
        break;
    case ParamPct:
        value = GetInt(i, 0);
        hi = 100.0;
        break;
    case ParamAngle:
        value = GetInt(i, 0);
        hi = 360.0;
        break;
    case ParamDouble:
        value = StoredDouble(i);
        lo = GetPropertyDouble(i, "min", 0.0);
        // Doubles default to the range 0 to 1 when no min or max property is given.
        hi = GetPropertyDouble(i, "max", 1.0);
        break;
    default:
        return 0.0;
    }
    if (hi >= lo)
        value = value < lo ? lo : (value > hi ? hi : value);
    // A scale within 1e-8 of zero means no scaling; otherwise the value is mapped onto 0 to scale.
    // For example, a double of 0.25 in 0 to 1 with scale 100 gives 25, and a percentage of 50 with
    // scale 1.0 gives 0.5.
    if (std::fabs(scale) > 1e-8 && hi > lo)
        value = scale * (value - lo) / (hi - lo);
    return value;
}

Point FilterParams::GetPos(int i, int32_t width, int32_t height) const
{
    if (i < 0 || i >= GetCount())
        return Point(0, 0);
    Point p = GetType(i) == ParamPos ? Point(StoredInt(i, 0), StoredInt(i, 1))
                                     : GetPropertyPos(i, "def", kMiddle, kMiddle);
    if (width != 0)
        p.x = static_cast<int32_t>((static_cast<int64_t>(p.x) * width) >> 16);
    if (height != 0)
        p.y = static_cast<int32_t>((static_cast<int64_t>(p.y) * height) >> 16);
    return p;
}

string FilterParams::GetText(int i) const
{
    if (GetType(i) != ParamText)
        return GetPropertyText(i, "def", "Text");
    const int64_t at = ValueOffset(i);
    // When the offset is unknown, the cursor starts past the end, so the read fails and the null
    // check below yields an empty string.
    detail::BlockCursor c(m_values.Data(), m_values.Size(), at < 0 ? m_values.Size() + 1 : at);
    const char* text = c.Text();
    return string(text ? text : "");
}

bool FilterParams::GetFont(int i, FilterFontValue& out) const
{
    // On any failure out is left untouched; it is assigned only after every field has been read
    // successfully.
    if (GetType(i) != ParamFont)
        return false;
    const int64_t at = ValueOffset(i);
    if (at < 0)
        return false;
    detail::BlockCursor c(m_values.Data(), m_values.Size(), at);
    if (c.Int() != 1)
        return false;
    const char* face = c.Text();
    FilterFontValue font;
    font.face = face;
    font.size = c.Int();
    font.color = c.Int();
    font.word1 = c.Int();
    font.word2 = c.Int();
    if (!c.Ok())
        return false;
    out = font;
    return true;
}

FilterAspectRatio FilterParams::GetAspectRatio(int i) const
{
    FilterAspectRatio result;
    if (GetType(i) != ParamAspectRatio)
        return result;
    const int64_t at = ValueOffset(i);
    if (at < 0)
        return result;
    detail::BlockCursor c(m_values.Data(), m_values.Size(), at);
    const double ratio = c.Double();
    const int32_t orientation = c.Int();
    // A short or damaged block leaves the default-constructed result instead of half-read fields.
    if (c.Ok()) {
        result.ratio = ratio;
        result.orientation = orientation;
    }
    return result;
}

bool FilterParams::GetHistogram(int i, int32_t levels[3]) const
{
    // Word 0 must be the flag value 1. The three levels follow it, and for a fresh Define they are
    // 0, 128 and 255.
    if (GetType(i) != ParamHistogram || StoredInt(i, 0) != 1)
        return false;
    for (int k = 0; k < 3; ++k)
        levels[k] = StoredInt(i, k + 1);
    return true;
}

// ---- writes ----

void FilterParams::SetInt(int i, int32_t value)
{
    const int type = GetType(i);
    // The raw value is stored without clamping, because range limits are applied when GetInt or
    // GetDouble reads it back. Text, font, position, aspect ratio and histogram parameters are not
    // changed here.
    if (IsIntLike(type))
        StoreInt(i, value);
    else if (type == ParamDouble)
        SetDouble(i, value);
}

void FilterParams::SetDouble(int i, double value)
{
    const int type = GetType(i);
    if (type == ParamDouble)
        StoreDouble(i, value);
    else if (IsIntLike(type))
        SetInt(i, TruncateToInt(value));
}

void FilterParams::SetIntByName(const char* name, int32_t value)
{
    // An unknown name gives index -1, whose type is ParamUnknown, so the write does nothing.
    SetInt(FindParam(name), value);
}

void FilterParams::SetDoubleByName(const char* name, double value)
{
    SetDouble(FindParam(name), value);
}

void FilterParams::SetBoolByName(const char* name, bool value)
{
    SetInt(FindParam(name), value ? 1 : 0);
}

int32_t FilterParams::GetIntByName(const char* name, int32_t scale) const
{
    const int i = FindParam(name);
    return i < 0 ? 0 : GetInt(i, scale);
}

double FilterParams::GetDoubleByName(const char* name, double scale) const
{
    const int i = FindParam(name);
    return i < 0 ? 0.0 : GetDouble(i, scale);
}

}  // namespace gfx
