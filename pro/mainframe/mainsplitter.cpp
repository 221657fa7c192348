#include "mainframe/mainframe.h"

MainSplitterWindow::MainSplitterWindow(wxWindow* parent)
    : wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D, "splitter")
{
    // A taller window gives its height to the side column and preview; the
    // batch list keeps its own.
    SetSashGravity(1.0);
}
