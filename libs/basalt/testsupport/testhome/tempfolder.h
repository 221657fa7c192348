#pragma once
// A private temporary folder for one test, removed with everything in it
// when the object ends.

#include <filesystem>
#include <string>

namespace testhome {

class TempDir {
public:
    // `prefix` names the folder, so that leftovers show which test made them.
    explicit TempDir(const std::string& prefix = "tarvex-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    // The folder, or a name inside it.
    const std::string& Path() const { return m_path; }
    std::string Path(const std::string& name) const { return (m_root / name).string(); }
    std::string operator/(const std::string& name) const { return Path(name); }

private:
    std::filesystem::path m_root;
    std::string m_path;
};

} // namespace testhome
