#include "update/updatecheck.h"

void DoCheckForUpdatesDialog(const wxString&, const wxString&, const wxString&) {}
