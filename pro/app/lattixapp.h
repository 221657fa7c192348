#pragma once
// The application proper: start-up in a fixed order, the services the
// engine and the views reach through the application, and exit.
#include <memory>

#include <wx/cmdline.h>

#include "app/appinterfaceservices.h"
#include "app/batchcommands.h"
#include "app/txappbase.h"

class BatchDoc;
class MainFrame;
class txBatchView;
class wxMenu;
class qvCommandProcessor;
class wxFileHistory;
class wxTimer;
class wxEventLoopBase;
class DialogRefusal;
namespace basalt {
class AppDisplayLog;
}

class LattixApp : public txAppBase {
public:
    LattixApp();
    ~LattixApp() override;

    bool InitApp() override;
    int OnExit() override;
    wxWindow* GetMainWindow() const override;
    BatchListCommands& GetBatchListCommands() override { return m_batchCommands; }
    int GetProductId() const override { return 13; }
    wxString GetVersionString() const override { return "5.1.2"; }
    bool UsesOpenCL() const override { return true; }

    MainFrame* GetMainFrame() const { return m_mainFrame; }
    wxCmdLineParser& GetJobParser() { return m_cmdLineParser; }
    qvCommandProcessor* GetCommandProcessor();
    wxString GetBuildDate() const;
    // The arguments after the program, as one text (kept from the first call).
    wxString GetArgumentText();

    // Jobs and batches.
    BatchDoc* GetCurrentBatch() const override { return m_currentBatch; }
    bool IsBatchMode() const override { return m_batchMode; }
    int GetSelectedImageCount() const;
    FilterDoc* GetSingleSelectedJob() const;
    txMethodSettings* GetCurrentMethodSettings() override;
    // Makes the batch current (null: back to normal mode with a new
    // implicit one, unless the user keeps the old batch and force is off)
    // and hands it to the views.
    void SetBatchDoc(BatchDoc* batch, bool force);
    void AttachBatchToViews(BatchDoc* batch);
    // True when the user kept the current batch (cancelled adding its image
    // or saving its changes, or the save failed).
    bool IsBatchCloseRefused();
    // Back to normal mode; false when the user kept the batch.
    bool CloseBatch() override;
    void NewBatch();
    // False (the user told) when the file is missing or unreadable; the
    // current batch then stays.
    bool OpenBatch(const wxString& path, bool askToClose) override;
    void OpenBatchDialog();
    // The batch settings dialog, then the run; false when cancelled.
    bool StartBatch();
    // Newest first, at most nine, menu ids 6259 to 6267; kept under
    // "/Recent Batches".
    wxFileHistory* GetRecentBatches() override;
    void AddToRecentBatches(const wxString& path) override;
    void RemoveFromRecentBatches(const wxString& path);
    void UseRecentBatchesMenu(wxMenu* menu);
    void SaveRecentBatches() override;
    // Opens the file as the current job; the example is not added to the
    // recent images. A file that cannot be read is reported and changes
    // nothing.
    void OpenImage(const wxString& path, ImageKind kind) override;
    // Files and folders handed over by the system or dropped on the frame.
    void OpenDroppedPaths(const wxArrayString& paths) override;
    void ReleaseDocuments() override;
    // Records the mode; once the main frame exists also switches to a new
    // implicit batch (0) or a new empty batch (1).
    static void SetStartMode(int mode);
    static int GetStartMode();

    // "Could not open file '%s'." with the reason the file cannot be
    // opened, as every file the program cannot open is reported.
    void ShowOpenFileError(const wxString& fileName) override;

    // The frame's title and progress.
    void UpdateFrameTitle() override;
    void ShowProgress() override;
    void SetProgress(float fraction) override;
    void HideProgress() override;
    void ShowToolBar(bool show) override;

    // Preview.
    void StopPreviewRendering() override;
    void EnableDelayedPreviewRendering(bool enabled) override;
    void BeginLongOperation() override;
    void EndLongOperation() override;
    bool IsPreviewSuspended() const override;

    // Ends the run as closing the window does, without questions (the
    // system asked the program to end): no new dialog is shown, the nested
    // loops (menus, dialogs, yields) are ended from the innermost out, and
    // the window closes once none runs any more.
    void CloseForTermination();
    // Whether such an end was asked for: work that comes back from a yield
    // stops instead of going on.
    bool IsEnding() const override;
    void OnMainFrameGone() override { m_mainFrame = nullptr; }

protected:
    qvCommandProcessor* m_commandProcessor = nullptr;
    bool m_batchMode = false;
    MainFrame* m_mainFrame = nullptr;
    wxCmdLineParser m_cmdLineParser;
    wxFileHistory* m_recentBatches = nullptr;
    BatchDoc* m_currentBatch = nullptr;

private:
    static void RecordStartMode(int mode);
    txBatchView* GetBatchView() const;
    // The newest recent batch, when one was open at the last exit; a
    // batch that cannot be opened leaves the history.
    bool ReopenLastBatch();
    void InstallServices();
    // The program's icon, drawn from its resources at every size.
    void SetFrameIcon();
    void UninstallServices();
    void QueueStartupWork(const wxString& fileToOpen, const wxString& unopenable, bool batchReopened);
    // Whether start-up is done and no nested loop runs under the caller:
    // the main window may then go.
    bool IsAtTopLoop() const;
    // A job on the file, ready for the views; null (the user told) when the
    // file cannot be read.
    FilterDoc* LoadJobForDisplay(const wxString& path);

    AppInterfaceServices m_interfaceServices;
    AppBatchCommands m_batchCommands{*this};
    wxString m_argumentText;
    bool m_argumentTextMade = false;
    // The loop that ran start-up (none in the program, whose main loop
    // starts after it); set once start-up is done.
    wxEventLoopBase* m_startLoop = nullptr;
    bool m_started = false;
    std::unique_ptr<DialogRefusal> m_dialogRefusal;
    std::unique_ptr<wxTimer> m_endTimer;
    // Messages name files whose names may be no UTF-8: the log shows them
    // as valid text.
    std::unique_ptr<basalt::AppDisplayLog> m_log;
};

class Txp2App : public LattixApp {
public:
    wxString GetProductName() const override { return "Tarvex Pro"; }
};

