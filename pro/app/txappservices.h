#pragma once
// What the interface's views and dialogs need of the application object:
// the preview's suspension, the main frame's progress gauge, the current
// batch, the default units and the product's settings by index. The
// application object implements it and installs itself as the base
// library's services; the views reach it only through GetTxAppServices(),
// so they also run in window tests without the application (the plain
// behaviour below stands in).
#include <cstdint>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "basalt/settings.h"
#include "batchservices.h"
#include "common/filesizetext.h"
#include "common/sizeunits.h"

class BatchDoc;
class wxFileHistory;

class TxAppServices : public BatchAppServices {
public:
    // The navigator's render thread: stop and wait for it; switch its
    // delayed start off and on (a size edit applies without a restart in
    // between).
    virtual void StopPreviewRendering() {}
    virtual void EnableDelayedPreviewRendering(bool) {}
    // Stops the preview once and restarts it at the end; does not nest.
    virtual void BeginLongOperation() {}
    virtual void EndLongOperation() {}
    virtual bool IsPreviewSuspended() const { return false; }

    // While raised, command events are ignored (the navigator's render stop,
    // the batch list's selection update).
    virtual void BlockCommandEvents(bool) {}

    // The main frame's status-bar gauge; fraction 0..1.
    virtual void ShowProgress() {}
    virtual void SetProgress(float) {}
    virtual void HideProgress() {}

    virtual bool IsBatchMode() const { return false; }
    virtual BatchDoc* GetCurrentBatch() const { return nullptr; }
    // Opens an image as the current job; the example image is not added to
    // the recent images.
    virtual void OpenImage(const wxString& path, int exampleFlag) {}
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
    // Shows or hides the main frame's toolbar (non-zero: show).
    virtual void ShowToolBar(int) {}
    // Files and folders dropped on the main frame.
    virtual void OpenDroppedPaths(const wxArrayString&) {}

    // Unit codes of SizeUnit.
    virtual int GetDefaultSizeUnit() const { return m_defaultSizeUnit; }
    virtual void SetDefaultSizeUnit(int unit) { m_defaultSizeUnit = unit; }
    virtual int GetDefaultDensityUnit() const { return m_defaultDensityUnit; }
    virtual void SetDefaultDensityUnit(int unit) { m_defaultDensityUnit = unit; }

    // "1.5 KB": at most two decimals, trailing zeros dropped.
    wxString FormatFileSize(int64_t bytes) const { return FormatFileSizeShort(bytes); }

    // The application's keys (basalt::AppSettingKey) in the product scope.
    bool ReadSettingString(int index, wxString& out, const wxString& defaultText) const
    {
        basalt::string text;
        const bool found = KeyTable().ReadString(size_t(index), text, defaultText.utf8_str().data());
        if (found || !defaultText.empty())
            out = wxString::FromUTF8(text.c_str());
        return found;
    }
    void WriteSettingString(int index, const wxString& text) const
    {
        KeyTable().WriteString(size_t(index), text.utf8_str().data());
    }
    bool ReadSettingBool(int index, bool defaultValue) const
    {
        bool value = defaultValue;
        KeyTable().ReadBool(size_t(index), value);
        return value;
    }
    void WriteSettingBool(int index, bool value) const { KeyTable().WriteBool(size_t(index), value); }

protected:
    virtual const basalt::SettingKeyTable& KeyTable() const
    {
        static const basalt::SettingKeyTable table(basalt::kAppSettingKeys, basalt::kAppSettingKeyCount);
        return table;
    }

    // Size-unit mode 3 (pixels and print) is the application's.
    int m_defaultSizeUnit = ::GetDefaultSizeUnit(3);
    int m_defaultDensityUnit = ::GetDefaultResolutionUnit();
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
    static TxAppServices fallback;
    return fallback;
}
