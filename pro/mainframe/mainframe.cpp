/*
 * Builds the main window, keeps its parts in step and takes it down. The constructor makes the
 * parts in a fixed order: the batch view (which CreateMenuBar needs for the Batch menu), the
 * menus, the main panel (whose constructor fills the remaining view slots), the status bar, the
 * drop targets, the poll timer and the frame view. Interface settings are read at construction and
 * written back by StoreSettings. Closing runs StoreSettings, then saves the geometry, detaches and
 * deletes the views and releases the documents, with g_frameClosed making the sequence run once.
 * The progress methods reach the gauge through GetGauge and do nothing when there is none.
 */
#include "mainframe/mainframe.h"

#include <wx/dnd.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include "app/toolbarsetting.h"
#include "app/txappservices.h"
#include "basalt/msgbox.h"
#include "basalt/systempath.h"
#include "basalt/utils.h"
#include "common/dimensiontext.h"
#include "common/filterdoc.h"
#include "mainframe/framedroptarget.h"
#include "mainframe/frameview.h"
#include "controls/batchview.h"
#include "mainframe/mainpanelviews.h"
#include "guicontrols/toolbar.h"
#include "mainframe/maintoolbar.h"
#include "panels/tximagenavigator.h"
#include "batch.h"

namespace {

// One flag for the whole program, not per frame: the constructor clears it, OnClose sets it, and
// IsClosed reports it.
bool g_frameClosed = false;

// Period of m_timer; each tick calls PollNavigator.
constexpr int kPollIntervalMs = 300;

// The unit a stored short name gives, when it names one of the unit class.
bool ReadUnitSetting(int key, int unitClass, int& unit)
{
    wxString text;
    if (!GetTxAppServices().ReadSettingString(key, text, wxString()))
        return false;
    // The parse starts from the caller's default, and unit is written only on full success, so a
    // missing, unknown or wrong-class name leaves the caller's default in place.
    SizeUnit parsed = SizeUnit(unit);
    // A name that parses but belongs to another unit class is rejected too, so a resolution unit
    // stored under the size key is ignored.
    if (!ParseUnitName(text, parsed, unitClass) || !IsUnitInMode(parsed, unitClass))
        return false;
    unit = parsed;
    return true;
}

} // namespace

// Static table entries are matched in order, so the catch-all EVT_MENU(wxID_ANY) stays last and
// only sees ids that no entry above handled.
wxBEGIN_EVENT_TABLE(MainFrame, qvImageFrame)
    EVT_CLOSE(MainFrame::OnClose)
    EVT_MENU(wxID_EXIT, MainFrame::OnExit)
    EVT_MENU(wxID_OPEN, MainFrame::OnOpen)
    EVT_MENU(wxID_SAVEAS, MainFrame::OnSaveAs)
    EVT_MENU(wxID_ABOUT, MainFrame::OnAbout)
    EVT_MENU_OPEN(MainFrame::OnMenuOpen)
    EVT_CHAR_HOOK(MainFrame::OnCharHook)
    EVT_TIMER(kMainTimerId, MainFrame::OnTimer)
    EVT_COLLAPSIBLEPANE_CHANGED(wxID_ANY, MainFrame::OnPaneChanged)
    EVT_MENU(wxID_ANY, MainFrame::OnCommand)
wxEND_EVENT_TABLE()

