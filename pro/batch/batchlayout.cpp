/*
 * Checks a parsed configuration against the batch layout, and finds names in raw UTF-8 text the
 * way the configuration reader would, so lines can be judged before parsing. AllKnown tests the
 * entries and then the groups at the configuration's current path. HasUnknownGroupsOrKeys moves
 * that path through the root, "/Items", each item group and "/Settings", and returns it to the
 * root. HeaderEnd, UnescapedName and GroupSegments take a "[...]" header apart into its segments,
 * from which ItemOfGroup picks the item. ItemNameIn finds an item's name anywhere in a line.
 */
#include "batchlayout.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <wx/fileconf.h>

namespace {

const char* const kItemPrefix = "Item";

bool IsOneOf(const wxString& name, std::initializer_list<const char*> known)
{
    // IsSameAs with false ignores case, so "cmd" counts as "Cmd".
    return std::any_of(known.begin(), known.end(), [&name](const char* k) { return name.IsSameAs(k, false); });
}

bool IsItemName(const wxString& name) { return !BatchItemDigits(name).empty(); }

// Whether every entry and group at the configuration's current path passes
// its test.
template <typename EntryTest, typename GroupTest>
bool AllKnown(wxFileConfig& config, EntryTest entryKnown, GroupTest groupKnown)
{
    wxString name;
    long cookie = 0;
    for (bool more = config.GetFirstEntry(name, cookie); more; more = config.GetNextEntry(name, cookie))
        if (!entryKnown(name))
            return false;
    for (bool more = config.GetFirstGroup(name, cookie); more; more = config.GetNextGroup(name, cookie))
        if (!groupKnown(name))
            return false;
    return true;
}

bool ItemIsKnown(wxFileConfig& config, const wxString& path)
{
    config.SetPath(path);
    // An item group may hold only a "Cmd" entry; any group nested in an item makes it unknown.
    return AllKnown(config, [](const wxString& key) { return IsOneOf(key, {"Cmd"}); }, [](const wxString&) { return false; });
}

bool ItemsAreKnown(wxFileConfig& config)
{
    config.SetPath("/Items");
    std::vector<wxString> groups;
    // Entries directly under "/Items" are items written as plain entries, so they must carry item
    // names too.
    const bool known = AllKnown(config, IsItemName, [&groups](const wxString& group) {
        groups.push_back(group);
        return IsItemName(group);
    });
    // Each item's own path is visited after the enumeration, which a change
    // of path would end.
    return known && std::all_of(groups.begin(), groups.end(),
                                [&config](const wxString& group) { return ItemIsKnown(config, "/Items/" + group); });
}

bool SettingsAreKnown(wxFileConfig& config)
{
    config.SetPath("/Settings");
    return AllKnown(
        config,
        [](const wxString& key) {
            return IsOneOf(key, {"Output Folder", "Create Subfolders", "Output Format", "File Exists Action"});
        },
        [](const wxString&) { return false; });
}

}  // namespace

wxString BatchItemDigits(const wxString& name)
{
    // Case counts in the prefix: "Item007" gives "007", while "item7", "Item" and "Item3a" give
    // empty.
    if (!name.StartsWith(kItemPrefix))
        return wxString();
    const wxString digits = name.Mid(wxStrlen(kItemPrefix));
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](wxUniChar c) { return c >= '0' && c <= '9'; }))
        return wxString();
    return digits;
}

bool HasUnknownGroupsOrKeys(wxFileConfig& config)
{
    config.SetPath("/");
    const bool rootKnown = AllKnown(
        config, [](const wxString& key) { return IsOneOf(key, {"Version", "PathFormat"}); },
        [](const wxString& group) { return IsOneOf(group, {"Items", "Settings"}); });
    // Each HasGroup call takes an absolute path, so it works whichever path the check before it
    // left behind.
    const bool known = rootKnown && (!config.HasGroup("/Items") || ItemsAreKnown(config)) &&
                       (!config.HasGroup("/Settings") || SettingsAreKnown(config));
    // The item and settings checks leave the path inside their groups; it is put back so that
    // later reads start from the root.
    config.SetPath("/");
    return !known;
}

std::string UnescapedName(std::string_view text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash takes the next character as it is, so "a\]b" gives "a]b". A backslash at the
        // very end is dropped with nothing after it.
        if (text[i] == '\\' && ++i == text.size())
            break;
        plain += text[i];
    }
    return plain;
}

size_t HeaderEnd(std::string_view header)
{
    // Index 0 holds the "[", so the search starts at 1. An escaped character is stepped over, so
    // "\]" never closes the header.
    for (size_t i = 1; i < header.size(); ++i) {
        if (header[i] == '\\')
            ++i;
        else if (header[i] == ']')
            return i;
    }
    return std::string_view::npos;
}

std::vector<std::string> GroupSegments(std::string_view header)
{
    // The header must close: the name is the text between the "[" and the "]" that HeaderEnd
    // finds.
    const std::string name = UnescapedName(header.substr(1, HeaderEnd(header) - 1));
    std::vector<std::string> segments;
    std::string segment;
    // The loop runs one step past the end so that the last segment is flushed. For example,
    // "[a/../b]" gives {"b"} and "[Items//Item3]" gives {"Items", "Item3"}.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '/') {
            segment += name[i];
        } else if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
            segment.clear();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(std::move(segment));
            segment.clear();
        }
    }
    return segments;
}

namespace {

// Letters in either case the same, as the configuration compares names;
// only ASCII letters, so that no locale decides.
bool SameAsciiNoCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::string ItemOfGroup(const std::vector<std::string>& segments)
{
    // "[items/Item3]" gives "Item3": the first segment ignores ASCII case, but the item name must
    // start with "Item" exactly.
    if (segments.size() != 2 || !SameAsciiNoCase(segments[0], "Items") ||
        BatchItemDigits(wxString::FromUTF8(segments[1])).empty())
        return std::string();
    return segments[1];
}

std::string_view ItemNameIn(std::string_view text)
{
    const std::string_view items = "Items/";
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (size_t at = text.find(kItemPrefix); at != std::string_view::npos; at = text.find(kItemPrefix, at + 1)) {
        // The check on at keeps the subtraction below from going under zero.
        if (at < items.size() || !SameAsciiNoCase(text.substr(at - items.size(), items.size()), items))
            continue;
        const size_t digits = at + std::strlen(kItemPrefix);
        size_t end = digits;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        // At least one digit is needed, and the name must end there: "Items/Item12]" gives
        // "Item12", while "Items/Item12b" does not match.
        if (end > digits && (end == text.size() || !(isDigit(text[end]) || isLetter(text[end]))))
            return text.substr(at, end - at);
    }
    return std::string_view();
}
