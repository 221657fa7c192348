// Number formatting, the numbered-placeholder formatter and the tokenizer of
// `string`.

#include <charconv>
#include <cmath>
#include <cstdint>

#include "basalt/memory.h"
#include "basalt/ptrlist.h"
#include "basalt/strings.h"

namespace basalt {

namespace {

using detail::FormatArg;

struct DoubleSpec {
    int signMode = 0;  // 1: '+' for values > 0; 2: '+' for values >= 0
    int width = 1;
    int minDecimals = 0;
    int maxDecimals = 5;
};

// Optional "+" or "++", then up to three one-digit fields W.A.B; any other
// byte is skipped and a third '.' ends the spec. Within a field the last
// digit counts.
DoubleSpec ParseDoubleSpec(const char* spec) {
    DoubleSpec s;
    if (!spec || !*spec)
        return s;
    const char* p = spec;
    if (p[0] == '+') {
        s.signMode = p[1] == '+' ? 2 : 1;
        p += s.signMode;
    }
    int fields[3] = {-1, -1, -1};
    int field = 0;
    for (; *p; ++p) {
        if (*p == '.') {
            if (++field == 3)
                break;
        } else if (*p >= '0' && *p <= '9') {
            fields[field] = *p - '0';
        }
    }
    if (fields[0] >= 0)
        s.width = fields[0];
    const int a = fields[1], b = fields[2];
    if (a >= 0 && b >= 0) {
        s.minDecimals = a;
        s.maxDecimals = b;
    } else if (a >= 0 || b >= 0) {
        s.maxDecimals = a >= 0 ? a : b;
    }
    if (s.maxDecimals < s.minDecimals)
        s.maxDecimals = s.minDecimals;
    return s;
}

// Conversion toward zero that saturates instead of being undefined for NaN
// or values outside the 64-bit range.
int64_t TruncateToInt64(double v) {
    if (std::isnan(v))
        return 0;
    if (v <= -9223372036854775808.0)
        return INT64_MIN;
    if (v >= 9223372036854775808.0)
        return INT64_MAX;
    return static_cast<int64_t>(v);
}

void AppendUnsigned(string& out, uint64_t magnitude) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    while (n > 0)
        out.Append(digits[--n]);
}

void AppendSigned(string& out, int64_t value) {
    if (value < 0)
        out.Append('-');
    AppendUnsigned(out, value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
}

string IntegerForm(double value, const DoubleSpec& s) {
    const int64_t rounded = TruncateToInt64(value >= 0 ? value + 0.5 : value - 0.5);
    string digits;
    AppendUnsigned(digits, rounded < 0 ? 0 - static_cast<uint64_t>(rounded) : static_cast<uint64_t>(rounded));
    string out;
    if (rounded < 0)
        out.Append('-');
    else if ((s.signMode == 1 && rounded > 0) || (s.signMode == 2))
        out.Append('+');
    for (auto n = static_cast<int>(digits.Length()); n < s.width; ++n)
        out.Append('0');
    out.Append(digits.c_str());
    return out;
}

string DecimalForm(double value, const DoubleSpec& s) {
    double v = 0;
    if (value < -1e-10)
        v = value - 1e-10;
    else if (value > 1e-10)
        v = value + 1e-10;

    // to_chars ignores the C locale, so the decimal point is always '.'. The
    // largest double has 309 integer digits; at most 9 decimals follow and at
    // most 9 padding zeros go in front, well inside the buffer.
    char buffer[400];
    const int front = 16;
    const auto result = std::to_chars(buffer + front, buffer + sizeof(buffer) - 1, v,
                                      std::chars_format::fixed, s.maxDecimals);
    if (result.ec != std::errc())
        return string();
    char* begin = buffer + front;
    char* end = result.ptr;

    const bool negative = *begin == '-';
    if (negative)
        ++begin;
    int k = 0;
    while (begin + k < end && begin[k] != '.')
        ++k;
    const bool hasPoint = begin + k < end;
    while (k < s.width) {
        *--begin = '0';
        ++k;
    }
    while (k > s.width && *begin == '0' && begin + 1 < end) {
        ++begin;
        --k;
    }
    if (hasPoint) {
        auto decimals = static_cast<int>(end - (begin + k + 1));
        while (decimals > s.minDecimals && end[-1] == '0') {
            --end;
            --decimals;
        }
        if (decimals == 0)
            --end;
    }
    if ((s.signMode == 1 && v > 0) || (s.signMode == 2 && v >= 0))
        *--begin = '+';
    if (negative)
        *--begin = '-';
    return string(begin, static_cast<size_t>(end - begin));
}

// ---- Format ---------------------------------------------------------------

struct Placeholder {
    int number = 0;
    const char* spec = nullptr;
    size_t specLength = 0;
    char type = 0;
    const char* next = nullptr;  // first byte after the placeholder
    bool complete = false;       // false: the format ended inside it
};

// p points just after a '%' that is not doubled.
Placeholder ParsePlaceholder(const char* p) {
    Placeholder ph;
    ph.number = ParseInt(p);
    if (*p == ':') {
        ++p;
        ph.spec = p;
        while ((*p >= '0' && *p <= '9') || *p == '+' || *p == '.')
            ++p;
        ph.specLength = static_cast<size_t>(p - ph.spec);
    }
    if (*p == 0) {
        ph.next = p;
        return ph;
    }
    ph.type = *p;
    ph.next = p + 1;
    ph.complete = true;
    return ph;
}

char LowerType(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

bool IsKnownType(char type) {
    switch (LowerType(type)) {
    case 'c': case 'i': case 'f': case 'h': case 's':
        return true;
    default:
        return false;
    }
}

bool IsNumber(const FormatArg& a) { return a.kind != FormatArg::Text; }

// The argument's 64-bit pattern (signed values sign-extended, reals
// truncated toward zero).
uint64_t BitsOf(const FormatArg& a) {
    switch (a.kind) {
    case FormatArg::Signed: return static_cast<uint64_t>(a.i);
    case FormatArg::Unsigned: return a.u;
    case FormatArg::Real: return static_cast<uint64_t>(TruncateToInt64(a.d));
    default: return 0;
    }
}

void AppendIntegerOf(string& out, const FormatArg& a) {
    if (a.kind == FormatArg::Unsigned)
        AppendUnsigned(out, a.u);
    else if (a.kind == FormatArg::Signed)
        AppendSigned(out, a.i);
    else if (a.kind == FormatArg::Real)
        AppendSigned(out, TruncateToInt64(a.d));
}

double RealOf(const FormatArg& a) {
    switch (a.kind) {
    case FormatArg::Signed: return static_cast<double>(a.i);
    case FormatArg::Unsigned: return static_cast<double>(a.u);
    default: return a.d;
    }
}

// An argument of another kind than the placeholder asks for is converted
// where that is meaningful (numbers among themselves, numbers to text) and
// gives the empty text otherwise; it never changes which argument the other
// placeholders see.
string FormatOne(const FormatArg& a, char type, const string& spec) {
    string out;
    switch (LowerType(type)) {
    case 'c':
        if (IsNumber(a))
            out.Append(static_cast<char>(BitsOf(a) & 0xFF));
        break;
    case 'i':
        AppendIntegerOf(out, a);
        break;
    case 'f':
        if (IsNumber(a))
            out = string::FormatDouble(RealOf(a), spec.c_str());
        break;
    case 'h':
        if (IsNumber(a)) {
            const char* cursor = spec.c_str();
            const int width = ParseInt(cursor);
            out = string::FormatHex(BitsOf(a), true).PadLeft(width, "0", false);
        }
        break;
    case 's':
        if (a.kind == FormatArg::Text)
            out = a.s;
        else if (a.kind == FormatArg::Real)
            out = string::FormatDouble(a.d, nullptr);
        else
            AppendIntegerOf(out, a);
        break;
    default:
        break;
    }
    return out;
}

// One pass of the collection: formats the next argument for every
// placeholder whose number equals the count collected so far. Returns
// whether a placeholder asked for a later argument.
bool CollectPass(const char* fmt, const FormatArg* args, size_t count, DynList<string>& list) {
    bool needAnother = false;
    for (const char* p = fmt; *p;) {
        if (*p != '%') {
            ++p;
            continue;
        }
        if (p[1] == '%') {
            p += 2;
            continue;
        }
        const Placeholder ph = ParsePlaceholder(p + 1);
        if (!ph.complete)
            break;
        p = ph.next;
        const auto k = static_cast<int64_t>(list.Count());
        if (ph.number == k) {
            if (list.Count() < count && IsKnownType(ph.type))
                list.Add(new string(FormatOne(args[k], ph.type, string(ph.spec, ph.specLength))));
        } else if (ph.number > k) {
            needAnother = true;
        }
    }
    return needAnother;
}

}  // namespace

string string::FormatDouble(double value, const char* spec) {
    const DoubleSpec s = ParseDoubleSpec(spec);
    return s.maxDecimals == 0 ? IntegerForm(value, s) : DecimalForm(value, s);
}

string string::FormatArgs(const char* fmt, const detail::FormatArg* args, size_t count) {
    if (!fmt)
        return string();
    DynList<string> list;
    for (uint64_t pass = 0;; ++pass) {
        const bool needAnother = CollectPass(fmt, args, count, list);
        // No placeholder claims the next argument: take it as an int.
        if (pass > list.Count() && list.Count() < count) {
            auto* entry = new string();
            AppendIntegerOf(*entry, args[list.Count()]);
            list.Add(entry);
        }
        // Nothing is left to read once every argument is collected.
        if (!needAnother || list.Count() >= count)
            break;
    }

    string out;
    for (const char* p = fmt; *p;) {
        if (*p != '%') {
            const char* run = p;
            while (*p && *p != '%')
                ++p;
            out.Append(string(run, static_cast<size_t>(p - run)).c_str());
            continue;
        }
        if (p[1] == '%') {
            out.Append('%');
            p += 2;
            continue;
        }
        const Placeholder ph = ParsePlaceholder(p + 1);
        if (!ph.complete)
            break;
        if (ph.number >= 0 && static_cast<uint64_t>(ph.number) < list.Count())
            out.Append(list[static_cast<uint64_t>(ph.number)]->c_str());
        p = ph.next;
    }
    list.DeleteAll();
    return out;
}

// ---- Tokenize -------------------------------------------------------------

string string::Tokenize(const char* separators, const char* pairs, int flags) {
    if (!m_data)
        return string();
    const size_t separatorCount = StrLen(separators);
    const size_t pairCount = StrLen(pairs);
    auto isSeparator = [&](char c) {
        for (size_t i = 0; i < separatorCount; ++i)
            if (separators[i] == c)
                return true;
        return false;
    };
    int depth = 0;
    size_t q = 0;  // index in pairs of the pair being tracked
    // Partner index q ^ 1 is at most pairCount, which is the NUL of pairs.
    auto pairRule = [&](char c) {
        const char self = pairs[q];
        const char partner = pairs[q ^ 1];
        if (depth % 2 == 1) {
            if (c == partner)
                --depth;
            else if (c == self)
                ++depth;
        } else {
            if (c == self)
                ++depth;
            else if (c == partner)
                --depth;
        }
    };

    for (size_t i = 0; m_data[i];) {
        const char c = m_data[i];
        if (!isSeparator(c)) {
            if (depth == 0) {
                for (size_t j = 0; j < pairCount; ++j)
                    if (pairs[j] == c) {
                        q = j;
                        depth = 1;
                        break;
                    }
            } else {
                pairRule(c);
            }
            ++i;
            continue;
        }
        if ((flags & 1) && m_data[i + 1] == c) {
            MemMove(m_data + i, m_data + i + 1, StrLen(m_data + i + 1) + 1);
            ++i;
            continue;
        }
        if (depth > 0) {
            pairRule(c);
            ++i;
            continue;
        }
        string before(m_data, i);
        string after(m_data + i + 1);
        if (flags & 2) {
            *this = static_cast<string&&>(after);
            return before;
        }
        *this = static_cast<string&&>(before);
        return after;
    }
    return string();
}

}  // namespace basalt
