/*
 * Gives the batch tests what they share: the toolkit and engine registered at most once per
 * program, application services that record what the batch asks and can lend a copy of a test's
 * method, capture of failed toolkit assertions and error-level log lines while their objects live,
 * and files on disk. The assertion and log captures install themselves as the toolkit's handler
 * when built and put the previous handler back when destroyed, so they must end in reverse order.
 * Test photos are made by running convert on installed pictures, then copied round-robin into as
 * many files as asked.
 */
#include "support/batchenv.h"

#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

#include "basalt/appservices.h"
#include "common/filter.h"

extern char** environ;

namespace protest {

namespace {

void RegisterEngine()
{
    // The static's initializer runs once per program, so repeated calls from EnsureEngine,
    // EnsureGuiEngine or many tests register codecs and resize methods only once.
    static const bool registered = [] {
        commontest::RegisterCodecsOnce();
        CreateResizeMethods(nullptr);
        return true;
    }();
    (void)registered;
}

}  // namespace

void EnsureEngine()
{
    commontest::EnsureToolkit();
    RegisterEngine();
}

bool EnsureGuiEngine()
{
    const bool started = commontest::InitGuiToolkit("TarvexBatchTest", "Tarvex Batch Test");
    // When no display starts, nothing is registered and the caller gets false.
    if (started)
        RegisterEngine();
    return started;
}

// Installs itself for its lifetime; the destructor sets the services to null rather than restoring
// any earlier ones.
RecordingServices::RecordingServices() { basalt::SetAppServices(this); }

RecordingServices::~RecordingServices() { basalt::SetAppServices(nullptr); }

txMethodSettings* RecordingServices::GetCurrentMethodSettings()
{
    if (!currentMethod)
        return BatchAppServices::GetCurrentMethodSettings();
    // A new object per call, under the method's id with its entries appended, so changes the batch
    // makes to it leave currentMethod untouched.
    auto* copy = new txMethodSettings(currentMethod->GetMethodId());
    copy->AppendCopiesOf(*currentMethod);
    return copy;
}

namespace {

std::vector<std::string>& AssertFailures()
{
    // One list for every capture: building an AssertCapture clears it, so a nested capture also
    // drops what an outer one had recorded.
    static std::vector<std::string> failures;
    return failures;
}

void RecordAssert(const wxString& file, int line, const wxString&, const wxString& condition, const wxString& message)
{
    AssertFailures().push_back(wxString::Format("%s:%d: %s %s", file, line, condition, message).utf8_string());
}

}  // namespace

AssertCapture::AssertCapture() : m_previous(wxSetAssertHandler(RecordAssert)) { AssertFailures().clear(); }

AssertCapture::~AssertCapture() { wxSetAssertHandler(m_previous); }

const std::vector<std::string>& AssertCapture::Failures() const { return AssertFailures(); }

// The most verbose level lets every message reach DoLogRecord; the level is not put back on
// destruction.
LogCapture::LogCapture() : m_previous(wxLog::SetActiveTarget(this)) { wxLog::SetLogLevel(wxLOG_Max); }

LogCapture::~LogCapture() { wxLog::SetActiveTarget(m_previous); }

void LogCapture::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&)
{
    // Only fatal and error levels are kept; warnings and informational lines are dropped.
    if (level <= wxLOG_Error)
        errors.push_back(msg.utf8_string());
}

bool LogCapture::Contains(const std::string& part) const { return Count(part) > 0; }

size_t LogCapture::Count(const std::string& part) const
{
    size_t n = 0;
    for (const std::string& e : errors)
        n += e.find(part) != std::string::npos;
    return n;
}

std::string LogCapture::Joined() const
{
    std::string all;
    for (const std::string& e : errors)
        all += e + "\n";
    return all;
}

std::string Latin1AsUtf8(const std::string& bytes)
{
    return wxString(bytes.data(), wxConvISO8859_1, bytes.size()).utf8_string();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {

bool Run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    // posix_spawn does not search PATH, so the first argument must be a full path.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    // A signal, a failed wait or a non-zero exit all count as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const char* const kPhotos[] = {
    "/usr/libexec/installed-tests/gdk-pixbuf/bug725582-testrotate.jpg",
    "/usr/share/doc/jmagick6-docs/examples/img_iptc6376_icc560.jpg",
    "/usr/share/doc/jmagick6-docs/examples/pics.jpg",
    "/usr/libexec/installed-tests/gdk-pixbuf/icc-profile.jpeg",
    "/usr/libexec/installed-tests/gdk-pixbuf/dpi.jpeg",
    "/usr/share/doc/jmagick6-docs/examples/exif_orientation/exif_orientation_6.jpg",
};

}  // namespace

std::vector<std::string> MakeSmallPhotos(const std::string& folder, size_t count,
                                         const std::vector<std::string>& extensions, int width, int height)
{
    const std::string convert = "/usr/bin/convert";
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "!";
    std::filesystem::create_directories(folder);
    // One small copy per photograph and format, then as many files as asked
    // for, cycling through them.
    std::vector<std::vector<std::string>> bases;
    for (const char* photo : kPhotos) {
        if (!std::filesystem::exists(photo))
            continue;
        std::vector<std::string> perFormat;
        for (const std::string& ext : extensions) {
            const std::string base = folder + "/.base" + std::to_string(bases.size()) + "." + ext;
            // Plain Windows 3 bitmaps: the form other programs read.
            const std::string output = ext == "bmp" ? "BMP3:" + base : base;
            // "[0]" takes the first image of the source, and the "!" in size forces the exact
            // width and height. One failed conversion returns empty and leaves the bases made so
            // far in the folder.
            if (!Run({convert, std::string(photo) + "[0]", "-resize", size, output}))
                return {};
            perFormat.push_back(base);
        }
        bases.push_back(perFormat);
    }
    std::vector<std::string> files;
    if (bases.empty())
        return files;
    // With extensions {jpg, png} and three bases, i = 0..6 take jpg of base 0, png of base 0, jpg
    // of base 1, png of base 1, jpg of base 2, png of base 2, then jpg of base 0 again.
    for (size_t i = 0; i < count; ++i) {
        const size_t format = i % extensions.size();
        const std::string& base = bases[(i / extensions.size()) % bases.size()][format];
        const std::string path = folder + "/photo" + std::to_string(i) + "." + extensions[format];
        std::filesystem::copy_file(base, path, std::filesystem::copy_options::overwrite_existing);
        files.push_back(path);
    }
    // The hidden .base files are removed so the folder holds only the photoN files.
    for (const auto& perFormat : bases)
        for (const std::string& base : perFormat)
            std::filesystem::remove(base);
    return files;
}

size_t EntryCount(const std::filesystem::path& folder)
{
    size_t n = 0;
    // Counts only the folder's top level, hidden entries included; directory_iterator lists
    // neither "." nor "..".
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

}  // namespace protest
