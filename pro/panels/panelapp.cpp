#include "panels/panelapp.h"

#include "app/txappservices.h"
#include "basalt/appservices.h"

namespace {
PanelApp* g_installed = nullptr;
}

wxWindow* PanelApp::GetMainWindow() const
{
    const basalt::AppServices* services = basalt::GetAppServices();
    return services ? services->GetMainWindow() : nullptr;
}

void PanelApp::StopPreviewRendering()
{
    GetTxAppServices().StopPreviewRendering();
}

void PanelApp::EnableDelayedPreviewRendering(bool enabled)
{
    GetTxAppServices().EnableDelayedPreviewRendering(enabled);
}

void PanelApp::BlockCommandEvents(bool block)
{
    GetTxAppServices().BlockCommandEvents(block);
}

void PanelApp::UpdateFrameTitle()
{
    GetTxAppServices().UpdateFrameTitle();
}

SizeUnit PanelApp::GetDefaultSizeUnit() const
{
    return GetTxAppServices().GetDefaultSizeUnit();
}

void PanelApp::SetDefaultSizeUnit(SizeUnit unit)
{
    GetTxAppServices().SetDefaultSizeUnit(unit);
}

SizeUnit PanelApp::GetDefaultDensityUnit() const
{
    return GetTxAppServices().GetDefaultDensityUnit();
}

void PanelApp::SetDefaultDensityUnit(SizeUnit unit)
{
    GetTxAppServices().SetDefaultDensityUnit(unit);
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
