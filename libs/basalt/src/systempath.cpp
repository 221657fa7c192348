#include "basalt/systempath.h"

#include <cstring>

#include <wx/strconv.h>

namespace basalt {

namespace {

// How the toolkit's file-name conversion carries a byte that is no UTF-8.
constexpr wxUint32 kStrayByteFirst = 0x100000;
constexpr wxUint32 kStrayByteLast = 0x1000FF;
constexpr wxUint32 kReplacement = 0xFFFD;

// How many bytes of the name a character stands for that are no UTF-8: a
// stray byte's stand-in one, a lone surrogate its three, a value past
// U+10FFFF (which the conversion makes of F4 90 80 80 and the like) its
// four; 0 for a character of valid text.
int StrayBytes(wxUint32 value)
{
    if (value >= kStrayByteFirst && value <= kStrayByteLast)
        return 1;
    if (value >= 0xD800 && value <= 0xDFFF)
        return 3;
    if (value > 0x10FFFF)
        return 4;
    return 0;
}

} // namespace

std::string SystemPath(const wxString& path)
{
    if (path.empty())
        return std::string();
    // A strict UTF-8 conversion asserts on a value past U+10FFFF rather
    // than refusing it.
    if (wxConvFileName->IsUTF8())
        for (const wxUniChar c : path)
            if (c.GetValue() > 0x10FFFF)
                return std::string();
    const wxCharBuffer bytes = path.mb_str(*wxConvFileName);
    // A NUL would end the path early: the system would get another one.
    if (!bytes.data() || bytes.length() == 0 || std::memchr(bytes.data(), 0, bytes.length()))
        return std::string();
    // A character the conversion cannot write may be dropped, not refused:
    // a name that lost a character names another file.
    if (PathFromSystem(bytes.data(), bytes.length()) != path)
        return std::string();
    return std::string(bytes.data(), bytes.length());
}

std::string SystemPath(const char* utf8Path)
{
    if (!utf8Path || !*utf8Path)
        return std::string();
    return SystemPath(wxString::FromUTF8(utf8Path));
}

wxString PathFromSystem(const char* bytes, size_t length)
{
    if (!bytes)
        return wxString();
    if (length == std::string::npos)
        length = std::strlen(bytes);
    return length == 0 ? wxString() : wxString(bytes, *wxConvFileName, length);
}

std::string Utf8Path(const wxString& path)
{
    if (path.empty())
        return std::string();
    for (const wxUniChar c : path)
        if (c.GetValue() > 0x10FFFF)
            return std::string();
    const wxScopedCharBuffer utf8 = path.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

wxString DisplayPath(const wxString& text)
{
    if (IsDisplayable(text))
        return text;
    wxString shown;
    shown.reserve(text.length());
    for (const wxUniChar c : text) {
        const int stray = StrayBytes(c.GetValue());
        if (stray == 0)
            shown += c;
        else
            shown.append(size_t(stray), wxUniChar(kReplacement));
    }
    return shown;
}

bool IsDisplayable(const wxString& text)
{
    for (const wxUniChar c : text)
        if (StrayBytes(c.GetValue()) != 0)
            return false;
    return true;
}

} // namespace basalt
