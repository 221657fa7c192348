#include "batchlayout.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include <wx/fileconf.h>

namespace {

const char* const kItemPrefix = "Item";

bool IsOneOf(const wxString& name, std::initializer_list<const char*> known)
{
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
    return AllKnown(config, [](const wxString& key) { return IsOneOf(key, {"Cmd"}); }, [](const wxString&) { return false; });
}

bool ItemsAreKnown(wxFileConfig& config)
{
    config.SetPath("/Items");
    std::vector<wxString> groups;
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
    const bool known = rootKnown && (!config.HasGroup("/Items") || ItemsAreKnown(config)) &&
                       (!config.HasGroup("/Settings") || SettingsAreKnown(config));
    config.SetPath("/");
    return !known;
}
