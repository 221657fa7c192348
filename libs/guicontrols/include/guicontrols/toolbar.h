#pragma once
// The main window's toolbar, whose look follows its icon size, and the
// conversion of a built-in PNG picture into a toolbar bitmap.
#include <wx/bitmap.h>
#include <wx/toolbar.h>

class qvToolBar : public wxToolBar {
public:
    // Text labels only from 17-pixel icons on: small icons stay compact.
    qvToolBar(wxWindow* parent, int iconSize);

    // Push or toggle tools; the toolkit derives the disabled look.
    wxToolBarToolBase* AddTool(int id, const wxString& label, const wxBitmap& bitmap, const wxString& help,
                               wxItemKind kind = wxITEM_NORMAL);
    wxToolBarToolBase* InsertTool(size_t pos, int id, const wxString& label, const wxBitmap& bitmap,
                                  const wxString& help, wxItemKind kind = wxITEM_NORMAL);
};

// A built-in picture (32-bit little-endian length, then the PNG bytes) as a
// bitmap, square at the toolbar's tool height when a toolbar is given. An
// alpha channel becomes a magenta mask with soft edges blended onto grey,
// so the picture draws the same on every toolbar background.
wxBitmap LoadToolBarBitmap(const unsigned char* blob, wxToolBar* toolBar);

// The alpha flattening of LoadToolBarBitmap, on its own.
void FlattenAlphaToMask(wxImage& image);

// The version of the update component, for the about box and the update
// check.
wxString GetUpdaterVersion();
