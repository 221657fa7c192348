#pragma once
// Answers the toolkit's file dialogs in window tests as a user does: the
// native dialog is shown, a format is picked in its filter list, a name is
// put in, and OK ends it. Header only (see realframe.h).
#include <functional>
#include <vector>

#include <wx/filedlg.h>
#include <wx/timer.h>

#include "guitest/guitest.h"

namespace protest {

// What a file dialog was shown with.
struct ShownFileDialog {
    wxString title, directory, file, wildcard, name;
    int filter = -1;
    long style = 0;
};

class FileDialogAnswers : public wxTimer {
public:
    struct Answer {
        wxString path;   // empty: the user cancels
        int filter = -1; // -1: the entry the dialog preselected
    };
    // Dialogs other than file dialogs go to others (default: OK at once;
    // wxID_NONE lets one run).
    explicit FileDialogAnswers(std::vector<Answer> answers, std::function<int(wxDialog*)> others = {})
        : m_answers(std::move(answers)), m_others(std::move(others)),
          m_hook([this](wxDialog* dialog) { return Respond(dialog); })
    {
    }
    std::vector<ShownFileDialog> shown;
    // Which file dialogs were answered, and how many were shown at all.
    size_t AnsweredCount() const { return m_next; }

    // The tick at which the answer is put in: after the dialog's own
    // start-up notifications (a filter change renames the typed file).
    static constexpr int kSetTick = 10;

    void Notify() override
    {
        // The native dialog takes a folder and a selection only once it is
        // mapped, and changes folders in the background.
        if (!m_open || !m_open->IsShown())
            return;
        const Answer& answer = m_answers[m_next];
        ++m_ticks;
        if (m_ticks == kSetTick) {
            if (answer.filter >= 0)
                m_open->SetFilterIndex(answer.filter);
            m_open->SetPath(answer.path);
        }
        if (m_ticks <= kSetTick || (ChosenPath() != answer.path && m_ticks < 60))
            return;
        ++m_next;
        wxFileDialog* open = m_open;
        m_open = nullptr;
        Stop();
        open->EndModal(wxID_OK);
    }

private:
    int Respond(wxDialog* dialog)
    {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        if (!files)
            return m_others ? m_others(dialog) : int(wxID_OK);
        // The file dialog passes the hook, then its base dialog once more.
        if (files == m_open)
            return wxID_NONE;
        ShownFileDialog seen;
        seen.title = files->GetMessage();
        seen.directory = files->GetDirectory();
        if (!(files->GetWindowStyle() & wxFD_MULTIPLE))
            seen.file = files->GetFilename();
        seen.wildcard = files->GetWildcard();
        seen.filter = files->GetFilterIndex();
        seen.style = files->GetWindowStyle();
        seen.name = files->GetName();
        shown.push_back(seen);
        if (m_next >= m_answers.size() || m_answers[m_next].path.empty()) {
            ++m_next;
            return wxID_CANCEL;
        }
        m_open = files;
        m_ticks = 0;
        Start(50);
        return wxID_NONE;
    }

    wxString ChosenPath() const
    {
        if (!(m_open->GetWindowStyle() & wxFD_MULTIPLE))
            return m_open->GetPath();
        wxArrayString paths;
        m_open->GetPaths(paths);
        return paths.size() == 1 ? paths[0] : wxString();
    }

    std::vector<Answer> m_answers;
    std::function<int(wxDialog*)> m_others;
    size_t m_next = 0;
    wxFileDialog* m_open = nullptr;
    int m_ticks = 0;
    guitest::DialogAnswerer m_hook;
};

} // namespace protest
