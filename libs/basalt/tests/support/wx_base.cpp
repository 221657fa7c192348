/*
 * Starts the toolkit without windows, either once for the whole program or around a test run.
 */
#include "support/wx_base.h"

#include <wx/init.h>

namespace basalt::test {

void InitWxBase()
{
    static wxInitializer initializer;
}

void WxBaseEnvironment::SetUp()
{
    wxInitialize();
}

void WxBaseEnvironment::TearDown()
{
    wxUninitialize();
}

} // namespace basalt::test
