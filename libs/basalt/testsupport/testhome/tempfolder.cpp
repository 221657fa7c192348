#include "testhome/tempfolder.h"

#include <cstdlib>

namespace testhome {

TempDir::TempDir(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data())) {
        m_root = pattern;
        m_path = pattern;
    }
}

TempDir::~TempDir()
{
    if (m_root.empty())
        return;
    // A test may have taken its folder's write permission away to see a
    // refusal; without it nothing inside could be removed.
    std::error_code ignored;
    std::filesystem::permissions(m_root, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(m_root, ignored);
}

} // namespace testhome
