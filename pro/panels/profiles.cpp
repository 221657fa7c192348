/*
 * Keeps the resize profiles in the settings store, one group per profile under "/Resize Profiles",
 * and mirrors the last load in a file-level list of owned profiles. Loading reads each group,
 * skips incomplete ones, numbers the rest and sorts them by number. A profile's number comes from
 * a numeric group name or follows the one before. Numbers decide the list order and the group that
 * a new profile is saved in. Each operation opens its own store set to the profiles group. The
 * helpers that enter a subgroup return to that group afterwards, so calls on one store can follow
 * each other.
 */
#include "panels/profiles.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include <wx/fileconf.h>

#include "basalt/settings.h"
#include "common/filter.h"
#include "common/jobcommandline.h"

namespace {

const char* const kProfilesGroup = "/Resize Profiles";

ResizeProfileList g_profiles;

// A group's entries in their stored order.
using Entries = std::vector<std::pair<wxString, wxString>>;

// A group named by a plain decimal number that fits 32 bits.
bool ParseProfileNumber(const wxString& group, uint32_t& number)
{
    // Rejects anything not plainly decimal, including a sign or other non-digit start and more
    // than ten digits. For example, "42" gives 42, while "+42" and "4294967296" give false.
    if (group.empty() || group.length() > 10 || !group.IsNumber() || !wxIsdigit(group[0]))
        return false;
    unsigned long long value = 0;
    if (!group.ToULongLong(&value) || value > std::numeric_limits<uint32_t>::max())
        return false;
    number = static_cast<uint32_t>(value);
    return true;
}

std::unique_ptr<wxFileConfig> OpenProfiles()
{
    std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
    if (store)
        store->SetPath(kProfilesGroup);
    return store;
}

// Reads each entry of the subgroup with its name, then returns to the profiles group so later
// relative paths resolve there.
Entries ReadEntries(wxFileConfig& store, const wxString& group)
{
    Entries entries;
    store.SetPath(group);
    for (const wxString& entry : basalt::GetEntryNames(store)) {
        wxString value;
        store.Read(entry, &value);
        entries.emplace_back(entry, value);
    }
    store.SetPath(kProfilesGroup);
    return entries;
}

void WriteEntries(wxFileConfig& store, const wxString& group,
                  const Entries& entries)
{
    // Deleting first drops entries that the new list lacks, so the group ends up holding exactly
    // these entries.
    store.DeleteGroup(group);
    store.SetPath(group);
    for (const auto& [entry, value] : entries)
        store.Write(entry, value);
    store.SetPath(kProfilesGroup);
}

ResizeProfile* ReadProfile(wxFileConfig& store, const wxString& group)
{
    wxString name, size, methodName, settings;
    // A group lacking a name, a size or a method name, or naming an unknown method, yields no
    // profile.
    if (!store.Read(group + "/Name", &name) || name.empty())
        return nullptr;
    if (!store.Read(group + "/Size", &size) || !store.Read(group + "/MethodName", &methodName))
        return nullptr;
    const int methodIndex = FindMethodIndexByName(methodName);
    if (methodIndex < 0)
        return nullptr;
    auto* profile = new ResizeProfile;
    profile->m_method = Filter::CreateMethod(methodIndex);
    // Method settings are optional; without them the created method is used as it is.
    if (profile->m_method && store.Read(group + "/MethodSettings", &settings))
        profile->m_method->ParseCommandLine(settings);
    profile->m_name = name;
    profile->m_size.ParseCommandLineText(size, 0);
    // Remembering the group lets Save, SaveName and DeleteStored address the group the profile
    // came from, even one not named by its number.
    profile->m_group = group;
    return profile;
}

} // namespace

ResizeProfile::ResizeProfile() = default;

ResizeProfile::~ResizeProfile()
{
    delete m_method;
}

