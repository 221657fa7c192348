#pragma once
// A private, empty configuration and home folder for one test, so that tests
// running in parallel never share settings files.

#include <string>

namespace basalt::test {

class ScopedConfigHome {
public:
    ScopedConfigHome();
    ~ScopedConfigHome();
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

    const std::string& Root() const { return m_root; }          // $HOME
    const std::string& ConfigDir() const { return m_config; }   // $XDG_CONFIG_HOME

private:
    std::string m_root;
    std::string m_config;
    std::string m_oldHome;
    std::string m_oldConfig;
    bool m_hadHome = false;
    bool m_hadConfig = false;
};

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

} // namespace basalt::test
