#pragma once
// What the batch document needs of the application object. The application
// (built later) implements BatchAppServices and installs it as its
// basalt::AppServices; until then, and when the installed services are only
// the base library's, the batch falls back to the plain behaviour of this
// class: jobs through a document manager of its own, the method chosen in
// the interface (or the default method), no recent-batches history and no
// frame title.
#include <wx/string.h>

#include "basalt/appservices.h"

class wxDocument;
class FilterDoc;
class txMethodSettings;

class BatchAppServices : public basalt::AppServices {
public:
    int GetProductId() const override;

    // A new job owned by the application's document manager, with an empty
    // file name and the batch as its owner; null on failure.
    virtual FilterDoc* CreateJobDocument(wxDocument* batch);
    // Closes the job through the document manager with force (deletes it).
    virtual void CloseJobDocument(FilterDoc* job);
    // A new copy of the method settings shown by the main frame, owned by
    // the caller; null when there is none.
    virtual txMethodSettings* GetCurrentMethodSettings();
    virtual void AddToRecentBatches(const wxString& path);
    // Recomputes the main frame's title; nothing before the frame exists.
    virtual void UpdateFrameTitle();
};

// The installed services when they are batch services, else the fallback.
BatchAppServices& GetBatchAppServices();

// ShowOpenFileError of the installed services (the base library's warning
// box when none are installed).
void ShowOpenFileError(const wxString& path);
// The parent of the batch's dialogs and message boxes.
wxWindow* GetBatchDialogParent();
