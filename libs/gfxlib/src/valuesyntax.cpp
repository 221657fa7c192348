// The number syntaxes shared by filter descriptors and parameter values.

#include <charconv>
#include <cstring>
#include <string>

#include "gfxlib/filterdescriptor.h"

namespace gfx {

namespace {

// Only A-Z change; every other byte, including non-ASCII ones, is returned as given.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Gives the value of a letter a-f in either case. Decimal digits give -1 here and are read by the
// caller's own branch.
int HexDigit(char c)
{
    const char l = LowerAscii(c);
    return (l >= 'a' && l <= 'f') ? l - 'a' + 10 : -1;
}

}  // namespace

// Null and empty text give 0. The words false/no and true/yes, compared with StrCompareNoCase,
// give 0 and 1.
int32_t ParseDescriptorInt(const char* text)
{
    if (!text || !*text)
        return 0;
    if (basalt::StrCompareNoCase(text, "false") == 0 || basalt::StrCompareNoCase(text, "no") == 0)
        return 0;
    if (basalt::StrCompareNoCase(text, "true") == 0 || basalt::StrCompareNoCase(text, "yes") == 0)
        return 1;
    // Unsigned arithmetic: long digit runs wrap instead of overflowing.
    uint32_t value = 0;
    uint32_t base = 10;
    bool negative = false;
    bool hashSeen = false;
    // Parsing stops at the first unusable character or at a second '#', and '-' counts only as the
    // first character. '#' and 0x switch to base 16 where they stand, so digits read before them
    // are scaled by 16 too: "#ff" gives 255, "-0x10" gives -16 and "1#0" gives 16.
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (p == text && c == '-') {
            negative = true;
        } else if (c == '#') {
            if (hashSeen)
                break;
            hashSeen = true;
            base = 16;
        } else if (c == '0' && LowerAscii(p[1]) == 'x') {
            base = 16;
            ++p;
        } else if (c >= '0' && c <= '9') {
            value = value * base + static_cast<uint32_t>(c - '0');
        } else if (base == 16 && HexDigit(c) >= 0) {
            value = value * 16u + static_cast<uint32_t>(HexDigit(c));
        } else {
            break;
        }
    }
    // Negating in unsigned arithmetic and then casting gives the two's-complement value, so
    // "-2147483648" comes out as INT32_MIN.
    return static_cast<int32_t>(negative ? 0u - value : value);
}

double ParseDescriptorDouble(const char* text)
{
    if (!text)
        return 0.0;
    const char* p = text;
    // Only leading spaces and tabs are skipped.
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    bool signSeen = false;
    bool separatorSeen = false;
    std::string digits;
    // One sign and one separator are taken wherever they fall among the digits, and both '.' and
    // ',' act as the decimal point. So "-1,5" reads as -1.5 and "1-2" as -12.
    for (; *p; ++p) {
        const char c = *p;
        if (c == '+' || c == '-') {
            if (signSeen)
                break;
            signSeen = true;
            negative = c == '-';
        } else if (c == '.' || c == ',') {
            if (separatorSeen)
                break;
            separatorSeen = true;
            digits.push_back('.');
        } else if (c >= '0' && c <= '9') {
            digits.push_back(c);
        } else {
            break;
        }
    }
    // from_chars rounds correctly and ignores the locale.
    if (!digits.empty() && digits.front() == '.')
        digits.insert(digits.begin(), '0');
    double value = 0.0;
    // Text with no digits gives 0: "-" leaves digits empty, and "." arrives here as "0.".
    if (digits.empty() || digits == "0.")
        return 0.0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return negative ? -value : value;
}

}  // namespace gfx
