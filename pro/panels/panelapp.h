#pragma once
// The application services the interface's views and dialogs call: the
// preview's suspension, command blocking while the batch selection is
// applied, files dropped on the batch list, the OpenCL device, the default
// units, the product's settings by index and the batch list's commands. The
// application implements it (as part of its own services) and installs
// itself as the base library's services; the views reach it only through
// GetPanelApp(), so they also run in window tests without the application
// (the plain behaviour below stands in).
#include <wx/arrstr.h>
#include <wx/string.h>

#include "basalt/settings.h"
#include "basalt/sizeunits.h"
#include "batchservices.h"

class wxWindow;
class txBatchView;

// The batch list's buttons and menu; they do nothing without an application.
class BatchListCommands {
public:
    virtual ~BatchListCommands() = default;
    virtual void NewBatch() {}
    virtual void OpenBatchDialog() {}
    virtual void CloseBatch() {}
    virtual void StartBatch() {}
    virtual void AddImages(txBatchView&) {}
    virtual void AddFolder(txBatchView&, bool /*includeSubfolders*/) {}
};

class PanelApp : public BatchAppServices {
public:
    // The navigator's render thread: stop and wait for it; switch its
    // delayed start off and on (a size edit applies without a restart in
    // between).
    virtual void StopPreviewRendering() {}
    virtual void EnableDelayedPreviewRendering(bool) {}
    // While raised, command events are ignored (the navigator's render stop,
    // the batch list's selection update).
    virtual void BlockCommandEvents(bool) {}

    // The installed services' main window (none without them).
    wxWindow* GetMainWindow() const override;

    // Files and folders dropped on the main frame or the batch list.
    virtual void OpenDroppedPaths(const wxArrayString&) {}

    // OpenCL: probes the platforms again (false without any); whether a
    // platform was found; the key ("<platform>-<device>") and name of the
    // device the GPU optimisation measures, empty when there is none.
    virtual bool InitOpenCL() { return false; }
    virtual bool HasOpenCLContext() const { return false; }
    virtual wxString GetOpenCLDeviceKey() { return wxString(); }
    virtual wxString GetOpenCLDeviceName() { return wxString(); }

    virtual SizeUnit GetDefaultSizeUnit() const { return m_defaultSizeUnit; }
    virtual void SetDefaultSizeUnit(SizeUnit unit) { m_defaultSizeUnit = unit; }
    virtual SizeUnit GetDefaultDensityUnit() const { return m_defaultDensityUnit; }
    virtual void SetDefaultDensityUnit(SizeUnit unit) { m_defaultDensityUnit = unit; }

    virtual BatchListCommands& GetBatchListCommands();

    // The application's keys (basalt::AppSettingKey) in the product scope.
    bool ReadSettingString(int index, wxString& out, const wxString& defaultText) const;
    void WriteSettingString(int index, const wxString& text) const;
    bool ReadSettingBool(int index, bool defaultValue) const;
    void WriteSettingBool(int index, bool value) const;

protected:
    virtual const basalt::SettingKeyTable& KeyTable() const;

    // Size-unit mode 3 (pixels and print) is the application's.
    SizeUnit m_defaultSizeUnit = ::GetDefaultSizeUnit(3);
    SizeUnit m_defaultDensityUnit = ::GetDefaultResolutionUnit();
};

// The installed application's services, or plain ones when the installed
// services are not the application's (tests of single views).
PanelApp& GetPanelApp();
// The plain services GetPanelApp() falls back on; the application layer
// hands in its own plain services, so that both layers keep one plain state
// (a unit chosen in a view is the one the frame stores).
void SetPlainPanelApp(PanelApp* plain);
