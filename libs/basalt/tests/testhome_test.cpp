// Test programs run side by side under CTest: each run gets an empty home
// folder of its own, so one program's settings never reach another's, and
// the folder is gone when the run ends.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* const kReportVariable = "TARVEX_HOME_REPORT";

// Runs this program's reporting test in a child with the same environment
// as ours, plus where to write its report; its exit status.
int RunReporter(const std::string& report)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.push_back(*e);
    environment.push_back(std::string(kReportVariable) + "=" + report);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=TestProgramHome.DISABLED_ReportsItsHome";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(TestProgramHome, EveryRunHasAnEmptyHomeOfItsOwnThatGoesWithIt)
{
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(home && config);
    const std::string mine = home;
    EXPECT_EQ(std::string(config), mine + "/.config");
    std::ofstream(mine + "/.config/left-by-the-parent.conf") << "Key=1\n";

    const std::string report = mine + "/child-report.txt";
    ASSERT_EQ(RunReporter(report), 0);
    std::ifstream in(report);
    std::string childHome;
    int childEntries = -1;
    ASSERT_TRUE(std::getline(in, childHome) && in >> childEntries) << "no report from the child";
    EXPECT_NE(childHome, mine);
    EXPECT_EQ(childEntries, 0) << "the child's settings folder was not empty";
    EXPECT_FALSE(fs::exists(childHome)) << childHome << " outlived its run";
}

TEST(TestProgramHome, DISABLED_ReportsItsHome)
{
    const char* report = std::getenv(kReportVariable);
    if (!report)
        GTEST_SKIP() << "runs only as the child of EveryRunHasAnEmptyHomeOfItsOwnThatGoesWithIt";
    const std::string home = std::getenv("HOME");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(home + "/.config"))
        ++entries;
    std::ofstream(report) << home << "\n" << entries << "\n";
}
