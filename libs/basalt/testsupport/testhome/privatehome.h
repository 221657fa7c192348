#pragma once
// A private, empty home and configuration folder, set as $HOME and
// $XDG_CONFIG_HOME while the object lives, then removed. Every test program
// runs in one of its own, so programs running side by side never share a
// settings file; a test that needs a fresh one makes another.

#include <string>

#include "testhome/tempfolder.h"

namespace testhome {

class PrivateHome {
public:
    PrivateHome();
    ~PrivateHome();
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    const std::string& Root() const { return m_folder.Path(); }  // $HOME
    const std::string& ConfigDir() const { return m_config; }     // $XDG_CONFIG_HOME

private:
    TempDir m_folder{"tarvex-home"};
    std::string m_config;
    std::string m_oldHome;
    std::string m_oldConfig;
    bool m_hadHome = false;
    bool m_hadConfig = false;
};

} // namespace testhome
