#pragma once
// One start of the application in-process, as the toolkit would make it;
// the test program's own application object comes back at the end.
#include <csignal>
#include <string>
#include <vector>

#include <wx/app.h>

#include "app/lattixapp.h"
#include "guitest/guitest.h"
#include "mainframe/mainframe.h"

namespace protest {

template <class App>
struct AppRunOf {
    wxAppConsole* previous = wxApp::GetInstance();
    App* app = nullptr;
    std::vector<wxCharBuffer> args;
    std::vector<char*> argv;

    explicit AppRunOf(std::vector<std::string> arguments = {})
    {
        qvApp::SetShowsVersion(true);
        app = new App;
        wxApp::SetInstance(app);
        arguments.insert(arguments.begin(), "tarvex");
        for (const std::string& a : arguments)
            args.emplace_back(a.c_str());
        for (wxCharBuffer& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        app->argc = int(arguments.size());
        app->argv.Init(app->argc, argv.data());
    }
    bool Start() { return app->CallOnInit(); }
    MainFrame* Frame() { return app->GetMainFrame(); }
    ~AppRunOf()
    {
        if (MainFrame* frame = Frame())
            frame->Close(true);
        guitest::Pump(50);
        delete app;
        wxApp::SetInstance(previous);
        std::signal(SIGTERM, SIG_DFL);
    }
};

}  // namespace protest
