#pragma once
// What the application's own frame and commands need of the application
// object, beyond what the interface's views call (PanelApp): the long
// operations, the main frame's progress gauge, the current batch, images and
// batches opened by path and the recent batches. The application object
// implements it and installs itself as the base library's services; the
// frame reaches it only through GetTxAppServices(), so it also runs in
// window tests without the application (the plain behaviour below stands in).
#include <cstdint>

#include <wx/string.h>

#include "common/filesizetext.h"
#include "panels/panelapp.h"

class BatchDoc;
class wxFileHistory;

// What an opened image is: the example image is not added to the recent
// images.
enum class ImageKind { Photo = 0, Example = 1 };

class TxAppServices : public PanelApp {
public:
    // Stops the preview once and restarts it at the end; does not nest.
    virtual void BeginLongOperation() {}
    virtual void EndLongOperation() {}
    virtual bool IsPreviewSuspended() const { return false; }

    // The main frame's status-bar gauge; fraction 0..1.
    virtual void ShowProgress() {}
    virtual void SetProgress(float) {}
    virtual void HideProgress() {}

    virtual bool IsBatchMode() const { return false; }
    virtual BatchDoc* GetCurrentBatch() const { return nullptr; }
    // Opens an image as the current job.
    virtual void OpenImage(const wxString& path, ImageKind kind) {}
    // Closes the current batch, asking about unsaved changes; false when the
    // user kept it.
    virtual bool CloseBatch() { return true; }
    virtual void SaveRecentBatches() {}
    // The recent batch files (newest first), made on first use; null
    // without an application.
    virtual wxFileHistory* GetRecentBatches() { return nullptr; }
    // Makes the batch file the current batch (asking to close the current
    // one first when asked); false when it was not opened.
    virtual bool OpenBatch(const wxString& path, bool askToClose) { return false; }
    // The main frame's last act on closing: the current batch document and
    // the document manager go.
    virtual void ReleaseDocuments() {}
    // The main frame is being destroyed.
    virtual void OnMainFrameGone() {}
    // Shows or hides the main frame's toolbar.
    virtual void ShowToolBar(bool) {}

    // "1.5 KB": at most two decimals, trailing zeros dropped.
    wxString FormatFileSize(int64_t bytes) const { return FormatFileSizeShort(bytes); }
};

// Keeps the preview stopped while it lives and restarts it at the end.
class PreviewSuspender {
public:
    explicit PreviewSuspender(TxAppServices& app) : m_app(app) { m_app.BeginLongOperation(); }
    ~PreviewSuspender() { m_app.EndLongOperation(); }
    PreviewSuspender(const PreviewSuspender&) = delete;
    PreviewSuspender& operator=(const PreviewSuspender&) = delete;

private:
    TxAppServices& m_app;
};

// The installed application's services, or plain ones when the installed
// services are not the application's (tests of single views).
inline TxAppServices& GetTxAppServices()
{
    if (auto* services = dynamic_cast<TxAppServices*>(basalt::GetAppServices()))
        return *services;
    static TxAppServices& fallback = [] () -> TxAppServices& {
        static TxAppServices plain;
        // The views' plain services are these same ones.
        SetPlainPanelApp(&plain);
        return plain;
    }();
    return fallback;
}
