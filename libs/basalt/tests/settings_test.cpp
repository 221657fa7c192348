// The settings store: scopes, typed access with defaults, persistence across
// processes and the update-check values.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "basalt/settings.h"
#include "support/app_services_double.h"
#include "support/config_home.h"
#include "support/wx_base.h"

namespace basalt {
namespace {

namespace fs = std::filesystem;
using test::FakeAppServices;
using test::ReadWholeFile;
using test::ScopedAppServices;
using test::ScopedConfigHome;

// InitWxBase runs once for the suite; each test gets its own config home and a fake services
// object. Members are built in declaration order, so m_installed can take m_services' address, and
// destroyed in reverse, so the fake is uninstalled before it is destroyed.
class SettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::InitWxBase(); }

    // Files the product and common scopes are expected to write, in the maker's folder under the
    // test's config home.
    std::string ProductFile() const { return m_home.ConfigDir() + "/Quorvane/Tarvex Test.conf"; }
    std::string CommonFile() const { return m_home.ConfigDir() + "/Quorvane/Common.conf"; }

    ScopedConfigHome m_home;
    FakeAppServices m_services;
    ScopedAppServices m_installed{&m_services};
    SettingKeyTable m_keys{kAppSettingKeys, kAppSettingKeyCount};
};

TEST_F(SettingsTest, WrittenValueIsOnDiskWhenTheWriteReturns)
{
    m_keys.WriteString(kSizeUnitKey, "cm");
    // The file is read straight after the write returns, so the write must not be deferred.
    EXPECT_NE(ReadWholeFile(ProductFile()).find("SizeUnit=cm"), std::string::npos);

    string value;
    EXPECT_TRUE(m_keys.ReadString(kSizeUnitKey, value, ""));
    EXPECT_EQ(value, "cm");
}

TEST_F(SettingsTest, MissingKeysKeepTheCallersDefault)
{
    bool autoPreview = true;
    // A missing key makes reads return false and leave bool and int outputs untouched.
    EXPECT_FALSE(m_keys.ReadBool(kAutoPreviewKey, autoPreview));
    EXPECT_TRUE(autoPreview);

    string text("kept");
    EXPECT_FALSE(ReadProductString("Missing", text, ""));
    EXPECT_EQ(text, "kept");
    // A missing common string takes the given default.
    EXPECT_FALSE(ReadCommonString("Missing", text, "fallback"));
    EXPECT_EQ(text, "fallback");

    int number = 42;
    EXPECT_FALSE(ReadProductInt("Missing", number));
    EXPECT_FALSE(ReadCommonInt("Missing", number));
    EXPECT_EQ(number, 42);
}

TEST_F(SettingsTest, IndexBeyondTheTableDoesNothing)
{
    bool value = true;
    // Index 7 lies past the table here: reads fail without touching outputs, writes are ignored,
    // and no product file is created.
    EXPECT_FALSE(m_keys.ReadBool(7, value));
    EXPECT_TRUE(value);
    m_keys.WriteBool(7, false);
    m_keys.WriteString(7, "x");
    string text("kept");
    EXPECT_FALSE(m_keys.ReadString(7, text, "default"));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(fs::exists(ProductFile()));
}

TEST_F(SettingsTest, TypedValuesRoundTrip)
{
    m_keys.WriteBool(kBatchWasOpenKey, true);
    // Values cover a negative number, a non-ASCII string and characters that mean something in the
    // file syntax: quotes, an equals sign and brackets.
    WriteProductInt("/Processing/PreviewThreads", -3);
    WriteCommonInt("/Image Formats/JPEG/Quality", 85, true);
    WriteCommonString("/HiddenDialogs/Note", "Grüße, \"quoted\" = [x]");

    bool open = false;
    EXPECT_TRUE(m_keys.ReadBool(kBatchWasOpenKey, open));
    EXPECT_TRUE(open);
    int threads = 0, quality = 0;
    EXPECT_TRUE(ReadProductInt("/Processing/PreviewThreads", threads));
    EXPECT_EQ(threads, -3);
    EXPECT_TRUE(ReadCommonInt("/Image Formats/JPEG/Quality", quality));
    EXPECT_EQ(quality, 85);
    string note;
    EXPECT_TRUE(ReadCommonString("/HiddenDialogs/Note", note, ""));
    EXPECT_EQ(note, "Grüße, \"quoted\" = [x]");
}

TEST_F(SettingsTest, ScopesLiveInSeparateFilesUnderTheMakersName)
{
    WriteCommonString("OnlyCommon", "c");
    WriteProductString("OnlyProduct", "p");
    EXPECT_NE(ReadWholeFile(CommonFile()).find("OnlyCommon=c"), std::string::npos);
    EXPECT_NE(ReadWholeFile(ProductFile()).find("OnlyProduct=p"), std::string::npos);

    string text;
    // Each scope reads only its own file.
    EXPECT_FALSE(ReadProductString("OnlyCommon", text, ""));
    EXPECT_FALSE(ReadCommonString("OnlyProduct", text, ""));
}

