#pragma once
// Where the maker's update service lives, which pages the check may open,
// and how long and how large a check may be.
#include <wx/string.h>

#include "update/httpget.h"

// The product setting that moves the service elsewhere (a test server, a
// staging service); absent or not an http(s) address: the maker's service.
extern const char* const kUpdateServiceKey;
extern const char* const kDefaultUpdateService;

// The service's base address, ending in "/".
wxString GetUpdateServiceAddress();
// The maker's download page, opened when the service names none (or one
// that is not the maker's).
wxString GetDownloadPageAddress();

// True for an http or https address on the maker's own domain or on the
// service's host; the normalised address goes to normalised.
bool IsMakerPageAddress(const wxString& page, wxString& normalised);

// The limits of every request of the check; the program keeps the defaults.
HttpLimits GetUpdateFetchLimits();
void SetUpdateFetchLimits(const HttpLimits& limits);
