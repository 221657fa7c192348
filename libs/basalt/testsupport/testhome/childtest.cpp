/*
 * Starts this test program again in a child process through posix_spawn, running one test with one
 * extra environment variable. It then waits for the child and returns its exit status.
 */
#include "testhome/childtest.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

extern char** environ;

namespace testhome {

pid_t StartChildTest(const std::string& test, const std::string& name, const std::string& value)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.push_back(*e);
    environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    // envp points into the strings held by environment, which stay in place because the vector is
    // not grown after this point.
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::error_code error;
    std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error)
        return -1;
    std::string filter = "--gtest_filter=" + test;
    // The chosen test is a DISABLED_ one, which gtest skips unless this flag is passed.
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    return pid;
}

int WaitForChild(pid_t child)
{
    int status = 0;
    // A failed start's -1 is refused here instead of being passed to waitpid, which would then
    // wait for any child.
    if (child <= 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testhome
