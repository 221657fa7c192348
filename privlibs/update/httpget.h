#pragma once
// One HTTP(S) GET with hard limits: the peer's certificate is verified, the
// connection and the whole transfer have time limits, the reply may not
// exceed a byte cap (it is streamed, never allocated whole beyond the cap),
// and redirects may lead only to http or https addresses.
#include <cstddef>
#include <string>

#include <wx/string.h>

struct HttpLimits {
    long connectTimeoutMs = 15000;
    long totalTimeoutMs = 30000;
    size_t maxBytes = 64 * 1024;
    long maxRedirects = 3;
};

enum class HttpOutcome {
    kOk,        // status 2xx, body complete
    kFailed,    // no connection, TLS failure, HTTP error status, bad address
    kTimedOut,  // connect or total time limit reached
    kTooLarge,  // the reply passed the byte cap; the body is dropped
};

struct HttpReply {
    HttpOutcome outcome = HttpOutcome::kFailed;
    std::string body;
};

HttpReply HttpGet(const std::string& url, const HttpLimits& limits);

// Percent-encodes a text's UTF-8 bytes for a query value; letters, digits
// and "-._~" stay as they are.
std::string EncodeQueryValue(const wxString& text);

// The parts of an absolute http or https address as the transfer would read
// them; false for any other scheme or an address that does not parse.
struct WebAddress {
    wxString scheme;  // lower case
    wxString host;    // lower case
    wxString url;     // normalised form
};
bool ParseWebAddress(const wxString& text, WebAddress& address);
