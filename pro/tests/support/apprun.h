#pragma once
// The whole application in the batch window tests, and the desktop's folder
// dialog answered as a user does. Kept in the header: only the window tests
// of the application link it.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/listctrl.h>

#include "app/lattixapp.h"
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

// The folder the desktop's folder dialog shows (once it is on the screen).
inline wxString FolderDialogStart(wxDirDialog* dialog)
{
    using CurrentFolder = char* (*)(void*);
    using Free = void (*)(void*);
    auto current = reinterpret_cast<CurrentFolder>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_current_folder"));
    auto release = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_free"));
    char* folder = current ? current(dialog->GetHandle()) : nullptr;
    const wxString text = folder ? wxString(folder, *wxConvFileName) : wxString();
    if (folder && release)
        release(folder);
    return text;
}

// The folder dialog is the desktop's own: once shown it is turned to the
// folder and accepted as the user's "Select" does (the toolkit takes the
// chosen folder from the desktop's dialog only then). For a modal-dialog
// hook; startedIn receives the folder it first showed.
inline int AnswerFolderDialog(wxDirDialog* dialog, const wxString& folder, wxString* startedIn = nullptr)
{
    dialog->CallAfter([dialog, folder, startedIn] {
        guitest::WaitFor([dialog] { return dialog->IsShownOnScreen(); }, 3000);
        guitest::Pump(200);
        if (startedIn)
            *startedIn = FolderDialogStart(dialog);
        dialog->SetPath(folder);
        guitest::Pump(200);
        using Respond = void (*)(void*, int);
        constexpr int kAccept = -3;
        if (auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response")))
            respond(dialog->GetHandle(), kAccept);
    });
    return wxID_NONE;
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
        guitest::DialogAnswerer answerer(wxID_OK);
        if (!m_run->Start(true))
            return false;
        // The start-up tasks run once the loop runs; the example image opens
        // in normal mode.
        if (!App().IsBatchMode() && !Frame()->GetExampleImagePath().empty())
            guitest::WaitFor([&] { return Batch() && Batch()->GetCurrentImage(); }, 10000);
        guitest::Pump(200);
        startDialogs = answerer.m_shown;
        return true;
    }

    // Closes the frame without questions and deletes the application (the
    // settings stay).
    void Stop() { m_run.reset(); }

    std::vector<guitest::ShownDialog> startDialogs;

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
