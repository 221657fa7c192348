#pragma once
// (Header only: the plain tests of this folder are built without the
// window-test library.)
// Modal dialogs of the update check shown for real on the test display and
// answered from inside their own modal loop: a screenshot of the screen
// while the dialog is up, then the answer (the dialog's own button, or
// Return for the toolkit's message boxes).
#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include "guitest/guitest.h"
#include "guitest/xscreen.h"

namespace updatetest {

struct ScriptedDialog {
    wxString title;
    wxString message;
    long style = 0;
    std::string shot;  // saved screenshot while it was up
};

// While alive, every modal dialog is shown, photographed and answered:
// the script gets each dialog of our own while it is up and returns the id
// to end it with; message boxes of the toolkit get Return.
class DialogScript : public guitest::DialogAnswerer {
public:
    using Script = std::function<int(wxDialog*)>;
    explicit DialogScript(const std::string& shotPrefix, Script script = nullptr);

    std::vector<ScriptedDialog> m_dialogs;

private:
    int Handle(wxDialog* dialog);

    std::string m_prefix;
    Script m_script;
    // Timers fire inside the toolkit's own modal loops too (queued calls do
    // not reach the message boxes' loop).
    wxEvtHandler m_sink;
    wxTimer m_timer;
    std::function<void()> m_action;
};

// The whole screen, read straight from the X server (safe on any thread).
inline wxImage ScreenImage()
{
    wxImage image(1280, 1024, false);
    if (!guitest::ReadScreenRgb(0, 0, 1280, 1024, image.GetData()))
        return wxImage();
    return image;
}

inline DialogScript::DialogScript(const std::string& shotPrefix, Script script)
    : guitest::DialogAnswerer([this](wxDialog* dialog) { return Handle(dialog); }),
      m_prefix(shotPrefix), m_script(std::move(script)), m_timer(&m_sink)
{
    m_sink.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        std::function<void()> action;
        action.swap(m_action);
        if (action)
            action();
    });
}

inline int DialogScript::Handle(wxDialog* dialog)
{
    ScriptedDialog shown;
    shown.title = dialog->GetTitle();
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    if (box) {
        shown.message = box->GetMessage();
        shown.style = box->GetMessageDialogStyle();
    }
    shown.shot = m_prefix + "-" + std::to_string(m_dialogs.size());
    m_dialogs.push_back(shown);
    const std::string shot = shown.shot;
    m_action = [this, dialog, box, shot] {
        guitest::Pump(400);
        guitest::SaveShot(ScreenImage(), shot);
        if (box) {
            // Without a window manager nothing has the focus: a click on the
            // box's message gives it, then Return takes the default answer.
            const wxRect rect = dialog->GetScreenRect();
            wxUIActionSimulator simulator;
            simulator.MouseMove(rect.GetWidth() > 0 ? wxPoint(rect.x + rect.width / 2, rect.y + 8) : wxPoint(20, 8));
            simulator.MouseClick();
            guitest::Pump(50);
            simulator.Char(WXK_RETURN);
            return;
        }
        const int answer = m_script ? m_script(dialog) : wxID_OK;
        if (dialog->IsModal())
            dialog->EndModal(answer);
    };
    m_timer.StartOnce(100);
    // Shown for real: the answer comes from inside its modal loop.
    return wxID_NONE;
}

} // namespace updatetest
