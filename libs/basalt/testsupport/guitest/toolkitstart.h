#pragma once
// How a test program starts the toolkit. It reaches the X server named by
// DISPLAY first: on a loaded machine a shared server can refuse a
// connection for a moment, and the toolkit gives up on the first refusal
// without a word.

#include <string>

class wxApp;

namespace guitest {

// Empty once a connection to the display succeeded within the bound;
// otherwise why it did not, for the test's report.
std::string AwaitDisplay(int boundMs = 20000);

// The toolkit started with app (owned from here on) once the display
// answers; false, with the reason on the error output, when either fails.
bool StartToolkit(wxApp* app, int& argc, char** argv);

} // namespace guitest
