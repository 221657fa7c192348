/*
 * Wraps libcurl for one bounded GET and for reading web addresses. EnsureCurl runs the library's
 * global setup once per process before any handle is made. HttpGet configures an easy handle,
 * streams the body through OnBodyBytes into the reply via a Sink that enforces the byte cap, then
 * maps the libcurl result to an HttpOutcome. EncodeQueryValue percent-encodes UTF-8 bytes, and
 * ParseWebAddress uses libcurl's own URL parser, so the scheme and host it reports match what a
 * transfer would use.
 */
#include "update/httpget.h"

#include <mutex>

#include <curl/curl.h>

namespace {

void EnsureCurl()
{
    static std::once_flag once;
    // call_once runs the initialisation exactly once, even when several threads start a check at
    // the same moment.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State shared between HttpGet and the write callback through CURLOPT_WRITEDATA; tooLarge lets
// HttpGet tell a cap abort apart from any other write failure.
struct Sink {
    std::string* body;
    size_t maxBytes;
    bool tooLarge = false;
};

size_t OnBodyBytes(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    // The cap applies to the running total: with maxBytes 65536 and 65000 bytes held, a 1000-byte
    // chunk gives 66000, so none of that chunk is appended.
    if (sink->body->size() + bytes > sink->maxBytes) {
        // Returning less than given ends the transfer at once.
        sink->tooLarge = true;
        return 0;
    }
    sink->body->append(data, bytes);
    return bytes;
}

} // namespace

HttpReply HttpGet(const std::string& url, const HttpLimits& limits)
{
    EnsureCurl();
    HttpReply reply;
    CURL* curl = curl_easy_init();
    // With no handle the reply keeps its defaults: outcome kFailed and an empty body.
    if (!curl)
        return reply;
    Sink sink{&reply.body, limits.maxBytes};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Both the first request and every redirect are limited to http and https, so a file: address
    // or a redirect to one fails instead of being read.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    // Stops before any body arrives when the server declares a length above the cap
    // (CURLE_FILESIZE_EXCEEDED); the write callback covers bodies sent without a declared length.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes));
    // Keeps libcurl from using signals for its timeouts, which matters when this runs outside the
    // main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Turns a status of 400 or above into an error, so the body of an error page is never handed
    // to the caller.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tarvex update check");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBodyBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);

    if (code == CURLE_OK) {
        reply.outcome = HttpOutcome::kOk;
        return reply;
    }
    // Any failure drops the partial body and frees its memory, so every outcome other than kOk
    // comes with an empty body.
    reply.body.clear();
    reply.body.shrink_to_fit();
    // tooLarge is tested first because the callback's abort surfaces as a write error, not as
    // CURLE_FILESIZE_EXCEEDED.
    if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        reply.outcome = HttpOutcome::kTooLarge;
    else if (code == CURLE_OPERATION_TIMEDOUT)
        reply.outcome = HttpOutcome::kTimedOut;
    else
        reply.outcome = HttpOutcome::kFailed;
    return reply;
}

std::string EncodeQueryValue(const wxString& text)
{
    static const char* const kHex = "0123456789ABCDEF";
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::string encoded;
    // Works byte by byte on the UTF-8 form: "é" is the two bytes C3 A9 and becomes "%C3%A9". A
    // null buffer yields an empty string.
    for (const char* p = utf8.data(); p && *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            encoded += char(c);
        } else {
            encoded += '%';
            // High nibble, then low nibble, in upper case: '/' (0x2F) gives "%2F".
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

namespace {

wxString UrlPart(CURLU* handle, CURLUPart part)
{
    char* text = nullptr;
    // A part that is absent or cannot be read gives an empty wxString; libcurl's copy is released
    // with curl_free.
    if (curl_url_get(handle, part, &text, 0) != CURLUE_OK || !text)
        return wxString();
    wxString result = wxString::FromUTF8(text);
    curl_free(text);
    return result;
}

} // namespace

bool ParseWebAddress(const wxString& text, WebAddress& address)
{
    CURLU* handle = curl_url();
    if (!handle)
        return false;
    // No default scheme: "www.example/x" is not taken for an address.
    const bool parsed = curl_url_set(handle, CURLUPART_URL, text.utf8_str().data(), 0) == CURLUE_OK;
    if (parsed) {
        address.scheme = UrlPart(handle, CURLUPART_SCHEME).Lower();
        address.host = UrlPart(handle, CURLUPART_HOST).Lower();
        address.url = UrlPart(handle, CURLUPART_URL);
    }
    curl_url_cleanup(handle);
    // Also requires a non-empty host, so a scheme with no host is refused.
    return parsed && (address.scheme == "http" || address.scheme == "https") && !address.host.empty();
}
