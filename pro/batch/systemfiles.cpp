/*
 * Passes batch paths to POSIX calls as the bytes from basalt::SystemPath. Reads check the open
 * descriptor itself, so a file swapped after the check is not read. Writes go through a temporary
 * file in the target's folder and a rename.
 */
#include "systemfiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/log.h>

#include "basalt/systempath.h"
#include "basalt/translate.h"
#include "batchconfig.h"

namespace {

// A path the system gave, as a message shows it.
wxString Shown(const std::string& systemPath)
{
    return basalt::DisplayPath(basalt::PathFromSystem(systemPath.data(), systemPath.size()));
}

// The mode the new file gets: the old file's, else the usual one for new files.
mode_t TargetMode(const std::string& target)
{
    // A folder or other non-regular file under the name gives no mode to copy, so the usual one is
    // used.
    struct stat info;
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return info.st_mode & 07777;
    // The mask can only be read by setting it, so it is set back at once; with mask 022 the result
    // is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Loops because read may return fewer bytes than asked. A return of 0 before size bytes have
// arrived means the file ended early, and the read fails.
bool ReadAll(int fd, char* data, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

bool IsRegularFile(const wxString& path)
{
    const std::string system = basalt::SystemPath(path);
    struct stat info;
    return !system.empty() && ::stat(system.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool ReadRegularFile(const wxString& path, size_t maxBytes, std::string& bytes)
{
    const std::string system = basalt::SystemPath(path);
    if (system.empty())
        return false;
    // Not blocking: a pipe under the name is refused, not waited for.
    const int fd = ::open(system.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    // The checks use the opened descriptor, so the file measured is the one read. A size of 0
    // reads nothing and succeeds.
    bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
                static_cast<unsigned long long>(info.st_size) <= maxBytes;
    if (read) {
        bytes.resize(static_cast<size_t>(info.st_size));
        read = ReadAll(fd, bytes.data(), bytes.size());
    }
    ::close(fd);
    return read;
}

bool ReplaceFileWith(const wxString& path, const std::string& bytes)
{
    const std::string target = basalt::SystemPath(path);
    if (target.empty()) {
        wxLogError(basalt::Translate("Unable to create the file '%s'."), basalt::DisplayPath(path));
        return false;
    }
    // Made of the target's own bytes, so that it lies in the target's
    // folder whatever that folder's name.
    std::string temporary = target.substr(0, target.rfind('/') + 1) + "txbXXXXXX";
    // mkstemp replaces the XXXXXX in place and creates the file exclusively, so an existing file
    // is never opened by mistake.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        wxLogError(basalt::Translate("Unable to create the file '%s'."), Shown(temporary));
        return false;
    }
    // The mode is set before the rename, and fsync runs before close, so the renamed file has its
    // final mode and bytes on disk.
    const bool written =
        WriteAll(fd, bytes.data(), bytes.size()) && ::fchmod(fd, TargetMode(target)) == 0 && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        return false;
    }
    // On failure the temporary file is removed and the target is left untouched.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        wxLogError(basalt::Translate("Unable to rename '%s' to '%s'."), Shown(temporary), Shown(target));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
