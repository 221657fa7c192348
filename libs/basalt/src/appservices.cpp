/*
 * Keeps one process-wide AppServices pointer, set by SetAppServices and read by GetAppServices,
 * and supplies default service behaviour: empty configuration and product-settings names, the
 * toolkit's top window as main window, and a translated warning for a file that would not open.
 */
#include "basalt/appservices.h"

#include <atomic>

#include <wx/app.h>
#include <wx/filename.h>

#include "basalt/msgbox.h"
#include "basalt/translate.h"

namespace basalt {

namespace {
// Atomic so that any thread may read it; null until SetAppServices is called.
std::atomic<AppServices*> g_services{nullptr};
}

AppServices::~AppServices() = default;

wxString AppServices::GetConfigName() const
{
    return wxString();
}

wxString AppServices::GetProductSettingsName() const
{
    return wxString();
}

wxWindow* AppServices::GetMainWindow() const
{
    // A console application object (tests) has no windows.
    const auto* app = dynamic_cast<wxApp*>(wxAppConsole::GetInstance());
    return app ? app->GetTopWindow() : nullptr;
}

void AppServices::ShowOpenFileError(const wxString& fileName)
{
    wxFileName name(fileName);
    name.MakeAbsolute();
    const wxString text = wxString::Format(Translate("Could not open file '%s'."),
                                           name.GetFullPath());
    ShowWarningMessage(text, GetMainWindow(), wxString());
}

void SetAppServices(AppServices* services)
{
    g_services.store(services);
}

AppServices* GetAppServices()
{
    return g_services.load();
}

} // namespace basalt
