#pragma once
// Runs one disabled test of this very program in a child process, for tests
// that need a second process: one to kill, or one started as CTest starts
// a program.

#include <sys/types.h>

#include <string>

namespace testhome {

// Starts this program running only the named test (Suite.DISABLED_Name),
// with this process's environment plus name=value; the child's process id,
// or -1 when it could not be started.
pid_t StartChildTest(const std::string& test, const std::string& name, const std::string& value);

// Waits for a child; its exit status, or -1 when it did not exit normally.
int WaitForChild(pid_t child);

} // namespace testhome
