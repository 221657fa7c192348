/*
 * Takes a snapshot of the entries in one group of the common configuration when constructed, and
 * puts them back when Restore is called, so that a run which changes that group can be undone.
 * Both steps go through RawStore, which takes the shared config, turns off environment-variable
 * expansion while it lives, and then restores that setting and releases the config. The
 * constructor also records which groups on the path do not exist yet, deepest first. Restore
 * deletes entries that were added since, rewrites the recorded ones, and removes any of those
 * recorded groups that are left empty.
 */
#include "common/storedbenchmarkrecord.h"

#include <algorithm>

#include <wx/fileconf.h>

#include "basalt/settings.h"

namespace {

// Values are read and written as text, untouched: no "$NAME" expansion.
class RawStore {
public:
    // A null store is allowed, and the expansion flag is only read and changed when a store
    // exists, so the destructor's guard matches this one.
    RawStore() : m_store(basalt::GetCommonConfig())
    {
        if (m_store) {
            m_expanding = m_store->IsExpandingEnvVars();
            m_store->SetExpandEnvVars(false);
        }
    }
    // The expansion setting seen at construction is put back before the store is released, and the
    // release happens only when the constructor got a store, so each acquire pairs with exactly
    // one release.
    ~RawStore()
    {
        if (m_store) {
            m_store->SetExpandEnvVars(m_expanding);
            basalt::ReleaseCommonConfig();
        }
    }
    // Copying is forbidden because a copy would reset the flag and release the config a second
    // time.
    RawStore(const RawStore&) = delete;
    RawStore& operator=(const RawStore&) = delete;
    wxFileConfig* operator->() const { return m_store; }
    wxFileConfig& operator*() const { return *m_store; }
    explicit operator bool() const { return m_store != nullptr; }

private:
    wxFileConfig* m_store;
    bool m_expanding = true;
};

// Lists the entries directly inside group, without its subgroups, and returns the store to the
// path it had before so the caller keeps its position.
std::vector<wxString> EntryNames(wxFileConfig& store, const wxString& group)
{
    std::vector<wxString> names;
    const wxString before = store.GetPath();
    store.SetPath(group);
    wxString name;
    long cookie = 0;
    for (bool more = store.GetFirstEntry(name, cookie); more; more = store.GetNextEntry(name, cookie))
        names.push_back(name);
    store.SetPath(before);
    return names;
}

} // namespace

StoredBenchmarkRecord::StoredBenchmarkRecord(const wxString& group) : m_group(group)
{
    RawStore store;
    if (!store)
        return;
    // The group and those above it that a run would make, deepest first.
    for (wxString path = m_group; !path.empty() && !store->HasGroup(path); path = path.BeforeLast('/'))
        m_madeGroups.push_back(path);
    // When the group is absent, m_entries stays empty, so Restore will delete every entry a run
    // put there.
    if (!store->HasGroup(m_group))
        return;
    for (const wxString& name : EntryNames(*store, m_group)) {
        wxString value;
        // Values are read as raw text because RawStore disabled expansion, so a "$" in a value
        // survives the round trip.
        store->Read(m_group + "/" + name, &value);
        m_entries.emplace_back(name, value);
    }
}

void StoredBenchmarkRecord::Restore() const
{
    RawStore store;
    if (!store)
        return;
    // Entries missing from the snapshot are removed first; passing false keeps the group even if
    // it empties, leaving group removal to the loop below.
    for (const wxString& name : EntryNames(*store, m_group)) {
        // This is a linear search of the snapshot for each current entry.
        const bool kept = std::any_of(m_entries.begin(), m_entries.end(),
                                      [&name](const auto& entry) { return entry.first == name; });
        if (!kept)
            store->DeleteEntry(m_group + "/" + name, false);
    }
    for (const auto& [name, value] : m_entries)
        store->Write(m_group + "/" + name, value);
    // Groups made since go when nothing else came to live in them.
    for (const wxString& path : m_madeGroups) {
        if (!store->HasGroup(path))
            continue;
        const wxString before = store->GetPath();
        store->SetPath(path);
        // Only direct entries and subgroups are counted. Because the deepest group comes first,
        // deleting "a/b/c" can leave "a/b" empty in time for its own check.
        const bool empty = store->GetNumberOfEntries(false) == 0 && store->GetNumberOfGroups(false) == 0;
        store->SetPath(before);
        if (empty)
            store->DeleteGroup(path);
    }
}
