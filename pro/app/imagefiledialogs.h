#pragma once
// What a Save As answer means for the file that gets written: its format
// always matches its extension, so a photo never ends up as TIFF data
// behind a ".jpg" name.
#include <wx/string.h>

struct SaveAsChoice {
    wxString path;
    // The first extension of the writable format ("tif", "jpg", ...).
    wxString format;
};

// The canonical format of the writable codec that owns the extension (any
// of its extensions, any case); empty when no writable codec owns it.
wxString WritableFormatOf(const wxString& extension);

// The path and format a save dialog's answer gives: a typed extension of a
// writable format decides the format; otherwise the format of the filter
// entry left selected is used and its extension is appended (also after an
// extension no writable format owns, such as ".gif" or ".v2").
SaveAsChoice ResolveSaveAsChoice(const wxString& chosenPath, int filterIndex);

// The dialog's proposed file: the name part of fileName with the format as
// its extension (the first writable format's when format is empty).
wxString ProposedSaveName(const wxString& fileName, const wxString& format);
