#pragma once
// Answers the toolkit's file dialogs in window tests as a user does: the
// native dialog is shown, a format is picked in its filter list, a name is
// put in, and OK ends it. Header only (see realframe.h).
#include <functional>
#include <memory>
#include <vector>

#include <wx/filedlg.h>

#include "guitest/guitest.h"

namespace protest {

// What a file dialog was shown with.
struct ShownFileDialog {
    wxString title, directory, file, wildcard, name;
    int filter = -1;
    long style = 0;
};

class FileDialogAnswers {
public:
    struct Answer {
        wxString path;   // empty: the user cancels
        int filter = -1; // -1: the entry the dialog preselected
    };
    // Dialogs other than file dialogs go to others (default: OK at once;
    // wxID_NONE lets one run).
    explicit FileDialogAnswers(std::vector<Answer> answers, guitest::DialogDriver::Planner others = {})
        : m_answers(std::move(answers)), m_others(std::move(others)),
          m_driver([this](wxDialog& dialog) { return Plan(dialog); })
    {
    }
    std::vector<ShownFileDialog> shown;
    // Which file dialogs were answered.
    size_t AnsweredCount() const { return m_answered; }
    const guitest::DialogDriver& Driver() const { return m_driver; }

private:
    guitest::DialogPlan Plan(wxDialog& dialog)
    {
        auto* files = dynamic_cast<wxFileDialog*>(&dialog);
        if (!files)
            return m_others ? m_others(dialog) : guitest::DialogPlan(wxID_OK);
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
        const size_t index = shown.size() - 1;
        if (index >= m_answers.size() || m_answers[index].path.empty()) {
            ++m_answered;
            return wxID_CANCEL;
        }
        const Answer& answer = m_answers[index];
        return guitest::DialogPlan::Show({guitest::SetFilePath(answer.path, answer.filter),
                                          guitest::Do("count the answer", [this](wxDialog&) { ++m_answered; }),
                                          guitest::EndWith(wxID_OK)});
    }

    std::vector<Answer> m_answers;
    guitest::DialogDriver::Planner m_others;
    size_t m_answered = 0;
    guitest::DialogDriver m_driver;
};

} // namespace protest
