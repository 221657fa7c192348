#include "guicontrols/saveoptions.h"

bool HasSaveOptions(const wxString& extension)
{
    return extension == "jpg" || extension == "png" || extension == "tif";
}

bool ShowSaveOptionsDialog(wxWindow*, const wxString&, bool, const codec::ImageInfo*)
{
    return true;
}
