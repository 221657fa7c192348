/*
 * Supplies the update code's ties to the application. It returns the UpdateHost from the app
 * services when they implement one, and otherwise a single static default instance. The toolkit's
 * names, main window and current language come back empty or null when there is no application
 * object.
 */
#include "update/updatehost.h"

#include <wx/app.h>

#include "basalt/appservices.h"
#include "basalt/languages.h"

const UpdateHost& GetUpdateHost()
{
    if (auto* host = dynamic_cast<const UpdateHost*>(basalt::GetAppServices()))
        return *host;
    static const UpdateHost plain;
    return plain;
}

wxString UpdateProductName() { return wxTheApp ? wxTheApp->GetAppName() : wxString(); }

wxString UpdateCaption() { return wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(); }

wxWindow* UpdateParentWindow()
{
    if (basalt::AppServices* services = basalt::GetAppServices())
        return services->GetMainWindow();
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

wxString UpdateLanguageCode()
{
    return wxString::FromUTF8(basalt::GetLanguageLocaleCode(basalt::kCurrentLanguage));
}
