/*
 * Backs the test host: its constructor sets RecordPage as the platform's URL opener, so every page
 * the update code opens is added to g_opened. TakeOpenedPages then empties g_opened for the test
 * to inspect. The destructor removes the opener, restores the default fetch limits and drops the
 * cached reminder interval. Times are stored as decimal text under product keys and read back as
 * seconds.
 */
#include "support/updatetesthost.h"

#include <ctime>

#include "basalt/platform.h"
#include "basalt/settings.h"
#include "update/updatereminder.h"
#include "update/updateservice.h"

namespace updatetest {

namespace {

// One list for the whole process, filled only through the installed opener.
std::vector<wxString> g_opened;

void RecordPage(const wxString& address) { g_opened.push_back(address); }

} // namespace

TestUpdateHost::TestUpdateHost()
{
    basalt::SetUrlOpener(RecordPage);
    g_opened.clear();
    // Dropping the cached interval makes the first GetReminderFrequency of each test read the
    // stored setting.
    ForgetReminderFrequency();
}

TestUpdateHost::~TestUpdateHost()
{
    basalt::SetUrlOpener(nullptr);
    SetUpdateFetchLimits(HttpLimits());
    ForgetReminderFrequency();
}

std::vector<wxString> TakeOpenedPages()
{
    std::vector<wxString> pages;
    // Swapping hands back the pages and leaves the list empty for the next call.
    pages.swap(g_opened);
    return pages;
}

void UseService(const std::string& baseAddress)
{
    basalt::WriteProductString(kUpdateServiceKey, baseAddress.c_str());
    HttpLimits limits;
    // Two seconds for both connecting and the whole fetch keep a check against a silent server
    // short.
    limits.connectTimeoutMs = 2000;
    limits.totalTimeoutMs = 2000;
    SetUpdateFetchLimits(limits);
}

long long StoredTime(const char* key)
{
    basalt::string text;
    // An absent key gives 0, and so does text that atoll cannot read as a number.
    if (!basalt::ReadProductString(key, text, ""))
        return 0;
    return std::atoll(text.c_str());
}

void StoreTime(const char* key, long long value)
{
    basalt::WriteProductString(key, std::to_string(value).c_str());
}

long long NowSeconds() { return static_cast<long long>(std::time(nullptr)); }

} // namespace updatetest
