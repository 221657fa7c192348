// A batch under the limits a process may be started with: a file-size
// limit and few free file descriptors. A batch that is only read reads
// whole under them, the same as without them; a save they stop fails
// with its reason and leaves the old file; no signal ends the program.
// Each limit is set in a child process, so the test program keeps its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "batchconfig.h"
#include "batchfile.h"
#include "support/batchenv.h"

namespace fs = std::filesystem;

namespace {

// What a child process wrote, and how it ended.
struct ChildEnd {
    std::string output;
    std::string how;  // "exited 0", "killed by signal 25 (File size limit exceeded)"
};

// Runs body() in a child process and hands back the text it returns. The
// child ends without running the test program's exit code.
template <typename Body>
ChildEnd InChild(Body body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {"", "no pipe"};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        const std::string output = body();
        for (size_t at = 0; at < output.size();) {
            const ssize_t written = ::write(channel[1], output.data() + at, output.size() - at);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                ::_exit(2);
            at += size_t(written);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    ChildEnd end;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno != EINTR)
            break;
        if (got > 0)
            end.output.append(buffer, size_t(got));
    }
    ::close(channel[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        end.how = "not run";
    else if (WIFEXITED(status))
        end.how = "exited " + std::to_string(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        end.how = "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    return end;
}

void LimitFileSize(rlim_t bytes)
{
    struct rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Takes every free file descriptor of a lowered limit but `free`.
void LeaveFreeDescriptors(int free)
{
    struct rlimit limit;
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 256);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;)
        taken.push_back(fd);
    for (int i = 0; i < free && !taken.empty(); ++i) {
        ::close(taken.back());
        taken.pop_back();
    }
}

// The undefined-behaviour sanitizer checks an object's dynamic type through
// a pipe the first time it meets the type; with no descriptor to spare, it
// would take a sound object for a wrong one. The types of a configuration
// read from a stream are met here, before the descriptors are taken.
void MeetTheTypesOfAReadingFromAStream()
{
    wxLogNull quiet;
    wxMemoryInputStream stream("", 0);
    wxFileConfig config(stream, wxConvUTF8);
}

// A batch of about half a megabyte, with letters of UTF-8 and values the
// writer escapes.
BatchFileFormat LargeBatch()
{
    BatchFileFormat batch;
    for (int i = 0; i < 4000; ++i)
        batch.items.push_back({"",
                               wxString::Format(wxString::FromUTF8("-i \"/photos/\xC3\xA9t\xC3\xA9 2019/IMG_%04d.png\" "
                                                                   "-w 1200pixels -m lanczos -s \"-in 1\t-ra 2.5\""),
                                                i),
                               true});
    batch.outputFolder = wxString::FromUTF8("/out/f\xC3\xBCr Oma");
    batch.outputFormat = "png";
    return batch;
}

// All that a reading gave, in one comparable text.
std::string ReadingOf(const std::string& path)
{
    BatchFileFormat file;
    const BatchFileFormat::ReadStatus status = file.Read(wxString::FromUTF8(path));
    std::string text = "status " + std::to_string(int(status)) + (file.damagedLines ? ", damaged, " : ", ") +
                       std::to_string(file.items.size()) + " items\n";
    for (const BatchFileItem& item : file.items)
        text += item.name.utf8_string() + (item.hasCommand ? ": " + item.command.utf8_string() : " (named)") + "\n";
    text += "folder " + file.outputFolder.value_or("-").utf8_string() + ", format " +
            file.outputFormat.value_or("-").utf8_string() + "\n";
    return text;
}

// The first line of each reading, and where they part.
std::string Difference(const std::string& read, const std::string& expected)
{
    size_t at = 0;
    while (at < read.size() && at < expected.size() && read[at] == expected[at])
        ++at;
    return "read:     " + read.substr(0, read.find('\n')) + "\nexpected: " + expected.substr(0, expected.find('\n')) +
           "\nfirst difference at byte " + std::to_string(at) + ": \"" + read.substr(at, 60) + "\"";
}

class BatchLimits : public ::testing::Test {
protected:
    void SetUp() override { protest::EnsureEngine(); }
    size_t FileCount() const { return protest::EntryCount(dir.Root()); }
    protest::TempDir dir;
};

TEST_F(BatchLimits, ABatchLargerThanTheFileSizeLimitReadsWhole)
{
    const std::string path = dir.Path("large.txb");
    ASSERT_TRUE(LargeBatch().Write(path));
    constexpr rlim_t kLimit = 100 << 10;
    ASSERT_GT(fs::file_size(path), 4 * kLimit);
    const std::string expected = ReadingOf(path);
    ASSERT_EQ(expected.substr(0, expected.find('\n')), "status 0, 4000 items");

    const ChildEnd end = InChild([&] {
        LimitFileSize(kLimit);
        return ReadingOf(path);
    });
    EXPECT_EQ(end.how, "exited 0");
    EXPECT_TRUE(end.output == expected) << Difference(end.output, expected);
}

// With one descriptor free, the file in memory takes it and nothing is
// left to open it again by its name.
TEST_F(BatchLimits, ABatchReadsWithFewFreeFileDescriptors)
{
    const std::string path = dir.Path("b.txb");
    BatchFileFormat written = LargeBatch();
    written.items.resize(3);
    ASSERT_TRUE(written.Write(path));
    const std::string expected = ReadingOf(path);
    ASSERT_EQ(expected.substr(0, expected.find('\n')), "status 0, 3 items");

    for (int free : {1, 2}) {
        const ChildEnd end = InChild([&] {
            MeetTheTypesOfAReadingFromAStream();
            LeaveFreeDescriptors(free);
            return ReadingOf(path);
        });
        EXPECT_EQ(end.how, "exited 0") << free << " free";
        EXPECT_TRUE(end.output == expected) << free << " free\n" << Difference(end.output, expected);
    }
}

TEST_F(BatchLimits, ASaveLargerThanTheFileSizeLimitFailsAndKeepsTheOldFile)
{
    const std::string path = dir.Path("b.txb");
    const std::string old = "Version=1.1\n[Items/Item0]\nCmd=-i \"/old.jpg\"\n";
    protest::WriteFile(path, old);

    const ChildEnd end = InChild([&] {
        LimitFileSize(100 << 10);
        protest::LogCapture log;
        const bool saved = LargeBatch().Write(path);
        return std::string(saved ? "saved" : "not saved") + (log.Contains("Saving batch failed.") ? ", told" : "");
    });
    EXPECT_EQ(end.how, "exited 0");
    EXPECT_EQ(end.output, "not saved, told");
    EXPECT_TRUE(protest::ReadFile(path) == old);
    EXPECT_EQ(FileCount(), 1u) << "no temporary file is left";
}

// Whatever the process does with the signal of a write past the file-size
// limit, the write fails with its error, and the signal that write raised
// is neither delivered nor left pending.
int g_handled = 0;

void CountSignal(int) { ++g_handled; }

TEST_F(BatchLimits, AWritePastTheFileSizeLimitFailsWithItsErrorWhateverTheSignalsDisposition)
{
    const struct {
        const char* what;
        void (*disposition)(int);
        bool blocked;  // by the caller already
    } cases[] = {
        {"by default", SIG_DFL, false},
        {"ignored", SIG_IGN, false},
        {"handled", CountSignal, false},
        {"blocked", SIG_DFL, true},
        {"handled and blocked", CountSignal, true},
    };
    const std::string path = dir.Path("written");
    const std::string bytes(256 << 10, 'x');
    for (const auto& c : cases) {
        const ChildEnd end = InChild([&] {
            LimitFileSize(64 << 10);
            std::signal(SIGXFSZ, c.disposition);
            sigset_t xfsz, before, after, pending;
            sigemptyset(&xfsz);
            sigaddset(&xfsz, SIGXFSZ);
            if (c.blocked)
                ::sigprocmask(SIG_BLOCK, &xfsz, nullptr);
            ::sigprocmask(SIG_BLOCK, nullptr, &before);
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const bool written = WriteAll(fd, bytes.data(), bytes.size());
            const int error = errno;
            ::close(fd);
            ::sigprocmask(SIG_BLOCK, nullptr, &after);
            ::sigpending(&pending);
            std::string outcome = written ? "written" : std::string("failed: ") + std::strerror(error);
            if (g_handled > 0)
                outcome += ", handled";
            if (sigismember(&before, SIGXFSZ) != sigismember(&after, SIGXFSZ))
                outcome += ", the mask changed";
            if (sigismember(&pending, SIGXFSZ))
                outcome += ", pending";
            return outcome;
        });
        EXPECT_EQ(end.how, "exited 0") << c.what;
        EXPECT_EQ(end.output, "failed: " + std::string(std::strerror(EFBIG))) << c.what;
    }
}

}  // namespace
