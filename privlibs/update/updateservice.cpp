/*
 * Resolves the update service address from the product setting, falling back to the built-in
 * default. It decides which pages the check may open. It also holds the fetch limits for the
 * process in one global that starts default-constructed.
 */
#include "update/updateservice.h"

#include "basalt/settings.h"

const char* const kUpdateServiceKey = "UpdateServiceAddress";
const char* const kDefaultUpdateService = "https://www.quorvane.example/update/";

namespace {

const char* const kMakerDomain = "quorvane.example";
const char* const kDownloadPage = "https://www.quorvane.example/download/tarvexpro";

HttpLimits g_limits;

bool IsMakerHost(const wxString& host)
{
    // Matches the exact domain or any subdomain. The leading dot stops a host that only ends in
    // the same letters, such as "my" prefixed to the domain, from matching.
    return host == kMakerDomain || host.EndsWith(wxString(".") + kMakerDomain);
}

} // namespace

wxString GetUpdateServiceAddress()
{
    basalt::string stored;
    basalt::ReadProductString(kUpdateServiceKey, stored, "");
    wxString address = wxString::FromUTF8(stored.c_str()).Trim().Trim(false);
    WebAddress parsed;
    // An empty setting, or one that does not parse as a web address, falls back to the default.
    if (address.empty() || !ParseWebAddress(address, parsed))
        address = kDefaultUpdateService;
    // The trailing slash lets callers append "check.php?" directly.
    if (!address.EndsWith("/"))
        address += "/";
    return address;
}

wxString GetDownloadPageAddress() { return kDownloadPage; }

bool IsMakerPageAddress(const wxString& page, wxString& normalised)
{
    WebAddress address, service;
    if (!ParseWebAddress(page, address))
        return false;
    // The service's own host also counts, so a relocated service may send its own pages.
    const bool serviceHost = ParseWebAddress(GetUpdateServiceAddress(), service) && service.host == address.host;
    if (!serviceHost && !IsMakerHost(address.host))
        return false;
    normalised = address.url;
    return true;
}

HttpLimits GetUpdateFetchLimits() { return g_limits; }

void SetUpdateFetchLimits(const HttpLimits& limits) { g_limits = limits; }
