#include "dialogs/folderchooser.h"

#include <wx/filefn.h>
#include <wx/filename.h>

namespace {

// The folder named, or the nearest of its parents that exists; empty when
// none does.
wxString NearestExistingFolder(const wxString& text)
{
    wxFileName folder = wxFileName::DirName(text);
    if (text.empty() || !folder.IsOk())
        return wxString();
    for (size_t levels = folder.GetDirCount() + 1; levels > 0; --levels) {
        if (folder.DirExists())
            return folder.GetPath(wxPATH_GET_VOLUME);
        if (folder.GetDirCount() == 0)
            break;
        folder.RemoveLastDir();
    }
    return wxString();
}

} // namespace

wxString FolderChooserStart(const wxString& folder)
{
    const wxString existing = NearestExistingFolder(folder);
    return existing.empty() ? wxGetCwd() : existing;
}
