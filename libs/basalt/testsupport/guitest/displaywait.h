#pragma once
// A test program reaches the X server named by DISPLAY before it starts the
// toolkit: on a loaded machine a shared server can refuse a connection for
// a moment, and the toolkit gives up on the first refusal without a word.

#include <string>

namespace guitest {

// Empty once a connection to the display succeeded within the bound;
// otherwise why it did not, for the test's report.
std::string AwaitDisplay(int boundMs = 20000);

} // namespace guitest
