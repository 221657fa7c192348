#pragma once
// One question to the update service: the request names product, version,
// build, platform and language; the answer is key=value lines.
#include <string>

#include <wx/string.h>

class wxWindow;

enum UpdateState {
    kNoAnswer = 0,        // no connection, an HTTP error, a time-out
    kUnusableAnswer = 1,  // 1 to 3 characters, too large, or not a reply of the service
    kAnswerRead = 2,      // read; no newer version
    kNewerVersion = 3,    // read; it names a version newer than the running one
};

class UpdateChecker {
public:
    UpdateChecker(const wxString& product, const wxString& version, const wxString& build);

    // "product=...&version=...&build=&platform=...&lang=...": blanks
    // removed, every value URL-encoded.
    wxString BuildQuery(const wxString& platform, const wxString& language) const;
    // Takes the body of the service's reply; an unusable one changes no
    // field but the state.
    void ParseReply(const std::string& body);

    wxString m_latestVersion;
    wxString m_page;
    wxString m_file;
    wxString m_size;
    wxString m_info;
    wxString m_upgrade;
    wxString m_product;
    wxString m_version;
    wxString m_build;
    int m_state = kNoAnswer;
};

// Asks the service (its address from the settings, the platform from the
// application, the current interface language) and parses the answer.
// Blocks until the answer came or the time limit passed.
void CheckForUpdate(UpdateChecker& checker, wxWindow* parent);
