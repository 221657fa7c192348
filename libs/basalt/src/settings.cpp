/*
 * Reads and writes settings in per-user files of three scopes: a common one shared by all
 * programs, one for the application's own configuration name, and one for the product. Each
 * scope's store is created lazily from the scope's name; an empty name means no store, so reads
 * fail and writes are dropped. The Read and Write functions go through StoreAccess, which deletes
 * the store after every call, writing the file and making the next call reopen it. Stores fetched
 * directly with GetScopeConfig stay cached until released. Update-check values live in the
 * application scope when the program has its own configuration name, otherwise in the product
 * scope.
 */
#include "basalt/settings.h"

#include <ctime>
#include <iterator>
#include <optional>

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "basalt/appservices.h"
#include "basalt/platform.h"

namespace basalt {

const char* const kAppSettingKeys[] = {
    "AutoPreview",  "OutputFormat",           "SizeUnit",
    "DensityUnit",  "BatchWasOpen",           "BatchOutputDirLocation",
    "ShowResizeMethodSettings",
};
const size_t kAppSettingKeyCount = std::size(kAppSettingKeys);

namespace {

const char* const kVendorName = "Quorvane";
const char* const kCommonName = "Common";
constexpr int kScopeCount = 3;

// One cached store per scope for ordinary and one for quiet access.
wxFileConfig* g_stores[kScopeCount][2] = {};
wxString g_productSettingsName;
bool g_keyTableSetUp = false;

wxString Utf8(const char* text)
{
    return wxString::FromUTF8(text ? text : "");
}

string ToUtf8(const wxString& text)
{
    return string(text.utf8_str().data());
}

// The name set by SettingKeyTable comes first, then the services' product name, then the
// application name.
wxString ProductSettingsName()
{
    if (!g_productSettingsName.empty())
        return g_productSettingsName;
    if (const AppServices* services = GetAppServices()) {
        const wxString name = services->GetProductSettingsName();
        if (!name.empty())
            return name;
    }
    const wxAppConsole* app = wxAppConsole::GetInstance();
    return app ? app->GetAppName() : wxString();
}

wxString ScopeName(int scope)
{
    switch (scope) {
    case kCommonScope:
        return kCommonName;
    case kAppScope:
        // Without application services the application scope has no name, and so no store.
        if (const AppServices* services = GetAppServices())
            return services->GetConfigName();
        return wxString();
    case kProductScope:
        return ProductSettingsName();
    default:
        return wxString();
    }
}

void ReleaseScopeConfig(int scope, bool quiet)
{
    wxFileConfig*& slot = g_stores[scope][quiet ? 1 : 0];
    delete slot;  // writes the file when it was changed
    slot = nullptr;
}

void ReleaseAllStores()
{
    // Deletes both slots of every scope, writing any changed file.
    for (int scope = 0; scope < kScopeCount; ++scope) {
        ReleaseScopeConfig(scope, false);
        ReleaseScopeConfig(scope, true);
    }
}

// One access: fetches the scope's store, and deletes it again (writing it)
// when the access ends. A quiet access keeps the toolkit's logging off
// throughout, the final write included.
class StoreAccess {
public:
    // The log suppressor is made before the store is fetched, so opening the file is quiet too.
    StoreAccess(int scope, bool quiet) : m_scope(scope), m_quiet(quiet)
    {
        if (quiet)
            m_noLog.emplace();
        m_store = GetScopeConfig(scope, quiet);
    }
    // The destructor body runs before the members are destroyed, so m_noLog is still alive while
    // the file is written.
    ~StoreAccess()
    {
        if (m_store)
            ReleaseScopeConfig(m_scope, m_quiet);
    }
    StoreAccess(const StoreAccess&) = delete;
    StoreAccess& operator=(const StoreAccess&) = delete;

