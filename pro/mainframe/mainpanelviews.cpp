#include "mainframe/mainpanelviews.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include "common/filter.h"
#include "panels/collapsiblepane.h"
#include "panels/methodpanel.h"
#include "panels/methodview.h"
#include "mainframe/mainframe.h"

namespace {

// A stand-in for a view that does not exist yet: an empty panel of the
// view's place.
wxWindow* PlaceHolder(wxWindow* parent, const wxSize& minSize)
{
    auto* panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, minSize, wxTAB_TRAVERSAL | wxBORDER_SIMPLE);
    panel->SetMinSize(minSize);
    return panel;
}

} // namespace

// ---------------------------------------------------------------- batch view

ViewWindows CreateBatchView(MainFrame& frame, wxWindow* splitter)
{
    ViewWindows made;
    made.window = PlaceHolder(splitter, wxSize(-1, 120));
    return made;
}

void AddJobToBatchView(MainFrame& frame, wxView* batchView, wxDocument* job, bool selected) {}

// ------------------------------------------------------------- original view

ViewWindows CreateOriginalView(MainFrame& frame, wxWindow* parent)
{
    ViewWindows made;
    made.window = PlaceHolder(parent, wxSize(120, 100));
    return made;
}

// ----------------------------------------------------------------- navigator

NavigatorWindows CreateNavigatorView(MainFrame& frame, wxWindow* previewParent, wxWindow* boxParent)
{
    NavigatorWindows made;
    made.previewArea = PlaceHolder(previewParent, wxSize(200, 200));
    made.previewWindow = made.previewArea;
    made.navigationBox = PlaceHolder(boxParent, wxSize(149, 100));
    return made;
}

void PollNavigator(MainFrame& frame) {}

void StopNavigatorRendering(MainFrame& frame) {}

void SetNavigatorDelayedRendering(MainFrame& frame, bool enabled) {}

// ---------------------------------------------------------- destination size

ViewWindows CreateDestSizeView(MainFrame& frame, wxWindow* parent)
{
    ViewWindows made;
    made.window = PlaceHolder(parent, wxSize(250, 160));
    return made;
}

// --------------------------------------------------------------- method view

ViewWindows CreateMethodView(MainFrame& frame, wxWindow* parent)
{
    auto* view = new txMethodView(parent);
    frame.m_methodView = view;
    return {view, view->GetPanel()};
}

txMethodSettings* GetMethodViewSettings(MainFrame& frame)
{
    if (frame.m_methodView)
        return frame.m_methodView->GetMethodSettings();
    return Filter::CreateMethod(-1);
}

// --------------------------------------------------------- collapsible pane

PaneWindows CreateCollapsiblePane(wxWindow* parent, const wxString& label, const wxString& name)
{
    auto* pane = new txCollapsiblePane(parent, wxID_ANY, label, name);
    pane->SetName(name);
    return {pane, pane->GetPane()};
}
