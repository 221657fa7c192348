#pragma once
// What the base library needs of the application object. The application
// class is built much later, in the shell; the base library only sees this
// interface, and the shell installs its application object with
// SetAppServices() once it exists. Tests install a double.
//
// Later layers extend the same way: the engine and the interface declare
// their own interface derived from AppServices (documents, batches, method
// settings, OpenCL, ...), the shell's application object implements the most
// derived one, and each layer reaches it through its own accessor that
// downcasts GetAppServices().

#include <wx/string.h>

class wxWindow;

namespace basalt {

class AppServices {
public:
    virtual ~AppServices();

    // The application's own configuration name; empty unless the
    // application keeps a settings file of its own for the update check.
    virtual wxString GetConfigName() const;

    // The product's numeric identifier.
    virtual int GetProductId() const = 0;

    // The application name under which the product's settings file lies
    // (the one the shell associates with GetProductId()); empty lets the
    // settings store fall back to the toolkit's application name.
    virtual wxString GetProductSettingsName() const;

    // Parent of dialogs and message boxes; the toolkit's top window unless
    // overridden.
    virtual wxWindow* GetMainWindow() const;

    // Warning box "Could not open file '%s'." with the file's full path,
    // parented to the main window.
    virtual void ShowOpenFileError(const wxString& fileName);
};

// Installs the application's services (nullptr uninstalls). The caller keeps
// ownership and must uninstall before destroying the object.
void SetAppServices(AppServices* services);

// The installed services, or nullptr before the application installed any.
AppServices* GetAppServices();

} // namespace basalt
