#include "tempdir.h"

#include <cstdlib>
#include <vector>

namespace commontest {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvex-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()))
        m_root = buffer.data();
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

}  // namespace commontest
