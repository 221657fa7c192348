#pragma once
// The application's answer to the batch list's buttons and menu: the batch
// commands of the application object, and adding images through the image
// dialog or a folder dialog and scan.
#include <wx/string.h>

#include "panels/panelapp.h"

class LattixApp;

class AppBatchCommands : public BatchListCommands {
public:
    explicit AppBatchCommands(LattixApp& app) : m_app(app) {}

    void NewBatch() override;
    void OpenBatchDialog() override;
    void CloseBatch() override;
    void StartBatch() override;
    void AddImages(txBatchView& view) override;
    void AddFolder(txBatchView& view, bool includeSubfolders) override;

private:
    LattixApp& m_app;
    // The folder last chosen for "Add Folder...", read from the settings on
    // first use.
    wxString m_lastFolder;
    bool m_lastFolderRead = false;
};
