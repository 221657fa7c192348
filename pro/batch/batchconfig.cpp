#include "batchconfig.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <cwchar>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include <wx/fileconf.h>
#include <wx/log.h>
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

// UTF-8 that refuses, and remembers refusing, what the reader would not
// take back: a value past U+10FFFF. A lone surrogate is written as its
// three bytes, as the toolkit writes a file name's encoded surrogate back.
// The configuration writer drops a line it cannot convert without a word;
// this tells.
class StrictUtf8Output : public wxMBConvStrictUTF8 {
public:
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override
    {
        static_assert(sizeof(wchar_t) == 4, "a wide character holds a whole code point");
        const size_t count = srcLen == wxNO_LEN ? std::wcslen(src) + 1 : srcLen;
        const bool encodable = std::all_of(src, src + count, [](wchar_t c) {
            const auto value = static_cast<uint32_t>(c);
            return value <= 0x10FFFF;
        });
        const size_t length = encodable ? wxMBConvStrictUTF8::FromWChar(dst, dstLen, src, srcLen) : wxCONV_FAILED;
        refused = refused || length == wxCONV_FAILED;
        return length;
    }
    wxMBConv* Clone() const override { return new StrictUtf8Output; }

    mutable bool refused = false;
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

// What is logged while one lives is held back, to be passed on or dropped.
class HeldLog : public wxLog {
public:
    HeldLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~HeldLog() override { Restore(); }

    void PassOn()
    {
        Restore();
        wxLog* const target = m_records.empty() ? nullptr : wxLog::GetActiveTarget();
        for (const Record& record : m_records)
            if (target)
                target->LogRecord(record.level, record.message, record.info);
        m_records.clear();
    }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override
    {
        m_records.push_back({level, message, info});
    }

private:
    struct Record {
        wxLogLevel level;
        wxString message;
        wxLogRecordInfo info;
    };

    void Restore()
    {
        if (m_restored)
            return;
        wxLog::SetActiveTarget(m_previous);
        m_restored = true;
    }

    wxLog* m_previous;
    bool m_restored = false;
    std::vector<Record> m_records;
};

// The configuration read whole from a file in memory; null when that could
// not be done. Whether it was done is told by the result, not by the
// reader's words: the reader takes its file whole or not at all, and a file
// it could not open or read (no descriptor left to open it by its name, no
// /proc) leaves the configuration empty. A text that makes an empty
// configuration makes it by any route, so reading such a text again costs
// only time. What the reader logged on the way is passed on only from the
// route taken: a file it failed to open is no damaged line.
std::unique_ptr<wxFileConfig> ConfigInMemoryFile(const std::string& utf8)
{
    const int fd = MemoryFileOf(utf8);
    if (fd < 0)
        return nullptr;
    HeldLog held;
    auto config = std::make_unique<wxFileConfig>(wxString(), wxString(), wxString::Format("/proc/self/fd/%d", fd),
                                                 wxString(), wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_RELATIVE_PATH,
                                                 wxConvUTF8);
    ::close(fd);
    // The text is read, never written back.
    config->DisableAutoSave();
    if (config->GetNumberOfEntries() == 0 && config->GetNumberOfGroups() == 0)
        return nullptr;
    held.PassOn();
    return config;
}

// A write past the process's file-size limit raises SIGXFSZ, which ends the
// process unless the process handles or ignores it. While one lives, the
// signal is blocked in the calling thread, and one that became pending
// meanwhile (the kernel sends it to the thread that wrote) is taken before
// the thread's mask is restored: the write fails with EFBIG like any other
// error, whatever the process does with the signal. One that was pending
// before is left for whoever it was meant for.
class FileSizeSignalHeld {
public:
    FileSizeSignalHeld()
    {
        sigemptyset(&m_signal);
        sigaddset(&m_signal, SIGXFSZ);
        ::pthread_sigmask(SIG_BLOCK, &m_signal, &m_previousMask);
        m_pendingBefore = IsPending();
    }
    ~FileSizeSignalHeld()
    {
        const int error = errno;
        if (!m_pendingBefore && IsPending()) {
            const timespec now{};
            while (::sigtimedwait(&m_signal, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
        errno = error;
    }
    FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
    FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

private:
    static bool IsPending()
    {
        sigset_t pending;
        return ::sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1;
    }

    sigset_t m_signal;
    sigset_t m_previousMask;
    bool m_pendingBefore = false;
};

}  // namespace

bool WriteAll(int fd, const char* data, size_t size)
{
    const FileSizeSignalHeld held;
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
// size; it opens the file by name only. Where that fails, the same text is
// read from a stream: the same reading, only slower where a reallocation
// copies.
std::unique_ptr<wxFileConfig> ParsedConfig(const std::string& utf8)
{
    if (auto config = ConfigInMemoryFile(utf8))
        return config;
    wxMemoryInputStream stream(utf8.data(), utf8.size());
    return std::make_unique<wxFileConfig>(stream, wxConvUTF8);
}

bool SavedText(wxFileConfig& config, std::string& utf8)
{
    utf8.clear();
    StringOutput stream(utf8);
    StrictUtf8Output conversion;
    return config.Save(stream, conversion) && !conversion.refused;
}
