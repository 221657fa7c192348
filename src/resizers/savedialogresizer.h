#pragma once
// The save run of the save dialog: reports progress to the dialog on the
// main thread and posts the dialog an event when its thread ends.

#include "common/resizesavebase.h"

class SaveDialog;

class SaveDialogResizer : public ResizeSaveBase {
public:
    // dialog may be null: then nothing is reported.
    explicit SaveDialogResizer(SaveDialog* dialog);
    ~SaveDialogResizer() override;

    bool UsesPreviewCache() const override { return false; }
    void OnStart() override {}
    bool OnProgress(float progress, float completedPart) override;
    void OnStop() override;
    // On the run's thread: only queues the event.
    void OnFinished() override;

private:
    SaveDialog* m_dialog;
};