TEST_F(SettingsTest, ProductNameFromTheKeyTableWins)
{
    // While a table carrying a product name exists, product writes go to a file of that name.
    SettingKeyTable named(kAppSettingKeys, kAppSettingKeyCount, "Named Product");
    WriteProductString("Where", "named");
    EXPECT_TRUE(fs::exists(m_home.ConfigDir() + "/Quorvane/Named Product.conf"));
    EXPECT_FALSE(fs::exists(ProductFile()));
    SettingKeyTable unnamed(kAppSettingKeys, kAppSettingKeyCount, "");
}

TEST_F(SettingsTest, NumbersThatDoNotParseReadAsFailures)
{
    WriteProductString("Threads", "many");
    int value = 7;
    // Text that is not a number fails to read and keeps the caller's value.
    EXPECT_FALSE(ReadProductInt("Threads", value));
    EXPECT_EQ(value, 7);
}

// A settings change made by one process is seen by another one.
TEST_F(SettingsTest, ValuesWrittenInAnotherProcessAreRead)
{
    // The child's writes can only reach the parent through the files, so the parent's reads must
    // not come from a copy cached before the fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        m_keys.WriteString(kOutputFormatKey, "PNG");
        WriteCommonInt("/Image Formats/PNG/Compression", 6);
        WriteLanguageSetting("fr_FR", true);
        // _exit skips static destructors and gtest's exit handling, which would otherwise run a
        // second time in the copied process.
        _exit(0);
    }
    int status = 0;
    // The parent reads only after the child has exited cleanly.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    string format;
    EXPECT_TRUE(m_keys.ReadString(kOutputFormatKey, format, ""));
    EXPECT_EQ(format, "PNG");
    int compression = 0;
    EXPECT_TRUE(ReadCommonInt("/Image Formats/PNG/Compression", compression));
    EXPECT_EQ(compression, 6);
    EXPECT_EQ(ReadLanguageSetting("EN_US"), "fr_FR");
}

// A write replaces the file by a new one written beside it, so a crash
// while writing leaves the old file intact; nothing is left behind.
TEST_F(SettingsTest, WriteReplacesTheFileWhole)
{
    WriteProductString("First", "1");
    struct stat before {};
    ASSERT_EQ(stat(ProductFile().c_str(), &before), 0);
    WriteProductString("Second", "2");
    struct stat after {};
    ASSERT_EQ(stat(ProductFile().c_str(), &after), 0);
    // A different inode shows the file was replaced by a new one, not rewritten in place.
    EXPECT_NE(before.st_ino, after.st_ino);

    const std::string text = ReadWholeFile(ProductFile());
    EXPECT_NE(text.find("First=1"), std::string::npos);
    EXPECT_NE(text.find("Second=2"), std::string::npos);
    // Counts every entry other than the product file; a leftover temporary would make this
    // non-zero.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(m_home.ConfigDir() + "/Quorvane"))
        files += entry.path().filename() == "Tarvex Test.conf" ? 0 : 1;
    EXPECT_EQ(files, 0);
}

TEST_F(SettingsTest, LanguageFallsBackFromCommonToProductToDefault)
{
    // Order: the default when nothing is stored, then the product scope's /Language, then the
    // common value, which wins once written.
    EXPECT_EQ(ReadLanguageSetting("EN_US"), "EN_US");
    WriteProductString("/Language", "de_DE");
    EXPECT_EQ(ReadLanguageSetting("EN_US"), "de_DE");
    WriteLanguageSetting("ja_JP", false);
    EXPECT_EQ(ReadLanguageSetting("EN_US"), "ja_JP");
    EXPECT_NE(ReadWholeFile(CommonFile()).find("Language=ja_JP"), std::string::npos);
}

TEST_F(SettingsTest, UpdateCheckNumbers)
{
    // Nothing stored yet reads as zero or empty.
    EXPECT_EQ(ReadUpgradeData(), 0);
    EXPECT_EQ(ReadLastCheckForUpdate(), 0);
    EXPECT_EQ(ReadUpgradeInfo(), "");

    // 2^40 does not fit in an int, so this checks that the value is kept as 64 bits.
    WriteUpgradeData(int64_t(1) << 40);
    EXPECT_EQ(ReadUpgradeData(), int64_t(1) << 40);
    WriteUpgradeInfo("version=5.2");
    EXPECT_EQ(ReadUpgradeInfo(), "version=5.2");

    // Text that does not parse reads as 0.
    WriteProductString("UpgradeData", "soon");
    EXPECT_EQ(ReadUpgradeData(), 0);

    // A time after January 2038 keeps its value.
    WriteProductString("LastAskedCheckForUpdate", "4102444800");
    EXPECT_EQ(ReadLastAskedCheckForUpdate(), int64_t(4102444800));

    // Captured before the write, so the stored time must lie between now and a 5-second margin.
    const int64_t now = static_cast<int64_t>(time(nullptr));
    WriteLastCheckForUpdate();
    EXPECT_GE(ReadLastCheckForUpdate(), now);
    EXPECT_LE(ReadLastCheckForUpdate(), now + 5);
}

