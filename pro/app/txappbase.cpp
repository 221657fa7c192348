/*
 * Makes job documents through a document manager created on first use; the manager is deleted by
 * DeleteDocManager or together with the application.
 */
#include "app/txappbase.h"

#include "common/filterdoc.h"
#include "docmanager.h"

txAppBase::txAppBase() = default;

txAppBase::~txAppBase() { DeleteDocManager(); }

FilterDoc* txAppBase::CreateJobDocument(wxDocument* batch)
{
    if (!m_docManager)
        m_docManager = new txDocManager;
    FilterDoc* job = m_docManager->CreateJob();
    if (!job)
        return nullptr;
    job->SetFilename(wxString(), false);
    job->SetOwner(batch);
    return job;
}

void txAppBase::DeleteDocManager()
{
    delete m_docManager;
    m_docManager = nullptr;
}
