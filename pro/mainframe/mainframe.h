#pragma once
// The application's one top-level window: a splitter with the side column
// and preview above and the batch list below, a status bar whose gauge shows
// the preview's progress, and a 300 ms timer that collects the navigator's
// finished preview rows on the main thread. The frame owns the document
// views; closing it stores the interface settings and takes views and
// documents down in a fixed order.
#include <wx/collpane.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include "mainframe/qvimageframe.h"

class MainPanel;
class StatusBar;
class qvToolBar;
class txBatchView;
class txDestSizeView;
class txFrameView;
class txImageNavigator;
class txMethodView;
class txOriginalView;
class wxConfigBase;
class wxMenu;
class wxKeyEvent;
class wxMenuEvent;
class wxScrolledWindow;
class wxDocument;
class wxView;

// Where the recent batch files are kept in the product settings.
inline constexpr const char* kRecentBatchesGroup = "/Recent Batches";

// The frame's own command ids (menus, tools) and its timer's id.
enum : int {
    kOpenExampleImageId = 6256,
    kRecentBatchesMenuId = 6257,
    kClearRecentBatchesId = 6258,
    kFirstRecentBatchId = 6259,
    kRecentBatchCount = 9,
    kSelectToolId = 6268,
    kCropId = 6269,
    kDeselectId = 6270,
    kFlipHorizontalId = 6271,
    kFlipVerticalId = 6272,
    kRotateLeftId = 6273,
    kRotateRightId = 6274,
    kResetImageId = 6275,
    kBatchMenuFirstId = 6276,
    kBatchMenuLastId = 6295,
    kUpdatePreviewId = 6298,
    kAutoPreviewId = 6299,
    kCheckForUpdatesId = 6300,
    kSupportPageId = 6302,
    kHomePageId = 6303,
    kMainTimerId = 6304,
};

class MainSplitterWindow : public wxSplitterWindow {
public:
    explicit MainSplitterWindow(wxWindow* parent);

    // The batch panel must never be hidden by a double click on the sash.
    void OnDoubleClickSash(int x, int y) override {}
};

class StatusBar : public wxStatusBar {
public:
    explicit StatusBar(wxWindow* parent);
    wxGauge* m_gauge = nullptr;
    // The window whose left edge the gauge's field starts at.
    wxWindow* m_alignWith = nullptr;

    void PlaceGauge();

private:
    void OnSize(wxSizeEvent& event);
};

class MainPanel : public wxPanel {
public:
    MainPanel(wxWindow* splitter, class MainFrame* frame);
    wxScrolledWindow* m_scrolledWindow;
    // The "Original Image" section of the side column.
    wxWindow* m_originalPane = nullptr;
    // The navigator's preview area, right of the side column.
    wxWindow* m_previewArea = nullptr;
    wxWindow* m_previewWindow = nullptr;
    wxWindow* m_navigationBox = nullptr;

    // Lays the column out again after a section was folded or unfolded.
    void Relayout();
};

class MainFrame : public qvImageFrame {
public:
    MainFrame(wxWindow* parent, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~MainFrame() override;

    // The views, as the view factories set them (null until they exist).
    txImageNavigator* m_navigator = nullptr;
    txOriginalView* m_originalView = nullptr;
    txDestSizeView* m_destSizeView = nullptr;
    txMethodView* m_methodView = nullptr;
    txBatchView* m_batchView = nullptr;
    txFrameView* m_frameView = nullptr;
    wxTimer* m_timer = nullptr;
    qvToolBar* m_toolBar = nullptr;
    MainPanel* m_mainPanel = nullptr;
    wxString m_outputFormat;
    MainSplitterWindow* m_splitter = nullptr;
    StatusBar* m_statusBar = nullptr;
    wxMenu* m_fileMenu = nullptr;
    wxMenu* m_editMenu = nullptr;
    wxMenu* m_optionsMenu = nullptr;
    wxMenu* m_viewMenu = nullptr;
    wxMenu* m_helpMenu = nullptr;

    // The same views as document views, for attaching and detaching them.
    enum ViewSlot { kNavigatorSlot, kBatchSlot, kFrameSlot, kOriginalSlot, kDestSizeSlot, kMethodSlot, kSlotCount };
    wxView* m_views[kSlotCount] = {};
    wxWindow* m_batchPanel = nullptr;

    // What the application reaches: a view by its slot (null until made)
    // and the batch list.
    wxView* GetView(ViewSlot slot) const { return m_views[slot]; }
    txBatchView* GetBatchView() const { return m_batchView; }

    // The preview's progress in the status bar.
    void ShowProgress();
    void SetProgress(float fraction);
    void HideProgress();
    wxGauge* GetGauge() const;

    void ShowBatchPanel(bool show);
    void SplitForBatchPanel(int sashPosition);

    // Sets the title; the represented file follows the single selected job,
    // else the batch file in batch mode.
    void SetTitleAndFile(const wxString& title);

    // "example.jpg" in the program's resources; empty when it is missing.
    wxString GetExampleImagePath() const;

    // Shows or hides the toolbar (made on first use).
    void ShowToolBar(bool show);
    // The navigator renders on every change while on; off, the Preview
    // command renders.
    void SetAutoPreview(bool on);

    // File, Edit, Batch, Options, View and Help.
    void CreateMenuBar();
    // Under "/Recent Batches" of the store (a fresh one when null).
    void SaveRecentBatches(wxConfigBase* store);
    void OpenExampleImage();
    // Save As of the single selected job: file dialog, save options, save.
    // True when nothing was to be saved or the save finished.
    bool SaveImageAskName();
    bool SaveJob(const wxString& fileName, const wxString& format, bool forPrint);

    // Hands the views a new current batch (null: none).
    void AttachBatchToViews(wxDocument* batch);

    // Stores the window's settings; false (nothing stored) when the user
    // kept the batch open.
    bool StoreSettings(bool canVeto);

    // True once the close sequence has run.
    static bool IsClosed();

private:
    void ReadInterfaceSettings();
    void OnClose(wxCloseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnPaneChanged(wxCollapsiblePaneEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnCommand(wxCommandEvent& event);
    void UpdateEditMenu();
    void OnRecentBatch(int index);
    void ClearRecentBatches();
    void DetachViews();
    void DeleteViews();

    wxDECLARE_EVENT_TABLE();
};
