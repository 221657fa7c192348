#pragma once
// What the update tests share: private settings, an application that names
// its version and platform for the update check, the service pointed at a
// test server, and every page opened in a browser recorded instead.
#include <string>
#include <vector>

#include <wx/string.h>

#include "support/testenv.h"
#include "update/updatehost.h"

namespace updatetest {

class TestUpdateHost : public commontest::TestAppServices, public UpdateHost {
public:
    TestUpdateHost();
    ~TestUpdateHost() override;
    wxString GetUpdateVersion() const override { return m_version; }
    wxString GetUpdatePlatform() const override { return m_platform; }
    wxString GetUpgradePageAddress() const override { return m_upgradePage; }
    bool IsEnding() const override { return m_ending; }

    wxString m_version = "5.1.2";
    wxString m_platform = "gtk6.1-x86_64";
    wxString m_upgradePage = "https://www.quorvane.example/visit.php?page=upgrade";
    bool m_ending = false;
};

// Pages "opened in the browser" since the last call.
std::vector<wxString> TakeOpenedPages();

// Points the service at a test server; short limits keep failing checks short.
void UseService(const std::string& baseAddress);

// Seconds since 1970 stored under a key of the update check (0 when absent).
long long StoredTime(const char* key);
void StoreTime(const char* key, long long value);
long long NowSeconds();

} // namespace updatetest
