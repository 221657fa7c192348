/*
 * Gives the plain behaviour of the panel services and chooses which PanelApp the views reach.
 * Settings are read and written through one static key table built from the application's keys and
 * indexed by key number. GetPanelApp prefers installed services that are a PanelApp, then the
 * plain instance set by SetPlainPanelApp, then a function-local fallback.
 */
#include "panels/panelapp.h"

#include "basalt/appservices.h"

wxWindow* PanelApp::GetMainWindow() const
{
    const basalt::AppServices* services = basalt::GetAppServices();
    // Other installed services answer for the main window; when this object is the installed one,
    // the base implementation answers to avoid calling itself.
    if (services && services != this)
        return services->GetMainWindow();
    return basalt::AppServices::GetMainWindow();
}

BatchListCommands& PanelApp::GetBatchListCommands()
{
    static BatchListCommands plain;
    return plain;
}

bool PanelApp::ReadSettingString(int index, wxString& out, const wxString& defaultText) const
{
    basalt::string text;
    const bool found = KeyTable().ReadString(size_t(index), text, defaultText.utf8_str().data());
    // out is left untouched only when the key is missing and the default text is empty.
    if (found || !defaultText.empty())
        out = wxString::FromUTF8(text.c_str());
    return found;
}

void PanelApp::WriteSettingString(int index, const wxString& text) const
{
    KeyTable().WriteString(size_t(index), text.utf8_str().data());
}

bool PanelApp::ReadSettingBool(int index, bool defaultValue) const
{
    bool value = defaultValue;
    KeyTable().ReadBool(size_t(index), value);
    return value;
}

void PanelApp::WriteSettingBool(int index, bool value) const
{
    KeyTable().WriteBool(size_t(index), value);
}

const basalt::SettingKeyTable& PanelApp::KeyTable() const
{
    static const basalt::SettingKeyTable table(basalt::kAppSettingKeys, basalt::kAppSettingKeyCount);
    return table;
}

namespace {

PanelApp* g_plain = nullptr;

} // namespace

void SetPlainPanelApp(PanelApp* plain)
{
    g_plain = plain;
}

PanelApp& GetPanelApp()
{
    // Installed services win over the registered plain services, which win over the static
    // fallback.
    if (auto* services = dynamic_cast<PanelApp*>(basalt::GetAppServices()))
        return *services;
    if (g_plain)
        return *g_plain;
    static PanelApp fallback;
    return fallback;
}
