#pragma once
// The whole application in the batch window tests, and the desktop's folder
// dialog answered as a user does. Kept in the header: only the window tests
// of the application link it.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/listctrl.h>

#include "app/lattixapp.h"
#include "basalt/gtkcalls.h"
#include "batch.h"
#include "controls/batchlistctrl.h"
#include "controls/batchview.h"
#include "guitest/guitest.h"
#include "mainframe/mainframe.h"
#include "support/realframe.h"

namespace apprun {

inline wxArrayString Strings(std::initializer_list<wxString> texts)
{
    wxArrayString array;
    for (const wxString& text : texts)
        array.push_back(text);
    return array;
}

// A text the desktop's folder dialog gives.
inline wxString FolderDialogText(wxDialog& dialog, char* (*getter)(void*))
{
    return wxString(basalt::gtk::ChooserText(dialog.GetHandle(), getter).c_str(), *wxConvFileName);
}

// The folder the desktop's folder dialog shows (once it is on the screen).
inline wxString FolderDialogStart(wxDialog& dialog)
{
    return FolderDialogText(dialog, basalt::gtk::Get().chooserFolder);
}

// The steps that wait for the desktop's folder dialog to show the folder
// it opens in: opensIn, or any folder when the test does not know which.
// The program's choosers always open in a folder, but GTK turns the dialog
// to it only after it shows, later still on a loaded machine. startedIn
// (when given) follows what the dialog shows, so a test whose wait ran out
// reads the folder it showed instead.
inline std::vector<guitest::DialogStep> WaitForFolderDialogStart(const wxString& opensIn, wxString* startedIn)
{
    std::string name = "wait for the first folder";
    if (!opensIn.empty())
        name += " (" + opensIn.utf8_string() + ")";
    return {guitest::WaitShown(), guitest::WaitUntil(std::move(name), [opensIn, startedIn](wxDialog& d) {
                const wxString shown = FolderDialogStart(d);
                if (startedIn)
                    *startedIn = shown;
                return opensIn.empty() ? !shown.empty() : shown == opensIn;
            })};
}

// The folder dialog shown in its first folder, then cancelled.
inline guitest::DialogPlan CancelFolderDialog(const wxString& opensIn, wxString* startedIn = nullptr)
{
    std::vector<guitest::DialogStep> steps = WaitForFolderDialogStart(opensIn, startedIn);
    steps.push_back(guitest::EndWith(wxID_CANCEL));
    return guitest::DialogPlan::Show(std::move(steps));
}

// The folder dialog is the desktop's own: once shown in its first folder
// (opensIn, when given) it is turned to the folder and accepted as the
// user's "Select" does.
inline guitest::DialogPlan AnswerFolderDialog(const wxString& folder, const wxString& opensIn = wxString(),
                                              wxString* startedIn = nullptr)
{
    std::vector<guitest::DialogStep> steps = WaitForFolderDialogStart(opensIn, startedIn);
    steps.push_back(guitest::Repeat(
        "turn to the folder", [folder](wxDialog& d) { static_cast<wxDirDialog&>(d).SetPath(folder); },
        [folder](wxDialog& d) {
            return FolderDialogText(d, basalt::gtk::Get().chooserFileName) == folder || FolderDialogStart(d) == folder;
        }));
    steps.push_back(guitest::EndWith(wxID_OK));
    return guitest::DialogPlan::Show(std::move(steps));
}

// The application started, stopped and started again on the same settings,
// with the batch list at hand.
class AppRun {
public:
    // Starts the application with the arguments after the program's name;
    // false when it did not come up.
    bool Start(std::vector<std::string> arguments = {})
    {
        m_run = std::make_unique<protest::ProgramRun>([] { return new Txp2App; }, std::move(arguments));
        // What start-up shows (a reopened batch's errors, offers) is answered
        // and kept for the test.
        guitest::DialogDriver answerer(wxID_OK);
        if (!m_run->Start(true))
            return false;
        // The start-up tasks run once the loop runs; the example image opens
        // in normal mode.
        if (!App().IsBatchMode() && !Frame()->GetExampleImagePath().empty() &&
            !guitest::WaitFor([&] { return Batch() && Batch()->GetCurrentImage(); }, 30000))
            ADD_FAILURE() << "the start-up's photo did not open within 30 s";
        guitest::Pump(200);
        startDialogs = answerer.Records();
        return true;
    }

    // Closes the frame without questions and deletes the application (the
    // settings stay).
    void Stop() { m_run.reset(); }

    std::vector<guitest::DialogRecord> startDialogs;

    LattixApp& App() const { return *m_run->App(); }
    MainFrame* Frame() const { return m_run ? m_run->Frame() : nullptr; }
    BatchDoc* Batch() const { return m_run ? App().GetCurrentBatch() : nullptr; }
    txBatchView* BatchView() const { return Frame() ? Frame()->m_batchView : nullptr; }
    BatchListCtrl* List() const { return BatchView()->GetPanel()->GetList(); }

    std::vector<long> SelectedRows() const
    {
        std::vector<long> rows;
        for (long row = List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
             row = List()->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            rows.push_back(row);
        return rows;
    }

private:
    std::unique_ptr<protest::ProgramRun> m_run;
};

} // namespace apprun
