/*
 * Linux implementations of the platform services: locating the executable, the user's
 * configuration folder and standard folders, creating folder paths, and opening files, folders and
 * addresses with xdg-open. Programs are started with posix_spawnp, searched in PATH with the
 * inherited environment, and reaped on a detached thread so no zombie remains; failures to start
 * are silent. OpenUrlInBrowser can be redirected through a hook set with SetUrlOpener.
 */
#include "basalt/platform.h"
#include "basalt/systempath.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include <wx/log.h>
#include <wx/strconv.h>
#include <wx/textfile.h>
#include <wx/utils.h>

extern char** environ;

namespace basalt {

namespace {

wxString HomeFolder()
{
    return wxGetHomeDir();
}

// A folder of the XDG user directories (user-dirs.dirs), such as
// "XDG_DOCUMENTS_DIR"; empty when not configured.
wxString XdgUserDir(const char* variable)
{
    const wxString file = GetUserConfigFolder() + "/user-dirs.dirs";
    if (!wxFileName::FileExists(file))
        return wxString();
    wxTextFile text;
    {
        wxLogNull noLog;
        if (!text.Open(file))
            return wxString();
    }
    const wxString prefix = wxString(variable) + "=";
    // Only the first line for the variable counts. Example: XDG_DOCUMENTS_DIR="$HOME/Docs" gives
    // the home folder plus "/Docs"; a relative value gives empty.
    for (size_t i = 0; i < text.GetLineCount(); ++i) {
        wxString line = text[i];
        line.Trim(false);
        if (!line.StartsWith(prefix))
            continue;
        wxString value = line.Mid(prefix.length()).Trim();
        if (value.length() >= 2 && value.StartsWith("\"") && value.EndsWith("\""))
            value = value.Mid(1, value.length() - 2);
        // The format allows only "$HOME/..." or an absolute path.
        if (value.StartsWith("$HOME"))
            value = HomeFolder() + value.Mid(5);
        return value.StartsWith("/") ? value : wxString();
    }
    return wxString();
}

wxFileName NormalisedName(const wxString& fileName)
{
    wxFileName name(fileName);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
    return name;
}

bool IsFolderName(const wxFileName& name)
{
    return name.GetName().empty() && name.GetExt().empty();
}

// Runs the program with its arguments, each one argv entry (no shell), and
// lets a detached thread reap it.
void SpawnDetached(const std::vector<std::string>& args)
{
    // The pointers refer into args, which outlives the spawn call.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return;
    std::thread([pid] {
        int status = 0;
        // Retries when a signal interrupts the wait, so an interrupted wait does not leave the
        // child uncollected.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

wxString GetModulePath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        // readlink adds no terminating zero and may truncate. A result that fills the buffer is
        // retried with twice the room, 4096 then 8192 and so on.
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return wxString();
        if (size_t(n) < buffer.size())
            return PathFromSystem(buffer.data(), size_t(n));
        buffer.resize(buffer.size() * 2);
    }
}

wxString GetUserConfigFolder()
{
    wxString dir;
    // A relative XDG_CONFIG_HOME is ignored; without a home folder the result is empty.
    if (wxGetEnv("XDG_CONFIG_HOME", &dir) && wxIsAbsolutePath(dir))
        return dir;
    const wxString home = HomeFolder();
    return home.empty() ? wxString() : home + "/.config";
}

wxFileName GetStandardFolder(int kind)
{
    switch (kind) {
    case kTempFolder:
        return wxFileName::DirName(wxFileName::GetTempDir());
    case kApplicationsFolder:
        return wxFileName::DirName("/usr/share/applications");
    case kDocumentsFolder: {
        const wxString documents = XdgUserDir("XDG_DOCUMENTS_DIR");
        return wxFileName::DirName(documents.empty() ? HomeFolder() + "/Documents" : documents);
    }
    case kModulePathFolder:
        // The module path and the process name are files, so these are not made into folder names.
        return wxFileName(GetModulePath());
    case kProcessNameFolder:
        return wxFileName(PathFromSystem(program_invocation_name));
    case kPreferencesFolder:
        return wxFileName::DirName(GetUserConfigFolder());
    default:
        return wxFileName();
    }
}

bool CreateFolderPath(const wxString& folderName)
{
    // A name with a file part is not a folder path; it is left alone and reported as success.
    if (!IsFolderName(wxFileName(folderName)))
        return true;
    const wxFileName name = NormalisedName(folderName);
    wxString path = name.GetVolume().empty() ? wxString("/") : name.GetVolume() + wxFileName::GetVolumeSeparator();
    for (const wxString& dir : name.GetDirs()) {
        // Each level is built from the root down. A level that appears between the check and mkdir
        // (EEXIST) is not an error.
        path += dir + "/";
        if (wxFileName::DirExists(path))
            continue;
        const std::string native = SystemPath(path);
        if (native.empty() || (mkdir(native.c_str(), 0777) != 0 && errno != EEXIST))
            return false;
    }
    return true;
}

void OpenWithSystem(const wxString& fileName)
{
    const wxFileName name = NormalisedName(fileName);
    // Opens the folder holding the file, not the file itself.
    const std::string folder = SystemPath(name.GetPath(wxPATH_GET_VOLUME));
    if (folder.empty())
        return;
    SpawnDetached({"xdg-open", folder});
}

void OpenFileWithSystem(const wxString& fileName)
{
    const std::string path = SystemPath(NormalisedName(fileName).GetFullPath());
    if (path.empty())
        return;
    SpawnDetached({"xdg-open", path});
}

wxString BrowserAddress(const wxString& text)
{
    // Absolute paths become file addresses; only spaces are escaped.
    wxString address = text.StartsWith("/") ? "file://" + text : text;
    address.Replace(" ", "%20");
    return address;
}

namespace {
UrlOpener g_urlOpener = nullptr;
} // namespace

void OpenUrlInBrowser(const wxString& text)
{
    if (g_urlOpener) {
        g_urlOpener(BrowserAddress(text));
        return;
    }
    SpawnDetached({"xdg-open", std::string(BrowserAddress(text).utf8_str().data())});
}

UrlOpener SetUrlOpener(UrlOpener opener)
{
    // The previous hook is returned so the caller can restore it; null restores xdg-open.
    UrlOpener previous = g_urlOpener;
    g_urlOpener = opener;
    return previous;
}

} // namespace basalt
