/*
 * Implements the disk file system with the toolkit's file and directory calls. Each open wraps a
 * new disk file object and returns it only if it opened. Path, listing, removal and time queries
 * turn UTF-8 paths into toolkit strings. Failures come back as null, false or zero, and toolkit
 * logging is silenced for the operations that could show errors. Every read open is passed to the
 * shared access log before its result is known.
 */
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "basalt/filesys.h"
#include "basalt/systempath.h"
#include "diskfile.h"

namespace basalt {

namespace {

// A null path becomes the empty string, so the toolkit calls never receive a null pointer.
wxString Native(const char* path) { return wxString::FromUTF8(path ? path : ""); }

// Hands out a disk file, or null (and no object) when it did not open.
IxaFile* Opened(wxIxaFile* file)
{
    if (file->IsOpened())
        return file;
    // Close unmaps, closes and then deletes the object through Release, so a file that failed to
    // open leaves nothing behind.
    file->Close();
    return nullptr;
}

void Fill(FileTime* out, const wxDateTime& time)
{
    if (!out)
        return;
    // Local time is broken into parts; the month keeps the toolkit's zero-based value, so January
    // is stored as 0.
    const wxDateTime::Tm tm = time.GetTm(wxDateTime::Local);
    *out = FileTime{tm.mday, uint32_t(tm.mon), uint32_t(tm.year), tm.hour, tm.min, tm.sec, tm.msec};
}

} // namespace

FileSys* wxIxaFileSys::New() { return new wxIxaFileSys; }

IxaFile* wxIxaFileSys::Create(const char* path, uint32_t creator, uint32_t type)
{
    // Mode 0 creates or truncates the file, opens it read-write and records creator and type.
    return Opened(new wxIxaFile(path, 0, creator, type));
}

IxaFile* wxIxaFileSys::OpenRead(const char* path)
{
    auto* file = new wxIxaFile(path, 1);
    // Logged before the outcome is checked, so a path that failed to open is recorded too.
    LogAccess(path);
    return Opened(file);
}

IxaFile* wxIxaFileSys::OpenUpdate(const char* path) { return Opened(new wxIxaFile(path, 2)); }

bool wxIxaFileSys::FileExists(const char* path) { return wxFileExists(Native(path)); }

bool wxIxaFileSys::DirExists(const char* path) { return wxDirExists(Native(path)); }

int wxIxaFileSys::List(Strings& list, const char* path, uint32_t flags)
{
    wxLogNull quiet;
    const wxFileName spec(Native(path));
    // With no folder part the current folder is searched. The name part, wildcards included, is
    // the match pattern: "*.txt" lists matching files in ".".
    const wxString folder = spec.GetPath().empty() ? wxString(".") : spec.GetPath();
    if (!wxDirExists(folder))
        return 0;
    wxArrayString found;
    // Adding the directory flag makes the search descend into subfolders as well.
    const int mode = wxDIR_FILES | ((flags & kListSubfolders) ? wxDIR_DIRS : 0);
    wxDir::GetAllFiles(folder, &found, spec.GetFullName(), mode);
    int added = 0;
    for (const wxString& file : found) {
        // A name past U+10FFFF has no UTF-8 path: nothing could open it.
        const std::string text = Utf8Path((flags & kListFullPaths) ? file : wxFileName(file).GetFullName());
        // Skipped names are not counted, so the result is the number of entries added.
        if (!text.empty()) {
            list.Add(text.c_str());
            ++added;
        }
    }
    return added;
}

bool wxIxaFileSys::Remove(const char* path)
{
    wxLogNull quiet;
    return wxRemoveFile(Native(path));
}

bool wxIxaFileSys::Rename(const char* oldPath, const char* newPath)
{
    wxLogNull quiet;
    // The true argument lets the rename replace an existing target.
    return wxRenameFile(Native(oldPath), Native(newPath), true);
}

bool wxIxaFileSys::MakeDir(const char* path)
{
    wxLogNull quiet;
    return wxMkdir(Native(path), 0777);
}

bool wxIxaFileSys::GetTimes(const char* path, FileTime* modified, FileTime* created, FileTime* accessed)
{
    wxLogNull quiet;
    wxDateTime access, modification, creation;
    // All three times are fetched together; on failure no out value is touched.
    if (!wxFileName(Native(path)).GetTimes(&access, &modification, &creation))
        return false;
    Fill(modified, modification);
    Fill(created, creation);
    Fill(accessed, access);
    return true;
}

} // namespace basalt
