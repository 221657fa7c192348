#pragma once
// The toolkit with its windowing system, started once per test program for
// tests that open windows or message boxes (run them under Xvfb), and a
// hook that answers modal message boxes instead of the user.

#include <functional>
#include <vector>

#include <wx/modalhook.h>
#include <wx/string.h>

namespace basalt::test {

// Starts the toolkit once (application name "BasaltTest", display name
// "Basalt Test"); false when no display is available.
bool InitWxGui();

struct ShownMessage {
    wxString message;
    wxString title;
    long style = 0;
};

// While registered, every modal dialog is recorded and answered with the
// given identifier (wxID_OK, wxID_YES, ...) without being shown.
class MessageBoxAnswerer : public wxModalDialogHook {
public:
    explicit MessageBoxAnswerer(int answer) : m_answer(answer) { Register(); }

    int m_answer;
    std::vector<ShownMessage> m_shown;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
};

} // namespace basalt::test
