#pragma once
// The application's document manager: it owns every job (a ResampleJobMain
// made through its one job template) until the job is closed through it.
#include <wx/docview.h>

class FilterDoc;

// The one template of the job documents: a ResampleJobMain, no view.
class txDocTemplate : public wxDocTemplate {
public:
    explicit txDocTemplate(wxDocManager* manager);
};

class txDocManager : public wxDocManager {
public:
    txDocManager();
    ~txDocManager() override;

    // A new job, made silently through the job template; null on failure.
    FilterDoc* CreateJob();
    // Closes the job with force, which deletes it.
    void CloseJob(FilterDoc* job);

private:
    wxDocTemplate* m_jobTemplate;
};
