#include "mainframe/mainpanelviews.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include "app/txappservices.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "controls/batchview.h"
#include "panels/destsizeview.h"
#include "panels/originalview.h"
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
    auto* view = new txBatchView(splitter);
    frame.m_batchView = view;
    return {view, view->GetPanel()};
}

void AddJobToBatchView(MainFrame& frame, wxView* batchView, wxDocument* job, bool selected)
{
    auto* view = dynamic_cast<txBatchView*>(batchView);
    if (auto* filterJob = dynamic_cast<FilterDoc*>(job); view && filterJob)
        view->AddJob(filterJob, selected);
}

// ------------------------------------------------------------- original view

ViewWindows CreateOriginalView(MainFrame& frame, wxWindow* parent)
{
    // The side column's section gives it its heading.
    auto* view = new txOriginalView(parent, false);
    frame.m_originalView = view;
    return {view, view->GetPanel()};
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
    auto* view = new txDestSizeView(parent);
    frame.m_destSizeView = view;
    const TxAppServices& app = GetTxAppServices();
    view->SetSizeUnit(app.GetDefaultSizeUnit());
    view->SetResolutionUnit(app.GetDefaultDensityUnit());
    return {view, view->GetPanel()};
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
