/*
 * Builds the service request from an UpdateChecker's product, version and build, adding the host's
 * platform and language. It fetches the request over HTTP and turns the reply body into fields and
 * a state. CheckForUpdate sets the state to kNoAnswer before the fetch, so only a successful fetch
 * reaches ParseReply, and only a too-large reply becomes kUnusableAnswer. ParseReply checks that
 * the body is text, splits it into lines and collects the known keys. It copies them into the
 * checker only when the whole reply passes.
 */
#include "update/updatechecker.h"

#include <wx/tokenzr.h>

#include "update/httpget.h"
#include "update/updatehost.h"
#include "update/updateservice.h"
#include "update/versioncompare.h"

namespace {

wxString WithoutBlanks(wxString text)
{
    text.Replace(" ", "");
    return text;
}

// What the service sends is text: UTF-8 without control characters other
// than line ends and tabs. Anything else (a binary file, a cut-off
// transfer) is not an answer of the service.
bool IsReplyText(const std::string& body, wxString& text)
{
    // Any byte below 0x20 other than CR, LF and tab rejects the whole body, and so does 0x7f.
    // Bytes from 0x80 up pass, so multi-byte UTF-8 is kept.
    for (const unsigned char c : body) {
        if (c < 0x20 && c != '\r' && c != '\n' && c != '\t')
            return false;
        if (c == 0x7f)
            return false;
    }
    text = wxString::FromUTF8(body.data(), body.size());
    // An empty conversion result also counts as no reply.
    return !text.empty();
}

struct ReplyFields {
    wxString latestVersion, page, file, size, info, upgrade;
    bool anyKnownKey = false;
};

void TakeLine(const wxString& line, ReplyFields& fields)
{
    const wxString key = line.BeforeFirst('=');
    // A line without "=" uses the whole line as the key and an empty value. "a=b=c" gives key "a"
    // and value "b=c".
    const wxString value = line.Contains("=") ? line.AfterFirst('=') : wxString();
    wxString* target = nullptr;
    if (key == "latestversion")
        target = &fields.latestVersion;
    else if (key == "page")
        target = &fields.page;
    else if (key == "file")
        target = &fields.file;
    else if (key == "size")
        target = &fields.size;
    else if (key == "upgrade")
        target = &fields.upgrade;
    // For single-value keys the last occurrence wins. Each "info" line is appended with a newline.
    // Unknown keys are ignored and do not set anyKnownKey.
    if (target) {
        *target = value;
        fields.anyKnownKey = true;
    } else if (key == "info") {
        fields.info += value + "\n";
        fields.anyKnownKey = true;
    }
}

} // namespace

UpdateChecker::UpdateChecker(const wxString& product, const wxString& version, const wxString& build)
    : m_product(product), m_version(version), m_build(build)
{
}

wxString UpdateChecker::BuildQuery(const wxString& platform, const wxString& language) const
{
    const wxString values[] = {m_product, m_version, m_build, platform, language};
    const char* const keys[] = {"product", "version", "build", "platform", "lang"};
    wxString query;
    for (size_t i = 0; i < std::size(keys); ++i) {
        if (i > 0)
            query += "&";
        // Blanks are dropped before encoding. For example, version "5 1" is sent as "version=51".
        query += wxString(keys[i]) + "=" + wxString::FromUTF8(EncodeQueryValue(WithoutBlanks(values[i])));
    }
    return query;
}

void UpdateChecker::ParseReply(const std::string& body)
{
    if (body.empty()) {
        m_state = kNoAnswer;
        return;
    }
    // From here on, every early return leaves kUnusableAnswer with the previous fields untouched.
    m_state = kUnusableAnswer;
    wxString text;
    // Bodies of one to three bytes are rejected before any decoding.
    if (body.size() <= 3 || !IsReplyText(body, text))
        return;
    ReplyFields fields;
    wxStringTokenizer lines(text, "\r\n", wxTOKEN_STRTOK);
    while (lines.HasMoreTokens())
        TakeLine(lines.GetNextToken(), fields);
    std::vector<unsigned long long> parts;
    // The reply needs at least one known key. latestversion may be absent or empty, but if it has
    // text, that text must parse as a dotted version.
    if (!fields.anyKnownKey || (!fields.latestVersion.empty() && !ParseVersion(fields.latestVersion, parts)))
        return;

    m_latestVersion = fields.latestVersion;
    m_page = fields.page;
    m_file = fields.file;
    m_size = fields.size;
    m_info = fields.info;
    m_upgrade = fields.upgrade;
    m_state = kAnswerRead;
    if (!m_latestVersion.empty() && CompareVersions(m_latestVersion, m_version) > 0)
        m_state = kNewerVersion;
}

void CheckForUpdate(UpdateChecker& checker, wxWindow*)
{
    const UpdateHost& host = GetUpdateHost();
    const wxString address =
        GetUpdateServiceAddress() + "check.php?" + checker.BuildQuery(host.GetUpdatePlatform(), UpdateLanguageCode());
    checker.m_state = kNoAnswer;
    const HttpReply reply = HttpGet(std::string(address.utf8_str().data()), GetUpdateFetchLimits());
    // Any outcome other than kTooLarge or kOk keeps kNoAnswer.
    if (reply.outcome == HttpOutcome::kTooLarge)
        checker.m_state = kUnusableAnswer;
    else if (reply.outcome == HttpOutcome::kOk)
        checker.ParseReply(reply.body);
}
