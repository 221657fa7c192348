#pragma once
// The batch's calls that hand a path to the system. Each takes the path's
// bytes from basalt::SystemPath, so that a name that is not UTF-8 reaches
// the very file it names, and a path whose text has no bytes fails instead
// of naming another file.
#include <cstddef>
#include <string>

#include <wx/string.h>

// Whether the path names a regular file, links followed.
bool IsRegularFile(const wxString& path);

// The whole of a regular file of at most maxBytes; false for anything else
// (no such file, a folder, a pipe, a larger file, a failed read).
bool ReadRegularFile(const wxString& path, size_t maxBytes, std::string& bytes);

// Makes the file at the absolute path hold the bytes: they are written to a
// temporary file beside it, which one rename on the same file system makes
// the file, completely or not at all. The file keeps its mode; a new one
// gets the usual mode. Errors go to the toolkit's log; false leaves the old
// file as it was and no temporary file behind.
bool ReplaceFileWith(const wxString& path, const std::string& bytes);
