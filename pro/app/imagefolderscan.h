#pragma once
// Collects the image files of a folder for opening or for a batch: only
// files a registered codec reads (by extension), sorted by name, in a scan
// with a bounded depth and count that never follows a symbolic link round
// into a folder it is already inside. The progress display is pulsed and a
// cancel stops the scan.
#include <wx/arrstr.h>
#include <wx/string.h>

struct FolderScanLimits {
    int maxDepth = 32;
    size_t maxEntries = 200000;
};

// Whether a registered (visible) codec reads files with the path's extension.
bool IsReadableImagePath(const wxString& path);

// Appends the image files of the folder (and, when recursive, of its
// sub-folders; hidden entries are skipped) to out, sorted by full path.
// Past maxEntries files and folders nothing more is added; the scan counts
// the images it leaves out and tells the user in a warning box.
// False when the folder cannot be opened or the user cancelled; out is then
// left as it was.
bool ScanFolderForImages(const wxString& folder, bool recursive, wxArrayString& out,
                         const FolderScanLimits& limits = FolderScanLimits());
