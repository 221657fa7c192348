#pragma once
// The application's document manager: it owns every job (a ResampleJobMain
// made through its one job template) until the job is closed through it.
#include <wx/docview.h>

class FilterDoc;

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
