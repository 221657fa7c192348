/*
 * Finds the bundled example picture in the application's resources folder; the path is empty
 * without a qvApp or the file.
 */
#include <wx/filename.h>

#include "app/qvapp.h"
#include "mainframe/mainframe.h"

wxString MainFrame::GetExampleImagePath() const
{
    const auto* app = dynamic_cast<qvApp*>(wxApp::GetInstance());
    if (!app)
        return wxString();
    const wxString path = app->GetResourcesFolder() + "/example.jpg";
    return wxFileName::FileExists(path) ? path : wxString();
}
