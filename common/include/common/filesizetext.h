#pragma once
// A byte count as a text with its unit ("1.50 MB").
#include <cstdint>
#include <wx/string.h>

// The count divided by the largest unit not above it, in the locale's number
// form with two decimals, and the unit's translated name.
wxString FormatFileSize(int64_t bytes);
