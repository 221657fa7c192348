#include "guitest/xvfbserver.h"

#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace guitest {

XvfbServer::~XvfbServer()
{
    Stop();
}

bool XvfbServer::Start()
{
    // On a loaded machine a server can fail to get a display for a moment
    // (its sockets and lock files race with servers starting and ending
    // beside it); a short, growing pause lets that pass.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        if (attempt > 0)
            usleep(250000 * attempt);
        if (StartOnce())
            return true;
    }
    return false;
}

bool XvfbServer::StartOnce()
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (m_pid == 0) {
        // The server must not outlive a test program that crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        const std::string fd = std::to_string(fds[1]);
        // Keys do not repeat: a key a test presses is typed once, however
        // long a loaded machine takes between its press and its release.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-noreset", "-r", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        Stop();
        return false;
    }
    m_display = ":" + number;
    setenv("DISPLAY", m_display.c_str(), 1);
    return true;
}

void XvfbServer::Stop()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

} // namespace guitest
