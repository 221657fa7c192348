#pragma once
// Modal message boxes, centred on their parent. Main thread only.

#include <wx/string.h>

class wxWindow;

namespace basalt {

enum MessageKind { kWarningMessage = 0, kErrorMessage = 1 };

// The toolkit's application display name (empty before the application
// object exists).
wxString GetAppDisplayName();

// The toolkit's message box, its message and caption shown as valid text:
// a name that is no UTF-8 shows each stray byte as U+FFFD (DisplayPath).
// Every message box that may name a file goes through here. Answers as
// wxMessageBox does (wxYES, wxNO, wxOK, wxCANCEL).
int MessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent = nullptr);

// Yes/No box with a question icon; an empty caption gives the application's
// display name. True when the user chose Yes.
bool AskYesNo(const wxString& question, wxWindow* parent, const wxString& caption);

// OK box with the kind's icon. With an empty caption the title is the
// application's display name + " - " + "Warning" or "Error" (translated);
// otherwise the caption.
void ShowMessageBox(int kind, const wxString& message, wxWindow* parent, const wxString& caption);

void ShowWarningMessage(const wxString& message, wxWindow* parent,
                        const wxString& caption = wxString());
void ShowWarningMessageAlt(const wxString& message, wxWindow* parent,
                           const wxString& caption = wxString());

} // namespace basalt
