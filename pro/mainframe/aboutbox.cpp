#include "mainframe/aboutbox.h"

void ShowAboutBox(wxWindow*, const wxString&, const wxString&, int, const wxArrayString&, const wxArrayString&) {}
