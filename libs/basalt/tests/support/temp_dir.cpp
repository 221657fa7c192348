/*
 * Makes a uniquely named folder under the system temporary directory and removes it, with
 * everything inside, when destroyed.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>

namespace basalt::test {

TempDir::TempDir(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // On failure m_path stays empty, so the destructor removes nothing.
    if (mkdtemp(pattern.data()))
        m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}

} // namespace basalt::test
