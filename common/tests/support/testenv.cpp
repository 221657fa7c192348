#include "support/testenv.h"

#include "cache/memcache.h"
#include "common/filter.h"
#include "imagecodec/codecregistry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

namespace commontest {

namespace {

class GuiTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

bool SaveEnv(const char* name, std::string& value)
{
    const char* current = std::getenv(name);
    if (!current)
        return false;
    value = current;
    return true;
}

void RestoreEnv(const char* name, bool had, const std::string& value)
{
    if (had)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}

// The engine's registries live for the whole program; handing their
// contents back after the last test keeps the leak checker's report to
// real leaks.
class EngineRelease : public testing::Environment {
public:
    void TearDown() override
    {
        ClearSourceCaches();
        Filter::UnregisterAll();
        codec::UnregisterAllCodecs();
    }
};

} // namespace

void ReleaseEngineAtExit()
{
    static const bool added = (testing::AddGlobalTestEnvironment(new EngineRelease), true);
    (void)added;
}

void EnsureToolkit()
{
    ReleaseEngineAtExit();
    static const bool started = wxInitialize();
    (void)started;
}

bool InitGuiToolkit(const char* appName, const char* displayName)
{
    ReleaseEngineAtExit();
    static const bool started = [appName, displayName] {
        if (!std::getenv("DISPLAY"))
            return false;
        wxApp::SetInstance(new GuiTestApp);
        static char arg0[] = "common-test";
        static char* argv[] = {arg0, nullptr};
        int argc = 1;
        if (!wxEntryStart(argc, argv))
            return false;
        wxTheApp->SetAppName(appName);
        if (displayName)
            wxTheApp->SetAppDisplayName(displayName);
        return wxTheApp->CallOnInit();
    }();
    return started;
}

ScopedConfigHome::ScopedConfigHome()
{
    char pattern[] = "/tmp/tarvex-common-XXXXXX";
    if (mkdtemp(pattern))
        m_root = pattern;
    std::filesystem::create_directories(m_root + "/.config");
    m_hadHome = SaveEnv("HOME", m_oldHome);
    m_hadConfig = SaveEnv("XDG_CONFIG_HOME", m_oldConfig);
    setenv("HOME", m_root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_root + "/.config").c_str(), 1);
}

ScopedConfigHome::~ScopedConfigHome()
{
    RestoreEnv("HOME", m_hadHome, m_oldHome);
    RestoreEnv("XDG_CONFIG_HOME", m_hadConfig, m_oldConfig);
    std::error_code ignored;
    if (!m_root.empty())
        std::filesystem::remove_all(m_root, ignored);
}

std::string ScopedConfigHome::ProductFile() const
{
    return m_root + "/.config/Quorvane/Tarvex Engine Test.conf";
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out.flush());
}

} // namespace commontest
