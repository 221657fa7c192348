#pragma once
// One run of the whole application inside a window test, as the toolkit
// starts it; the test program's application comes back afterwards. Kept in
// the header: only the window tests of the application link it.
#include <csignal>
#include <initializer_list>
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

class AppRun {
public:
    AppRun() = default;
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;
    ~AppRun() { Stop(); }

    // Starts the application with the arguments after the program's name;
    // false when it did not come up.
    bool Start(std::vector<std::string> arguments = {})
    {
        m_previous = wxApp::GetInstance();
        m_app = new Txp2App;
        wxApp::SetInstance(m_app);
        arguments.insert(arguments.begin(), "tarvex");
        m_args.clear();
        m_argv.clear();
        for (const std::string& a : arguments)
            m_args.emplace_back(a.c_str());
        for (wxCharBuffer& a : m_args)
            m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
        m_app->argc = int(arguments.size());
        m_app->argv.Init(m_app->argc, m_argv.data());
        // What start-up shows (a reopened batch's errors, offers) is answered
        // and kept for the test.
        guitest::DialogAnswerer answerer(wxID_OK);
        if (!m_app->CallOnInit())
            return false;
        if (!guitest::WaitFor([&] { return Frame() && Frame()->IsShownOnScreen(); }))
            return false;
        // The start-up tasks run once the loop runs; the example image opens
        // in normal mode.
        if (!m_app->IsBatchMode() && !Frame()->GetExampleImagePath().empty())
            guitest::WaitFor([&] { return Batch() && Batch()->GetCurrentImage(); }, 10000);
        guitest::Pump(200);
        startDialogs = answerer.m_shown;
        return true;
    }

    std::vector<guitest::ShownDialog> startDialogs;

    // Closes the frame without questions and deletes the application (the
    // settings stay).
    void Stop()
    {
        if (!m_app)
            return;
        if (MainFrame* frame = Frame())
            frame->Close(true);
        guitest::Pump(50);
        delete m_app;
        m_app = nullptr;
        wxApp::SetInstance(m_previous);
        std::signal(SIGTERM, SIG_DFL);
    }

    Txp2App& App() const { return *m_app; }
    MainFrame* Frame() const { return m_app ? m_app->GetMainFrame() : nullptr; }
    BatchDoc* Batch() const { return m_app ? m_app->GetCurrentBatch() : nullptr; }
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
    wxAppConsole* m_previous = nullptr;
    Txp2App* m_app = nullptr;
    std::vector<wxCharBuffer> m_args;
    std::vector<char*> m_argv;
};

} // namespace apprun