wxString ResizeProfile::GetGroupName() const
{
    // A loaded profile answers with its source group and a new one with its number; number 7, for
    // example, gives "7".
    return m_group.empty() ? wxString::Format("%u", m_number) : m_group;
}

void ResizeProfile::Save() const
{
    std::unique_ptr<wxFileConfig> store = OpenProfiles();
    if (!store)
        return;
    // Without a method only the name and size are written, and the next load skips that group.
    Entries entries{{"Name", m_name}, {"Size", m_size.ToCommandLine()}};
    if (m_method) {
        entries.emplace_back("MethodName", m_method->GetKey());
        entries.emplace_back("MethodSettings", m_method->FormatCommandLine(false));
    }
    WriteEntries(*store, GetGroupName(), entries);
}

void ResizeProfile::SaveName() const
{
    std::unique_ptr<wxFileConfig> store = OpenProfiles();
    if (store)
        store->Write(GetGroupName() + "/Name", m_name);
}

void ResizeProfile::DeleteStored() const
{
    std::unique_ptr<wxFileConfig> store = OpenProfiles();
    if (store)
        store->DeleteGroup(GetGroupName());
}

ResizeProfileList& GetResizeProfiles()
{
    return g_profiles;
}

void FreeResizeProfiles()
{
    g_profiles.clear();
}

void LoadResizeProfiles()
{
    // The old list is dropped first, so a store that cannot be opened leaves the list empty.
    g_profiles.clear();
    std::unique_ptr<wxFileConfig> store = OpenProfiles();
    if (!store)
        return;
    uint32_t counter = 0;
    bool first = true;
    for (const wxString& g : basalt::GetGroupNames(*store)) {
        std::unique_ptr<ResizeProfile> profile(ReadProfile(*store, g));
        if (!profile)
            continue;
        // A group not named by a number takes the place after the one before.
        uint32_t number = 0;
        // Groups "3", "x", "9" and "y", in store order, get 3, 4, 9 and 10. An unnumbered first
        // group gets 0, and at the largest number the following groups stay on it.
        if (ParseProfileNumber(g, number))
            counter = number;
        else if (!first && counter < std::numeric_limits<uint32_t>::max())
            ++counter;
        first = false;
        profile->m_number = counter;
        g_profiles.push_back(std::move(profile));
    }
    // stable_sort keeps store order among equal numbers. Equal numbers can come from the capped
    // counter or from names such as "5" and "05".
    std::stable_sort(g_profiles.begin(), g_profiles.end(),
                     [](const auto& a, const auto& b) { return a->m_number < b->m_number; });
}

bool NextResizeProfileNumber(uint32_t& number)
{
    if (g_profiles.empty()) {
        number = 0;
        return true;
    }
    // The list is sorted ascending, so the last entry holds the highest number.
    const uint32_t highest = g_profiles.back()->m_number;
    if (highest == std::numeric_limits<uint32_t>::max())
        return false;
    number = highest + 1;
    return true;
}

void SwapResizeProfiles(size_t first, size_t second)
{
    if (first >= g_profiles.size() || second >= g_profiles.size() || first == second)
        return;
    ResizeProfile& a = *g_profiles[first];
    ResizeProfile& b = *g_profiles[second];
    // Without a store, only the list changes.
    if (std::unique_ptr<wxFileConfig> store = OpenProfiles()) {
        // The stored entries trade places whole: whatever either group
        // holds, its name as last written included, goes with its profile.
        const Entries entriesA = ReadEntries(*store, a.GetGroupName());
        const Entries entriesB = ReadEntries(*store, b.GetGroupName());
        WriteEntries(*store, a.GetGroupName(), entriesB);
        WriteEntries(*store, b.GetGroupName(), entriesA);
    }
    // Swapping the group names keeps each object pointing at the group that now holds its entries.
    // Swapping the numbers keeps the list ascending once the positions trade.
    std::swap(a.m_number, b.m_number);
    std::swap(a.m_group, b.m_group);
    std::swap(g_profiles[first], g_profiles[second]);
}
