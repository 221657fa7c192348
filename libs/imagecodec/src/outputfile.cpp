/*
 * Stages output beside its target under names of the form "<target>.<six random letters or
 * digits>.part". LockedPartFile keeps such a file open under an exclusive flock, and
 * RemoveDeadRunLeftovers deletes the target's part files whose lock it can take, which no open
 * holder allows. TemporaryOutputFile reserves a name through CreateUniqueTemporaryFile and creates
 * the file through the FileSys. Commit then renames it onto the target, while Discard or the
 * destructor removes it if it was never committed.
 */
#include "imagecodec/outputfile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "basalt/file.h"
#include "basalt/filesys.h"
#include "basalt/systempath.h"
#include "imagecodec/formatcodec.h"

namespace codec {

namespace {

constexpr int kNameAttempts = 100;

std::string RandomSuffix() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device source;
    // sizeof counts the terminating NUL, so the range covers the 62 characters at indices 0 to 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string suffix(6, ' ');
    for (char& c : suffix) c = kLetters[pick(source)];
    return suffix;
}

constexpr size_t kSuffixLength = 6;
const char* const kPartExtension = ".part";

bool IsSuffixCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether name is "<target name>.<six letters or digits>.part".
bool IsPartNameOf(const std::string& name, const std::string& targetName) {
    const size_t extension = std::strlen(kPartExtension);
    // The target "a.jpg" needs exactly 5 + 1 + 6 + 5 = 17 characters, as in "a.jpg.Ab3xY9.part".
    if (name.size() != targetName.size() + 1 + kSuffixLength + extension) return false;
    if (name.compare(0, targetName.size(), targetName) != 0 || name[targetName.size()] != '.') return false;
    for (size_t i = targetName.size() + 1; i < targetName.size() + 1 + kSuffixLength; ++i)
        if (!IsSuffixCharacter(name[i])) return false;
    return name.compare(name.size() - extension, extension, kPartExtension) == 0;
}

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.rfind('/');
    // "x" gives folder "." and "/x" gives "/". A path ending in a slash gives an empty name.
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// An unnamed file in the folder, locked, then given its name: no moment
// exists in which the name is there and the lock is not.
int CreateLockedUnder(const std::string& folder, const std::string& path) {
    // The file is locked before linkat gives it its name.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        // If the name exists, linkat fails with EEXIST. That errno survives the close, so Create
        // tries another name.
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    // These errors mean the folder cannot hold unnamed files, so the code falls back to named
    // creation. Any other error fails outright.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
    // File systems without unnamed files: created, then locked at once.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        // Someone else already locked the file, so the name it made is removed and EEXIST makes
        // Create try another.
        errno = EEXIST;
        return -1;
    }
    return fd;
}

}  // namespace

// The paths these functions take and give are the UTF-8 of their text, as
// the file systems take them; the system gets the name's own bytes.
bool LockedPartFile::Create(const std::string& targetPath) {
    // Drops any file held from an earlier call.
    Release();
    const std::string target = basalt::SystemPath(targetPath.c_str());
    if (target.empty()) return false;
    std::string folder, name;
    SplitPath(target, folder, name);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string suffix = "." + RandomSuffix() + kPartExtension;
        const int fd = CreateLockedUnder(folder, target + suffix);
        if (fd >= 0) {
            m_fd = fd;
            // m_path keeps the caller's form of the path, not the system form used to create it.
            m_path = targetPath + suffix;
            return true;
        }
        // Only a taken name is worth another of the 100 tries.
        if (errno != EEXIST) break;
    }
    return false;
}

void LockedPartFile::Release() {
    // Closing the descriptor also drops the flock, after which RemoveDeadRunLeftovers may delete
    // the file.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

int RemoveDeadRunLeftovers(const std::string& targetPath) {
    std::string folder, targetName;
    SplitPath(basalt::SystemPath(targetPath.c_str()), folder, targetName);
    // Returns 0 when the target has no name or the folder cannot be read.
    if (targetName.empty()) return 0;
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (!IsPartNameOf(name, targetName)) continue;
        const std::string path = folder + "/" + name;
        struct stat named;
        // Skips anything that is not a plain file, symlinks included.
        if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) continue;
        // O_NOFOLLOW refuses a symlink swapped in since the check, and O_NONBLOCK keeps a
        // swapped-in FIFO from blocking the open.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened;
        // Removed only while its lock is held here, and only the file that
        // was checked (the name still leads to it).
        if (::fstat(fd, &opened) == 0 && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat again;
            // Checks again after locking that the name still leads to the locked file before
            // unlinking it.
            if (::lstat(path.c_str(), &again) == 0 && again.st_ino == named.st_ino && again.st_dev == named.st_dev &&
                ::unlink(path.c_str()) == 0)
                ++removed;
        }
        ::close(fd);
    }
    ::closedir(directory);
    return removed;
}

std::string CreateUniqueTemporaryFile(const std::string& targetPath) {
    const std::string target = basalt::SystemPath(targetPath.c_str());
    if (target.empty()) return std::string();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string suffix = "." + RandomSuffix() + kPartExtension;
        // The file is created empty and closed, which reserves the name. FileSys::Create opens it
        // later.
        const int fd = ::open((target + suffix).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            // Returns the caller's form of the path, or an empty string once every try has failed.
            return targetPath + suffix;
        }
        // Only a name that is taken is worth another try; a missing folder
        // or a read-only one fails every name alike.
        if (errno != EEXIST) break;
    }
    return std::string();
}

TemporaryOutputFile::TemporaryOutputFile(basalt::FileSys* fileSys, const char* targetPath)
    : m_fileSys(fileSys), m_targetPath(targetPath), m_created(false), m_committed(false) {}

TemporaryOutputFile::~TemporaryOutputFile() {
    if (!m_committed) Discard();
}

basalt::IxaFile* TemporaryOutputFile::Create(uint32_t creatorCode, uint32_t typeCode) {
    if (!m_fileSys || m_targetPath.IsEmpty()) return nullptr;
    Discard();
    // Clears any earlier commit so this object manages a new file.
    m_committed = false;
    const std::string path = CreateUniqueTemporaryFile(m_targetPath.c_str());
    if (path.empty()) return nullptr;
    m_temporaryPath = path.c_str();
    // Set before FileSys::Create so that a failed create still lets Discard remove the reserved
    // file.
    m_created = true;
    basalt::IxaFile* file = m_fileSys->Create(m_temporaryPath, creatorCode, typeCode);
    if (!file) Discard();
    return file;
}

bool TemporaryOutputFile::Commit() {
    // Returns the commit result again if asked twice. Returns false when nothing was created.
    if (!m_fileSys || !m_created || m_committed) return m_committed;
    // A failed rename leaves the temporary file, which Discard or the destructor then removes.
    if (!m_fileSys->Rename(m_temporaryPath, m_targetPath)) return false;
    m_committed = true;
    return true;
}

void TemporaryOutputFile::Discard() {
    // After a commit the temporary name has become the target, so nothing is removed.
    if (!m_fileSys || !m_created || m_committed) return;
    if (m_fileSys->FileExists(m_temporaryPath)) m_fileSys->Remove(m_temporaryPath);
    m_created = false;
}

bool TemporaryOutputFile::FinishEncoder(FormatEncoder* encoder) {
    // A null encoder, or one whose Close fails, discards the output and returns false.
    const bool complete = encoder && encoder->Close();
    if (complete && Commit()) return true;
    Discard();
    return false;
}

}  // namespace codec
