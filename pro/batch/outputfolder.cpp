#include "outputfolder.h"

namespace {

// "~/out" is the home folder's, not one beside the sources.
wxFileName FolderOfText(const wxString& folderText)
{
    wxFileName folder = wxFileName::DirName(folderText);
    folder.Normalize(wxPATH_NORM_TILDE);
    return folder;
}

} // namespace

bool IsRelativeFolder(const wxString& folderText)
{
    return FolderOfText(folderText).IsRelative();
}

wxFileName ResolveOutputFolder(const wxString& folderText, const wxString& sourcePath)
{
    wxFileName folder = FolderOfText(folderText);
    if (folder.IsRelative()) {
        // A user typing "resized" means beside each photo, wherever the
        // program happens to have been started.
        folder.MakeAbsolute(wxFileName(sourcePath).GetPath(wxPATH_GET_VOLUME));
    }
    folder.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
    return folder;
}