MainFrame::MainFrame(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : qvImageFrame(parent, wxID_ANY, wxString(), pos, size,
                   wxDEFAULT_FRAME_STYLE | (parent ? wxFRAME_FLOAT_ON_PARENT : 0))
{
    // Needed because the flag is static and may still be set from an earlier frame's close, which
    // would make IsClosed true for this new frame.
    g_frameClosed = false;
    m_splitter = new MainSplitterWindow(this);
    // Must come before CreateMenuBar, which appends the Batch menu only when m_batchView is
    // already set.
    const ViewWindows batch = CreateBatchView(*this, m_splitter);
    m_views[kBatchSlot] = batch.view;
    m_batchPanel = batch.window;

    CreateMenuBar();

    m_mainPanel = new MainPanel(m_splitter, this);
    // After the main panel and the menus, because SetAutoPreview updates the navigator, the menu
    // items and the toolbar.
    ReadInterfaceSettings();
    // The sash goes at the main panel's best height, and the batch panel gets the rest.
    SplitForBatchPanel(m_mainPanel->GetBestSize().y);

    m_statusBar = new StatusBar(this);
    // The gauge's field lines up with the preview area, so the status bar is made after the main
    // panel.
    m_statusBar->m_alignWith = m_mainPanel->m_previewArea;
    SetStatusBar(m_statusBar);
    SetStatusText(basalt::GetAppDisplayName(), 0);

    // The batch panel takes its mnemonic letters first, and the letters it used are passed on so
    // the main panel's labels choose others.
    const wxString used = basalt::AssignDialogMnemonics(m_batchPanel, wxString());
    basalt::AssignDialogMnemonics(m_mainPanel, used);
    // The gauge stays hidden until a preview calls ShowProgress.
    HideProgress();

    // Each window owns its drop target.
    for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(m_mainPanel),
                             m_mainPanel->m_previewWindow, m_mainPanel->m_navigationBox}) {
        // Skips any of the navigator's windows that was not made.
        if (window)
            window->SetDropTarget(new FrameDropTarget);
    }

    // StoreSettings deletes and nulls this timer on close, so the destructor's delete then gets
    // null.
    m_timer = new wxTimer(this, kMainTimerId);
    m_timer->Start(kPollIntervalMs);

    m_frameView = new txFrameView(this);
    m_views[kFrameSlot] = m_frameView;
}

// Unregisters the File menu's Recent Batches submenu from the application's file history before
// wxWidgets destroys the menu.
MainFrame::~MainFrame()
{
    // The history outlives the frame; its menu does not.
    wxMenuItem* recent = m_fileMenu ? m_fileMenu->FindItem(kRecentBatchesMenuId) : nullptr;
    if (wxFileHistory* history = GetTxAppServices().GetRecentBatches(); history && recent)
        history->RemoveMenu(recent->GetSubMenu());
    delete m_timer;
    // Last step, after the frame's own cleanup.
    GetTxAppServices().OnMainFrameGone();
}

bool MainFrame::IsClosed() { return g_frameClosed; }

void MainFrame::ReadInterfaceSettings()
{
    TxAppServices& app = GetTxAppServices();
    SetAutoPreview(app.ReadSettingBool(basalt::kAutoPreviewKey, true));
    wxString format;
    if (app.ReadSettingString(basalt::kOutputFormatKey, format, wxString()))
        m_outputFormat = format;
    // Starts at the default of the current size mode, and the application default is changed only
    // when a valid stored name replaces it.
    int unit = GetDefaultSizeUnit(GetSizeUnitMode());
    if (ReadUnitSetting(basalt::kSizeUnitKey, GetSizeUnitMode(), unit))
        app.SetDefaultSizeUnit(unit);
    unit = GetDefaultResolutionUnit();
    if (ReadUnitSetting(basalt::kDensityUnitKey, UC_RESOLUTION, unit))
        app.SetDefaultDensityUnit(unit);
}

// ------------------------------------------------------------------ progress

wxGauge* MainFrame::GetGauge() const { return m_statusBar ? m_statusBar->m_gauge : nullptr; }

// The value is reset so each run starts from an empty bar.
void MainFrame::ShowProgress()
{
    if (wxGauge* gauge = GetGauge()) {
        gauge->Show();
        gauge->SetValue(0);
    }
}

void MainFrame::SetProgress(float fraction)
{
    if (wxGauge* gauge = GetGauge()) {
        // Also a NaN from a run that has no rows yet: never an undefined
        // conversion to int.
        const float clamped = !(fraction > 0.0f) ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
        // Worked values with a range of 100: 0.25 gives 25, 1.7 is clamped to 100, and -0.2 or NaN
        // gives 0.
        gauge->SetValue(int(float(gauge->GetRange()) * clamped));
    }
}

