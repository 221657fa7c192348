#pragma once
// What the document views of the side column and the batch list ask of the
// application: the preview's suspension, command blocking while the batch
// selection is applied, the default units, the main window and the batch
// commands. The application installs its implementation; until then (and
// in window tests of single views) the plain behaviour below stands in.

#include "common/sizeunits.h"

class wxWindow;
class txBatchView;

class PanelApp {
public:
    virtual ~PanelApp() = default;

    virtual void StopPreviewRendering() {}
    virtual void EnableDelayedPreviewRendering(bool) {}
    // Raised while the batch list hands its selection to the document.
    virtual void BlockCommandEvents(bool) {}
    virtual void UpdateFrameTitle() {}
    virtual wxWindow* GetMainWindow() const;

    virtual SizeUnit GetDefaultSizeUnit() const { return m_sizeUnit; }
    virtual void SetDefaultSizeUnit(SizeUnit unit) { m_sizeUnit = unit; }
    virtual SizeUnit GetDefaultDensityUnit() const { return m_densityUnit; }
    virtual void SetDefaultDensityUnit(SizeUnit unit) { m_densityUnit = unit; }

    // The batch commands of the batch list's buttons and menu.
    virtual void NewBatch() {}
    virtual void OpenBatchDialog() {}
    virtual void CloseBatch() {}
    virtual void StartBatch() {}
    virtual void AddImages(txBatchView&) {}
    virtual void AddFolder(txBatchView&, bool /*includeSubfolders*/) {}

private:
    SizeUnit m_sizeUnit = ::GetDefaultSizeUnit(3);
    SizeUnit m_densityUnit = ::GetDefaultResolutionUnit();
};

// nullptr restores the plain behaviour; the caller keeps ownership.
void SetPanelApp(PanelApp* app);
PanelApp& GetPanelApp();
