// The shell's texts and small rules: titles and versions, file sizes, the
// help lookup, web addresses, the command line, the toolbar setting and the
// stored frame geometry.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <wx/cmdline.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include "app/commandline.h"
#include "app/frameworktexts.h"
#include "app/toolbarsetting.h"
#include "basalt/settings.h"
#include "basalt/systempath.h"
#include "common/filesizetext.h"
#include "common/filter.h"
#include "mainframe/framegeometry.h"
#include "support/batchenv.h"

namespace {

// VersionText removes only one final ".0" field: "5.1.0" becomes "5.1" and "5.0.0" becomes "5.0",
// not "5", while a nonzero last field stays.
TEST(AppTexts, VersionTextDropsOneTrailingZero)
{
    EXPECT_EQ(VersionText("5.1.0"), "5.1");
    EXPECT_EQ(VersionText("5.1.2"), "5.1.2");
    EXPECT_EQ(VersionText("5.0.0"), "5.0");
}

// With the flag set, the whole version follows the name. With it cleared, 5.1.2 adds only its
// major number, and 1.2 adds nothing, as these three cases fix.
TEST(AppTexts, TitleShowsTheVersionUnlessAskedNotTo)
{
    EXPECT_EQ(TitleText("Quorvane Tarvex Pro", "5.1.2", true), "Quorvane Tarvex Pro 5.1.2");
    EXPECT_EQ(TitleText("Quorvane Tarvex Pro", "5.1.2", false), "Quorvane Tarvex Pro 5");
    EXPECT_EQ(TitleText("Quorvane Tarvex Pro", "1.2", false), "Quorvane Tarvex Pro");
}

// Units step by 1024. 1536 is 1.5 KB. 1048575 is 1023.999 KB, which rounds to 1024 at two decimals
// but stays in KB because it is below 1048576. Trailing zeros are dropped, and negative counts
// stay in bytes.
TEST(AppTexts, FileSizeInTheLargestUnitWithAtMostTwoDecimals)
{
    struct Case {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},       {512, "512 bytes"},    {1023, "1023 bytes"},        {1024, "1 KB"},
        {1536, "1.5 KB"},     {1048575, "1024 KB"},  {1048576, "1 MB"},           {-5, "-5 bytes"},
        {1099511627776LL * 3, "3 TB"},
    };
    // Streaming the byte count names the failing case in the message.
    for (const Case& c : cases)
        EXPECT_EQ(FormatFileSizeShort(c.bytes), c.text) << c.bytes;
    // The engine's own form keeps two decimals.
    EXPECT_EQ(FormatFileSize(1536), "1.50 KB");
}

// Each root gives four paths in this order: the language folder, the modules and content pages
// with the language suffix, then the plain index. The language is the first two characters of the
// code, so "de_DE" gives "de". With two roots that makes eight paths.
TEST(AppTexts, HelpLookupTriesTheLanguageFirstThenThePlainIndex)
{
    wxArrayString roots;
    roots.push_back("/res");
    roots.push_back("/cwd");
    const wxArrayString candidates = HelpFileCandidates(roots, "de_DE");
    const char* expected[] = {
        "/res/Help/de/index.html",  "/res/Help/modules/index_de.html", "/res/Help/content/index_de.html",
        "/res/Help/index.html",     "/cwd/Help/de/index.html",         "/cwd/Help/modules/index_de.html",
        "/cwd/Help/content/index_de.html", "/cwd/Help/index.html",
    };
    // This is an ASSERT, so the loop below never indexes past the expected table.
    ASSERT_EQ(candidates.size(), std::size(expected));
    for (size_t i = 0; i < candidates.size(); ++i)
        EXPECT_EQ(candidates[i], expected[i]);
    // A code shorter than two characters has no language part.
    EXPECT_EQ(HelpFileCandidates(roots, "d").size(), 2u);
}

