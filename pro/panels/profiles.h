#pragma once
// Resize profiles: a named output size with a resize method and its
// values, kept in the settings store under "Resize Profiles/<number>". The
// stored profiles are loaded again whenever they are needed; the list
// below holds those of the last load.

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "common/sizesettings.h"

class Filter;

class ResizeProfile {
public:
    ResizeProfile();
    virtual ~ResizeProfile();

    // Orders the profiles; a new profile's group is named after it.
    uint32_t m_number = 0;
    wxString m_name;
    txSizeSettings m_size;
    // Owned; nullptr until set.
    Filter* m_method = nullptr;
    // The settings group it was loaded from (empty: named by the number).
    wxString m_group;

    wxString GetGroupName() const;
    // Replaces the profile's group by its four entries.
    void Save() const;
    void DeleteStored() const;
    // Writes only the "Name" entry.
    void SaveName() const;
};

using ResizeProfileList = std::vector<std::unique_ptr<ResizeProfile>>;

// The profiles of the last load, ascending by number.
ResizeProfileList& GetResizeProfiles();
void FreeResizeProfiles();
// Fills the list from the store; groups without a name, a size or a known
// method are left out (and left in the store).
void LoadResizeProfiles();

// The number a new profile gets: one above the highest; false when the
// highest is the largest number there is.
bool NextResizeProfileNumber(uint32_t& number);

// Exchanges every stored entry of the profiles at the two positions and
// their places and numbers in the list.
void SwapResizeProfiles(size_t first, size_t second);
