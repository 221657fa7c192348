#pragma once
// A byte count as a text with its unit ("1.50 MB").
#include <cstdint>
#include <wx/string.h>

// The count divided by the largest unit not above it, in the locale's number
// form with two decimals, and the unit's translated name.
wxString FormatFileSize(int64_t bytes);

// The form the interface shows ("1.5 KB", "1023 bytes"): the same units with
// at most two decimals and trailing zeros dropped; negative counts in bytes.
wxString FormatFileSizeShort(int64_t bytes);
