#pragma once
// The real main frame and the real application in window tests. Header
// only: the support folder's sources are built into the plain tests too,
// which do not link the application.
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "app/commandline.h"
#include "app/lattixapp.h"
#include "guitest/guitest.h"
#include "mainframe/mainframe.h"
#include "update/updatereminder.h"

namespace protest {

// A main frame at that place and size showing the batch (none: an empty
// one), shown on screen; null when it did not appear.
inline MainFrame* ShowRealFrame(const wxPoint& pos, const wxSize& size, wxDocument* batch = nullptr)
{
    auto* frame = new MainFrame(nullptr, pos, size);
    if (batch)
        frame->AttachBatchToViews(batch);
    frame->Show();
    if (!guitest::WaitFor([&] { return frame->IsShownOnScreen(); }))
        return nullptr;
    guitest::Pump(150);
    return frame;
}

// Closes the frame (unless the test closed it) and lets it go.
inline void CloseRealFrame(MainFrame* frame)
{
    if (frame && !MainFrame::IsClosed())
        frame->Close(true);
    guitest::Pump(50);
}

// A test fixture: the real main frame, shown by the test's SetUp through
// ShowFrame and closed after the test. Base is the test's own kind (a
// parameterised test, say).
template <class Base = testing::Test>
struct RealFrameTestOf : Base {
    MainFrame* frame = nullptr;

    void ShowFrame(const wxPoint& pos, const wxSize& size, wxDocument* batch = nullptr)
    {
        ASSERT_TRUE(frame = ShowRealFrame(pos, size, batch)) << "the main frame appears";
    }
    void TearDown() override { CloseRealFrame(frame); }
};
using RealFrameTest = RealFrameTestOf<>;

// One run of the application as the toolkit starts it, with the arguments
// after the program's name; the test program's application comes back
// when the run ends.
class ProgramRun {
public:
    // The application is made here: making one makes it the toolkit's
    // instance, so the test program's own is taken first.
    // Unless askAboutUpdates, the start-up question whether to look for
    // updates is not asked: a test run never reaches out to the service.
    ProgramRun(const std::function<LattixApp*()>& makeApp, std::vector<std::string> arguments,
               bool askAboutUpdates = false)
        : m_previous(wxApp::GetInstance()), m_app(makeApp())
    {
        if (!askAboutUpdates)
            UseReminderFrequency(0);
        LattixApp* app = m_app;
        wxApp::SetInstance(app);
        arguments.insert(arguments.begin(), "tarvex");
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // As the program's entry hands them over.
        std::vector<wchar_t*> toolkitArgs = KeepSystemArguments(int(arguments.size()), argv.data());
        app->argc = int(toolkitArgs.size()) - 1;
        app->argv.Init(app->argc, toolkitArgs.data());
    }
    ~ProgramRun()
    {
        if (MainFrame* frame = Frame())
            frame->Close(true);
        guitest::Pump(50);
        delete m_app;
        wxApp::SetInstance(m_previous);
        std::signal(SIGTERM, SIG_DFL);
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The start-up; with wait, also until the frame is on screen.
    bool Start(bool wait = false)
    {
        if (!m_app->CallOnInit())
            return false;
        return !wait || guitest::WaitFor([&] { return Frame() && Frame()->IsShownOnScreen(); });
    }
    LattixApp* App() const { return m_app; }
    MainFrame* Frame() const { return m_app->GetMainFrame(); }

private:
    wxAppConsole* m_previous;
    LattixApp* m_app;
};

// A run of the application class A, its versions shown in titles.
template <class A>
struct AppRunOf : ProgramRun {
    explicit AppRunOf(std::vector<std::string> arguments)
        : ProgramRun(
              [] {
                  qvApp::SetShowsVersion(true);
                  return new A;
              },
              std::move(arguments)),
          app(static_cast<A*>(App()))
    {
    }
    A* app;
};

} // namespace protest
