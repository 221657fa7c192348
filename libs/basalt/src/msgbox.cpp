/*
 * Thin wrappers over the toolkit message box. They pass message and caption through DisplayPath
 * first, and AskYesNo and ShowMessageBox fall back to the application's display name as the
 * caption.
 */
#include "basalt/msgbox.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "basalt/systempath.h"
#include "basalt/translate.h"

namespace basalt {

wxString GetAppDisplayName()
{
    const wxAppConsole* app = wxAppConsole::GetInstance();
    // Empty when no application object exists yet.
    return app ? app->GetAppDisplayName() : wxString();
}

int MessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent)
{
    return wxMessageBox(DisplayPath(message), DisplayPath(caption), style, parent);
}

bool AskYesNo(const wxString& question, wxWindow* parent, const wxString& caption)
{
    const wxString title = caption.empty() ? GetAppDisplayName() : caption;
    // Anything but Yes counts as no.
    return MessageBox(question, title, wxYES_NO | wxICON_QUESTION | wxCENTRE, parent) == wxYES;
}

void ShowMessageBox(int kind, const wxString& message, wxWindow* parent, const wxString& caption)
{
    const bool error = kind == kErrorMessage;
    // Example: an empty caption for an error gives the display name, " - " and the translated
    // "Error".
    const wxString title = caption.empty() ? GetAppDisplayName() + " - " + Translate(error ? "Error" : "Warning")
                                           : caption;
    MessageBox(message, title, wxOK | wxCENTRE | (error ? wxICON_ERROR : wxICON_WARNING), parent);
}

void ShowWarningMessage(const wxString& message, wxWindow* parent, const wxString& caption)
{
    ShowMessageBox(kWarningMessage, message, parent, caption);
}

void ShowWarningMessageAlt(const wxString& message, wxWindow* parent, const wxString& caption)
{
    ShowMessageBox(kWarningMessage, message, parent, caption);
}

} // namespace basalt
