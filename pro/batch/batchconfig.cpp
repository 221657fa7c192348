#include "batchconfig.h"

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

#include <wx/fileconf.h>
#include <wx/mstream.h>

namespace {

class StringOutput : public wxOutputStream {
public:
    explicit StringOutput(std::string& text) : m_text(text) {}

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        m_text.append(static_cast<const char*>(buffer), size);
        return size;
    }

private:
    std::string& m_text;
};

// An unnamed file in memory holding the text; -1 when none can be made.
int MemoryFileOf(const std::string& utf8)
{
    const int fd = ::memfd_create("batch", MFD_CLOEXEC);
    if (fd >= 0 && !WriteAll(fd, utf8.data(), utf8.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The configuration reader takes a file whole, in one buffer of the file's
// size; it opens the file by name only.
std::unique_ptr<wxFileConfig> ParsedConfig(const std::string& utf8)
{
    const int fd = MemoryFileOf(utf8);
    const wxString path = wxString::Format("/proc/self/fd/%d", fd);
    if (fd < 0 || ::access(path.fn_str(), R_OK) != 0) {
        if (fd >= 0)
            ::close(fd);
        // Without /proc: the same reading, only slower
        // where a reallocation copies.
        wxMemoryInputStream stream(utf8.data(), utf8.size());
        return std::make_unique<wxFileConfig>(stream, wxConvUTF8);
    }
    auto config = std::make_unique<wxFileConfig>(wxString(), wxString(), path, wxString(),
                                                 wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_RELATIVE_PATH, wxConvUTF8);
    ::close(fd);
    // The text is read, never written back.
    config->DisableAutoSave();
    return config;
}

bool SavedText(wxFileConfig& config, std::string& utf8)
{
    utf8.clear();
    StringOutput stream(utf8);
    return config.Save(stream, wxConvUTF8);
}
