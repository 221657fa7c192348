#pragma once
// A device's benchmark record exactly as the settings hold it. A run writes
// its record while it measures (so that a device that takes the process
// down stays marked as failed); a run that does not finish puts the record
// it replaced back as it was, text for text.

#include <utility>
#include <vector>

#include <wx/string.h>

class StoredBenchmarkRecord {
public:
    // Reads the group's entries now ("/Benchmarks/<escaped key>").
    explicit StoredBenchmarkRecord(const wxString& group);

    // Writes the entries back as they were read and drops any entry added
    // since; groups that did not exist go again unless something else
    // has come to live in them.
    void Restore() const;
    // True when the group held no entry when it was read.
    bool IsEmpty() const { return m_entries.empty(); }

private:
    wxString m_group;
    std::vector<wxString> m_madeGroups;
    std::vector<std::pair<wxString, wxString>> m_entries;
};
