// Test programs run side by side under CTest: each run gets an empty home
// folder of its own, so one program's settings never reach another's, and
// the folder is gone when the run ends.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "testhome/childtest.h"

namespace {

namespace fs = std::filesystem;

const char* const kReportVariable = "TARVEX_HOME_REPORT";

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
    ASSERT_EQ(testhome::WaitForChild(testhome::StartChildTest("TestProgramHome.DISABLED_ReportsItsHome",
                                                               kReportVariable, report)),
              0);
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
