/*
 * Creates a temporary home with a .config folder inside and points HOME and XDG_CONFIG_HOME at
 * them. Both variables are restored to their earlier state when the object ends.
 */
#include "testhome/privatehome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testhome {

namespace {

void Remember(const char* name, std::string& value, bool& had)
{
    const char* old = std::getenv(name);
    // Whether the variable existed is kept apart from its value, so a variable that was unset is
    // unset again rather than set empty.
    had = old != nullptr;
    if (had)
        value = old;
}

void Restore(const char* name, const std::string& value, bool had)
{
    if (had)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}

} // namespace

PrivateHome::PrivateHome()
{
    if (m_folder.Path().empty())
        throw std::runtime_error("cannot create a temporary home folder");
    m_config = m_folder.Path(".config");
    std::filesystem::create_directories(m_config);
    Remember("HOME", m_oldHome, m_hadHome);
    Remember("XDG_CONFIG_HOME", m_oldConfig, m_hadConfig);
    setenv("HOME", m_folder.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
}

// The folder itself goes with m_folder.
PrivateHome::~PrivateHome()
{
    Restore("HOME", m_oldHome, m_hadHome);
    Restore("XDG_CONFIG_HOME", m_oldConfig, m_hadConfig);
}

} // namespace testhome
