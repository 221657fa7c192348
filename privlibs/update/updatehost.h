#pragma once
// What the update check needs of the application: its version, the
// platform text the service reads, the upgrade page and the window that
// parents the messages. The application object implements it beside its
// other services; without one (window tests of single dialogs) the plain
// answers below stand in.
#include <wx/string.h>

class wxWindow;

class UpdateHost {
public:
    virtual ~UpdateHost() = default;
    virtual wxString GetUpdateVersion() const { return wxString(); }
    virtual wxString GetUpdatePlatform() const { return wxString(); }
    // Empty: the maker's download page stands in.
    virtual wxString GetUpgradePageAddress() const { return wxString(); }
    // Whether the program is ending at the system's request: a question
    // cut short by that end was never answered.
    virtual bool IsEnding() const { return false; }
};

// The installed application's, or the plain one.
const UpdateHost& GetUpdateHost();

// The toolkit's application name ("Tarvex Pro 5") and display name (the
// caption of the check's messages).
wxString UpdateProductName();
wxString UpdateCaption();
// The application's main window; null when there is none.
wxWindow* UpdateParentWindow();
// Interface language of the request ("en_GB").
wxString UpdateLanguageCode();
