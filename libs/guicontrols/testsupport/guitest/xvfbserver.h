#pragma once
// A private X server for one window-test program, so that simulated clicks
// and keys of one program never land in another's windows.

#include <string>
#include <sys/types.h>

namespace guitest {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts Xvfb with a 1280 x 1024 24-bit screen on a display number the
    // server picks itself (no race with other programs) and points DISPLAY
    // at it. A server that cannot get a display is started again, a few
    // times; false when none of them could.
    bool Start();
    static constexpr int kStartAttempts = 4;
    void Stop();
    const std::string& Display() const { return m_display; }

private:
    bool StartOnce();

    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace guitest
