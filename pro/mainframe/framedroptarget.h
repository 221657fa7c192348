#pragma once
// Files and folders dropped on the main frame are opened by the application.
#include <wx/dnd.h>

class FrameDropTarget : public wxFileDropTarget {
public:
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& fileNames) override;
};