TEST(AppTexts, HelpLookupFindsTheFirstExistingFile)
{
    // A unique temporary file name is taken and the file removed, so that the path can serve as a
    // fresh folder.
    const wxString root = wxFileName::CreateTempFileName("tarvexhelp");
    wxRemoveFile(root);
    // Only the content folder exists at first, with no files, so the first lookup finds nothing
    // and returns an empty string.
    wxFileName::Mkdir(root + "/Help/content", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxArrayString roots;
    roots.push_back(root);
    EXPECT_EQ(FindHelpFile(roots, "de_DE"), "");
    wxFFile(root + "/Help/index.html", "w").Write("x");
    EXPECT_EQ(FindHelpFile(roots, "de_DE"), root + "/Help/index.html");
    // Once the language page exists, it beats the plain index, which comes later in the candidate
    // order. "en_US" has no such page, so it still falls back to the plain index.
    wxFFile(root + "/Help/content/index_de.html", "w").Write("x");
    EXPECT_EQ(FindHelpFile(roots, "de_DE"), root + "/Help/content/index_de.html");
    EXPECT_EQ(FindHelpFile(roots, "en_US"), root + "/Help/index.html");
    wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
}

TEST(AppTexts, ResourcesLieBesideTheProgramFolder)
{
    // The resources folder is the parent of the program's folder plus "share/" and the program's
    // name, so /usr/local/bin/tarvex gives /usr/local/share/tarvex.
    EXPECT_EQ(ResourcesFolderFor("/usr/local/bin/tarvex"), "/usr/local/share/tarvex");
    EXPECT_EQ(ResourcesFolderFor("/work/build/test/bin/tarvex"), "/work/build/test/share/tarvex");
}

TEST(AppTexts, WebAddressesCarryProductPlatformVersionAndLanguage)
{
    // Query parameters follow in this order: page, product, platform, version, lang. An empty
    // language or version leaves out its parameter entirely.
    const wxString url = WebPageUrl("support", "gtk6.1-x86_64", "5.1.2", "de_DE");
    EXPECT_TRUE(url.Contains("visit.php?page=support&product=")) << url;
    EXPECT_TRUE(url.EndsWith("&platform=gtk6.1-x86_64&version=5.1.2&lang=de_DE")) << url;
    EXPECT_FALSE(WebPageUrl("home", "p", "5.1.2", "").Contains("&lang="));
    EXPECT_FALSE(WebPageUrl("home", "p", "", "en_US").Contains("&version="));
    EXPECT_TRUE(PlatformText().StartsWith("gtk"));
    EXPECT_FALSE(PlatformText().Contains(" "));
}

// Builds an argument list whose first entry plays the program name, as in argv.
wxArrayString Args(std::initializer_list<const char*> items)
{
    wxArrayString args;
    for (const char* item : items)
        args.push_back(item);
    return args;
}

// Only "--noversion" as argv[1] suppresses the version. In any later position it has no effect,
// and extra arguments after it do not undo it.
TEST(AppCommandLine, NoVersionCountsOnlyAsTheFirstArgument)
{
    EXPECT_TRUE(ShowVersionFromArguments(Args({"tarvex"})));
    EXPECT_FALSE(ShowVersionFromArguments(Args({"tarvex", "--noversion"})));
    EXPECT_FALSE(ShowVersionFromArguments(Args({"tarvex", "--noversion", "x"})));
    EXPECT_TRUE(ShowVersionFromArguments(Args({"tarvex", "x", "--noversion"})));
}

// A file is opened only when there is exactly one argument besides the program name and it names
// an existing file. An extra switch, a missing file or no argument all give an empty string.
TEST(AppCommandLine, OnlyASingleExistingFileIsOpened)
{
    const wxString file = wxFileName::CreateTempFileName("tarvexarg");
    EXPECT_EQ(FileArgument(Args({"tarvex", file.utf8_str()})), file);
    EXPECT_EQ(FileArgument(Args({"tarvex", file.utf8_str(), "--batch"})), "");
    EXPECT_EQ(FileArgument(Args({"tarvex", "/no/such/file.jpg"})), "");
    EXPECT_EQ(FileArgument(Args({"tarvex"})), "");
    wxRemoveFile(file);
}

// "--normal" wins over "--batch" when both are given. "--wizard" parses but sets no mode. An
// unknown switch makes the parse fail, and two plain arguments also give no mode.
TEST(AppCommandLine, StartModeSwitches)
{
    struct Case {
        std::initializer_list<const char*> args;
        int mode;
    } cases[] = {
        {{"tarvex"}, kNoStartMode},
        {{"tarvex", "--batch"}, kBatchStartMode},
        {{"tarvex", "--normal"}, kNormalStartMode},
        {{"tarvex", "--batch", "--normal"}, kNormalStartMode},  // "normal" is tested first
        {{"tarvex", "--wizard"}, kNoStartMode},                // accepted, ignored
        {{"tarvex", "--bogus"}, kNoStartMode},                 // does not parse: nothing
        {{"tarvex", "a", "b"}, kNoStartMode},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProbeStartModeSwitches(Args(c.args)), c.mode) << *(c.args.begin() + (c.args.size() > 1));
}

// The toolkit's parser reads an empty option name after "--" and a
// character no name starts with; such an argument is no start mode.
TEST(AppCommandLine, SwitchesNamingNoOptionAreRefusedBeforeTheParser)
{
    // Collects toolkit assertion failures, so the test can check that probing these arguments
    // raised none.
    protest::AssertCapture asserts;
    const std::initializer_list<const char*> cases[] = {
        {"tarvex", "--=1"},
        {"tarvex", "--$x=1"},
        {"tarvex", "--$"},
        {"tarvex", "--batch", "--=1"},
    };
    for (const auto& args : cases)
        EXPECT_EQ(ProbeStartModeSwitches(Args(args)), kNoStartMode) << *(args.begin() + args.size() - 1);
    // The streamed message is evaluated only when the check fails, that is, when the list is
    // non-empty, so front() has an element to return.
    EXPECT_TRUE(asserts.Failures().empty()) << asserts.Failures().front();
}

// A file's name is bytes: each argument reaches the program as the bytes
// the system gave, the toolkit gets only those it reads as text (another it
// would drop, with a warning), and what the toolkit takes as its own
// option (GTK's --class, --display and its value) is none of the program's.
TEST(AppCommandLine, ArgumentsAreTheSystemsBytesLessTheToolkitsOwnOptions)
{
    using Texts = std::vector<std::string>;
    // Each case holds the raw argv, the list the toolkit should receive, what the toolkit leaves
    // after taking its own options, and the list the program should finally see.
    struct Case {
        Texts system, toolkitGets, toolkitLeaves, program;
    } cases[] = {
        {{"caf\xE9.png"}, {}, {}, {"caf\xE9.png"}},
        {{"--class=Foo", "x\xFF.png"}, {"--class=Foo"}, {}, {"x\xFF.png"}},
        {{"--display", ":1", "plain.png"}, {"--display", ":1", "plain.png"}, {"plain.png"}, {"plain.png"}},
        {{"--noversion", "caf\xE9.png", "--name=x"}, {"--noversion", "--name=x"}, {"--noversion"},
         {"--noversion", "caf\xE9.png"}},
    };
    for (const Case& c : cases) {
        // The program name is prepended to the copy, and also to each expected list below.
        Texts system = c.system;
        system.insert(system.begin(), "tarvex");
        // argv points into the strings of the local copy, which stays alive for the whole
        // iteration.
        std::vector<char*> argv;
        for (std::string& argument : system)
            argv.push_back(argument.data());
        const std::vector<wchar_t*> given = KeepSystemArguments(int(argv.size()), argv.data());
        Texts gets;
        // The loop stops one short of the end, so the final entry of the returned list is never
        // compared.
        for (size_t i = 0; i + 1 < given.size(); ++i)
            gets.push_back(wxString(given[i]).utf8_string());
        Texts expected = c.toolkitGets;
        expected.insert(expected.begin(), "tarvex");
        EXPECT_EQ(gets, expected) << c.system.back();

        // "left" plays the toolkit's remaining arguments. ProgramArguments must map them back to
        // the system's bytes and restore the arguments the toolkit never got.
        wxArrayString left = Args({"tarvex"});
        for (const std::string& argument : c.toolkitLeaves)
            left.push_back(wxString::FromUTF8(argument));
        Texts program;
        // SystemPath turns each argument into bytes, so it can be compared with the byte strings
        // of the cases.
        for (const wxString& argument : ProgramArguments(left))
            program.push_back(basalt::SystemPath(argument));
        expected = c.program;
        expected.insert(expected.begin(), "tarvex");
        EXPECT_EQ(program, expected) << c.system.back();
    }
}

TEST(AppCommandLine, ArgumentTextQuotesArgumentsWithBlanks)
{
    // The program name is dropped, and an argument containing a blank is wrapped in quotes. A list
    // holding only the name gives an empty text.
    EXPECT_EQ(JoinArguments(Args({"tarvex", "a", "b c", "d"})), "a \"b c\" d");
    EXPECT_EQ(JoinArguments(Args({"tarvex"})), "");
}

TEST(AppCommandLine, JobHelpMarksExactlyOneDefaultMethodAndShowsTheLogo)
{
    // Registers the resize methods when none exist yet, so the job help has methods to list and
    // mark.
    if (Filter::GetMethodCount() == 0)
        CreateResizeMethods(nullptr);
    wxCmdLineParser parser;
    ConfigureJobParser(parser, LogoText("Tarvex Pro 5", "5.1.2", "Dec 12 2026"));
    const wxString usage = parser.GetUsageString();
    EXPECT_TRUE(usage.StartsWith("Tarvex Pro 5 5.1.2\nBuild date: Dec 12 2026")) << usage;
    size_t defaults = 0;
    // Each search restarts one character past the previous hit, counting every " [Default]" marker
    // in the help text.
    for (size_t at = usage.find(" [Default]"); at != wxString::npos; at = usage.find(" [Default]", at + 1))
        ++defaults;
    EXPECT_EQ(defaults, 1u) << usage;
    EXPECT_EQ(BuildDate().length(), 11u);
}

TEST(AppToolbarSetting, StoredValuesGiveTheseModes)
{
    // When no value is stored, the mode is 2.
    EXPECT_EQ(DecodeToolbarMode(false, 0), 2);
    struct Case {
        int stored;
        int mode;
    } cases[] = {{0, 0}, {-3, 3}, {1, 2}, {7, 2}, {-9, 2}, {-1, 1}, {-2, 2}, {2, 2}, {3, 3},
                 {INT_MIN, 2}, {INT_MAX, 2}};
    // Stored 0 and -1 to -3 give modes 0 to 3. Positive values, other negatives and both integer
    // limits give 2.
    for (const Case& c : cases)
        EXPECT_EQ(DecodeToolbarMode(true, c.stored), c.mode) << c.stored;
}

TEST(AppToolbarSetting, StoresTheModeNegatedAndReadsItBack)
{
    // Each mode is written negated, so 0 is stored as 0.
    for (int mode : {3, 0, 2}) {
        StoreToolbarMode(mode);
        // The value 99 makes a read that leaves the variable untouched show up as a failure.
        int stored = 99;
        ASSERT_TRUE(basalt::ReadProductInt("ViewToolbar", stored));
        EXPECT_EQ(stored, -mode);
        EXPECT_EQ(ReadToolbarMode(), mode);
    }
    // The loop ended by storing 2, so 2 is the expected reading here.
    StoreToolbarMode(7);  // no mode: ignored
    EXPECT_EQ(ReadToolbarMode(), 2);
}

TEST(AppFrameGeometry, StoresFractionsOfTheWorkArea)
{
    // x is 110/1100 = 0.1000, y is (70-22)/700 = 0.0686, and the size is 880/1100 and 560/700,
    // both 0.8000. Coordinates are taken relative to the work area's origin.
    EXPECT_EQ(FormatGeometry(wxRect(110, 70, 880, 560), wxRect(0, 22, 1100, 700), false),
              "0.1000;0.0686;0.8000;0.8000");
    EXPECT_EQ(FormatGeometry(wxRect(0, 22, 1100, 700), wxRect(0, 22, 1100, 700), true),
              "0.0000;0.0000;1.0000;1.0000;Maximize");
    // An empty name gives the bare key, and any other name is inserted as a folder before "Main".
    EXPECT_EQ(GeometryKey(""), "WindowSettings/Main");
    EXPECT_EQ(GeometryKey("Crop"), "WindowSettings/Crop/Main");
}

TEST(AppFrameGeometry, ARoundTripGivesTheSameRectangle)
{
    const wxRect area(0, 22, 1100, 700);
    for (const wxRect& window : {wxRect(110, 70, 880, 560), wxRect(55, 57, 990, 630), wxRect(0, 22, 1100, 700)}) {
        // Each rectangle is formatted, parsed and placed again, and must come back unchanged and
        // not maximised.
        const StoredGeometry back = ParseGeometry(FormatGeometry(window, area, false));
        EXPECT_FALSE(back.maximize);
        const wxRect placed = PlaceGeometry(back, area);
        EXPECT_EQ(placed, window);
    }
    // Four decimals of a 1024-pixel screen come back to the same pixels, so
    // the window does not creep at every start.
    const wxRect screen(0, 0, 1280, 1024);
    const wxRect window(64, 51, 1152, 921);
    // 51/1024 = 0.0498046 rounds to 0.0498, and 0.0498*1024 = 50.99 rounds back to 51. Likewise
    // 921/1024 gives 0.8994, and 0.8994*1024 comes back to 921.
    EXPECT_EQ(FormatGeometry(window, screen, false), "0.0500;0.0498;0.9000;0.8994");
    EXPECT_EQ(PlaceGeometry(ParseGeometry(FormatGeometry(window, screen, false)), screen), window);
}

TEST(AppFrameGeometry, UnusableTextsGiveTheDefaultPlacement)
{
    // Too few fields, NaN or infinity, values beyond float range, a zero or negative size, and
    // non-numbers all fall back to 0.05;0.05;0.9;0.9, maximised.
    for (const char* text : {"", "0.5;0.5", "nan;1;2;3", "0.1;inf;0.5;0.5", "1e300;0.1;0.5;0.5",
                             "0.1;0.1;-0.5;0.5", "0.1;0.1;0;0.5", "a;b;c;d", "0.1;0.1;0.5;1e39"}) {
        const StoredGeometry g = ParseGeometry(text);
        EXPECT_FLOAT_EQ(g.x, 0.05f) << text;
        EXPECT_FLOAT_EQ(g.y, 0.05f) << text;
        EXPECT_FLOAT_EQ(g.width, 0.9f) << text;
        EXPECT_FLOAT_EQ(g.height, 0.9f) << text;
        EXPECT_TRUE(g.maximize) << text;
    }
    // Any fifth field maximises.
    const StoredGeometry g = ParseGeometry("0.2;0.2;0.5;0.5;x");
    EXPECT_FLOAT_EQ(g.width, 0.5f);
    EXPECT_TRUE(g.maximize);
    // Placement is 0.2*1100 = 220 and 0.2*700+22 = 162, with size 0.5*1100 = 550 by 0.5*700 = 350.
    EXPECT_EQ(PlaceGeometry(g, wxRect(0, 22, 1100, 700)), wxRect(220, 162, 550, 350));
}

} // namespace