void MainFrame::HideProgress()
{
    if (wxGauge* gauge = GetGauge()) {
        gauge->Hide();
        gauge->SetValue(0);
    }
}

// ------------------------------------------------------------- batch panel

void MainFrame::ShowBatchPanel(bool show)
{
    // A zero sash makes SplitForBatchPanel derive the position from the frame height.
    if (show) {
        SplitForBatchPanel(0);
        // Equal columns of the width the list has once it is placed.
        m_batchPanel->Layout();
        if (m_batchView)
            m_batchView->ResizeListColumns();
        return;
    }
    // Unsplit(m_batchPanel) removes only the lower pane, so the main panel fills the splitter.
    if (m_splitter->IsSplit())
        m_splitter->Unsplit(m_batchPanel);
    m_batchPanel->Hide();
    // What the batch reported there (the images it added) goes with it.
    SetStatusText(basalt::GetAppDisplayName(), 0);
}

void MainFrame::SplitForBatchPanel(int sashPosition)
{
    // For example, a 40-pixel toolbar, a 700-pixel frame and a batch panel with a 200-pixel
    // minimum give a sash at 40 + 700 - 200 = 540.
    if (sashPosition == 0) {
        const int toolBarHeight = GetToolBar() ? GetToolBar()->GetSize().y : 0;
        sashPosition = toolBarHeight + GetSize().y - m_batchPanel->GetMinSize().y;
    }
    // SplitHorizontally fails on a splitter that is already split, so any split is undone first.
    if (m_splitter->IsSplit())
        m_splitter->Unsplit();
    m_splitter->SplitHorizontally(m_mainPanel, m_batchPanel, sashPosition);
    m_batchPanel->Show();
}

// -------------------------------------------------------------------- title

void MainFrame::SetTitleAndFile(const wxString& title)
{
    // It names the photo and the batch file, whose names may be no UTF-8.
    SetTitle(basalt::DisplayPath(title));
    TxAppServices& app = GetTxAppServices();
    wxString file;
    // The represented file stays empty when there is no batch, or when several jobs are selected
    // outside batch mode.
    if (BatchDoc* batch = app.GetCurrentBatch()) {
        if (FilterDoc* job = batch->GetSingleSelectedDoc())
            file = job->GetFilename();
        else if (app.IsBatchMode())
            file = batch->GetFilename();
    }
    SetRepresentedFilename(file);
}

void MainFrame::ShowToolBar(bool show)
{
    // Whatever size the setting names, the tools are 32 pixels.
    if (!m_toolBar)
        ::CreateToolBar(*this, 32);
    m_toolBar->Show(show);
}

// Keeps the navigator flag, the menu items and the toolbar tool in agreement. Preview is enabled
// only while auto preview is off, and FindItem guards against a menu bar that lacks the items.
void MainFrame::SetAutoPreview(bool on)
{
    if (m_navigator)
        m_navigator->m_autoPreview = on;
    if (wxMenuBar* menuBar = GetMenuBar()) {
        if (menuBar->FindItem(kUpdatePreviewId))
            menuBar->Enable(kUpdatePreviewId, !on);
        if (menuBar->FindItem(kAutoPreviewId))
            menuBar->Check(kAutoPreviewId, on);
    }
    if (m_toolBar)
        ApplyAutoPreviewToTool(*m_toolBar, on);
}

void MainFrame::AttachBatchToViews(wxDocument* batch)
{
    // A view already on this batch is skipped. Any other view is first removed from its old
    // document's view list, so that document keeps no pointer to it. A null batch leaves every
    // view without a document.
    for (wxView* view : m_views) {
        if (view && view->GetDocument() != batch) {
            if (wxDocument* old = view->GetDocument())
                old->GetViews().DeleteObject(view);
            view->SetDocument(batch);
        }
    }
}

// -------------------------------------------------------------------- close

