#pragma once
// The per-user settings store: the toolkit's file configuration, one file
// per scope under the maker's and the scope's application name, in the
// user's configuration folder ($XDG_CONFIG_HOME, by default ~/.config).
// Every access opens the file, reads or writes one key and closes it again;
// closing writes a changed file through a temporary file that replaces the
// old one only when complete. Texts are UTF-8. Main thread only.

#include <cstddef>
#include <cstdint>

#include <wx/arrstr.h>

#include "basalt/strings.h"

class wxConfigBase;
class wxFileConfig;
class wxString;

namespace basalt {

// Scope 0: settings shared by the maker's programs ("Common"); scope 1: the
// application's own configuration name (only when it has one); scope 2: the
// product's settings.
enum SettingsScope { kCommonScope = 0, kAppScope = 1, kProductScope = 2 };

// A new store for an application name; the caller deletes it (which writes
// it). nullptr when it cannot be made (no name, no home folder).
wxFileConfig* CreateSettingsStore(const wxString& appName);
// A new store of the product scope, outside the cache; the caller uses it
// directly and deletes it.
wxFileConfig* CreateProductConfig();
// The cached store of a scope, created on first use, path "/"; quiet stores
// write with the toolkit's logging off. nullptr when it cannot be made.
wxFileConfig* GetScopeConfig(int scope, bool quiet);
// The common scope's store for callers that enumerate or edit entries
// themselves; ReleaseCommonConfig deletes (writes) it.
wxFileConfig* GetCommonConfig();
void ReleaseCommonConfig();
bool HasOwnConfigName();

// A missing key leaves out as it was (or, for texts with a non-empty
// default, sets the default) and gives false.
bool ReadScopeString(int scope, const char* key, string& out, const char* defaultText);
bool ReadProductString(const char* key, string& out, const char* defaultText);
bool ReadCommonString(const char* key, string& out, const char* defaultText);
void WriteScopeString(int scope, const char* key, const char* text, bool quiet);
void WriteProductString(const char* key, const char* text);
void WriteCommonString(const char* key, const char* text, bool quiet = false);

bool ReadScopeInt(int scope, const char* key, int& out);
bool ReadProductInt(const char* key, int& out);
bool ReadCommonInt(const char* key, int& out);
void WriteScopeInt(int scope, const char* key, int value, bool quiet);
void WriteProductInt(const char* key, int value);
void WriteCommonInt(const char* key, int value, bool quiet = false);

// The interface language's locale code: "/Language" of the common scope,
// else of the product scope, else the default.
string ReadLanguageSetting(const char* defaultCode);
void WriteLanguageSetting(const char* code, bool quiet);

// The update check's values (in the application's own scope when it has a
// configuration name, else in the product scope). Times are seconds since
// 1970 in 64 bits; absent or unreadable numbers read as 0.
string ReadUpgradeInfo();
void WriteUpgradeInfo(const char* text);
int64_t ReadUpgradeData();
void WriteUpgradeData(int64_t value);
int64_t ReadLastCheckForUpdate();
int64_t ReadLastAskedCheckForUpdate();
void WriteLastCheckForUpdate();       // stores the current time
void WriteLastAskedCheckForUpdate();  // stores the current time

// The application's own keys, kept at the root of the product scope and
// addressed by index.
enum AppSettingKey {
    kAutoPreviewKey,
    kOutputFormatKey,
    kSizeUnitKey,
    kDensityUnitKey,
    kBatchWasOpenKey,
    kBatchOutputDirLocationKey,
    kShowResizeMethodSettingsKey,
};
extern const char* const kAppSettingKeys[];
extern const size_t kAppSettingKeyCount;

class SettingKeyTable {
public:
    // keys must outlive the table. productSettingsName names the product
    // scope's file; empty lets the application (then the toolkit) name it.
    // The first table set up in the process also empties all cached stores.
    SettingKeyTable(const char* const* keys, size_t count, const char* productSettingsName = "");

    size_t Count() const { return m_count; }

    // Reads into value (left as the caller's default when absent); false
    // when absent or index >= Count().
    bool ReadBool(size_t index, bool& value) const;
    void WriteBool(size_t index, bool value) const;
    bool ReadString(size_t index, string& out, const char* defaultText) const;
    void WriteString(size_t index, const char* text) const;

private:
    const char* const* m_keys;
    size_t m_count;
};

// The names of the groups, or of the entries, directly under the store's
// current path, in the store's order (sorted, for the file configuration). Read before the loop that uses them,
// so that the loop may change the path or the groups.
wxArrayString GetGroupNames(const wxConfigBase& store);
wxArrayString GetEntryNames(const wxConfigBase& store);

} // namespace basalt
