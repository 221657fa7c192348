#pragma once
// Log targets whose messages show as valid text. A message may name a file
// whose name is no UTF-8; the target hands it on with each stray byte shown
// as U+FFFD (DisplayPath), so that no message box, status bar or log window
// gets text that GTK refuses or shows as a code box.

#include <wx/log.h>

#include "basalt/systempath.h"

namespace basalt {

// The toolkit's target Target (the window log, a text control's log, a
// buffer), each message shown as valid text.
template <class Target>
class DisplayLog : public Target {
public:
    using Target::Target;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override
    {
        Target::DoLogRecord(level, DisplayPath(message), info);
    }
};

// The application's log while the object lives: the toolkit's window log
// (message boxes, the status bar), showing valid text. The target before
// it comes back at the end, unless the toolkit's clean-up, which deletes
// the active target, came first.
class AppDisplayLog {
public:
    AppDisplayLog();
    ~AppDisplayLog();
    AppDisplayLog(const AppDisplayLog&) = delete;
    AppDisplayLog& operator=(const AppDisplayLog&) = delete;

private:
    wxLog* m_own;
    wxLog* m_previous;
};

} // namespace basalt
