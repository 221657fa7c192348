// The program itself, started on the test's display as a user would start
// it: its window and title, an end by SIGTERM that stores the frame's
// settings and exits with status 0, and a second start in the same place.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "guitest/guitest.h"
#include "mainframe/mainframe.h"
#include "panels/destsizeview.h"
#include "panels/methodpanel.h"
#include "panels/methodview.h"
#include "support/realframe.h"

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
    ProgramRun(const std::string& home, std::vector<std::string> args, const std::string& errorFile = {},
               const std::vector<std::string>& moreEnvironment = {})
    {
        args.insert(args.begin(), ProgramPath());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                        "DISPLAY=" + std::string(getenv("DISPLAY")), "GDK_BACKEND=x11",
                                        "NO_AT_BRIDGE=1", "LANG=C.UTF-8", "ASAN_OPTIONS=detect_leaks=0"};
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
        for (int waited = 0; waited < 10000; waited += 50) {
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

bool SamePicture(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

// The picture take gives once two in a row are the same, stepMs apart
// (bounded; the last picture when it never settles).
wxImage SettledPicture(const std::function<wxImage()>& take, int boundMs, int stepMs)
{
    wxImage picture = take();
    for (int waited = 0; waited < boundMs; waited += stepMs) {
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
wxImage SteadyScreen()
{
    return SettledPicture([] { return guitest::ScreenshotRect(wxRect(0, 0, 1280, 1024)); }, 20000, 300);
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

// ---- An end asked for by the system (SIGTERM), wherever it comes ----

// Photos made once per test program: PNG with the least compression, so
// that making them takes a moment while the program's decoder still reads
// every byte.
class MadePhotos {
public:
    ~MadePhotos()
    {
        if (!m_folder.empty())
            wxFileName::Rmdir(m_folder, wxPATH_RMDIR_RECURSIVE);
    }
    std::string Get(int width, int height)
    {
        const std::string name = std::to_string(width) + "x" + std::to_string(height) + ".png";
        if (m_folder.empty()) {
            m_folder = wxFileName::CreateTempFileName("tarvexphotos").ToStdString();
            wxRemoveFile(m_folder);
            wxFileName::Mkdir(m_folder);
        }
        const std::string path = m_folder + "/" + name;
        if (!wxFileName::FileExists(path))
            Capture("/usr/bin/python3 -c '" + std::string(kMaker) + "' " + std::to_string(width) + " " +
                    std::to_string(height) + " \"" + path + "\"");
        return path;
    }

private:
    static constexpr const char* kMaker =
        "import struct, sys, zlib\n"
        "w, h, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]\n"
        "row = bytes([0]) + bytes((x * 7 + x // 97) & 255 for x in range(w * 3))\n"
        "z = zlib.compressobj(1)\n"
        "data = b\"\".join(z.compress(row) for _ in range(h)) + z.flush()\n"
        "def chunk(kind, body):\n"
        "    return struct.pack(\">I\", len(body)) + kind + body + struct.pack(\">I\", zlib.crc32(kind + body))\n"
        "open(path, \"wb\").write(b\"\\x89PNG\\r\\n\\x1a\\n\" + chunk(b\"IHDR\", struct.pack(\">IIBBBBB\", w, h, 8, 2, 0, 0, 0))"
        " + chunk(b\"IDAT\", data) + chunk(b\"IEND\", b\"\"))\n";
    std::string m_folder;
};

MadePhotos& Photos()
{
    static MadePhotos photos;
    return photos;
}

// A photo of 15360 x 9600 pixels, as large as a camera's panorama: opening
// it takes seconds.
std::string LargePhoto() { return Photos().Get(15360, 9600); }
std::string MediumPhoto() { return Photos().Get(1600, 1200); }

// The program is driven through the X server as a user's mouse and keys
// drive it: it runs in a process of its own.
void ClickAt(const wxPoint& point)
{
    wxUIActionSimulator simulator;
    simulator.MouseMove(point);
    wxMilliSleep(30);
    simulator.MouseClick();
    wxMilliSleep(30);
}

void Press(int key, int modifiers = wxMOD_NONE)
{
    wxUIActionSimulator simulator;
    simulator.Char(key, modifiers);
    wxMilliSleep(60);
}

// Without a window manager a window has the keys once it was clicked: its
// bottom edge (the main window's status bar, a dialog's margin) takes the
// click harmlessly.
void FocusWindow(const wxRect& window)
{
    ClickAt(wxPoint(window.x + window.width / 2, window.y + window.height - 3));
}

// Repeats the action (a click or a key can be lost on a loaded machine)
// until the state holds; a state that has not come within the bound fails
// the step by its name.
bool RepeatUntil(const std::string& step, const std::function<void()>& action, const std::function<bool()>& state,
                 int boundMs = 30000)
{
    for (int waited = 0; waited < boundMs; waited += 1500) {
        if (state())
            return true;
        action();
        for (int polled = 0; polled < 1500; polled += 100) {
            if (state())
                return true;
            wxMilliSleep(100);
        }
    }
    guitest::SaveShot(guitest::ScreenshotRect(wxRect(0, 0, 1280, 1024)), "unreached");
    ADD_FAILURE() << "step \"" << step << "\" did not reach its state within " << boundMs / 1000 << " s\n"
                  << Capture("xwininfo -root -children");
    return false;
}

bool Await(const std::string& step, const std::vector<std::string>& titles)
{
    if (WaitForWindow(titles).found)
        return true;
    guitest::SaveShot(guitest::ScreenshotRect(wxRect(0, 0, 1280, 1024)), "unreached");
    ADD_FAILURE() << "step \"" << step << "\": no window titled " << titles[0] << "\n"
                  << Capture("xwininfo -root -children");
    return false;
}

// Whether a window of the program's own without a title (a menu, a
// tooltip) is mapped where wanted: the X server's tree is read once, and
// only a window in the wanted place is asked whether it is mapped.
bool IsPopupShown(const std::function<bool(const wxRect&)>& wanted)
{
    const std::string tree = Capture("xwininfo -root -children 2>/dev/null");
    const std::regex popup(
        "(0x[0-9a-f]+) \"tarvex\": \\(\"tarvex\"[^)]*\\)\\s+(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)");
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), popup); it != std::sregex_iterator(); ++it) {
        const wxRect rect(std::stoi((*it)[4]), std::stoi((*it)[5]), std::stoi((*it)[2]), std::stoi((*it)[3]));
        if (wanted(rect) &&
            Capture("xwininfo -id " + (*it)[1].str() + " 2>/dev/null").find("IsViewable") != std::string::npos)
            return true;
    }
    return false;
}

// A menu of the main window's menu bar is on the screen: it drops from the
// bar's top-left corner.
bool IsMenuOpenBelow(const wxRect& main)
{
    return IsPopupShown([&main](const wxRect& menu) {
        return std::abs(menu.x - main.x) < 8 && menu.y > main.y && menu.y < main.y + 80;
    });
}

// A pop-up menu of the program's is on the screen where it was asked for:
// it holds the point (or starts close to it) and is taller than a tooltip.
bool IsPopupMenuOpenAt(const wxPoint& point)
{
    return IsPopupShown(
        [&point](const wxRect& menu) { return menu.height >= 48 && wxRect(menu).Inflate(24).Contains(point); });
}

// Where the side column's menu buttons lie in the main window (from its
// top-left corner), measured on the program's own classes started in this
// process at the size a first start gives: the program started on the same
// display lays them out alike.
struct MenuButtons {
    wxPoint profiles, presets, sizes;
};

bool MeasureMenuButtons(MenuButtons& at)
{
    protest::ProgramRun run([] { return new Txp2App; }, {});
    if (!run.Start(true))
        return false;
    MainFrame* frame = run.Frame();
    // Laid out for the example photo, as the program shows it.
    guitest::WaitFor([&] { return run.App()->GetSingleSelectedJob() != nullptr; }, 20000);
    guitest::Pump(300);
    auto* method = dynamic_cast<txMethodView*>(frame->GetView(MainFrame::kMethodSlot));
    auto* size = dynamic_cast<txDestSizeView*>(frame->GetView(MainFrame::kDestSizeSlot));
    if (!method || !size)
        return false;
    const wxPoint corner = frame->GetScreenPosition();
    bool shown = true;
    const auto centre = [&](wxWindow* button) {
        shown = shown && button->IsShownOnScreen();
        const wxRect rect = button->GetScreenRect();
        return rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2) - corner;
    };
    at.profiles = centre(method->GetPanel()->GetProfilesButton());
    at.presets = centre(method->GetPanel()->GetPresetMenuButton());
    at.sizes = centre(size->GetPanel()->GetSizesButton());
    return shown;
}

std::string Read(const std::string& path) { return ReadFile(path); }

// What a row brings about once the program runs; false when it could not.
using Reach = std::function<bool()>;

// The main window once start-up has opened the example photo.
bool StartedWithExample() { return Await("start with the example photo", {"example.jpg"}); }

Reach After(int milliseconds, Reach first = [] { return true; })
{
    return [milliseconds, first] {
        const bool reached = first();
        wxMilliSleep(milliseconds);
        return reached;
    };
}

Reach ThenAwait(Reach first, std::string title)
{
    return [first, title] { return first() && Await("wait for " + title, {title}); };
}

// File > Recent Images > the newest photo, by the menus' keys once the
// menu is open.
bool ChooseNewestRecentImage()
{
    const WindowFound main = FindWindow({"example.jpg"});
    if (!main.found)
        return false;
    if (!RepeatUntil("open the File menu", [&] { ClickAt(main.rect.GetTopLeft() + wxPoint(20, 12)); },
                     [&] { return IsMenuOpenBelow(main.rect); }))
        return false;
    // Open, Save As, Open Example Image, Recent Images; its submenu starts
    // with Clear Menu.
    for (int i = 0; i < 4; ++i)
        Press(WXK_DOWN);
    Press(WXK_RIGHT);
    Press(WXK_DOWN);
    Press(WXK_RETURN);
    return true;
}

// A command of the main window by its shortcut, until the dialog it shows
// is up.
Reach Shortcut(int key, int modifiers, std::string title)
{
    return [key, modifiers, title] {
        const WindowFound main = WaitForWindow({"example.jpg", "batch.txb"});
        return main.found &&
               RepeatUntil("show " + title, [&] { FocusWindow(main.rect); Press(key, modifiers); },
                           [&] { return FindWindow({title}).found; }) &&
               Await("wait for " + title, {title});
    };
}

// A button of a dialog by its mnemonic.
Reach DialogKey(Reach first, std::string dialog, int key, std::vector<std::string> shown)
{
    return [first, dialog, key, shown] {
        if (!first())
            return false;
        const WindowFound window = FindWindow({dialog});
        return RepeatUntil("in " + dialog + " press " + std::string(1, char(key)),
                           [&] { FocusWindow(window.rect); Press(key, key < 128 ? wxMOD_ALT : wxMOD_NONE); },
                           [&] { return FindWindow(shown).found; }) &&
               Await("wait for " + shown[0], shown);
    };
}

// A pop-up menu of the main window by a click on its button, until it is
// open: the button lies at offset from the window's top-left corner.
Reach OpenMenuAt(wxPoint offset)
{
    return [offset] {
        if (!StartedWithExample())
            return false;
        const wxPoint at = FindWindow({"example.jpg"}).rect.GetTopLeft() + offset;
        return RepeatUntil("open the menu at " + std::to_string(at.x) + "," + std::to_string(at.y),
                           [&] { ClickAt(at); }, [&] { return IsPopupMenuOpenAt(at); });
    };
}

// A picture of the window's area of the screen.
wxImage WindowPicture(const std::string& title)
{
    const WindowFound window = FindWindow({title});
    return window.found ? guitest::ScreenshotRect(window.rect) : wxImage();
}

// A button of the wizard by its mnemonic, until the wizard shows another
// page (its settled picture changes) and is still up.
bool PressForNextPage(const std::string& wizard, int key)
{
    const wxImage before = SettledPicture([&wizard] { return WindowPicture(wizard); }, 5000, 150);
    const WindowFound window = FindWindow({wizard});
    return RepeatUntil("in " + wizard + " press " + std::string(1, char(key)),
                       [&] { FocusWindow(window.rect); Press(key, wxMOD_ALT); },
                       [&] {
                           const wxImage now = WindowPicture(wizard);
                           return now.IsOk() && !SamePicture(now, before);
                       });
}

// The GPU optimisation offered at start-up, answered Yes and started: its
// run is under way once the wizard shows the running page and stays up.
bool RunTheOptimisation()
{
    const std::string wizard = "GPU Speed Optimization";
    if (!Await("the optimisation's question", {wizard}) || !PressForNextPage(wizard, 'Y') ||
        !PressForNextPage(wizard, 'S'))
        return false;
    wxMilliSleep(1500);
    return Await("the optimisation running", {wizard});
}

// The files under the folder whose names are not those of finished work:
// the temporary files of saves and of the settings.
std::vector<std::string> Leftovers(const std::string& folder)
{
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files);
    std::vector<std::string> left;
    for (const wxString& file : files) {
        const wxFileName name(file);
        if (name.GetExt() == "part" || (name.GetPath().EndsWith("Quorvane") && name.GetExt() != "conf"))
            left.push_back(file.ToStdString());
    }
    return left;
}

