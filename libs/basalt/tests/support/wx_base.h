#pragma once
// The toolkit without windows (a console application object), started once
// per test program, for tests of settings and translations. Programs that
// open windows use InitWxGui (wx_gui_app.h) instead.

namespace basalt::test {

void InitWxBase();

} // namespace basalt::test
