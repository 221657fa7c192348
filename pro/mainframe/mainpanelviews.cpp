/*
 * Factories for the frame's document views. Each one makes its view, sets the matching typed
 * pointer on the frame, and returns the view and its window so that the caller can store the slot
 * and place the window. The navigator's progress is routed through an adaptor to the frame's
 * status-bar gauge. The small helpers forward to the navigator only while it exists.
 */
#include "mainframe/mainpanelviews.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include <memory>

#include "app/txappservices.h"
#include "basalt/settings.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "controls/batchview.h"
#include "guicontrols/previewwindow.h"
#include "panels/destsizeview.h"
#include "panels/originalview.h"
#include "panels/previewprogress.h"
#include "panels/tximagenavigator.h"
#include "panels/collapsiblepane.h"
#include "panels/methodpanel.h"
#include "panels/methodview.h"
#include "mainframe/mainframe.h"

// ---------------------------------------------------------------- batch view

ViewWindows CreateBatchView(MainFrame& frame, wxWindow* splitter)
{
    // Parented to the splitter, so its panel can become the splitter's lower pane.
    auto* view = new txBatchView(splitter);
    frame.m_batchView = view;
    return {view, view->GetPanel()};
}

void AddJobToBatchView(MainFrame& frame, wxView* batchView, wxDocument* job, bool selected)
{
    auto* view = dynamic_cast<txBatchView*>(batchView);
    // Both casts must succeed; any other view or document is ignored.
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

namespace {

// The frame's status-bar gauge shows the preview's progress.
class FrameProgress : public PreviewProgress {
public:
    // Holds a reference to the frame; the frame deletes the navigator in DeleteViews during close.
    explicit FrameProgress(MainFrame& frame) : m_frame(frame) {}
    void ShowProgress() override { m_frame.ShowProgress(); }
    void SetProgress(float fraction) override { m_frame.SetProgress(fraction); }
    void HideProgress() override { m_frame.HideProgress(); }

private:
    MainFrame& m_frame;
};

} // namespace

NavigatorWindows CreateNavigatorView(MainFrame& frame, wxWindow* previewParent, wxWindow* boxParent)
{
    txImageNavigator* navigator = txImageNavigator::Create(previewParent, 149, 100, boxParent);
    navigator->SetProgressDisplay(std::make_unique<FrameProgress>(frame));
    // Read here from the same key and default that ReadInterfaceSettings later applies through
    // SetAutoPreview.
    navigator->m_autoPreview = GetTxAppServices().ReadSettingBool(basalt::kAutoPreviewKey, true);
    frame.m_navigator = navigator;
    NavigatorWindows made;
    made.view = navigator;
    // The preview panel is detached so that MainPanel can place it in its own right-hand column.
    made.previewArea = navigator->DetachPanel();
    made.previewWindow = navigator->GetPreviewWindow();
    made.navigationBox = navigator->GetNavigationWindow();
    // The tool window is shown before it is fetched; MainPanel still checks it for null.
    navigator->ShowToolWindow(true);
    made.toolWindow = navigator->GetToolWindow();
    return made;
}

void PollNavigator(MainFrame& frame)
{
    // These helpers do nothing once DeleteViews has nulled m_navigator.
    if (frame.m_navigator)
        frame.m_navigator->Poll();
}

void StopNavigatorRendering(MainFrame& frame)
{
    if (frame.m_navigator)
        frame.m_navigator->StopRendering();
}

void SetNavigatorDelayedRendering(MainFrame& frame, bool enabled)
{
    if (frame.m_navigator)
        frame.m_navigator->SetDelayedRenderEnabled(enabled);
}

// ---------------------------------------------------------- destination size

ViewWindows CreateDestSizeView(MainFrame& frame, wxWindow* parent)
{
    auto* view = new txDestSizeView(parent);
    frame.m_destSizeView = view;
    const TxAppServices& app = GetTxAppServices();
    // Units are taken from the application defaults as they stand when the view is made.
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
    // Without a method view, falls back to Filter::CreateMethod(-1).
    return Filter::CreateMethod(-1);
}

// --------------------------------------------------------- collapsible pane

PaneWindows CreateCollapsiblePane(wxWindow* parent, const wxString& label, const wxString& name)
{
    auto* pane = new txCollapsiblePane(parent, wxID_ANY, label, name);
    // The name is also set again explicitly after construction.
    pane->SetName(name);
    return {pane, pane->GetPane()};
}
