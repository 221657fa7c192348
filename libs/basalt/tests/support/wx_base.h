#pragma once
// The toolkit without windows (a console application object), started once
// per test program, for tests of settings and translations. Programs that
// open windows use InitWxGui (wx_gui_app.h) instead.

#include <gtest/gtest.h>

namespace basalt::test {

void InitWxBase();

// The same toolkit started before the first test and stopped after the last,
// for tests of threads and files that must see it shut down cleanly:
//   ::testing::AddGlobalTestEnvironment(new basalt::test::WxBaseEnvironment);
class WxBaseEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

} // namespace basalt::test
