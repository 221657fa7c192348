/*
 * Passes every dropped path to the application services and always reports the drop as accepted.
 */
#include "mainframe/framedroptarget.h"

#include "app/txappservices.h"

bool FrameDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& fileNames)
{
    GetTxAppServices().OpenDroppedPaths(fileNames);
    return true;
}
