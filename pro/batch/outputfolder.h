#pragma once
// The batch's output folder as the user types it: an absolute folder is
// used as it is, a relative one lies under the folder of each job's source.
#include <wx/filename.h>
#include <wx/string.h>

// The folder a job's result goes to: an absolute folder as it is, a
// relative one under the folder of the job's source.
wxFileName ResolveOutputFolder(const wxString& folderText, const wxString& sourcePath);
bool IsRelativeFolder(const wxString& folderText);
