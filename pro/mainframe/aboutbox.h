#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>

class wxWindow;

// The about box: product, version, release date, credits and links.
void ShowAboutBox(wxWindow* parent, const wxString& productName, const wxString& version, int flags,
                  const wxArrayString& photoCredits, const wxArrayString& names);
