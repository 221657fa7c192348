#include "docmanager.h"

#include "common/filterdoc.h"

namespace {
// Batches hold many jobs; the manager must never close one to make room.
constexpr int kMaxJobs = 1000000;
}  // namespace

txDocManager::txDocManager() : wxDocManager(0, true)
{
    SetMaxDocsOpen(kMaxJobs);
    // The template registers itself with the manager, which deletes it.
    m_jobTemplate = new wxDocTemplate(this, "Job", "*.*", wxString(), wxString(), "ResampleJobMain", wxString(),
                                      CLASSINFO(ResampleJobMain), nullptr, wxTEMPLATE_INVISIBLE);
}

txDocManager::~txDocManager() = default;

FilterDoc* txDocManager::CreateJob()
{
    // Jobs have no file of their own: made directly by the template, so no
    // file dialog or template choice can ever be shown.
    wxDocument* document = m_jobTemplate->CreateDocument(wxString(), wxDOC_NEW | wxDOC_SILENT);
    auto* job = wxDynamicCast(document, FilterDoc);
    if (!job && document)
        CloseDocument(document, true);
    return job;
}

void txDocManager::CloseJob(FilterDoc* job)
{
    if (job)
        CloseDocument(job, true);
}
