/*
 * Checks the global processing preferences, the parsing of priority words, and the registration of
 * the interface services object. The fake services object is found only while it is alive. The
 * last preference test puts the defaults back so later tests start from them.
 */
#include <gtest/gtest.h>

#include "common/interfaceservices.h"
#include "support/fakeinterface.h"

namespace {

TEST(InterfaceServices, ProcessingPreferencesStartAutomaticAndLow)
{
    const ProcessingPreferences defaults = GetProcessingPreferences();
    EXPECT_EQ(defaults.previewThreads, 0);
    EXPECT_EQ(defaults.savePriority, 1);
    ProcessingPreferences p;
    // A negative thread count is read back as 0, while a positive one such as 6 is kept.
    p.previewThreads = -4;
    p.saveThreads = 6;
    SetProcessingPreferences(p);
    EXPECT_EQ(GetProcessingPreferences().previewThreads, 0);
    EXPECT_EQ(GetProcessingPreferences().saveThreads, 6);
    SetProcessingPreferences(ProcessingPreferences());
}

TEST(InterfaceServices, PriorityWords)
{
    // Only the three known words map to distinct levels (1, 3, 5); an empty or unknown word falls
    // back to 1, the same as Low.
    for (auto [word, level] : {std::pair{"Low", 1}, {"Normal", 3}, {"High", 5}, {"", 1}, {"Highest", 1}})
        EXPECT_EQ(PriorityFromWord(word), level) << word;
}

TEST(InterfaceServices, InstalledServicesAreFoundAndRemoved)
{
    // No services exist until a fake is constructed, and none remain once its scope ends.
    EXPECT_EQ(GetInterfaceServices(), nullptr);
    {
        commontest::FakeInterfaceServices fake;
        EXPECT_EQ(GetInterfaceServices(), &fake);
        GetInterfaceServices()->AskRunGpuOptimization();
        EXPECT_EQ(fake.gpuOptimizationAsked, 1);
    }
    EXPECT_EQ(GetInterfaceServices(), nullptr);
    EXPECT_FALSE(IsNavigatorStopping());
}

}  // namespace
