#pragma once
// What the engine's tests share: the toolkit started once per test program,
// a private settings folder per test, and stand-in application services that
// name the product's settings file.

#include <string>

#include "basalt/appservices.h"
#include "testhome/privatehome.h"

namespace commontest {

// Empties the codec, resize-method and source-cache registries once the
// last test has run; whatever fills them calls it first.
void ReleaseEngineAtExit();
// Starts the toolkit without a display, once per test program; tests that
// use the settings store or thread identities call it first.
void EnsureToolkit();
// Starts the toolkit with its windowing system instead (run under Xvfb);
// false when no display is available. Call before anything else starts it.
// The names are the application's; message boxes take the display name as
// their title (unset: the toolkit derives it from the name).
bool InitGuiToolkit(const char* appName = "TarvexEngineTest", const char* displayName = nullptr);

// A private settings folder for one test.
class ScopedConfigHome : public testhome::PrivateHome {
public:
    // The product's settings file.
    std::string ProductFile() const;
};

class TestAppServices : public basalt::AppServices {
public:
    TestAppServices() { basalt::SetAppServices(this); }
    ~TestAppServices() override { basalt::SetAppServices(nullptr); }
    int GetProductId() const override { return 13; }
    wxString GetProductSettingsName() const override { return "Tarvex Engine Test"; }
};

std::string ReadWholeFile(const std::string& path);
// Writes the bytes as the whole file; false when it cannot be written.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

} // namespace commontest
