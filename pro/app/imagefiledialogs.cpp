// The image-selection dialog of Add Images.
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/sysopt.h>

#include "app/qvimageapp.h"
#include "basalt/translate.h"
#include "imagecodec/codecregistry.h"

bool qvImageApp::ShowSelectImagesDialog(wxArrayString& paths)
{
    wxSystemOptions::SetOption("osx.openfiledialog.always-show-types", 1);
    const wxString filter =
        wxString::FromUTF8(codec::BuildOpenFileFilter(basalt::Translate("All Formats (%s)").utf8_str()).c_str());
    wxFileDialog dialog(wxTheApp->GetTopWindow(), basalt::Translate("Select Images"), wxString(), wxString(), filter,
                        wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return false;
    dialog.GetPaths(paths);
    return !paths.empty();
}