    wxFileConfig* operator->() const { return m_store; }
    explicit operator bool() const { return m_store != nullptr; }

private:
    std::optional<wxLogNull> m_noLog;
    int m_scope;
    bool m_quiet;
    wxFileConfig* m_store = nullptr;
};

int UpdateCheckScope()
{
    return HasOwnConfigName() ? kAppScope : kProductScope;
}

int64_t ReadStoredNumber(const char* key)
{
    string text;
    if (!ReadScopeString(UpdateCheckScope(), key, text, ""))
        return 0;
    long long value = 0;
    // Spaces on both sides are trimmed and only base 10 is read: " 42 " gives 42, while "4x" or a
    // missing key gives 0.
    if (!Utf8(text).Trim().Trim(false).ToLongLong(&value, 10))
        return 0;
    return value;
}

void WriteStoredNumber(const char* key, int64_t value)
{
    const wxString text = wxString::Format("%lld", static_cast<long long>(value));
    WriteScopeString(UpdateCheckScope(), key, text.utf8_str(), false);
}

} // namespace

wxFileConfig* CreateSettingsStore(const wxString& appName)
{
    // No name means no store; callers treat null as settings being unavailable.
    if (appName.empty())
        return nullptr;
    wxLogNull noLog;
    const wxString home = GetUserConfigFolder();
    if (home.empty())
        return nullptr;
    const wxString folder = home + "/" + kVendorName;
    if (!wxFileName::DirExists(folder))
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    const wxString fileName = wxString(kVendorName) + "/" + appName + ".conf";
    // The machine-wide file (read only) follows the same XDG layout.
    auto* store = new wxFileConfig(appName, kVendorName, home + "/" + fileName,
                                   "/etc/xdg/" + fileName,
                                   wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
    // Values are kept literally, so a "$HOME" in a stored path is not expanded on reading.
    store->SetExpandEnvVars(false);
    return store;
}

wxFileConfig* CreateProductConfig()
{
    return CreateSettingsStore(ProductSettingsName());
}

wxFileConfig* GetScopeConfig(int scope, bool quiet)
{
    if (scope < 0 || scope >= kScopeCount)
        return nullptr;
    wxFileConfig*& slot = g_stores[scope][quiet ? 1 : 0];
    // Ordinary and quiet access to one scope use separate slots, and therefore separate store
    // objects.
    if (!slot)
        slot = CreateSettingsStore(ScopeName(scope));
    // Every fetch goes back to the root group, so keys are relative to it whatever path an earlier
    // user left.
    if (slot)
        slot->SetPath("/");
    return slot;
}

wxFileConfig* GetCommonConfig()
{
    return GetScopeConfig(kCommonScope, false);
}

void ReleaseCommonConfig()
{
    ReleaseScopeConfig(kCommonScope, false);
}

bool HasOwnConfigName()
{
    const AppServices* services = GetAppServices();
    return services && !services->GetConfigName().empty();
}

bool ReadScopeString(int scope, const char* key, string& out, const char* defaultText)
{
    StoreAccess store(scope, false);
    if (!store)
        return false;
    wxString value;
    if (store->Read(Utf8(key), &value)) {
        out = ToUtf8(value);
        return true;
    }
    // out changes only when the key is found or a non-empty default is given. The result says
    // whether the key was found, not whether out holds a value.
    if (defaultText && *defaultText)
        out = defaultText;
    return false;
}

bool ReadProductString(const char* key, string& out, const char* defaultText)
{
    return ReadScopeString(kProductScope, key, out, defaultText);
}

bool ReadCommonString(const char* key, string& out, const char* defaultText)
{
    return ReadScopeString(kCommonScope, key, out, defaultText);
}

void WriteScopeString(int scope, const char* key, const char* text, bool quiet)
{
    StoreAccess store(scope, quiet);
    if (store)
        store->Write(Utf8(key), Utf8(text));
}

void WriteProductString(const char* key, const char* text)
{
    WriteScopeString(kProductScope, key, text, false);
}

void WriteCommonString(const char* key, const char* text, bool quiet)
{
    WriteScopeString(kCommonScope, key, text, quiet);
}

bool ReadScopeInt(int scope, const char* key, int& out)
{
    StoreAccess store(scope, false);
    if (!store)
        return false;
    long value = 0;
    if (!store->Read(Utf8(key), &value))
        return false;
    out = static_cast<int>(value);
    return true;
}

bool ReadProductInt(const char* key, int& out)
{
    return ReadScopeInt(kProductScope, key, out);
}

bool ReadCommonInt(const char* key, int& out)
{
    return ReadScopeInt(kCommonScope, key, out);
}

void WriteScopeInt(int scope, const char* key, int value, bool quiet)
{
    StoreAccess store(scope, quiet);
    if (store)
        store->Write(Utf8(key), static_cast<long>(value));
}

void WriteProductInt(const char* key, int value)
{
    WriteScopeInt(kProductScope, key, value, false);
}

void WriteCommonInt(const char* key, int value, bool quiet)
{
    WriteScopeInt(kCommonScope, key, value, quiet);
}

string ReadLanguageSetting(const char* defaultCode)
{
    string code;
    // The common scope wins; otherwise the product scope's value is used, or defaultCode when
    // neither has one. The empty default keeps ReadProductString from clearing code.
    if (ReadCommonString("/Language", code, ""))
        return code;
    code = defaultCode;
    ReadProductString("/Language", code, "");
    return code;
}

void WriteLanguageSetting(const char* code, bool quiet)
{
    WriteScopeString(kCommonScope, "/Language", code, quiet);
}

string ReadUpgradeInfo()
{
    string text("");
    ReadScopeString(UpdateCheckScope(), "UpgradeInfo", text, "");
    return text;
}

void WriteUpgradeInfo(const char* text)
{
    WriteScopeString(UpdateCheckScope(), "UpgradeInfo", text, false);
}

int64_t ReadUpgradeData()
{
    return ReadStoredNumber("UpgradeData");
}

void WriteUpgradeData(int64_t value)
{
    WriteStoredNumber("UpgradeData", value);
}

int64_t ReadLastCheckForUpdate()
{
    return ReadStoredNumber("LastCheckForUpdate");
}

int64_t ReadLastAskedCheckForUpdate()
{
    return ReadStoredNumber("LastAskedCheckForUpdate");
}

void WriteLastCheckForUpdate()
{
    // Stores the current std::time value as decimal text.
    WriteStoredNumber("LastCheckForUpdate", static_cast<int64_t>(std::time(nullptr)));
}

void WriteLastAskedCheckForUpdate()
{
    WriteStoredNumber("LastAskedCheckForUpdate", static_cast<int64_t>(std::time(nullptr)));
}

SettingKeyTable::SettingKeyTable(const char* const* keys, size_t count,
                                 const char* productSettingsName)
    : m_keys(keys), m_count(count)
{
    // Every table replaces the product name. Only the first one drops the cached stores, so stores
    // opened under the earlier name are not reused.
    g_productSettingsName = Utf8(productSettingsName);
    if (!g_keyTableSetUp) {
        g_keyTableSetUp = true;
        ReleaseAllStores();
    }
}

bool SettingKeyTable::ReadBool(size_t index, bool& value) const
{
    if (index >= m_count)
        return false;
    StoreAccess store(kProductScope, false);
    if (!store)
        return false;
    // value is changed only when the key is found.
    return store->Read(Utf8(m_keys[index]), &value);
}

void SettingKeyTable::WriteBool(size_t index, bool value) const
{
    if (index >= m_count)
        return;
    StoreAccess store(kProductScope, false);
    if (store)
        store->Write(Utf8(m_keys[index]), value);
}

bool SettingKeyTable::ReadString(size_t index, string& out, const char* defaultText) const
{
    if (index >= m_count)
        return false;
    return ReadScopeString(kProductScope, m_keys[index], out, defaultText);
}

void SettingKeyTable::WriteString(size_t index, const char* text) const
{
    if (index >= m_count)
        return;
    WriteScopeString(kProductScope, m_keys[index], text, false);
}

namespace {

using NameStep = bool (wxConfigBase::*)(wxString&, long&) const;

wxArrayString ListNames(const wxConfigBase& store, NameStep first, NameStep next)
{
    wxArrayString names;
    wxString name;
    long cookie = 0;
    // Walks the groups or entries of the store's current path with the toolkit's cookie
    // enumeration; stores from GetScopeConfig start at the root.
    for (bool more = (store.*first)(name, cookie); more; more = (store.*next)(name, cookie))
        names.Add(name);
    return names;
}

} // namespace

wxArrayString GetGroupNames(const wxConfigBase& store)
{
    return ListNames(store, &wxConfigBase::GetFirstGroup, &wxConfigBase::GetNextGroup);
}

wxArrayString GetEntryNames(const wxConfigBase& store)
{
    return ListNames(store, &wxConfigBase::GetFirstEntry, &wxConfigBase::GetNextEntry);
}

} // namespace basalt
