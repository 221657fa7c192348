// Program path, standard folders, folder creation and opening things with
// the desktop's handler (xdg-open, replaced here by a recording stand-in).

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "basalt/platform.h"
#include "support/config_home.h"

namespace basalt {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::ScopedConfigHome;

// ModulePath must name the same file as the running executable.
TEST(Platform, ModulePathIsThisProgram)
{
    const wxString path = GetModulePath();
    ASSERT_FALSE(path.empty());
    // fs::equivalent compares the actual files, so a path that reaches the program by a link still
    // matches.
    EXPECT_TRUE(fs::equivalent(fs::path(path.ToStdString()), fs::path("/proc/self/exe")));
}

TEST(Platform, BrowserAddresses)
{
    // An absolute path gains the file scheme and spaces become %20; an address that already has a
    // scheme only has its spaces escaped, and a relative path is left as it is.
    EXPECT_EQ(BrowserAddress("/Users/a b/x.html"), "file:///Users/a%20b/x.html");
    EXPECT_EQ(BrowserAddress("https://example.com/a b c"), "https://example.com/a%20b%20c");
    EXPECT_EQ(BrowserAddress("relative/a"), "relative/a");
}

TEST(Platform, StandardFolders)
{
    // The documents and preferences folders are expected under the root and config folder that
    // ScopedConfigHome reports.
    ScopedConfigHome home;
    EXPECT_EQ(GetStandardFolder(kDocumentsFolder).GetFullPath(), home.Root() + "/Documents/");
    EXPECT_EQ(GetStandardFolder(kPreferencesFolder).GetFullPath(), home.ConfigDir() + "/");
    EXPECT_FALSE(GetStandardFolder(kTempFolder).GetPath().empty());
    EXPECT_EQ(GetStandardFolder(kModulePathFolder).GetFullPath(), GetModulePath());
    EXPECT_FALSE(GetStandardFolder(kProcessNameFolder).GetFullName().empty());
    // These kinds, and -1, have no folder and give an empty path.
    for (int kind : {1, 3, 4, 9, 10, -1})
        EXPECT_EQ(GetStandardFolder(kind).GetFullPath(), "") << kind;
}

TEST(Platform, DocumentsFolderFollowsTheXdgUserDirectories)
{
    ScopedConfigHome home;
    std::ofstream(home.ConfigDir() + "/user-dirs.dirs")
        << "# written by xdg-user-dirs-update\n"
        << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    // $HOME in the file is replaced with the home root, and the folder path comes back with a
    // trailing slash.
    EXPECT_EQ(GetStandardFolder(kDocumentsFolder).GetFullPath(), home.Root() + "/Dokumente/");

    // Rewriting the file replaces its contents; an absolute path with no final newline is still
    // read and used as it is.
    std::ofstream(home.ConfigDir() + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"/data/docs\"";
    EXPECT_EQ(GetStandardFolder(kDocumentsFolder).GetFullPath(), "/data/docs/");
}

TEST(Platform, CreateFolderPathMakesEveryMissingLevel)
{
    ScopedConfigHome home;
    const std::string target = home.Root() + "/a/b c/d/";
    // Both the space in "b c" and the several missing levels are handled in one call.
    EXPECT_TRUE(CreateFolderPath(target));
    EXPECT_TRUE(fs::is_directory(target));
    // Calling again when every level exists still reports success.
    EXPECT_TRUE(CreateFolderPath(target));  // all there already

    // A name with a file part is not a folder name: nothing is made.
    EXPECT_TRUE(CreateFolderPath(home.Root() + "/x/y.txt"));
    // The name after the last slash counts as a file part, so even the missing x level is not
    // made.
    EXPECT_FALSE(fs::exists(home.Root() + "/x"));

    // A level that is a file cannot become a folder; the levels before stay.
    std::ofstream(home.Root() + "/a/file") << "x";
    // Fails at the level that is a file, while the folder a made earlier stays in place.
    EXPECT_FALSE(CreateFolderPath(home.Root() + "/a/file/sub/"));
    EXPECT_TRUE(fs::is_directory(home.Root() + "/a"));
}

// Puts a stand-in xdg-open first on PATH that writes its arguments, one per
// line, to a file.
class OpenWithSystemTest : public ::testing::Test {
protected:
    OpenWithSystemTest()
    {
        m_bin = m_home.Root() + "/bin";
        fs::create_directories(m_bin);
        m_log = m_home.Root() + "/args.txt";
        const std::string script = m_bin + "/xdg-open";
        // The script writes to a .tmp file and then renames it, so the log appears only once it is
        // complete and WaitForArguments never reads half of it.
        std::ofstream(script) << "#!/bin/sh\n"
                              << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << m_log
                              << ".tmp'\n"
                              << "mv '" << m_log << ".tmp' '" << m_log << "'\n";
        // The script must be executable for it to be found and run through PATH.
        chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        m_oldPath = path ? path : "";
        // Puts the script's folder first, so the xdg-open found on PATH is this script rather than
        // any installed one.
        setenv("PATH", (m_bin + ":" + m_oldPath).c_str(), 1);
    }
    // Restores PATH; a PATH that was unset comes back as an empty string.
    ~OpenWithSystemTest() override { setenv("PATH", m_oldPath.c_str(), 1); }

    // The arguments the stand-in received, once it has run.
    std::string WaitForArguments()
    {
        // Polls every 10 ms for up to about 5 seconds, because the open call may return before the
        // handler has written, then reads whatever is there.
        for (int i = 0; i < 500 && !fs::exists(m_log); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadWholeFile(m_log);
    }

    ScopedConfigHome m_home;
    std::string m_bin;
    std::string m_log;
    std::string m_oldPath;
};

TEST_F(OpenWithSystemTest, FolderIsPassedAsOneArgument)
{
    // The quote, semicolon, $() and backticks must reach the handler as plain text; if a shell ran
    // them, a file named pwned would appear in the working directory.
    const std::string folder = m_home.Root() + "/it's a \"folder\"; $(touch pwned) `x`";
    fs::create_directories(folder);
    OpenWithSystem(folder + "/");
    EXPECT_EQ(WaitForArguments(), folder + "\n");
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(OpenWithSystemTest, FileOpensItsFolder)
{
    // Opening a file passes its folder instead; sub/.. is resolved away, and the file need not
    // exist.
    OpenWithSystem(m_home.Root() + "/sub/../photo 1.jpg");
    EXPECT_EQ(WaitForArguments(), m_home.Root() + "\n");
}

TEST_F(OpenWithSystemTest, FileItselfIsPassedAsOneArgument)
{
    const std::string folder = m_home.Root() + "/it's \"odd\"; $(touch pwned) `x`";
    fs::create_directories(folder);
    // The folder/../name step is resolved away, and the file itself, with its space, is passed.
    OpenFileWithSystem(folder + "/../" + fs::path(folder).filename().string() + "/photo 1.jpg");
    EXPECT_EQ(WaitForArguments(), folder + "/photo 1.jpg\n");
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(OpenWithSystemTest, AddressIsPassedAsOneArgument)
{
    // A relative address gets the file scheme with spaces escaped, and the semicolon reaches the
    // handler unchanged as part of one argument.
    OpenUrlInBrowser("/help/a b;ls.html");
    EXPECT_EQ(WaitForArguments(), "file:///help/a%20b;ls.html\n");
}

} // namespace
} // namespace basalt
