#pragma once
// Runs an installed tool at a fixed path with fixed arguments (no shell)
// and collects what it prints.
#include <string>
#include <vector>

namespace commontest {

// Standard output into out, and with withMessages standard error as well
// (else it goes nowhere). False when the program cannot start or is killed;
// a non-zero exit is not a failure (tools report files without metadata
// that way).
bool RunProgram(const std::string& program, std::vector<std::string> args, std::string& out,
                bool withMessages = false);

}  // namespace commontest
