// Whole resize runs from a JPEG file to a JPEG file - decode, resample,
// encode - as the save dialog starts them: every method at 2x and 4x of a
// camera photo, and one output of about 100 megapixels from a 13-megapixel
// phone photo, which must stay under 1 GB of memory. Given a 1280 x 800 JPEG
// in TARVEX_BENCH_PHOTO_1280 (scripts/bench-lattix.sh makes one and runs
// ImageMagick beside), the Lattix methods enlarge it 4x as well.
//
// Each case runs in a fresh process of this program (started with the case
// in its environment), so that the process's peak resident set is the
// run's own. Reported per case: wall time of the run, output megapixels per
// second, CPU time of all threads (the machine may be shared), and the peak
// and starting resident set in MB.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/filename.h>
#include <wx/init.h>

#include "basalt/appservices.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/resizesavebase.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/filecodecs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* const kChildVariable = "TARVEX_RESIZE_BENCH_CASE";
const char* const kCameraPhoto = "/usr/libexec/installed-tests/gdk-pixbuf/bug143608-comment.jpg";  // 640 x 428
const char* const kPhonePhoto = "/usr/libexec/installed-tests/gdk-pixbuf/issue70.jpg";            // 3120 x 4208
const char* const kPhoto1280Variable = "TARVEX_BENCH_PHOTO_1280";
constexpr double kMemoryLimitMb = 1024.0;

const char* const kMethods[] = {"lattixmax", "lattixxl", "lattix",  "lanczos", "bicubic", "bspline",
                                "catmullrom", "mitchell", "bell",    "hermite", "bilinear", "nn"};

struct Case {
    std::string method;
    std::string source;
    int width = 0;
    int height = 0;
};

// What a child reports back through its pipe.
struct Figures {
    int ok = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long startKb = 0;
};

// ---------------------------------------------------------------- child

class BenchServices : public basalt::AppServices {
public:
    int GetProductId() const override { return 13; }
    wxString GetProductSettingsName() const override { return "Tarvex Resize Bench"; }
};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int MethodIndex(const std::string& key)
{
    for (int i = 0; i < Filter::GetMethodCount(); ++i)
        if (Filter::GetMethod(i)->GetKey() == key)
            return i;
    return -1;
}

