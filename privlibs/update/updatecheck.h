#pragma once
#include <wx/string.h>

// The interactive update check ("Check for Updates"): asks the service
// behind a busy notice, then tells the user what it answered and offers the
// download page when there is a newer version.
void DoCheckForUpdatesDialog(const wxString& product, const wxString& version, const wxString& build);

// Opens the page the service named when it is the maker's, else the maker's
// download page.
void OpenDownloadPage(const wxString& page);
