// A slow disk under the program, for the program tests whose state lasts
// only while the program reads or writes (a photo still opening, its
// progress up, a save or a batch under way). Preloaded into the program, it
// paces two kinds of transfer, each named by the environment:
// - reads of the file SLOWIO_READ_FILE: never faster than one whole pass
//   over the file in SLOWIO_READ_SECONDS, once SLOWIO_READ_FREE_PASSES
//   whole passes (0 when unset) have been read at the disk's own pace;
// - writes to files in the folder SLOWIO_WRITE_FOLDER: never faster than
//   SLOWIO_WRITE_BYTES_PER_SECOND.
// On a fast idle machine the work then takes the paced time; on a slow busy
// one, whose own work already takes longer, hardly longer than without.
// Every other file reads and writes as usual.
//
// Built without the sanitizers: it runs inside their interceptors, after
// their runtime in the preload list.
#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

struct Slow {
    // Reads: the file, and the time one of its bytes takes at the least.
    bool reads = false;
    dev_t device = 0;
    ino_t inode = 0;
    double readSecondsPerByte = 0.0;
    // Bytes of the file read before the pace starts.
    double freeBytes = 0.0;
    // Writes: the folder ("/"-terminated), and the time one byte takes.
    std::string folder;
    double writeSecondsPerByte = 0.0;
};

// A positive number of at most limit from the environment; 0 otherwise.
double Setting(const char* name, double limit)
{
    const char* text = std::getenv(name);
    const double value = text ? std::strtod(text, nullptr) : 0.0;
    return value > 0.0 && value <= limit ? value : 0.0;
}

const Slow& Settings()
{
    static const Slow slow = [] {
        Slow s;
        struct stat st {};
        const char* file = std::getenv("SLOWIO_READ_FILE");
        const double seconds = Setting("SLOWIO_READ_SECONDS", 600.0);
        if (file && seconds > 0.0 && stat(file, &st) == 0 && st.st_size > 0) {
            s.reads = true;
            s.device = st.st_dev;
            s.inode = st.st_ino;
            s.readSecondsPerByte = seconds / double(st.st_size);
            s.freeBytes = Setting("SLOWIO_READ_FREE_PASSES", 100.0) * double(st.st_size);
        }
        const char* folder = std::getenv("SLOWIO_WRITE_FOLDER");
        const double rate = Setting("SLOWIO_WRITE_BYTES_PER_SECOND", 1e12);
        if (folder && *folder == '/' && rate > 0.0) {
            s.folder = folder;
            if (s.folder.back() != '/')
                s.folder += '/';
            s.writeSecondsPerByte = 1.0 / rate;
        }
        return s;
    }();
    return slow;
}

bool IsTheSlowFile(int fd)
{
    const Slow& slow = Settings();
    struct stat st {};
    return slow.reads && fstat(fd, &st) == 0 && st.st_dev == slow.device && st.st_ino == slow.inode;
}

// A regular file directly in the slow folder.
bool IsInTheSlowFolder(int fd)
{
    const Slow& slow = Settings();
    struct stat st {};
    if (slow.folder.empty() || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    char link[64];
    char path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    return std::strncmp(path, slow.folder.c_str(), slow.folder.size()) == 0 &&
           !std::strchr(path + slow.folder.size(), '/');
}

double Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void SleepUntil(double when)
{
    const timespec until{time_t(when), long((when - double(time_t(when))) * 1e9)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// Shorter waits than this cost more in wake-ups than they wait: transfers
// run ahead of their pace by up to this much before they sleep.
constexpr double kLeastWait = 0.01;

// After bytes were moved: the time when the bytes moved so far may have
// come at the pace moves on; a transfer slower than the pace banks no time
// for later ones.
void Pace(double& due, ssize_t bytes, double secondsPerByte)
{
    const double now = Now();
    due = (due > now ? due : now) + double(bytes) * secondsPerByte;
    if (due - now < kLeastWait)
        return;
    const int saved = errno;
    SleepUntil(due);
    errno = saved;
}

// The free passes are counted over every thread: a program may read the
// file once on one thread and again on another.
bool PastTheFreePasses(ssize_t got)
{
    static std::atomic<double> read{0.0};
    double before = read.load();
    while (!read.compare_exchange_weak(before, before + double(got))) {
    }
    return before + double(got) > Settings().freeBytes;
}

ssize_t Read(int fd, ssize_t got)
{
    thread_local double due = 0.0;
    if (got > 0 && IsTheSlowFile(fd) && PastTheFreePasses(got))
        Pace(due, got, Settings().readSecondsPerByte);
    return got;
}

ssize_t Written(int fd, ssize_t put)
{
    thread_local double due = 0.0;
    if (put > 0 && IsInTheSlowFolder(fd))
        Pace(due, put, Settings().writeSecondsPerByte);
    return put;
}

template <class F>
F Next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

// Callers built with 64-bit file offsets call pread64 and pwrite64, the
// others pread and pwrite: every name is given, whichever the headers here
// make of the short ones.
extern "C" {

ssize_t read(int fd, void* buffer, size_t count)
{
    static const auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
    return Read(fd, next(fd, buffer, count));
}

ssize_t readv(int fd, const iovec* parts, int count)
{
    static const auto next = Next<ssize_t (*)(int, const iovec*, int)>("readv");
    return Read(fd, next(fd, parts, count));
}

ssize_t PreadOfThisBuild(int fd, void* buffer, size_t count, off_t offset) __asm__("pread");
ssize_t PreadOfThisBuild(int fd, void* buffer, size_t count, off_t offset)
{
    static const auto next = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return Read(fd, next(fd, buffer, count, offset));
}

ssize_t Pread64OfThisBuild(int fd, void* buffer, size_t count, off64_t offset) __asm__("pread64");
ssize_t Pread64OfThisBuild(int fd, void* buffer, size_t count, off64_t offset)
{
    static const auto next = Next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    return Read(fd, next(fd, buffer, count, offset));
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    return Written(fd, next(fd, buffer, count));
}

ssize_t writev(int fd, const iovec* parts, int count)
{
    static const auto next = Next<ssize_t (*)(int, const iovec*, int)>("writev");
    return Written(fd, next(fd, parts, count));
}

ssize_t PwriteOfThisBuild(int fd, const void* buffer, size_t count, off_t offset) __asm__("pwrite");
ssize_t PwriteOfThisBuild(int fd, const void* buffer, size_t count, off_t offset)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return Written(fd, next(fd, buffer, count, offset));
}

ssize_t Pwrite64OfThisBuild(int fd, const void* buffer, size_t count, off64_t offset) __asm__("pwrite64");
ssize_t Pwrite64OfThisBuild(int fd, const void* buffer, size_t count, off64_t offset)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return Written(fd, next(fd, buffer, count, offset));
}

} // extern "C"
