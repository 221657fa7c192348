#pragma once
// Dotted version numbers ("5.1.10") compared part by part as numbers; a
// missing part counts as 0, so "5.1" and "5.1.0" are the same version.
#include <vector>

#include <wx/string.h>

// False unless the text is one or more digit groups separated by dots.
bool ParseVersion(const wxString& text, std::vector<unsigned long long>& parts);

// Negative, zero or positive as a is older than, the same as or newer than
// b; a text that is no version counts as 0.
int CompareVersions(const wxString& a, const wxString& b);
