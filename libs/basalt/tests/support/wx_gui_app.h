#pragma once
// The toolkit with its windowing system, started once per test program for
// tests that open windows or message boxes (run them under Xvfb).

namespace basalt::test {

// Starts the toolkit once (application name "BasaltTest", display name
// "Basalt Test"); false when no display is available.
bool InitWxGui();

} // namespace basalt::test
