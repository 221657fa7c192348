/*
 * Gives the batch document its default application services and routes the batch's calls to
 * whatever services the application has installed. Jobs come from one document manager that the
 * process never deletes. The method settings come from the interface when it is present. The free
 * functions prefer any installed services and use the static fallback only when none are
 * installed.
 */
#include "batchservices.h"

#include <memory>

#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/interfaceservices.h"
#include "docmanager.h"

namespace {

constexpr int kProductId = 13;

txDocManager& FallbackDocManager()
{
    // Lives as long as the process: jobs it made may outlive any owner.
    static txDocManager* manager = new txDocManager;
    return *manager;
}

}  // namespace

int BatchAppServices::GetProductId() const { return kProductId; }

FilterDoc* BatchAppServices::CreateJobDocument(wxDocument* batch)
{
    FilterDoc* job = FallbackDocManager().CreateJob();
    if (!job)
        return nullptr;
    job->SetFilename(wxString(), false);
    job->SetOwner(batch);
    return job;
}

void BatchAppServices::CloseJobDocument(FilterDoc* job)
{
    if (!job)
        return;
    // A job with a manager is closed through it with force, so it goes even if it would refuse to
    // close; a job without one is deleted directly.
    if (wxDocManager* manager = job->GetDocumentManager())
        manager->CloseDocument(job, true);
    else
        delete job;
}

txMethodSettings* BatchAppServices::GetCurrentMethodSettings()
{
    if (InterfaceServices* interface = GetInterfaceServices())
        return interface->GetMethodViewSettings();
    // No method view: the default method, as the view shows it when nothing
    // is chosen.
    return Filter::CreateMethod(-1);
}

// Both of these do nothing until an application overrides them.
void BatchAppServices::AddToRecentBatches(const wxString&) {}

void BatchAppServices::UpdateFrameTitle() {}

BatchAppServices& GetBatchAppServices()
{
    // When the installed services are not batch services, or none are installed, a static fallback
    // of this class stands in.
    if (auto* services = dynamic_cast<BatchAppServices*>(basalt::GetAppServices()))
        return *services;
    static BatchAppServices fallback;
    return fallback;
}

void ShowOpenFileError(const wxString& path)
{
    // Any installed services show the error, whether or not they are batch services; the fallback
    // shows it only when none are installed.
    if (basalt::AppServices* services = basalt::GetAppServices())
        services->ShowOpenFileError(path);
    else
        GetBatchAppServices().ShowOpenFileError(path);
}

wxWindow* GetBatchDialogParent()
{
    if (basalt::AppServices* services = basalt::GetAppServices())
        return services->GetMainWindow();
    return GetBatchAppServices().GetMainWindow();
}
