// Reads of one file made slow, for the program tests whose state lasts only
// while the program reads that file (a photo still opening, its progress
// up). Preloaded into the program, it reads the file named by SLOWREAD_FILE
// as a slow disk would: never faster than one whole pass in
// SLOWREAD_SECONDS. On a fast idle machine a pass takes that long; on a
// slow busy one, whose own work already takes longer, it takes hardly
// longer than it would without. Every other file reads as usual.
//
// Built without the sanitizers: it runs inside their read interceptors,
// after their runtime in the preload list.
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

struct SlowFile {
    bool named = false;
    dev_t device = 0;
    ino_t inode = 0;
    double secondsPerByte = 0.0;
};

const SlowFile& Slow()
{
    static const SlowFile file = [] {
        SlowFile f;
        const char* path = std::getenv("SLOWREAD_FILE");
        const char* seconds = std::getenv("SLOWREAD_SECONDS");
        struct stat st {};
        if (!path || !seconds || stat(path, &st) != 0 || st.st_size <= 0)
            return f;
        const double total = std::strtod(seconds, nullptr);
        if (!(total > 0.0) || total > 600.0)
            return f;
        f.named = true;
        f.device = st.st_dev;
        f.inode = st.st_ino;
        f.secondsPerByte = total / double(st.st_size);
        return f;
    }();
    return file;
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

// Shorter waits than this cost more in wake-ups than they wait: the reads
// run ahead of their pace by up to this much before they sleep.
constexpr double kLeastWait = 0.01;

// After got bytes were read from fd: the time when the bytes read so far
// may have come at the file's pace moves on; a reader slower than the pace
// banks no time for later reads.
void Pace(int fd, ssize_t got)
{
    const SlowFile& slow = Slow();
    if (got <= 0 || !slow.named)
        return;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_dev != slow.device || st.st_ino != slow.inode)
        return;
    thread_local double due = 0.0;
    const double now = Now();
    due = (due > now ? due : now) + double(got) * slow.secondsPerByte;
    if (due - now < kLeastWait)
        return;
    const int saved = errno;
    SleepUntil(due);
    errno = saved;
}

template <class F>
F Next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t count)
{
    static const auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
    const ssize_t got = next(fd, buffer, count);
    Pace(fd, got);
    return got;
}

// Callers built with 64-bit file offsets call pread64, the others pread:
// both names are given, whichever the headers here make of "pread".
ssize_t PreadOfThisBuild(int fd, void* buffer, size_t count, off_t offset) __asm__("pread");
ssize_t PreadOfThisBuild(int fd, void* buffer, size_t count, off_t offset)
{
    static const auto next = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    const ssize_t got = next(fd, buffer, count, offset);
    Pace(fd, got);
    return got;
}

ssize_t Pread64OfThisBuild(int fd, void* buffer, size_t count, off64_t offset) __asm__("pread64");
ssize_t Pread64OfThisBuild(int fd, void* buffer, size_t count, off64_t offset)
{
    static const auto next = Next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    const ssize_t got = next(fd, buffer, count, offset);
    Pace(fd, got);
    return got;
}

ssize_t readv(int fd, const iovec* parts, int count)
{
    static const auto next = Next<ssize_t (*)(int, const iovec*, int)>("readv");
    const ssize_t got = next(fd, parts, count);
    Pace(fd, got);
    return got;
}

} // extern "C"
