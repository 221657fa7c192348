#pragma once
// Modal message boxes, centred on their parent. Main thread only.

#include <wx/string.h>

class wxWindow;

namespace basalt {

enum MessageKind { kWarningMessage = 0, kErrorMessage = 1 };

// The toolkit's application display name (empty before the application
// object exists).
wxString GetAppDisplayName();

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
