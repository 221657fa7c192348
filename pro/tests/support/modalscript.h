#pragma once
// Drives a modal dialog while its own loop runs: a timer takes the steps in
// turn; a step answers true when it is done, false to be asked again at the
// next tick. Clicks go to the X server without pumping events, so that a
// button whose handler runs a long loop of its own is handled outside the
// step and the script goes on meanwhile.
#include <functional>
#include <vector>

#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/window.h>

namespace protest {

class ModalScript : public wxTimer {
public:
    using Step = std::function<bool()>;

    explicit ModalScript(std::vector<Step> steps, int periodMs = 40) : m_steps(std::move(steps))
    {
        Start(periodMs);
    }
    ~ModalScript() override { Stop(); }

    void Notify() override
    {
        if (m_running || m_next >= m_steps.size())
            return;
        m_running = true;
        if (m_steps[m_next]())
            ++m_next;
        m_running = false;
    }
    bool Done() const { return m_next >= m_steps.size(); }
    size_t StepsDone() const { return m_next; }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_running = false;
};

// A left click in the middle of the window, sent without pumping events.
inline void QueueClick(wxWindow* window)
{
    wxUIActionSimulator sim;
    const wxSize size = window->GetClientSize();
    sim.MouseMove(window->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
    sim.MouseClick();
}

// The shown modal dialog of that class, or null.
template <class Dialog>
Dialog* FindShownDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<Dialog*>(window); dialog && dialog->IsShown() && dialog->IsModal())
            return dialog;
    return nullptr;
}

}  // namespace protest
