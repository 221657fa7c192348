#pragma once
// The groups and keys of a batch file, as the reader uses them: "Version"
// and "PathFormat" at the top, "/Items/Item<n>" (a group holding "Cmd", or
// a plain entry) and "/Settings" with its four keys. Anything else in a
// parsed file is a line the reader would pass over without a word, so it
// counts as damage. Names compare as the configuration looks them up
// (without regard to case), item names as the reader takes them.
#include <wx/string.h>

class wxFileConfig;

// The digits after "Item"; empty when the name is not an item's.
wxString BatchItemDigits(const wxString& name);

// Whether the configuration holds a group or entry that is none of the
// above. Leaves its path at the root.
bool HasUnknownGroupsOrKeys(wxFileConfig& config);
