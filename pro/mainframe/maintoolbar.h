#pragma once
// The main frame's toolbar: Open, Save | New Batch | Preview, Preferences |
// Help | About.
#include <wx/string.h>

class MainFrame;
class qvToolBar;
class wxToolBar;

// Makes the toolbar with square pictures of the given size, sets it as the
// frame's toolbar and keeps it in m_toolBar.
qvToolBar* CreateToolBar(MainFrame& frame, int bitmapSize);

// The Preview tool's tip; with auto preview on it also says why the tool
// is disabled.
wxString GetPreviewToolTip(bool autoPreview);

// The Preview tool is for manual previews only: disabled, with the tip
// saying why, while auto preview is on.
void ApplyAutoPreviewToTool(wxToolBar& toolBar, bool autoPreview);
