#include "docmanager.h"

#include "common/filterdoc.h"

namespace {
// Batches hold many jobs; the manager must never close one to make room.
constexpr int kMaxJobs = 1000000;
}  // namespace

txDocTemplate::txDocTemplate(wxDocManager* manager)
    : wxDocTemplate(manager, "Image", "*.txb", wxString(), "txb", "Image Doc", "Image View",
                    CLASSINFO(ResampleJobMain), nullptr, wxTEMPLATE_VISIBLE)
{
}

txDocManager::txDocManager() : wxDocManager(0, false)
{
    SetMaxDocsOpen(kMaxJobs);
    // The template registers itself with the manager, which deletes it.
    m_jobTemplate = new txDocTemplate(this);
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
