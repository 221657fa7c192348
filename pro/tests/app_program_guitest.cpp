// The program itself, started on the test's display as a user would start
// it: its window and title, an end by SIGTERM that stores the frame's
// settings and exits with status 0, and a second start in the same place.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "guitest/guitest.h"

extern char** environ;

namespace {

std::string Here()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    path[n > 0 ? n : 0] = '\0';
    return path;
}

// The built program lies in the build tree's bin folder.
std::string ProgramPath()
{
    wxFileName program(Here());
    program.RemoveLastDir();
    program.AppendDir("bin");
    program.SetFullName("tarvex");
    return program.GetFullPath().ToStdString();
}

std::string Capture(const std::string& command)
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

struct WindowFound {
    bool found = false;
    wxRect rect;
};

std::string RegexQuoted(const std::string& text)
{
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// The program's top-level window with any of these titles, from the X
// server's tree.
WindowFound FindWindow(const std::vector<std::string>& titles)
{
    std::string alternatives;
    for (const std::string& title : titles)
        alternatives += (alternatives.empty() ? "" : "|") + RegexQuoted(title);
    const std::string tree = Capture("xwininfo -root -children 2>/dev/null");
    const std::regex line("\"(?:" + alternatives +
                          ")\": \\(\"tarvex\"[^)]*\\)\\s+(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)");
    std::smatch match;
    WindowFound result;
    if (std::regex_search(tree, match, line)) {
        result.found = true;
        result.rect = wxRect(std::stoi(match[3]), std::stoi(match[4]), std::stoi(match[1]), std::stoi(match[2]));
    }
    return result;
}

class ProgramRun {
public:
    // What the program writes to its error output goes to errorFile, when
    // one is named.
    ProgramRun(const std::string& home, std::vector<std::string> args, const std::string& errorFile = {})
    {
        args.insert(args.begin(), ProgramPath());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                        "DISPLAY=" + std::string(getenv("DISPLAY")), "GDK_BACKEND=x11",
                                        "NO_AT_BRIDGE=1", "LANG=C.UTF-8", "ASAN_OPTIONS=detect_leaks=0"};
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
    ~ProgramRun()
    {
        if (m_started && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Started() const { return m_started; }
    // The exit status after SIGTERM; -1 when it did not end normally.
    int Terminate()
    {
        kill(m_pid, SIGTERM);
        int status = 0;
        for (int waited = 0; waited < 30000; waited += 50) {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_ended = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            wxMilliSleep(50);
        }
        return -1;
    }

private:
    pid_t m_pid = 0;
    bool m_started = false;
    bool m_ended = false;
};

// The titles the main window has while it starts: the product's, until
// the start-up task opens the example photo, whose name then replaces it.
// On a slow machine the first may be gone before the test looks.
std::vector<std::string> StartTitles(const std::string& productTitle)
{
    return {productTitle, "example.jpg"};
}

// The window once it is mapped and has kept its place for a moment (the
// toolkit places it in steps after mapping it), whichever of its titles
// it shows.
WindowFound WaitForWindow(const std::vector<std::string>& titles)
{
    WindowFound window, previous;
    int steady = 0;
    for (int waited = 0; waited < 60000 && steady < 3; waited += 200) {
        window = FindWindow(titles);
        steady = window.found && previous.found && window.rect == previous.rect ? steady + 1 : 0;
        previous = window;
        wxMilliSleep(200);
    }
    return window;
}

// The whole screen once two pictures of it in a row are the same (bounded;
// the last picture when it never settles).
wxImage SteadyScreen()
{
    const wxRect screen(0, 0, 1280, 1024);
    wxImage shot = guitest::ScreenshotRect(screen);
    for (int waited = 0; waited < 20000; waited += 300) {
        wxMilliSleep(300);
        wxImage next = guitest::ScreenshotRect(screen);
        const bool same = next.IsOk() && shot.IsOk() &&
                          std::equal(next.GetData(), next.GetData() + 3 * 1280 * 1024, shot.GetData());
        shot = next;
        if (same)
            break;
    }
    return shot;
}

std::string ReadFile(const wxString& path)
{
    wxString text;
    wxFFile file(path, "r");
    if (file.IsOpened())
        file.ReadAll(&text);
    return text.ToStdString();
}

const char* const kReminderOff = "CheckForUpdateReminderFreq=0\n";

struct ProgramTest : testing::Test {
    std::string home;
    wxString settingsFile;
    void SetUp() override
    {
        ASSERT_TRUE(wxFileName::FileExists(ProgramPath())) << ProgramPath();
        home = wxFileName::CreateTempFileName("tarvexhome").ToStdString();
        wxRemoveFile(home);
        wxFileName::Mkdir(home + "/.config", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        settingsFile = home + "/.config/Quorvane/Tarvex Pro 5.conf";
        // The start-up question about updates would cover the window.
        wxFileName::Mkdir(home + "/.config/Quorvane", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxFFile(settingsFile, "w").Write(kReminderOff);
    }
    void TearDown() override { wxFileName::Rmdir(home, wxPATH_RMDIR_RECURSIVE); }
};

TEST_F(ProgramTest, EndsOnSigtermWithItsSettingsStoredAndReopensWhereItWas)
{
    wxRect first;
    {
        ProgramRun run(home, {});
        ASSERT_TRUE(run.Started());
        const WindowFound window = WaitForWindow(StartTitles("Quorvane Tarvex Pro 5.1.2"));
        ASSERT_TRUE(window.found) << Capture("xwininfo -root -children");
        first = window.rect;
        // First start: 5 % in, 90 % of the work area.
        EXPECT_NEAR(first.x, 64, 2);
        EXPECT_NEAR(first.width, 1152, 2);
        // The title comes with the mapping, the first paint later: the
        // picture is kept once the screen has stopped changing.
        guitest::SaveShot(SteadyScreen(), "program");
        EXPECT_EQ(run.Terminate(), 0);
    }
    const std::string stored = ReadFile(settingsFile);
    EXPECT_NE(stored.find("[WindowSettings]\nMain=0.0500;0.0498;0.9000;0.9004"), std::string::npos) << stored;
    EXPECT_NE(stored.find("SizeUnit="), std::string::npos) << stored;
    // Written whole: no temporary file is left beside it.
    wxArrayString left;
    wxDir::GetAllFiles(home + "/.config/Quorvane", &left);
    EXPECT_EQ(left.size(), 1u);

    {
        ProgramRun run(home, {});
        ASSERT_TRUE(run.Started());
        const WindowFound window = WaitForWindow(StartTitles("Quorvane Tarvex Pro 5.1.2"));
        ASSERT_TRUE(window.found);
        EXPECT_EQ(window.rect, first);
        EXPECT_EQ(run.Terminate(), 0);
    }
}

TEST_F(ProgramTest, ComesBackWhereTheStoredPlaceSays)
{
    wxFileName::Mkdir(home + "/.config/Quorvane", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFFile(settingsFile, "w").Write(wxString(kReminderOff) + "[WindowSettings]\nMain=0.2000;0.1000;0.5000;0.6000\n");
    ProgramRun run(home, {"--noversion"});
    ASSERT_TRUE(run.Started());
    const WindowFound window = WaitForWindow(StartTitles("Quorvane Tarvex Pro 5"));
    ASSERT_TRUE(window.found) << Capture("xwininfo -root -children");
    EXPECT_EQ(window.rect, wxRect(256, 102, 640, 614));
    EXPECT_EQ(run.Terminate(), 0);
    // Stored again as the pixels it came to.
    EXPECT_NE(ReadFile(settingsFile).find("Main=0.2000;0.0996;0.5000;0.5996\n"), std::string::npos)
        << ReadFile(settingsFile);
}

TEST_F(ProgramTest, APlaceOffEveryScreenComesBackOntoIt)
{
    wxFileName::Mkdir(home + "/.config/Quorvane", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFFile(settingsFile, "w").Write(wxString(kReminderOff) + "[WindowSettings]\nMain=2.5000;3.0000;0.5000;0.5000\n");
    ProgramRun run(home, {});
    ASSERT_TRUE(run.Started());
    const WindowFound window = WaitForWindow(StartTitles("Quorvane Tarvex Pro 5.1.2"));
    ASSERT_TRUE(window.found);
    EXPECT_TRUE(wxRect(0, 0, 1280, 1024).Contains(window.rect)) << window.rect.x << "," << window.rect.y;
    EXPECT_EQ(run.Terminate(), 0);
}

// The boxes start-up shows: each comes alone, never with the question
// about updates, and an end asked for by the system while one is up (a
// desktop logout) ends the program as closing its window does, its settings
// stored. A batch left open at the last exit whose items cannot be read
// gives the toolkit's log dialog; a batch that is gone and a file on the
// command line that is gone give the desktop's own message boxes.
TEST_F(ProgramTest, SigtermWhileAStartUpBoxIsUpEndsCleanly)
{
    const std::string damaged = home + "/damaged.txb";
    wxFFile(damaged, "w").Write("Version=1.1\nPathFormat=unix\n[Items/Item0]\nCmd=-i\n[Items/Item1]\nCmd=-i\n");
    // Item lines holding a carriage return and other control bytes.
    const std::string controls = home + "/controls.txb";
    wxFFile(controls, "wb").Write(std::string("Version=1.1\nPathFormat=unix\n[Items/Item0]\nCmd=-i a.jpg\r-w 50%\x01\n"
                                              "[Items/Item1]\nCmd=-i\x02" "b.jpg\x1b\n"),
                                  wxConvISO8859_1);
    const struct {
        const char* what;
        std::string settings;  // the reminder left on: the first start asks about updates
        std::vector<std::string> args;
        const char* boxTitle;
    } cases[] = {
        {"a damaged last batch", "BatchWasOpen=1\n[Recent Batches]\nfile1=" + damaged + "\n", {},
         "Tarvex Pro 5 Error"},
        {"a last batch with control bytes in its items", "BatchWasOpen=1\n[Recent Batches]\nfile1=" + controls + "\n",
         {}, "Tarvex Pro 5 Error"},
        {"a last batch that is gone", "BatchWasOpen=1\n[Recent Batches]\nfile1=" + home + "/gone.txb\n", {},
         "Tarvex Pro 5 - Warning"},
        {"a file on the command line that is gone", "", {home + "/gone.jpg"}, "Tarvex Pro 5 Error"},
    };
    // The update question is titled with the program's name alone.
    const std::string question = "Tarvex Pro 5";
    for (const auto& c : cases) {
        wxFFile(settingsFile, "w").Write(c.settings);
        const std::string errors = home + "/errors.txt";
        ProgramRun run(home, c.args, errors);
        ASSERT_TRUE(run.Started()) << c.what;
        ASSERT_TRUE(WaitForWindow({c.boxTitle}).found) << c.what << "\n" << Capture("xwininfo -root -children");
        EXPECT_FALSE(FindWindow({question}).found) << c.what << ": the update question is up with the box";
        EXPECT_EQ(run.Terminate(), 0) << c.what;
        const std::string reported = ReadFile(errors);
        EXPECT_EQ(reported.find("Sanitizer"), std::string::npos) << c.what << "\n" << reported;
        const std::string stored = ReadFile(settingsFile);
        EXPECT_NE(stored.find("[WindowSettings]\nMain="), std::string::npos) << c.what << "\n" << stored;
    }
}

} // namespace
