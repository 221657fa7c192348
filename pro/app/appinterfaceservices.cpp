/*
 * Forwards interface requests to the running application's main frame, found by casting the wx
 * application object. With no such application or frame, the batch request does nothing and the
 * method settings come from Filter::CreateMethod(-1).
 */
#include "app/appinterfaceservices.h"

#include "app/lattixapp.h"
#include "common/filter.h"
#include "mainframe/mainframe.h"
#include "mainframe/mainpanelviews.h"
#include "panels/gpuoptimization.h"

namespace {

MainFrame* CurrentFrame()
{
    auto* app = dynamic_cast<LattixApp*>(wxApp::GetInstance());
    return app ? app->GetMainFrame() : nullptr;
}

} // namespace

void AppInterfaceServices::AddJobToBatchView(wxView* batchView, wxDocument* job, bool selected)
{
    if (MainFrame* frame = CurrentFrame())
        ::AddJobToBatchView(*frame, batchView, job, selected);
}

txMethodSettings* AppInterfaceServices::GetMethodViewSettings()
{
    if (MainFrame* frame = CurrentFrame())
        return ::GetMethodViewSettings(*frame);
    return Filter::CreateMethod(-1);
}

void AppInterfaceServices::AskRunGpuOptimization()
{
    // CurrentFrame may be null here and is passed on as it is.
    RunStartupGpuOptimization(CurrentFrame());
}
