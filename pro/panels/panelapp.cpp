#include "panels/panelapp.h"

#include "basalt/appservices.h"

namespace {
PanelApp* g_installed = nullptr;
}

wxWindow* PanelApp::GetMainWindow() const
{
    const basalt::AppServices* services = basalt::GetAppServices();
    return services ? services->GetMainWindow() : nullptr;
}

void SetPanelApp(PanelApp* app)
{
    g_installed = app;
}

PanelApp& GetPanelApp()
{
    static PanelApp plain;
    return g_installed ? *g_installed : plain;
}