// An output that another decoder cannot read whole; empty when every one
// reads.
std::string BrokenOutput(const std::string& folder)
{
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files);
    for (const wxString& file : files) {
        const std::string said = Capture("/usr/bin/convert \"" + file.ToStdString() + "\" null: 2>&1; echo status $?");
        if (said != "status 0\n")
            return file.ToStdString() + ": " + said;
    }
    return {};
}

struct EndCase {
    std::string what;
    std::string settings;
    std::vector<std::string> args;
    Reach reach;
    // The update question was due and never came: nothing records it as
    // asked. "next start" starts the program again until it asks.
    enum { kAnswered, kNeverAsked, kAskedAtNextStart } question;
    // Set for the program besides the test's own.
    std::vector<std::string> environment = {};
};

// The program's settings; reminder: whether the update question is due.
std::string Settings(bool reminder, const std::string& more = {})
{
    return (reminder ? std::string() : std::string(kReminderOff)) + more;
}

// Ended by SIGTERM wherever it is (start-up tasks and their boxes, a photo
// opening, the desktop's choosers, dialogs over dialogs, pop-up menus, a
// save, a batch or the GPU optimisation running), the program exits with
// status 0 within seconds, reports no fault, stores its settings, leaves no
// temporary or half-written file, and records no question as asked that
// never came.
TEST_F(ProgramTest, SigtermEndsCleanlyWhereverItComes)
{
    MenuButtons buttons;
    ASSERT_TRUE(MeasureMenuButtons(buttons)) << "the menu buttons are on the screen";
    const std::string damaged = home + "/damaged.txb";
    wxFFile(damaged, "w").Write("Version=1.1\nPathFormat=unix\n[Items/Item0]\nCmd=-i\n[Items/Item1]\nCmd=-i\n");
    // Item lines holding a carriage return and other control bytes.
    const std::string controls = home + "/controls.txb";
    wxFFile(controls, "wb").Write(std::string("Version=1.1\nPathFormat=unix\n[Items/Item0]\nCmd=-i a.jpg\r-w 50%\x01\n"
                                              "[Items/Item1]\nCmd=-i\x02" "b.jpg\x1b\n"),
                                  wxConvISO8859_1);
    const std::string out = home + "/out";
    wxFileName::Mkdir(out);
    const std::string batch = home + "/batch.txb";
    std::string items;
    for (int i = 0; i < 4; ++i)
        items += "[Items/Item" + std::to_string(i) + "]\nCmd=-i \"" + MediumPhoto() + "\" -w 400%\n";
    wxFFile(batch, "w").Write("Version=1.1\nPathFormat=unix\n" + items);
    const std::string batchOpen = "BatchWasOpen=1\nBatchOutputDirLocation=" + out + "\n[Recent Batches]\nfile1=" + batch + "\n";
    const std::string recentLarge = "[Recent Images]\nfile1=" + LargePhoto() + "\n";
    const Reach openRecent = [] { return StartedWithExample() && ChooseNewestRecentImage(); };
    const Reach batchSettings = Shortcut(WXK_F5, wxMOD_NONE, "Batch Settings");
    // Start Batch sits in the dialog's bottom right corner.
    const Reach startBatch = [batchSettings] {
        if (!batchSettings())
            return false;
        const wxRect dialog = FindWindow({"Batch Settings"}).rect;
        return RepeatUntil("start the batch", [&] { ClickAt(dialog.GetBottomRight() - wxPoint(60, 28)); },
                           [] { return FindWindow({"Batch"}).found; });
    };
    const std::vector<std::string> saveOptions = {"PNG Options", "JPEG Options", "TIFF Options"};
    const Reach saving = [out] {
        if (!Shortcut('S', wxMOD_CONTROL, "Save As")())
            return false;
        const WindowFound chooser = FindWindow({"Save As"});
        const std::string path = out + "/saved.bmp";
        FocusWindow(chooser.rect);
        Press('A', wxMOD_CONTROL);
        wxUIActionSimulator().Text(path.c_str());
        return RepeatUntil("accept the name", [] { Press(WXK_RETURN); },
                           [path] { return FindWindow({"Save - " + path}).found; });
    };
    const EndCase cases[] = {
        // Start-up and its boxes.
        {"a damaged last batch", Settings(true, "BatchWasOpen=1\n[Recent Batches]\nfile1=" + damaged + "\n"), {},
         [] { return Await("the error box", {"Tarvex Pro 5 Error"}); }, EndCase::kNeverAsked},
        {"a last batch with control bytes in its items",
         Settings(true, "BatchWasOpen=1\n[Recent Batches]\nfile1=" + controls + "\n"), {},
         [] { return Await("the error box", {"Tarvex Pro 5 Error"}); }, EndCase::kNeverAsked},
        {"the message that the last batch is gone",
         Settings(true, "BatchWasOpen=1\n[Recent Batches]\nfile1=" + home + "/gone.txb\n"), {},
         [] { return Await("the warning", {"Tarvex Pro 5 - Warning"}); }, EndCase::kAskedAtNextStart},
        {"a file on the command line that is gone", Settings(true), {home + "/gone.jpg"},
         [] { return Await("the error box", {"Tarvex Pro 5 Error"}); }, EndCase::kNeverAsked},
        // A large photo opening, at start-up and from the menu.
        {"a large photo opening at start-up, 2 s after the start", Settings(true), {LargePhoto()}, After(2000),
         EndCase::kAskedAtNextStart},
        {"a large photo opening at start-up, 4 s after the start", Settings(true), {LargePhoto()}, After(4000),
         EndCase::kNeverAsked},
        {"a large photo opening at start-up, its progress up", Settings(true), {LargePhoto()},
         [] { return Await("the progress", {"Progress"}); }, EndCase::kNeverAsked},
        {"a large photo chosen in Recent Images, 1.5 s after", Settings(false, recentLarge), {}, After(1500, openRecent),
         EndCase::kAnswered},
        {"a large photo chosen in Recent Images, 3 s after", Settings(false, recentLarge), {}, After(3000, openRecent),
         EndCase::kAnswered},
        {"a large photo chosen in Recent Images, its progress up", Settings(false, recentLarge), {},
         ThenAwait(openRecent, "Progress"), EndCase::kAnswered},
        // The desktop's choosers, and dialogs over dialogs.
        {"the Open Image chooser", Settings(false), {}, Shortcut('O', wxMOD_CONTROL, "Open Image"), EndCase::kAnswered},
        {"the Save As chooser", Settings(false), {}, Shortcut('S', wxMOD_CONTROL, "Save As"), EndCase::kAnswered},
        {"Choose Folder over Batch Settings", Settings(false, batchOpen), {},
         DialogKey(batchSettings, "Batch Settings", 'B', {"Choose Folder"}), EndCase::kAnswered},
        {"Options over Batch Settings", Settings(false, batchOpen), {},
         DialogKey(batchSettings, "Batch Settings", 'P', saveOptions), EndCase::kAnswered},
        // Work under way.
        {"a save running", Settings(false), {}, saving, EndCase::kAnswered},
        {"a batch running", Settings(false, batchOpen), {}, ThenAwait(startBatch, "Batch"), EndCase::kAnswered},
        // Pop-up menus, whose loop runs under the button's handler.
        {"the Resize Profiles... menu", Settings(false), {}, OpenMenuAt(buttons.profiles), EndCase::kAnswered},
        {"the menu of the sizes' \"...\"", Settings(false), {}, OpenMenuAt(buttons.sizes), EndCase::kAnswered},
        {"the preset menu of the \"...\"", Settings(false), {}, OpenMenuAt(buttons.presets), EndCase::kAnswered},
        // The optimisation's run reports to its page and stops at its cancel.
        // Its question's close box closes nothing before a run: the end
        // still ends it. The processor device builds its kernels with the
        // machine's linker.
        {"the GPU optimisation's question", Settings(false), {},
         [] { return Await("the optimisation's question", {"GPU Speed Optimization"}); }, EndCase::kAnswered,
         {"LD_LIBRARY_PATH=" TARVEX_GPU_STANDIN_DIR}},
        {"the GPU optimisation running", Settings(false), {}, RunTheOptimisation, EndCase::kAnswered,
         {"LD_LIBRARY_PATH=" TARVEX_GPU_STANDIN_DIR, "PATH=" + std::string(getenv("PATH"))}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        wxFFile(settingsFile, "w").Write(c.settings);
        const std::string errors = home + "/errors.txt";
        {
            ProgramRun run(home, c.args, errors, c.environment);
            ASSERT_TRUE(run.Started());
            const bool reached = c.reach();
            EXPECT_TRUE(reached);
            const auto asked = std::chrono::steady_clock::now();
            EXPECT_EQ(run.Terminate(), 0);
            EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10));
        }
        const std::string reported = Read(errors);
        EXPECT_EQ(reported.find("Sanitizer"), std::string::npos) << reported;
        EXPECT_EQ(reported.find("runtime error"), std::string::npos) << reported;
        EXPECT_EQ(reported.find("ssert"), std::string::npos) << reported;
        const std::string stored = Read(settingsFile.ToStdString());
        EXPECT_NE(stored.find("[WindowSettings]\nMain="), std::string::npos) << stored;
        EXPECT_EQ(Leftovers(home), std::vector<std::string>());
        EXPECT_EQ(BrokenOutput(out), "");
        if (c.question == EndCase::kAnswered)
            continue;
        EXPECT_EQ(stored.find("LastAskedCheckForUpdate"), std::string::npos) << stored;
        if (c.question == EndCase::kAskedAtNextStart) {
            ProgramRun next(home, {}, errors);
            EXPECT_TRUE(WaitForWindow({"Tarvex Pro 5"}).found) << "the update question at the next start";
            EXPECT_EQ(next.Terminate(), 0);
        }
    }
}
} // namespace
