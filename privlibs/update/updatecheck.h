#pragma once
#include <wx/string.h>

// The interactive update check ("Check for Updates").
void DoCheckForUpdatesDialog(const wxString& product, const wxString& version, const wxString& build);
