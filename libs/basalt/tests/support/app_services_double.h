#pragma once
// A stand-in for the application object's services, installed for the
// lifetime of a test.

#include <vector>

#include <wx/string.h>

#include "basalt/appservices.h"

namespace basalt::test {

class FakeAppServices : public AppServices {
public:
    wxString GetConfigName() const override { return m_configName; }
    int GetProductId() const override { return m_productId; }
    wxString GetProductSettingsName() const override { return m_productSettingsName; }
    wxWindow* GetMainWindow() const override { return m_mainWindow; }

    wxString m_configName;
    int m_productId = 13;
    wxString m_productSettingsName = "Tarvex Test";
    wxWindow* m_mainWindow = nullptr;
};

// Installs services for its lifetime and restores the previous ones.
class ScopedAppServices {
public:
    explicit ScopedAppServices(AppServices* services) : m_previous(GetAppServices())
    {
        SetAppServices(services);
    }
    ~ScopedAppServices() { SetAppServices(m_previous); }
    ScopedAppServices(const ScopedAppServices&) = delete;
    ScopedAppServices& operator=(const ScopedAppServices&) = delete;

private:
    AppServices* m_previous;
};

} // namespace basalt::test
