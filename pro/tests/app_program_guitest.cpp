// The program itself, started on the test's display as a user would start
// it: its window and title, an end by SIGTERM that stores the frame's
// settings and exits with status 0, and a second start in the same place.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/uiaction.h>

#include "guitest/guitest.h"
#include "support/benchmarkrecord.h"
#include "support/completionpopup.h"
#include "support/kernelcache.h"
#include "support/madephotos.h"
#include "support/outsidedriver.h"
#include "support/programsteps.h"
#include "support/slowio.h"
#include "support/testenv.h"
#include "testhome/tempfolder.h"

namespace {

using namespace outside;

// The titles the main window has while it starts: the product's, until
// the start-up task opens the example photo, whose name then replaces it.
// On a slow machine the first may be gone before the test looks.
std::vector<std::string> StartTitles(const std::string& productTitle)
{
    return {productTitle, "example.jpg"};
}

std::string Read(const std::string& path) { return commontest::ReadWholeFile(path); }

// The main window's title before a photo has opened in it.
const char* const kProductTitle = "Quorvane Tarvex Pro 5.1.2";

// What one case may take in all: a start, its steps on a loaded machine,
// the end and a second start.
constexpr std::chrono::seconds kCaseBudget(180);

struct ProgramTest : testing::Test {
    const testhome::TempDir folder{"tarvexhome"};
    const std::string home = folder.Path();
    const std::string settingsFile = SettingsFile(home);
    void SetUp() override
    {
        StartCaseClock(kCaseBudget);
        ASSERT_TRUE(wxFileName::FileExists(ProgramPath())) << ProgramPath();
        WriteSettings(home, kReminderOff);
    }
};

TEST_F(ProgramTest, EndsOnSigtermWithItsSettingsStoredAndReopensWhereItWas)
{
    wxRect first;
    {
        Program run(home, {});
        ASSERT_TRUE(run.Started());
        const WindowFound window = WaitForWindow(StartTitles(kProductTitle));
        ASSERT_TRUE(window.found) << ScreenTree();
        first = window.rect;
        // First start: 5 % in, 90 % of the work area.
        EXPECT_NEAR(first.x, 64, 2);
        EXPECT_NEAR(first.width, 1152, 2);
        // The title comes with the mapping, the first paint later: the
        // picture is kept once the screen has stopped changing.
        guitest::SaveShot(SteadyScreen(), "program");
        EXPECT_EQ(run.Terminate(), 0);
    }
    const std::string stored = Read(settingsFile);
    EXPECT_NE(stored.find("[WindowSettings]\nMain=0.0500;0.0498;0.9000;0.9004"), std::string::npos) << stored;
    EXPECT_NE(stored.find("SizeUnit="), std::string::npos) << stored;
    // Written whole: no temporary file is left beside it.
    wxArrayString left;
    wxDir::GetAllFiles(home + "/.config/Quorvane", &left);
    EXPECT_EQ(left.size(), 1u);

    {
        Program run(home, {});
        ASSERT_TRUE(run.Started());
        const WindowFound window = WaitForWindow(StartTitles(kProductTitle));
        ASSERT_TRUE(window.found);
        EXPECT_EQ(window.rect, first);
        EXPECT_EQ(run.Terminate(), 0);
    }
}

TEST_F(ProgramTest, ComesBackWhereTheStoredPlaceSays)
{
    wxFFile(settingsFile, "w").Write(wxString(kReminderOff) + "[WindowSettings]\nMain=0.2000;0.1000;0.5000;0.6000\n");
    Program run(home, {"--noversion"});
    ASSERT_TRUE(run.Started());
    const WindowFound window = WaitForWindow(StartTitles("Quorvane Tarvex Pro 5"));
    ASSERT_TRUE(window.found) << ScreenTree();
    EXPECT_EQ(window.rect, wxRect(256, 102, 640, 614));
    EXPECT_EQ(run.Terminate(), 0);
    // Stored again as the pixels it came to.
    EXPECT_NE(Read(settingsFile).find("Main=0.2000;0.0996;0.5000;0.5996\n"), std::string::npos)
        << Read(settingsFile);
}

TEST_F(ProgramTest, APlaceOffEveryScreenComesBackOntoIt)
{
    wxFFile(settingsFile, "w").Write(wxString(kReminderOff) + "[WindowSettings]\nMain=2.5000;3.0000;0.5000;0.5000\n");
    Program run(home, {});
    ASSERT_TRUE(run.Started());
    const WindowFound window = WaitForWindow(StartTitles(kProductTitle));
    ASSERT_TRUE(window.found);
    EXPECT_TRUE(wxRect(0, 0, 1280, 1024).Contains(window.rect)) << window.rect.x << "," << window.rect.y;
    EXPECT_EQ(run.Terminate(), 0);
}

// ---- An end asked for by the system (SIGTERM), wherever it comes ----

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

// The outputs in the folder that were written to their end.
std::vector<std::string> FinishedOutputs(const std::string& folder)
{
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files);
    std::vector<std::string> finished;
    for (const wxString& file : files)
        if (wxFileName(file).GetExt() != "part")
            finished.push_back(file.ToStdString());
    return finished;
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

// A case's own home and the files its settings and steps name.
struct Place {
    std::string home, out, damaged, controls, batch;
};

// The program's settings; reminder: whether the update question is due.
std::string Settings(bool reminder, const std::string& more = {})
{
    return (reminder ? std::string() : std::string(kReminderOff)) + more;
}

std::string BatchOpen(const Place& p)
{
    return "BatchWasOpen=1\nBatchOutputDirLocation=" + p.out + "\n[Recent Batches]\nfile1=" + p.batch + "\n";
}

// The settings of a start that opens the case's batch.
std::string WithBatchOpen(const Place& p) { return Settings(false, BatchOpen(p)); }

std::string RecentLarge() { return "[Recent Images]\nfile1=" + LargePhoto() + "\n"; }

const Reach kWindowUp = [] { return Await("the main window", {kProductTitle}); };
const Reach kOpenRecent = [] { return StartedWithExample() && ChooseNewestRecentImage(); };
const Reach kBatchSettings = Shortcut(WXK_F5, wxMOD_NONE, "Batch Settings");

// Start Batch sits in the dialog's bottom right corner.
bool StartBatch()
{
    if (!kBatchSettings())
        return false;
    const wxRect dialog = FindWindow({"Batch Settings"}).rect;
    return RepeatUntil("start the batch", [&] { ClickAt(dialog.GetBottomRight() - wxPoint(60, 28)); },
                       [] { return FindWindow({"Batch"}).found; });
}

// Save As with a name typed into the desktop's chooser, until the save's
// progress shows.
bool Saving(const Place& p)
{
    if (!Shortcut('S', wxMOD_CONTROL, "Save As")())
        return false;
    const WindowFound chooser = FindWindow({"Save As"});
    const std::string path = p.out + "/saved.bmp";
    FocusWindow(chooser.rect);
    Press('A', wxMOD_CONTROL);
    wxUIActionSimulator().Text(path.c_str());
    return RepeatUntil("accept the name", [] { Press(WXK_RETURN); },
                       [path] { return FindWindow({"Save - " + path}).found; });
}

bool AwaitTitle(const std::string& step, const std::string& title) { return Await(step, {title}); }

// The screen as the step left it, kept for a look; true.
bool Shot(const std::string& name)
{
    ShootScreen(name);
    return true;
}

// The chooser with GTK's completion pop-up up under its field, listing two
// folders of the out folder.
std::function<bool(const Place&)> Completing(Reach chooser, std::string title)
{
    return [chooser, title](const Place& p) {
        return ThenCompletion(chooser, title, TwoCompletionsIn(p.out))() && Shot("completion_in_" + title);
    };
}

// A popover of GTK's over the chooser (the file list's menu, the emoji
// chooser over its name field), by the key that asks for it, until the
// chooser shows another picture: a popover is drawn inside its window.
std::function<bool(const Place&)> Popover(Reach chooser, std::string title, int key, int modifiers,
                                          std::string shot)
{
    return [chooser, title, key, modifiers, shot](const Place&) {
        if (!chooser())
            return false;
        const WindowFound window = FindWindow({title});
        return PressForNewPicture("bring up the popover over " + title, title,
                                  [&] {
                                      GiveInputFocus(window.id);
                                      Press(key, modifiers);
                                  }) &&
               Shot(shot);
    };
}

// The batch settings' format drop-down clicked until its list, a pop-up
// window of its own, is up over the dialog.
bool FormatList(const Place&)
{
    if (!kBatchSettings())
        return false;
    const wxRect dialog = FindWindow({"Batch Settings"}).rect;
    const wxPoint choice = dialog.GetTopLeft() + Places().formatChoice;
    return RepeatUntil("open the format list", [&] { ClickAt(choice); },
                       [&] {
                           return IsPopupShown([&](const wxRect& list) {
                               return list.height >= kCompletionMinHeight && list.Contains(choice.x, list.y);
                           });
                       }) &&
           Shot("format_list_over_Batch_Settings");
}

struct EndCase {
    const char* name;
    std::string what;
    std::function<std::string(const Place&)> settings;
    std::function<std::vector<std::string>(const Place&)> args;
    std::function<bool(const Place&)> reach;
    // The update question was due and never came: nothing records it as
    // asked. "next start" starts the program again until it asks.
    enum { kAnswered, kNeverAsked, kAskedAtNextStart } question;
    // The program's OpenCL: the machine's; the stand-in with no record of
    // the device (start-up offers the optimisation); the stand-in with a
    // finished optimisation's record, which the end must leave as it was.
    enum { kMachine, kStandIn, kStandInOptimised } gpu = kMachine;
    // The program's disk: the machine's, or a slow one where the state
    // lasts only while the program reads the large photo or writes its
    // outputs: on a fast idle machine the work would be done before the
    // end came.
    enum { kMachineDisk, kSlowLargePhoto, kSlowOutputs } disk = kMachineDisk;
    // The desktop's theme draws every drop-down as a list in a pop-up
    // window of its own, as some themes do.
    bool dropDownsAsLists = false;
};

// Opening reads the large photo twice: for the navigator's picture, which
// answers no end until it is drawn, then whole under its progress. The
// first pass goes at the machine's own pace, so that the slow disk never
// delays an end; the second takes 4 s at the least: the progress comes a
// second into it and stays for seconds, whatever the machine.
constexpr int kLargePhotoPassSeconds = 4;
constexpr int kLargePhotoFreePasses = 1;
// Outputs of megabytes then take seconds each; a write of one row, a
// moment.
constexpr long kOutputBytesPerSecond = 1 << 20;

using Args = std::vector<std::string>;

Args NoArgs(const Place&) { return {}; }

std::function<std::string(const Place&)> Fixed(std::string settings)
{
    return [settings](const Place&) { return settings; };
}

std::function<bool(const Place&)> Just(Reach reach)
{
    return [reach](const Place&) { return reach(); };
}

const std::vector<EndCase>& Cases()
{
    static const std::vector<EndCase> cases = {
        // Start-up and its boxes.
        {"DamagedLastBatch", "a damaged last batch",
         [](const Place& p) { return Settings(true, "BatchWasOpen=1\n[Recent Batches]\nfile1=" + p.damaged + "\n"); },
         NoArgs, Just([] { return AwaitTitle("the error box", "Tarvex Pro 5 Error"); }), EndCase::kNeverAsked},
        {"LastBatchWithControlBytes", "a last batch with control bytes in its items",
         [](const Place& p) { return Settings(true, "BatchWasOpen=1\n[Recent Batches]\nfile1=" + p.controls + "\n"); },
         NoArgs, Just([] { return AwaitTitle("the error box", "Tarvex Pro 5 Error"); }), EndCase::kNeverAsked},
        {"LastBatchGone", "the message that the last batch is gone",
         [](const Place& p) {
             return Settings(true, "BatchWasOpen=1\n[Recent Batches]\nfile1=" + p.home + "/gone.txb\n");
         },
         NoArgs, Just([] { return AwaitTitle("the warning", "Tarvex Pro 5 - Warning"); }), EndCase::kAskedAtNextStart},
        {"FileOnCommandLineGone", "a file on the command line that is gone", Fixed(Settings(true)),
         [](const Place& p) { return Args{p.home + "/gone.jpg"}; },
         Just([] { return AwaitTitle("the error box", "Tarvex Pro 5 Error"); }), EndCase::kNeverAsked},
        // A large photo opening, at start-up and from the menu.
        // Timed from the window, not from the launch: a loaded machine may
        // take seconds to load the libraries before the program runs at all.
        {"LargePhotoAtStartup1sAfterItsWindow", "a large photo opening at start-up, 1 s after the window came",
         Fixed(Settings(true)), [](const Place&) { return Args{LargePhoto()}; }, Just(After(1000, kWindowUp)),
         EndCase::kAskedAtNextStart, EndCase::kMachine, EndCase::kSlowLargePhoto},
        {"LargePhotoAtStartup3sAfterItsWindow", "a large photo opening at start-up, 3 s after the window came",
         Fixed(Settings(true)), [](const Place&) { return Args{LargePhoto()}; }, Just(After(3000, kWindowUp)),
         EndCase::kNeverAsked, EndCase::kMachine, EndCase::kSlowLargePhoto},
        {"LargePhotoAtStartupProgress", "a large photo opening at start-up, its progress up", Fixed(Settings(true)),
         [](const Place&) { return Args{LargePhoto()}; },
         Just([] { return AwaitTitle("the progress", "Progress") && Shot("progress_at_startup"); }),
         EndCase::kNeverAsked, EndCase::kMachine, EndCase::kSlowLargePhoto},
        {"LargeRecentImage1s5", "a large photo chosen in Recent Images, 1.5 s after",
         [](const Place&) { return Settings(false, RecentLarge()); }, NoArgs, Just(After(1500, kOpenRecent)),
         EndCase::kAnswered, EndCase::kMachine, EndCase::kSlowLargePhoto},
        {"LargeRecentImage3s", "a large photo chosen in Recent Images, 3 s after",
         [](const Place&) { return Settings(false, RecentLarge()); }, NoArgs, Just(After(3000, kOpenRecent)),
         EndCase::kAnswered, EndCase::kMachine, EndCase::kSlowLargePhoto},
        {"LargeRecentImageProgress", "a large photo chosen in Recent Images, its progress up",
         [](const Place&) { return Settings(false, RecentLarge()); }, NoArgs,
         Just([] { return ThenAwait(kOpenRecent, "Progress")() && Shot("progress_of_recent_image"); }),
         EndCase::kAnswered, EndCase::kMachine, EndCase::kSlowLargePhoto},
        // The desktop's choosers, and dialogs over dialogs.
        {"OpenImageChooser", "the Open Image chooser", Fixed(Settings(false)), NoArgs,
         Just(Shortcut('O', wxMOD_CONTROL, "Open Image")), EndCase::kAnswered},
        {"SaveAsChooser", "the Save As chooser", Fixed(Settings(false)), NoArgs,
         Just(Shortcut('S', wxMOD_CONTROL, "Save As")), EndCase::kAnswered},
        {"ChooseFolderOverBatchSettings", "Choose Folder over Batch Settings", WithBatchOpen, NoArgs,
         Just(DialogKey(kBatchSettings, "Batch Settings", 'B', {"Choose Folder"})), EndCase::kAnswered},
        // Each chooser with GTK's name completion's pop-up up: the pop-up
        // runs over the chooser.
        {"SaveAsCompletion", "the Save As chooser's completion pop-up", Fixed(Settings(false)), NoArgs,
         Completing(Shortcut('S', wxMOD_CONTROL, "Save As"), "Save As"), EndCase::kAnswered},
        {"OpenImageCompletion", "the Open Image chooser's completion pop-up", Fixed(Settings(false)), NoArgs,
         Completing(Shortcut('O', wxMOD_CONTROL, "Open Image"), "Open Image"), EndCase::kAnswered},
        {"SaveBatchAsCompletion", "the Save Batch As chooser's completion pop-up", WithBatchOpen, NoArgs,
         Completing(BatchMenuItem(3, "Save Batch As"), "Save Batch As"), EndCase::kAnswered},
        {"OpenBatchCompletion", "the Open Batch chooser's completion pop-up", WithBatchOpen, NoArgs,
         Completing(BatchMenuItem(1, "Open Batch"), "Open Batch"), EndCase::kAnswered},
        {"AddImagesCompletion", "the Add Images chooser's completion pop-up", WithBatchOpen, NoArgs,
         Completing(BatchMenuItem(5, "Select Images"), "Select Images"), EndCase::kAnswered},
        {"AddFolderCompletion", "the Add Folder chooser's completion pop-up", WithBatchOpen, NoArgs,
         Completing(BatchMenuItem(6, "Select a folder"), "Select a folder"), EndCase::kAnswered},
        {"ChooseFolderCompletion", "the Choose Folder chooser's completion pop-up over Batch Settings",
         WithBatchOpen, NoArgs,
         Completing(DialogKey(kBatchSettings, "Batch Settings", 'B', {"Choose Folder"}), "Choose Folder"),
         EndCase::kAnswered},
        // Popovers over a chooser: the end pops them down as GTK does.
        {"OpenImageFileListMenu", "the Open Image chooser's file list menu", Fixed(Settings(false)), NoArgs,
         Popover(Shortcut('O', wxMOD_CONTROL, "Open Image"), "Open Image", WXK_F10, wxMOD_SHIFT,
                 "file_list_menu_in_Open_Image"),
         EndCase::kAnswered},
        {"SaveAsEmojiChooser", "the emoji chooser over the Save As chooser's name field", Fixed(Settings(false)),
         NoArgs, Popover(Shortcut('S', wxMOD_CONTROL, "Save As"), "Save As", '.', wxMOD_CONTROL, "emoji_in_Save_As"),
         EndCase::kAnswered},
        // A drop-down drawn as a list, in a pop-up window of its own.
        {"FormatListOverBatchSettings", "the format drop-down drawn as a list over Batch Settings", WithBatchOpen,
         NoArgs, FormatList, EndCase::kAnswered, EndCase::kMachine, EndCase::kMachineDisk, true},
        {"OptionsOverBatchSettings", "Options over Batch Settings", WithBatchOpen, NoArgs,
         Just(DialogKey(kBatchSettings, "Batch Settings", 'P', {"PNG Options", "JPEG Options", "TIFF Options"})),
         EndCase::kAnswered},
        // Work under way.
        {"SaveRunning", "a save running", Fixed(Settings(false)), NoArgs, Saving, EndCase::kAnswered,
         EndCase::kMachine, EndCase::kSlowOutputs},
        {"BatchRunning", "a batch running", WithBatchOpen, NoArgs, Just(ThenAwait(StartBatch, "Batch")),
         EndCase::kAnswered, EndCase::kMachine, EndCase::kSlowOutputs},
        // Pop-up menus, whose loop runs under the button's handler.
        {"ResizeProfilesMenu", "the Resize Profiles... menu", Fixed(Settings(false)), NoArgs,
         Just(OpenMenuAt(&MeasuredPlaces::profiles)), EndCase::kAnswered},
        {"SizesMenu", "the menu of the sizes' \"...\"", Fixed(Settings(false)), NoArgs,
         Just(OpenMenuAt(&MeasuredPlaces::sizes)), EndCase::kAnswered},
        {"PresetMenu", "the preset menu of the \"...\"", Fixed(Settings(false)), NoArgs,
         Just(OpenMenuAt(&MeasuredPlaces::presets)), EndCase::kAnswered},
        // The optimisation's run reports to its page and stops at its
        // cancel. Its question's close box closes nothing before a run: the
        // end still ends it.
        {"GpuQuestionAtStartup", "the GPU optimisation's question", Fixed(Settings(false)), NoArgs,
         Just([] { return AwaitTitle("the optimisation's question", kWizard); }), EndCase::kAnswered,
         EndCase::kStandIn},
        {"GpuRunningAtStartup", "the GPU optimisation running", Fixed(Settings(false)), NoArgs,
         Just(RunTheOptimisation), EndCase::kAnswered, EndCase::kStandIn},
        // Run again from the preferences over a finished optimisation: only
        // a run that finishes replaces its record.
        {"GpuQuestionFromPreferences", "the GPU optimisation's question from the preferences",
         Fixed(Settings(false)), NoArgs, Just(StartOptimisationFromPreferences), EndCase::kAnswered,
         EndCase::kStandInOptimised},
        {"GpuRunningFromPreferences", "the GPU optimisation running from the preferences", Fixed(Settings(false)),
         NoArgs, Just([] { return StartOptimisationFromPreferences() && RunTheOptimisation(); }), EndCase::kAnswered,
         EndCase::kStandInOptimised},
        {"GpuRunCancelledFromPreferences",
         "the GPU optimisation's run from the preferences cancelled, then the preferences cancelled",
         Fixed(Settings(false)), NoArgs,
         Just([] {
             return StartOptimisationFromPreferences() && RunTheOptimisation() && CancelTheRunAndThePreferences();
         }),
         EndCase::kAnswered, EndCase::kStandInOptimised},
    };
    return cases;
}

// Ended by SIGTERM wherever it is (start-up tasks and their boxes, a photo
// opening, the desktop's choosers, dialogs over dialogs, pop-up menus,
// popovers and drop-down lists over a dialog, a save, a batch or the GPU
// optimisation running), the program exits with status 0 within seconds,
// reports no fault or warning, stores its settings, leaves no temporary or
// half-written file, records no question as asked that never came, and
// keeps the record of a finished GPU optimisation as it was.
// Each case is a program run in a home of its own, on a time of its own.
struct SigtermEndsCleanlyWhereverItComes : ProgramTest, testing::WithParamInterface<size_t> {
    Place place;
    void SetUp() override
    {
        ProgramTest::SetUp();
        place = {home, home + "/out", home + "/damaged.txb", home + "/controls.txb", home + "/batch.txb"};
        wxFFile(place.damaged, "w")
            .Write("Version=1.1\nPathFormat=unix\n[Items/Item0]\nCmd=-i\n[Items/Item1]\nCmd=-i\n");
        // Item lines holding a carriage return and other control bytes.
        wxFFile(place.controls, "wb")
            .Write(std::string("Version=1.1\nPathFormat=unix\n[Items/Item0]\nCmd=-i a.jpg\r-w 50%\x01\n"
                               "[Items/Item1]\nCmd=-i\x02" "b.jpg\x1b\n"),
                   wxConvISO8859_1);
        wxFileName::Mkdir(place.out);
        std::string items;
        for (int i = 0; i < 4; ++i)
            items += "[Items/Item" + std::to_string(i) + "]\nCmd=-i \"" + MediumPhoto() + "\" -w 400%\n";
        wxFFile(place.batch, "w").Write("Version=1.1\nPathFormat=unix\n" + items);
    }
};

TEST_P(SigtermEndsCleanlyWhereverItComes, AndKeepsWhatItMust)
{
    const EndCase& c = Cases()[GetParam()];
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Places().ok) << "the program's controls measured on the screen";
    std::vector<std::string> environment;
    std::string header, record;
    if (c.gpu != EndCase::kMachine) {
        // The kernels are built before the case's time starts.
        ASSERT_TRUE(Kernels().Warm()) << "the kernels built in the shared cache";
        StartCaseClock(kCaseBudget);
        environment = Kernels().Environment();
    }
    if (c.disk == EndCase::kSlowLargePhoto)
        environment = SlowReads(LargePhoto(), kLargePhotoPassSeconds, kLargePhotoFreePasses);
    if (c.disk == EndCase::kSlowOutputs)
        environment = SlowWrites(place.out, kOutputBytesPerSecond);
    if (c.gpu == EndCase::kStandInOptimised) {
        const wxString key = benchrecord::DeviceKey();
        ASSERT_FALSE(key.empty()) << "an OpenCL device";
        ASSERT_TRUE(benchrecord::WriteFinishedRecord(home, key));
        const std::string stored = Read(benchrecord::CommonFile(home));
        header = benchrecord::RecordHeader(stored);
        record = benchrecord::RecordText(stored, header);
        ASSERT_FALSE(record.empty()) << stored;
    }
    wxFFile(settingsFile, "w").Write(c.settings(place));
    if (c.dropDownsAsLists) {
        ASSERT_TRUE(wxFileName::Mkdir(home + "/.config/gtk-3.0", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        wxFFile(home + "/.config/gtk-3.0/gtk.css", "w").Write("combobox { -GtkComboBox-appears-as-list: 1; }\n");
    }
    const std::string errors = home + "/errors.txt";
    {
        Program run(home, c.args(place), errors, environment);
        ASSERT_TRUE(run.Started());
        const bool reached = c.reach(place);
        EXPECT_TRUE(reached);
        // The title names the photo once it has opened; a finished output
        // has its own name.
        if (c.disk == EndCase::kSlowLargePhoto) {
            EXPECT_FALSE(FindWindow({wxFileName(LargePhoto()).GetFullName().ToStdString()}).found)
                << "the large photo had opened before the end came";
        }
        if (c.disk == EndCase::kSlowOutputs) {
            EXPECT_EQ(FinishedOutputs(place.out), std::vector<std::string>())
                << "the work was done before the end came";
        }
        const auto asked = Clock::now();
        EXPECT_EQ(run.Terminate(), 0);
        const double took = std::chrono::duration<double>(Clock::now() - asked).count();
        EXPECT_LT(took, 10.0);
        std::printf("%s: ended in %.1f s\n", c.name, took);
    }
    const std::string reported = Read(errors);
    EXPECT_EQ(reported.find("Sanitizer"), std::string::npos) << reported;
    EXPECT_EQ(reported.find("runtime error"), std::string::npos) << reported;
    EXPECT_EQ(reported.find("ssert"), std::string::npos) << reported;
    EXPECT_EQ(reported.find("CRITICAL"), std::string::npos) << reported;
    EXPECT_EQ(reported.find("-WARNING"), std::string::npos) << reported;
    const std::string stored = Read(settingsFile);
    EXPECT_NE(stored.find("[WindowSettings]\nMain="), std::string::npos) << stored;
    EXPECT_EQ(Leftovers(home), std::vector<std::string>());
    EXPECT_EQ(BrokenOutput(place.out), "");
    // No chooser the end came to was answered: nothing was saved.
    if (c.disk != EndCase::kSlowOutputs) {
        EXPECT_EQ(FinishedOutputs(place.out), std::vector<std::string>());
    }
    if (c.gpu == EndCase::kStandInOptimised) {
        EXPECT_EQ(benchrecord::RecordText(Read(benchrecord::CommonFile(home)), header), record);
    }
    if (c.question == EndCase::kAnswered)
        return;
    EXPECT_EQ(stored.find("LastAskedCheckForUpdate"), std::string::npos) << stored;
    if (c.question == EndCase::kAskedAtNextStart) {
        Program next(home, {}, errors);
        EXPECT_TRUE(WaitForWindow({"Tarvex Pro 5"}).found) << "the update question at the next start";
        EXPECT_EQ(next.Terminate(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SigtermEndsCleanlyWhereverItComes, testing::Range<size_t>(0, Cases().size()),
                         [](const testing::TestParamInfo<size_t>& info) { return Cases()[info.param].name; });

} // namespace
