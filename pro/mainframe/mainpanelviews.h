#pragma once
// Where the main frame gets its document views. Each view is made by one
// function below, which sets the frame's typed pointer for it and hands back
// the view (for the frame's detach and delete order) and the windows the
// frame lays out. Until a view exists its function makes a plain panel of
// the right place and size, so the frame is complete without it.
#include <wx/string.h>

class MainFrame;
class wxView;
class wxWindow;

struct ViewWindows {
    wxView* view = nullptr;
    // The window the frame lays out (the view's panel).
    wxWindow* window = nullptr;
};

struct NavigatorWindows {
    wxView* view = nullptr;
    // The preview area (a panel with the preview window and its scroll bars),
    // laid out right of the side column; its left edge is where the status
    // bar's gauge starts.
    wxWindow* previewArea = nullptr;
    // The window inside the preview area that accepts dropped files.
    wxWindow* previewWindow = nullptr;
    // The 149 x 100 overview with the navigation box, inside the "Original
    // Image" section.
    wxWindow* navigationBox = nullptr;
    // The tool palette (navigation and selection tools, crop, flips and
    // turns), laid out under the preview area.
    wxWindow* toolWindow = nullptr;
};

// A foldable section of the side column: the section's window and the
// window its content goes in.
struct PaneWindows {
    wxWindow* pane = nullptr;
    wxWindow* inner = nullptr;
};

// The batch list, in the splitter's lower pane (txBatchView).
ViewWindows CreateBatchView(MainFrame& frame, wxWindow* splitter);
// The source image's name, size and file size (txOriginalView).
ViewWindows CreateOriginalView(MainFrame& frame, wxWindow* parent);
// The navigator with the live preview (txImageNavigator).
NavigatorWindows CreateNavigatorView(MainFrame& frame, wxWindow* previewParent, wxWindow* boxParent);
// The output size (txDestSizeView).
ViewWindows CreateDestSizeView(MainFrame& frame, wxWindow* parent);
// The resize method and its settings (txMethodView).
ViewWindows CreateMethodView(MainFrame& frame, wxWindow* parent);
// A foldable section whose folded state is kept under its name.
PaneWindows CreateCollapsiblePane(wxWindow* parent, const wxString& label, const wxString& name);

// The method view's current settings, new and owned by the caller (the
// default method's while there is no method view).
class txMethodSettings;
txMethodSettings* GetMethodViewSettings(MainFrame& frame);
// Appends a job to the batch list, selected when asked.
class wxDocument;
void AddJobToBatchView(MainFrame& frame, wxView* batchView, wxDocument* job, bool selected);

// The navigator's render thread, as the frame's timer and the application
// drive it; nothing while there is no navigator.
void PollNavigator(MainFrame& frame);
void StopNavigatorRendering(MainFrame& frame);
void SetNavigatorDelayedRendering(MainFrame& frame, bool enabled);
