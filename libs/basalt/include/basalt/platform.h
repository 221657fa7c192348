#pragma once
// What the base library needs of the operating system: the program's path,
// standard folders, creating folders, and opening files, folders and web
// addresses with the desktop's handlers.

#include <wx/filename.h>
#include <wx/string.h>

namespace basalt {

// Kinds for GetStandardFolder.
enum StandardFolder {
    kTempFolder = 0,
    kApplicationsFolder = 2,
    kDocumentsFolder = 5,
    kModulePathFolder = 6,
    kProcessNameFolder = 7,
    kPreferencesFolder = 8,
};

// The running program's executable; empty when the system cannot tell.
wxString GetModulePath();

// A standard folder (see StandardFolder); an empty name for other kinds.
wxFileName GetStandardFolder(int kind);

// The user's configuration folder: $XDG_CONFIG_HOME when absolute, else
// ~/.config.
wxString GetUserConfigFolder();

// Creates every missing folder of a folder name ("/a/b/"), permissions 0777
// less the umask. A name with a file part is left alone (true). False at the
// first folder that cannot be created; those made before stay.
bool CreateFolderPath(const wxString& folderName);

// Opens a folder, or the folder that holds a file, with the desktop's file
// manager (xdg-open). Asynchronous; nothing is reported.
void OpenWithSystem(const wxString& fileName);
// Opens the file itself with the desktop's default handler for its kind
// (xdg-open, the full path as one argument). Asynchronous; nothing is
// reported.
void OpenFileWithSystem(const wxString& fileName);

// The address OpenUrlInBrowser opens: a path beginning with "/" gets
// "file://" in front; every blank becomes "%20".
wxString BrowserAddress(const wxString& text);
// Opens the address with the desktop's default handler (xdg-open; for web
// addresses the default browser). Asynchronous; nothing is reported.
void OpenUrlInBrowser(const wxString& text);

// Replaces what OpenUrlInBrowser does (tests record the address instead of
// starting a browser); nullptr restores the desktop's handler. Returns the
// replacement that was installed before.
using UrlOpener = void (*)(const wxString& address);
UrlOpener SetUrlOpener(UrlOpener opener);

} // namespace basalt