TEST_F(SettingsTest, UpdateCheckUsesTheApplicationsOwnScopeWhenItHasOne)
{
    EXPECT_FALSE(HasOwnConfigName());
    // Giving the fake services a config name gives the application its own scope; update values
    // then go to that file and not to the product scope.
    m_services.m_configName = "Own Config";
    EXPECT_TRUE(HasOwnConfigName());
    WriteUpgradeInfo("own");
    EXPECT_NE(ReadWholeFile(m_home.ConfigDir() + "/Quorvane/Own Config.conf").find("UpgradeInfo=own"),
              std::string::npos);
    string text;
    EXPECT_FALSE(ReadProductString("UpgradeInfo", text, ""));
}

TEST_F(SettingsTest, HeldCommonStoreIsWrittenOnRelease)
{
    wxFileConfig* store = GetCommonConfig();
    ASSERT_NE(store, nullptr);
    store->SetPath("/HiddenDialogs");
    store->Write("A", 1L);
    store->Write("B", 1L);
    // Repeated calls return the same store until it is released, and releasing writes both entries
    // out.
    EXPECT_EQ(GetCommonConfig(), store);  // the same store until released
    ReleaseCommonConfig();
    const std::string text = ReadWholeFile(CommonFile());
    EXPECT_NE(text.find("[HiddenDialogs]"), std::string::npos);
    EXPECT_NE(text.find("B=1"), std::string::npos);
}

TEST_F(SettingsTest, ProductConfigIsWrittenWhenTheCallerDeletesIt)
{
    // The caller owns the returned store; deleting it is what writes the entry to disk.
    wxFileConfig* store = CreateProductConfig();
    ASSERT_NE(store, nullptr);
    store->Write("/Resize Methods/lanczos/DefaultPreset", "Sharp");
    delete store;
    string preset;
    EXPECT_TRUE(ReadProductString("/Resize Methods/lanczos/DefaultPreset", preset, ""));
    EXPECT_EQ(preset, "Sharp");
}

TEST(SettingsWithoutServices, ProductScopeFallsBackToTheToolkitsApplicationName)
{
    test::InitWxBase();
    ScopedConfigHome home;
    // With no services installed, the product file is named after the toolkit application's name.
    ScopedAppServices none(nullptr);
    WriteProductString("Key", "value");
    const wxString file = home.ConfigDir() + "/Quorvane/" + wxAppConsole::GetInstance()->GetAppName() + ".conf";
    EXPECT_NE(ReadWholeFile(file.ToStdString()).find("Key=value"), std::string::npos);
}

TEST(SettingsWithoutServices, ScopesWithoutANameDoNothing)
{
    test::InitWxBase();
    ScopedConfigHome home;
    ScopedAppServices none(nullptr);
    EXPECT_FALSE(HasOwnConfigName());
    // Without services the application scope has no name, and scopes 3 and -1 are out of range:
    // lookups give null, writes are dropped and reads fail, keeping the caller's text.
    EXPECT_EQ(GetScopeConfig(kAppScope, false), nullptr);
    EXPECT_EQ(GetScopeConfig(3, false), nullptr);
    EXPECT_EQ(GetScopeConfig(-1, true), nullptr);
    WriteScopeString(kAppScope, "Key", "value", false);
    WriteScopeInt(kAppScope, "Number", 1, true);
    string text("kept");
    EXPECT_FALSE(ReadScopeString(kAppScope, "Key", text, "default"));
    EXPECT_EQ(text, "kept");
    // No file with an empty name may appear.
    EXPECT_FALSE(fs::exists(home.ConfigDir() + "/Quorvane/.conf"));
}

TEST(SettingsGroups, NamesComeInTheStoresOrderAndOnlyDirectlyUnderThePath)
{
    // Groups B, A, its child A/Inner and C, with entries only in B and C; z is listed before w.
    wxStringInputStream text("[B]\nx=1\n[A]\n[A/Inner]\ny=2\n[C]\nz=3\nw=4\n");
    wxFileConfig store(text);
    struct Case {
        const char* path;
        std::vector<std::string> groups;
        std::vector<std::string> entries;
    };
    // Only groups directly under the path are listed, so Inner shows under /A and not at the root,
    // and a missing path lists nothing.
    const Case cases[] = {
        {"/", {"A", "B", "C"}, {}},  // the file configuration keeps them sorted
        {"/A", {"Inner"}, {}},
        {"/C", {}, {"w", "z"}},
        {"/Missing", {}, {}},
    };
    auto strings = [](const wxArrayString& names) {
        std::vector<std::string> out;
        for (const wxString& name : names)
            out.push_back(name.ToStdString());
        return out;
    };
    for (const Case& c : cases) {
        store.SetPath(c.path);
        EXPECT_EQ(strings(GetGroupNames(store)), c.groups) << c.path;
        EXPECT_EQ(strings(GetEntryNames(store)), c.entries) << c.path;
    }
}

} // namespace
} // namespace basalt
