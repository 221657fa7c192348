#pragma once
// The program's end at the system's request, driven in-process without the
// program: from the moment it starts, every dialog is refused before it
// shows and the innermost nested loop is asked to end again and again, as
// the application's end does, until the test lets it go. Header only: only
// the window tests of the application link it.
#include <memory>

#include <wx/timer.h>

#include "app/opendialogs.h"
#include "guitest/dialogdriver.h"

namespace protest {

class ProgramEnd {
public:
    ProgramEnd()
    {
        m_refusal.Register();
        m_timer.Bind(wxEVT_TIMER, [](wxTimerEvent&) { EndInnermostLoop(); });
        m_timer.Start(kRetryMs);
    }
    ~ProgramEnd()
    {
        m_timer.Stop();
        m_refusal.Unregister();
    }
    ProgramEnd(const ProgramEnd&) = delete;
    ProgramEnd& operator=(const ProgramEnd&) = delete;

private:
    static constexpr int kRetryMs = 10;
    DialogRefusal m_refusal;
    wxTimer m_timer;
};

// A step of a dialog's script: the program's end, as it comes on SIGTERM,
// from this step on until the test lets the end go.
inline guitest::DialogStep TheEnd(std::unique_ptr<ProgramEnd>& end)
{
    return {"the program's end",
            [&end](wxDialog&) {
                if (!end)
                    end = std::make_unique<ProgramEnd>();
                return false;
            },
            true};
}

// The last step of a dialog's script: waits, within the driver's bound,
// for something other than the script to end the dialog.
inline guitest::DialogStep WaitUntilEnded(std::string name)
{
    return {std::move(name), [](wxDialog&) { return false; }, true};
}

} // namespace protest
