// The text form of parameter values: name=value lines.

#include <cstring>

#include "gfxlib/filterparams.h"

namespace gfx {

using basalt::string;
using basalt::Strings;

namespace {

// Casting to uint32_t first writes a negative value's bit pattern in hex after the "#" prefix,
// instead of a signed number.
string Hex(int32_t v)
{
    return string("#") + string::FormatHex(static_cast<uint32_t>(v), true);
}

string DoubleText(double v)
{
    return string::FormatDouble(v, ".0.7");
}

}  // namespace

// Null reads as empty. A newline becomes the two characters backslash and n, and each of = ; | and
// backslash gets a backslash before it, so "a=b|c" comes out as "a\=b\|c"; this keeps a value from
// splitting the name=value line or the |-separated fields written below.
string EscapeParamText(const char* text)
{
    string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\n') {
            out.Append("\\n");
            continue;
        }
        if (*p == '=' || *p == ';' || *p == '|' || *p == '\\')
            out.Append('\\');
        out.Append(*p);
    }
    return out;
}

string FilterParams::GetValueText(int i) const
{
    switch (GetType(i)) {
    case ParamInt:
    case ParamPct:
    case ParamBool:
    case ParamSeed:
    case ParamAngle:
        return string(GetInt(i, 0));
    // Writes the selected item's text, not its index.
    case ParamOpt: {
        Strings items;
        GetItems(i, items);
        const int32_t index = GetInt(i, 0);
        // An index naming no item gives the empty text.
        return (index >= 0 && static_cast<size_t>(index) < items.Count()) ? EscapeParamText(items[index]) : string();
    }
    case ParamColor:
        return Hex(GetInt(i, 0));
    case ParamDouble:
        return DoubleText(GetDouble(i, 0.0));
    case ParamPos: {
        const basalt::Point p = GetPos(i, 0, 0);
        return string(p.x) + "|" + p.y;
    }
    case ParamFont: {
        FilterFontValue font;
        if (!GetFont(i, font))
            return string();
        // The face is written as it stands, and the colour and both words as "#" hex.
        return string("FONTv1|") + font.face + "|" + font.size + "|" + Hex(font.color) + "|" + Hex(font.word1) +
               "|" + Hex(font.word2);
    }
    case ParamText:
        return EscapeParamText(GetText(i));
    case ParamAspectRatio: {
        const FilterAspectRatio a = GetAspectRatio(i);
        static const char kLetters[] = {'A', 'P', 'L'};
        string text = DoubleText(a.ratio) + "|";
        text.Append(a.orientation >= 0 && a.orientation <= 2 ? kLetters[a.orientation] : 'A');
        // The whole text is escaped, so the separator after the ratio is stored as "\|".
        return EscapeParamText(text);
    }
    case ParamHistogram: {
        int32_t levels[3] = {0, 0, 0};
        GetHistogram(i, levels);
        return string("1|") + levels[0] + "|" + levels[1] + "|" + levels[2];
    }
    default:
        return string();
    }
}

// Label parameters never produce a line. Lines are joined with "\n" with no trailing newline, so
// when no parameter matches the result is the empty text.
string FilterParams::ToText(const char* names) const
{
    // A null or empty list writes every parameter.
    const bool filtered = names && *names;
    Strings wanted;
    if (filtered)
        wanted.Split(names, "|");
    Strings lines;
    for (int i = 0; i < GetCount(); ++i) {
        if (GetType(i) == ParamGuiLabel)
            continue;
        if (filtered && wanted.Find(GetName(i), 0, false) < 0)
            continue;
        lines.Add(EscapeParamText(GetName(i)) + "=" + GetValueText(i));
    }
    return lines.Join("\n");
}

}  // namespace gfx
