#pragma once
// What the batch tests share: the toolkit, the codecs and resize methods
// registered once, stand-in application services that record what the batch
// asks of the application, a batch whose dialogs answer from a script and a
// log recorder. Private folders, the private settings folder and the
// stand-in interface are the engine tests' own.
#include <filesystem>
#include <string>
#include <vector>

#include <wx/log.h>

#include "batch.h"
#include "batchservices.h"
#include "support/enginerun.h"
#include "support/fakeinterface.h"
#include "support/tempdir.h"
#include "support/testenv.h"

namespace protest {

// Starts the toolkit without a display, once per test program, and
// registers the codecs and the resize methods.
void EnsureEngine();
// The same with the toolkit's windowing system (run under Xvfb); false when
// no display is available. A program calls one of the two only.
bool EnsureGuiEngine();

// From the engine's tests: a private folder; HOME and XDG_CONFIG_HOME in a
// private folder while a ScopedConfigHome lives; a method's index by key.
using commontest::MethodIndex;
using commontest::ScopedConfigHome;
using commontest::TempDir;

class RecordingServices : public BatchAppServices {
public:
    RecordingServices();
    ~RecordingServices() override;
    wxString GetProductSettingsName() const override { return "Tarvex Batch Test"; }
    void ShowOpenFileError(const wxString& fileName) override { openErrors.push_back(fileName); }
    void AddToRecentBatches(const wxString& path) override { recentBatches.push_back(path); }
    void UpdateFrameTitle() override { ++titleUpdates; }
    // A copy of currentMethod when one is given, else the fallback's answer.
    txMethodSettings* GetCurrentMethodSettings() override;

    const txMethodSettings* currentMethod = nullptr;
    std::vector<wxString> openErrors;
    std::vector<wxString> recentBatches;
    int titleUpdates = 0;
};

// Records the jobs the batch hands to the batch list view.
class RecordingInterface : public commontest::FakeInterfaceServices {};

// A batch whose save dialog and message boxes answer from the test.
class ScriptedBatch : public BatchDoc {
public:
    using BatchDoc::BatchDoc;
    wxString saveAnswer;  // empty: the user cancels the save dialog
    int questionAnswer = wxYES;
    int saveDialogs = 0;
    std::vector<wxString> questions;
    std::vector<long> questionIcons;
    std::vector<wxString> warnings;

protected:
    wxString AskSaveFileName() override
    {
        ++saveDialogs;
        return saveAnswer;
    }
    int AskYesNoCancel(const wxString& question, long icon) override
    {
        questions.push_back(question);
        questionIcons.push_back(icon);
        return questionAnswer;
    }
    void ShowWarningBox(const wxString& message) override { warnings.push_back(message); }
};

// Records error-level log messages while it lives.
class LogCapture : public wxLog {
public:
    LogCapture();
    ~LogCapture() override;
    std::vector<std::string> errors;
    bool Contains(const std::string& part) const;
    size_t Count(const std::string& part) const;
    std::string Joined() const;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    wxLog* m_previous;
};

// Records the toolkit's failed assertions while it lives, instead of
// letting the toolkit stop the program or ask the user about each one.
class AssertCapture {
public:
    AssertCapture();
    ~AssertCapture();
    // "file:line: condition message" of each failed assertion.
    const std::vector<std::string>& Failures() const;

private:
    wxAssertHandler_t m_previous;
};

inline std::string ReadFile(const std::string& path) { return commontest::ReadWholeFile(path); }
void WriteFile(const std::string& path, const std::string& bytes);
// The toolkit's own reading of Latin-1 bytes, as UTF-8.
std::string Latin1AsUtf8(const std::string& bytes);

// Sequences that a lax reader takes for characters of UTF-8 but that are
// none: overlong forms, a value past U+10FFFF. (An encoded surrogate is a
// character of a batch: the toolkit gives file names such characters.)
struct Utf8Lookalike {
    const char* what;
    const char* bytes;
};
inline constexpr Utf8Lookalike kUtf8Lookalikes[] = {
    {"an overlong NUL", "\xE0\x80\x80"},
    {"an overlong slash", "\xE0\x80\xAF"},
    {"a value past U+10FFFF", "\xF4\x90\x80\x80"},
};

// How many files and folders the folder holds (at its top).
size_t EntryCount(const std::filesystem::path& folder);

// Small copies (width x height) of real photographs from Debian packages,
// written into folder as name0.ext, name1.ext, ... cycling through the given
// extensions; empty when no photograph or no converter is installed.
std::vector<std::string> MakeSmallPhotos(const std::string& folder, size_t count,
                                         const std::vector<std::string>& extensions, int width = 160,
                                         int height = 120);

}  // namespace protest
