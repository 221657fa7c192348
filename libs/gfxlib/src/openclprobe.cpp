// The guard against a driver that crashes when asked for its platforms.
// Catching the fault with a signal handler and a non-local jump is not safe
// in a process with threads (the fault may leave locks held and the heap
// half-changed), so the first question is asked in a child process: when the
// child dies of a signal, or does not answer, the driver is not used.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "openclstate.h"

namespace gfx {

namespace {

constexpr auto kProbeTimeout = std::chrono::seconds(20);

}  // namespace

bool PlatformQuerySurvives()
{
    const auto query = Api().GetPlatformIDs;
    if (!query)
        return true;
    const pid_t child = fork();
    if (child < 0)
        return true;  // no guard available: ask directly, as without one
    if (child == 0) {
        // The child's messages (a crash report) are of no use to the user.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        cl_uint count = 0;
        query(0, nullptr, &count);
        // Any other end (a signal, or a crash handler that exits) is a crash.
        _exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + kProbeTimeout;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0)
            return true;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace gfx
