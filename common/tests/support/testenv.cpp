/*
 * Sets up process-wide test state at most once: the toolkit, either bare or with a windowing app,
 * and a global test environment whose TearDown empties the source caches, resize methods and
 * codecs after all tests. Each setup call registers that environment first, and function-local
 * statics keep each step to a single run.
 */
#include "support/testenv.h"

#include "cache/memcache.h"
#include "common/filter.h"
#include "guitest/toolkitstart.h"
#include "imagecodec/codecregistry.h"

#include <cstdlib>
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
    // The comma expression gives the static a value, so AddGlobalTestEnvironment runs only on the
    // first call; the test framework takes ownership of the environment.
    static const bool added = (testing::AddGlobalTestEnvironment(new EngineRelease), true);
    (void)added;
}

void EnsureToolkit()
{
    ReleaseEngineAtExit();
    // wxInitialize runs only on the first call; its result is kept but not checked.
    static const bool started = wxInitialize();
    (void)started;
}

bool InitGuiToolkit(const char* appName, const char* displayName)
{
    ReleaseEngineAtExit();
    // The lambda runs once, so later calls return the first result, even when they pass different
    // names.
    static const bool started = [appName, displayName] {
        // Static storage keeps argv valid after this function returns.
        static char arg0[] = "common-test";
        static char* argv[] = {arg0, nullptr};
        int argc = 1;
        if (!guitest::StartToolkit(new GuiTestApp, argc, argv))
            return false;
        wxTheApp->SetAppName(appName);
        if (displayName)
            wxTheApp->SetAppDisplayName(displayName);
        return wxTheApp->CallOnInit();
    }();
    return started;
}

std::string ScopedConfigHome::ProductFile() const
{
    return ConfigDir() + "/Quorvane/Tarvex Engine Test.conf";
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that cannot be opened yields an empty string.
    return text.str();
}

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // The flushed stream's state tells whether the write succeeded.
    return bool(out.flush());
}

} // namespace commontest
