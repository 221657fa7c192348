#pragma once
// The groups and keys of a batch file, as the reader uses them: "Version"
// and "PathFormat" at the top, "/Items/Item<n>" (a group holding "Cmd", or
// a plain entry) and "/Settings" with its four keys. Anything else in a
// parsed file is a line the reader would pass over without a word, so it
// counts as damage. Names compare as the configuration looks them up
// (without regard to case), item names as the reader takes them.
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

class wxFileConfig;

// The digits after "Item"; empty when the name is not an item's.
wxString BatchItemDigits(const wxString& name);

// Whether the configuration holds a group or entry that is none of the
// above. Leaves its path at the root.
bool HasUnknownGroupsOrKeys(wxFileConfig& config);

// The same names in the file's text (UTF-8), before the configuration
// reader sees it.

// Backslashes removed as the configuration reader removes them from names:
// each one takes the next character as it is.
std::string UnescapedName(std::string_view text);

// Where a header's name ends, as the configuration reader finds it: at the
// first "]" after the "[" that is not escaped by a backslash; npos when
// the header does not close.
size_t HeaderEnd(std::string_view header);

// The segments of the group an intact header names, as the configuration
// reader finds them: escapes removed, empty segments skipped, ".." one
// level up. A "." segment is left out, but the reader keeps its dot for the
// next segment: "[a/./b]" names "a/.b", "[a/./.]" goes up to the top.
std::vector<std::string> GroupSegments(std::string_view header);

// The item ("Item3") a group is; empty for any other group.
std::string ItemOfGroup(const std::vector<std::string>& segments);

// The first item's name a text shows: "Item" with its digits after
// "Items/", followed by no letter or digit. A damaged header often still
// shows it. Empty when none.
std::string_view ItemNameIn(std::string_view text);
