/*
 * Maps a preset name to a group name and back. PresetNameToGroup writes '%', '/', control
 * characters and the dots of an all-dot name as '%' plus two uppercase hex digits.
 * GroupToPresetName turns each '%' followed by two hex digits back into that character.
 */
#include "common/filter.h"

namespace {

bool NeedsEscape(wxUniChar c)
{
    return c == '%' || c == '/' || c < 0x20 || c == 0x7F;
}

int HexValue(wxUniChar c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c.GetValue() - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c.GetValue() - 'A') + 10;
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c.GetValue() - 'a') + 10;
    return -1;
}

} // namespace

wxString PresetNameToGroup(const wxString& name)
{
    // "." and ".." would address the current or the parent group.
    const bool onlyDots = !name.empty() && name.find_first_not_of('.') == wxString::npos;
    wxString group;
    for (wxUniChar c : name) {
        // A name like "a.b" keeps its dots as they are; only a name made wholly of dots has them
        // escaped.
        if (NeedsEscape(c) || (onlyDots && c == '.'))
            group << wxString::Format("%%%02X", static_cast<unsigned>(c.GetValue()));
        else
            group << c;
    }
    return group;
}

wxString GroupToPresetName(const wxString& group)
{
    wxString name;
    const size_t length = group.length();
    for (size_t i = 0; i < length; ++i) {
        const wxUniChar c = group[i];
        // A '%' without two hex digits after it, as in "%G1" or a trailing "%4", is copied
        // literally.
        if (c == '%' && i + 2 < length) {
            const int high = HexValue(group[i + 1]);
            const int low = HexValue(group[i + 2]);
            if (high >= 0 && low >= 0) {
                name << wxUniChar(static_cast<unsigned>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        name << c;
    }
    return name;
}
