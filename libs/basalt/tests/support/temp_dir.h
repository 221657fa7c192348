#pragma once
// A private temporary folder for one test, removed with everything in it when
// the test ends.

#include <string>

namespace basalt::test {

class TempDir {
public:
    // `prefix` names the folder, so that leftovers show which test made them.
    explicit TempDir(const std::string& prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace basalt::test