bool MainFrame::StoreSettings(bool canVeto)
{
    TxAppServices& app = GetTxAppServices();
    if (canVeto) {
        // The mode is read before CloseBatch runs, so the stored value is the mode at the moment
        // closing began.
        const bool batchMode = app.IsBatchMode();
        // The user keeping the batch open returns false before anything is hidden or written. When
        // the close cannot be vetoed, the batch is not closed here and the open flag is not
        // written.
        if (!app.CloseBatch())
            return false;
        app.WriteSettingBool(basalt::kBatchWasOpenKey, batchMode);
    }
    Hide();
    // Deleting the timer stops the navigator polls during the rest of the close; nulling it keeps
    // the destructor's delete harmless.
    delete m_timer;
    m_timer = nullptr;
    app.SaveRecentBatches();
    app.WriteSettingString(basalt::kOutputFormatKey, m_outputFormat);
    app.WriteSettingString(basalt::kSizeUnitKey, GetUnitName(SizeUnit(app.GetDefaultSizeUnit()), true));
    app.WriteSettingString(basalt::kDensityUnitKey, GetUnitName(SizeUnit(app.GetDefaultDensityUnit()), true));
    if (wxToolBar* toolBar = GetToolBar())
        StoreToolbarMode(toolBar->IsShown() ? 2 : 0);
    if (wxMenuBar* menuBar = GetMenuBar()) {
        if (wxMenuItem* item = menuBar->FindItem(kAutoPreviewId))
            app.WriteSettingBool(basalt::kAutoPreviewKey, item->IsChecked());
    }
    app.StopPreviewRendering();
    return true;
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    // A later close event returns without Skip, so the default handler does not run a second time.
    if (g_frameClosed)
        return;
    if (!StoreSettings(event.CanVeto())) {
        // The vetoed close leaves the frame open and the flag unset, so a later close can try
        // again.
        event.Veto();
        return;
    }
    SaveGeometry(wxString());
    g_frameClosed = true;
    // Views are detached before they are deleted, and the documents are released only after that,
    // so no document sees its views go.
    DetachViews();
    DeleteViews();
    GetTxAppServices().ReleaseDocuments();
    // Skip lets wxWidgets' default close handling destroy the frame.
    event.Skip();
}

void MainFrame::DetachViews()
{
    for (ViewSlot slot : {kNavigatorSlot, kBatchSlot, kFrameSlot, kOriginalSlot, kDestSizeSlot, kMethodSlot}) {
        if (wxView* view = m_views[slot]) {
            // Straight out of the document's list: the document must not
            // take the last view's going as its own end.
            if (wxDocument* document = view->GetDocument())
                document->GetViews().DeleteObject(view);
            view->SetDocument(nullptr);
        }
    }
}

void MainFrame::DeleteViews()
{
    // Each slot holds the same object as one of the typed members, so after the deletes those
    // members would dangle and are nulled below.
    for (ViewSlot slot : {kBatchSlot, kNavigatorSlot, kFrameSlot, kOriginalSlot, kDestSizeSlot, kMethodSlot}) {
        delete m_views[slot];
        m_views[slot] = nullptr;
    }
    m_navigator = nullptr;
    m_originalView = nullptr;
    m_destSizeView = nullptr;
    m_methodView = nullptr;
    m_batchView = nullptr;
    m_frameView = nullptr;
}

// Close(false) sends a close event that can be vetoed, so quitting goes through StoreSettings'
// batch check.
void MainFrame::OnExit(wxCommandEvent&) { Close(false); }

void MainFrame::OnTimer(wxTimerEvent& event)
{
    // Other timers' events pass on to other handlers.
    if (event.GetId() != kMainTimerId) {
        event.Skip();
        return;
    }
    PollNavigator(*this);
}

void MainFrame::OnPaneChanged(wxCollapsiblePaneEvent&)
{
    // Folding a section changes the column's height, which needs the forced layout in Relayout.
    if (m_mainPanel)
        m_mainPanel->Relayout();
}