// One run in this (fresh) process; settings go to a private folder.
Figures RunCaseHere(const Case& c)
{
    Figures figures;
    char folder[] = "/tmp/tarvex-resize-bench-XXXXXX";
    if (!mkdtemp(folder))
        return figures;
    setenv("HOME", folder, 1);
    setenv("XDG_CONFIG_HOME", folder, 1);
    wxInitialize();
    BenchServices services;
    basalt::SetAppServices(&services);
    codec::RegisterFileCodecs();
    CreateResizeMethods(nullptr);

    auto* job = new ResampleJobMain;
    job->SetCommandProcessor(job->OnCreateCommandProcessor());
    const int method = MethodIndex(c.method);
    if (method >= 0 && job->LoadImage(wxString::FromUTF8(c.source), "")) {
        job->SetMethodByIndex(method);
        job->SetWidth(SU_PIXELS, c.width);
        job->SetHeight(SU_PIXELS, c.height);
        job->SetOutputFormat("jpg");
        job->SetOutputFileName(wxFileName(wxString::FromUTF8(folder), "out.jpg"));
        job->SetFileExistsAction(2);

        rusage start{};
        getrusage(RUSAGE_SELF, &start);
        figures.startKb = start.ru_maxrss;
        const double cpu0 = CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        {
            ResizeSaveBase run;
            run.Start(job, true);
            run.Wait();
            figures.ok = run.GetResult() ? 1 : 0;
        }
        figures.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        figures.cpuSeconds = CpuSeconds() - cpu0;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return figures;
}

Case ParseCase(const std::string& text)
{
    Case c;
    std::istringstream in(text);
    std::getline(in, c.method, ';');
    std::getline(in, c.source, ';');
    std::string number;
    std::getline(in, number, ';');
    c.width = std::atoi(number.c_str());
    std::getline(in, number, ';');
    c.height = std::atoi(number.c_str());
    return c;
}

void ChildBenchmark(benchmark::State& state)
{
    const char* text = std::getenv(kChildVariable);
    const std::string spec = text ? text : "";
    const size_t fdEnd = spec.find(';');
    const int fd = std::atoi(spec.substr(0, fdEnd).c_str());
    const Case c = ParseCase(fdEnd == std::string::npos ? "" : spec.substr(fdEnd + 1));
    for (auto _ : state) {
        const Figures figures = RunCaseHere(c);
        if (write(fd, &figures, sizeof figures) != ssize_t(sizeof figures))
            state.SkipWithError("cannot report to the parent");
    }
    close(fd);
}

// ---------------------------------------------------------------- parent

// Runs the case in a new process of this program; false when it could not
// be started or did not report.
bool RunCaseInChild(const Case& c, Figures& figures, rusage& usage)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind(kChildVariable, 0) != 0)
            env.emplace_back(*e);
    env.push_back(std::string(kChildVariable) + "=" + std::to_string(fds[1]) + ";" + c.method + ";" + c.source + ";" +
                  std::to_string(c.width) + ";" + std::to_string(c.height));
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", filter = "--benchmark_filter=^ResizeRunChild/";
    char* argv[] = {self.data(), filter.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's own benchmark report is not wanted; its figures come
    // through the pipe.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    bool reported = false;
    if (spawned == 0) {
        reported = read(fds[0], &figures, sizeof figures) == ssize_t(sizeof figures);
        int status = 0;
        while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        reported = reported && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    close(fds[0]);
    return reported;
}

void ParentBenchmark(benchmark::State& state, const Case& c)
{
    if (!fs::exists(c.source)) {
        state.SkipWithError((c.source + " is missing (scripts/install-deps.sh installs it)").c_str());
        return;
    }
    for (auto _ : state) {
        Figures figures;
        rusage usage{};
        if (!RunCaseInChild(c, figures, usage) || !figures.ok) {
            state.SkipWithError("the run failed");
            return;
        }
        state.SetIterationTime(figures.wallSeconds);
        const double megapixels = double(c.width) * c.height / 1e6;
        const double peakMb = double(usage.ru_maxrss) / 1024.0;
        state.counters["out_MP"] = megapixels;
        state.counters["MP_per_s"] = megapixels / figures.wallSeconds;
        state.counters["cpu_s"] = figures.cpuSeconds;
        state.counters["peak_MB"] = peakMb;
        state.counters["start_MB"] = double(figures.startKb) / 1024.0;
        if (megapixels >= 99.0) {
            state.counters["under_1GB"] = peakMb < kMemoryLimitMb ? 1 : 0;
            std::fprintf(stderr, "%s: %.1f MP output, peak memory %.0f MB (%s 1 GB)\n", c.method.c_str(), megapixels,
                         peakMb, peakMb < kMemoryLimitMb ? "under" : "OVER");
        }
    }
}

void Add(const std::string& name, const Case& c)
{
    benchmark::RegisterBenchmark(name.c_str(), [c](benchmark::State& state) { ParentBenchmark(state, c); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

bool Register()
{
    if (std::getenv(kChildVariable)) {
        benchmark::RegisterBenchmark("ResizeRunChild", ChildBenchmark)->Iterations(1);
        return true;
    }
    for (const char* method : kMethods)
        for (int scale : {2, 4})
            Add(std::string("ResizeRun/") + method + "/JpegToJpeg_" + std::to_string(scale) + "x",
                {method, kCameraPhoto, 640 * scale, 428 * scale});
    // 3120 x 4208 enlarged 2.77 times, held line by line on the way out.
    for (const char* method : {"lanczos", "lattix", "lattixxl", "lattixmax"})
        Add(std::string("ResizeRun/") + method + "/JpegToJpeg_100MP", {method, kPhonePhoto, 8640, 11648});
    if (const char* photo = std::getenv(kPhoto1280Variable))
        for (const char* method : {"lattixmax", "lattixxl", "lattix"})
            Add(std::string("ResizeRun/") + method + "/Photo1280x800_4x", {method, photo, 5120, 3200});
    return true;
}

[[maybe_unused]] const bool g_registered = Register();

}  // namespace
