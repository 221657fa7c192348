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
    std::error_code ignored;
    if (!m_root.empty())
        std::filesystem::remove_all(m_root, ignored);
}

}  // namespace commontest
