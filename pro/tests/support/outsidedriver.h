#pragma once
// The built program driven from outside, as a user drives it: started as a
// process of its own on the test's display, its windows found by their
// titles in the X server's tree, clicks and keys sent through the X server.
// Every wait is bounded twice: by its step's bound and by what is left of
// the time the running test case may take in all, so that one slow case
// cannot use up the others' time. Header only (see realframe.h).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "basalt/platform.h"
#include "guitest/guitest.h"

extern char** environ;

namespace outside {

using Clock = std::chrono::steady_clock;

// The end of the time the running test case may take; its waits end there.
inline Clock::time_point& CaseDeadline()
{
    static Clock::time_point deadline = Clock::time_point::max();
    return deadline;
}

inline void StartCaseClock(std::chrono::seconds budget) { CaseDeadline() = Clock::now() + budget; }

// The step's bound, cut to what is left of the case's time.
inline Clock::time_point StepDeadline(int boundMs)
{
    return std::min(Clock::now() + std::chrono::milliseconds(boundMs), CaseDeadline());
}

// The built program lies in the build tree's bin folder.
inline std::string ProgramPath()
{
    wxFileName program(basalt::GetModulePath());
    program.RemoveLastDir();
    program.AppendDir("bin");
    program.SetFullName("tarvex");
    return program.GetFullPath().ToStdString();
}

inline std::string Capture(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

inline std::string ScreenTree() { return Capture("xwininfo -root -children 2>/dev/null"); }

struct WindowFound {
    bool found = false;
    wxRect rect;
    // The X server's window.
    unsigned long id = 0;
};

inline std::string RegexQuoted(const std::string& text)
{
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// The program's top-level window with any of these titles, from the X
// server's tree.
inline WindowFound FindWindow(const std::vector<std::string>& titles)
{
    std::string alternatives;
    for (const std::string& title : titles)
        alternatives += (alternatives.empty() ? "" : "|") + RegexQuoted(title);
    const std::string tree = ScreenTree();
    const std::regex line("(0x[0-9a-f]+) \"(?:" + alternatives +
                          ")\": \\(\"tarvex\"[^)]*\\)\\s+(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)");
    std::smatch match;
    WindowFound result;
    if (std::regex_search(tree, match, line)) {
        result.found = true;
        result.rect = wxRect(std::stoi(match[4]), std::stoi(match[5]), std::stoi(match[2]), std::stoi(match[3]));
        result.id = std::stoul(match[1], nullptr, 16);
    }
    return result;
}

// The update question, due at a first start, would cover the window.
inline const char* const kReminderOff = "CheckForUpdateReminderFreq=0\n";

// The program's settings file in a home folder.
inline std::string SettingsFile(const std::string& home) { return home + "/.config/Quorvane/Tarvex Pro 5.conf"; }

// The settings a start finds in the home folder, its folders made.
inline void WriteSettings(const std::string& home, const std::string& text)
{
    wxFileName::Mkdir(home + "/.config/Quorvane", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFFile(SettingsFile(home), "w").Write(text);
}

// The program as a process of its own on the test's display, with a home
// folder of the test's.
class Program {
public:
    // What the program writes to its error output goes to errorFile, when
    // one is named.
    Program(const std::string& home, std::vector<std::string> args, const std::string& errorFile = {},
            const std::vector<std::string>& moreEnvironment = {})
    {
        args.insert(args.begin(), ProgramPath());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // The desktop's settings (where GTK's choosers keep their size and
        // columns) live in memory for each start: the test's run has no
        // desktop session whose settings service could store them, and no
        // case sees what another left.
        std::vector<std::string> env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                        "DISPLAY=" + std::string(getenv("DISPLAY")), "GDK_BACKEND=x11",
                                        "NO_AT_BRIDGE=1", "LANG=C.UTF-8", "ASAN_OPTIONS=detect_leaks=0",
                                        "GSETTINGS_BACKEND=memory"};
        env.insert(env.end(), moreEnvironment.begin(), moreEnvironment.end());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!errorFile.empty())
            posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        m_started = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program()
    {
        if (m_started && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return m_started; }
    // The exit status after SIGTERM; -1 when it did not end normally within
    // the bound (what the end itself may take, not cut by the case's time).
    int Terminate(std::chrono::milliseconds bound = std::chrono::seconds(10))
    {
        kill(m_pid, SIGTERM);
        const Clock::time_point end = Clock::now() + bound;
        int status = 0;
        do {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_ended = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            wxMilliSleep(50);
        } while (Clock::now() < end);
        return -1;
    }

private:
    pid_t m_pid = 0;
    bool m_started = false;
    bool m_ended = false;
};

// Whether the state comes within the bound (no failure when it does not:
// the caller tries again or reports).
inline bool Within(int boundMs, const std::function<bool()>& state)
{
    const Clock::time_point end = StepDeadline(boundMs);
    while (!state()) {
        if (Clock::now() >= end)
            return false;
        wxMilliSleep(100);
    }
    return true;
}

// The whole screen, kept as a picture: beside a failed step's report, or
// of a state worth a look.
inline void ShootScreen(const std::string& name)
{
    guitest::SaveShot(guitest::ScreenshotRect(wxRect(0, 0, 1280, 1024)), name);
}

// The window once it is mapped and has kept its place for a moment (the
// toolkit places it in steps after mapping it), whichever of its titles
// it shows; not found when it did not come within the bound.
inline WindowFound WaitForWindow(const std::vector<std::string>& titles, int boundMs = 120000)
{
    const Clock::time_point end = StepDeadline(boundMs);
    WindowFound window, previous;
    for (int steady = 0; steady < 3 && Clock::now() < end;) {
        window = FindWindow(titles);
        steady = window.found && previous.found && window.rect == previous.rect ? steady + 1 : 0;
        previous = window;
        wxMilliSleep(200);
    }
    return window;
}

// The window with any of the titles, waited for; a window that has not come
// fails the step by its name.
inline bool Await(const std::string& step, const std::vector<std::string>& titles, int boundMs = 120000)
{
    if (WaitForWindow(titles, boundMs).found)
        return true;
    ShootScreen("unreached");
    ADD_FAILURE() << "step \"" << step << "\": no window titled " << titles[0] << "\n" << ScreenTree();
    return false;
}

// Until the window with the title is gone (bounded).
inline bool AwaitGone(const std::string& step, const std::string& title, int boundMs = 120000)
{
    const Clock::time_point end = StepDeadline(boundMs);
    while (Clock::now() < end) {
        if (!FindWindow({title}).found)
            return true;
        wxMilliSleep(200);
    }
    ShootScreen("unreached");
    ADD_FAILURE() << "step \"" << step << "\": the window titled " << title << " stays\n" << ScreenTree();
    return false;
}

inline bool SamePicture(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

// The picture take gives once two in a row are the same, stepMs apart
// (bounded; the last picture when it never settles).
inline wxImage SettledPicture(const std::function<wxImage()>& take, int boundMs, int stepMs)
{
    const Clock::time_point end = StepDeadline(boundMs);
    wxImage picture = take();
    while (Clock::now() < end) {
        wxMilliSleep(stepMs);
        const wxImage next = take();
        const bool same = SamePicture(next, picture);
        picture = next;
        if (same)
            break;
    }
    return picture;
}

// The whole screen once it has stopped changing.
inline wxImage SteadyScreen()
{
    return SettledPicture([] { return guitest::ScreenshotRect(wxRect(0, 0, 1280, 1024)); }, 20000, 300);
}

// A picture of the window's area of the screen.
inline wxImage WindowPicture(const std::string& title)
{
    const WindowFound window = FindWindow({title});
    return window.found ? guitest::ScreenshotRect(window.rect) : wxImage();
}

inline void ClickAt(const wxPoint& point)
{
    wxUIActionSimulator simulator;
    simulator.MouseMove(point);
    wxMilliSleep(30);
    simulator.MouseClick();
    wxMilliSleep(30);
}

inline void Press(int key, int modifiers = wxMOD_NONE)
{
    wxUIActionSimulator simulator;
    simulator.Char(key, modifiers);
    wxMilliSleep(60);
}

// Without a window manager a window has the keys once it was clicked: its
// bottom edge (the main window's status bar, a dialog's margin) takes the
// click harmlessly.
inline void FocusWindow(const wxRect& window)
{
    ClickAt(wxPoint(window.x + window.width / 2, window.y + window.height - 3));
}

// Repeats the action (a click or a key can be lost on a loaded machine)
// every periodMs until the state holds; a state that has not come within
// the bound fails the step by its name.
inline bool RepeatUntil(const std::string& step, const std::function<void()>& action,
                        const std::function<bool()>& state, int boundMs = 90000, int periodMs = 1500)
{
    const Clock::time_point end = StepDeadline(boundMs);
    while (Clock::now() < end) {
        if (state())
            return true;
        action();
        for (const Clock::time_point next = std::min(Clock::now() + std::chrono::milliseconds(periodMs), end);
             Clock::now() < next;) {
            if (state())
                return true;
            wxMilliSleep(100);
        }
    }
    if (state())
        return true;
    ShootScreen("unreached");
    ADD_FAILURE() << "step \"" << step << "\" did not reach its state within " << boundMs / 1000 << " s\n"
                  << ScreenTree();
    return false;
}

// The places of the program's own windows without a title (menus,
// tooltips) that are on the screen: the X server's tree is read once, and
// only a window that wanted picks is asked whether it is mapped.
inline std::vector<wxRect> ShownPopups(const std::function<bool(const wxRect&)>& wanted)
{
    const std::string tree = ScreenTree();
    const std::regex popup(
        "(0x[0-9a-f]+) \"tarvex\": \\(\"tarvex\"[^)]*\\)\\s+(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)");
    std::vector<wxRect> shown;
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), popup); it != std::sregex_iterator(); ++it) {
        const wxRect rect(std::stoi((*it)[4]), std::stoi((*it)[5]), std::stoi((*it)[2]), std::stoi((*it)[3]));
        if (wanted(rect) &&
            Capture("xwininfo -id " + (*it)[1].str() + " 2>/dev/null").find("IsViewable") != std::string::npos)
            shown.push_back(rect);
    }
    return shown;
}

inline bool IsPopupShown(const std::function<bool(const wxRect&)>& wanted) { return !ShownPopups(wanted).empty(); }

// A menu of the main window's menu bar that is on the screen: it drops from
// the bar, at its title's left edge. -1 when none is.
inline int OpenMenuBarMenuX(const wxRect& main)
{
    const std::vector<wxRect> menus = ShownPopups([&main](const wxRect& menu) {
        return menu.x >= main.x - 8 && menu.x < main.GetRight() && menu.y > main.y && menu.y < main.y + 80;
    });
    return menus.empty() ? -1 : menus.front().x;
}

// The menu bar's first menu (File) is on the screen.
inline bool IsMenuOpenBelow(const wxRect& main)
{
    const int x = OpenMenuBarMenuX(main);
    return x >= 0 && std::abs(x - main.x) < 8;
}

// A pop-up menu of the program's is on the screen where it was asked for:
// it holds the point (or starts close to it) and is taller than a tooltip.
inline bool IsPopupMenuOpenAt(const wxPoint& point)
{
    return IsPopupShown(
        [&point](const wxRect& menu) { return menu.height >= 48 && wxRect(menu).Inflate(24).Contains(point); });
}

// A button of the dialog by its mnemonic, until the dialog shows another
// picture (another page, another tab) and is still up.
inline bool PressForNewPicture(const std::string& step, const std::string& dialog, const std::function<void()>& act)
{
    const wxImage before = SettledPicture([&dialog] { return WindowPicture(dialog); }, 5000, 150);
    return RepeatUntil(step, act, [&] {
        const wxImage now = WindowPicture(dialog);
        return now.IsOk() && !SamePicture(now, before);
    });
}

inline bool PressForNextPage(const std::string& dialog, int key)
{
    return PressForNewPicture("in " + dialog + " press " + std::string(1, char(key)), dialog, [&] {
        const WindowFound window = FindWindow({dialog});
        FocusWindow(window.rect);
        Press(key, wxMOD_ALT);
    });
}

} // namespace outside
