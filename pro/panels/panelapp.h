#pragma once
// What the document views of the side column and the batch list ask of the
// application: the preview's suspension, command blocking while the batch
// selection is applied, the default units, the main window and the batch
// commands. The plain behaviour passes the first ones to the application's
// services; the batch commands do nothing until the application installs
// an implementation of its own.

#include "common/sizeunits.h"

class wxWindow;
class txBatchView;

class PanelApp {
public:
    virtual ~PanelApp() = default;

    virtual void StopPreviewRendering();
    virtual void EnableDelayedPreviewRendering(bool enabled);
    // Raised while the batch list hands its selection to the document.
    virtual void BlockCommandEvents(bool block);
    virtual void UpdateFrameTitle();
    virtual wxWindow* GetMainWindow() const;

    virtual SizeUnit GetDefaultSizeUnit() const;
    virtual void SetDefaultSizeUnit(SizeUnit unit);
    virtual SizeUnit GetDefaultDensityUnit() const;
    virtual void SetDefaultDensityUnit(SizeUnit unit);

    // The batch commands of the batch list's buttons and menu.
    virtual void NewBatch() {}
    virtual void OpenBatchDialog() {}
    virtual void CloseBatch() {}
    virtual void StartBatch() {}
    virtual void AddImages(txBatchView&) {}
    virtual void AddFolder(txBatchView&, bool /*includeSubfolders*/) {}
};

// nullptr restores the plain behaviour; the caller keeps ownership.
void SetPanelApp(PanelApp* app);
PanelApp& GetPanelApp();
