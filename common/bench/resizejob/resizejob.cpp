// Runs one job command line end to end, as a saved batch job runs: decode,
// resample, encode, through the engine's save run. For timing whole jobs
// from a shell beside other programs (common/bench/compare_peers.sh).
//
//   tarvex_resizejob [--quality Q] [--threads N] -- <job command line>
//
// --quality sets the JPEG quality (default 95), --threads the save thread
// preference (0 = one per core, the default). Prints the run's wall time
// in seconds on standard output; exit status 0 when the file was written,
// 3 when it was skipped because it exists.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <wx/filename.h>
#include <wx/init.h>

#include "basalt/appservices.h"
#include "common/enginestartup.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/interfaceservices.h"
#include "common/resizesavebase.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/jpegcodec.h"
#include "imagecodec/savesettings.h"

namespace {

class BenchServices : public basalt::AppServices {
public:
    int GetProductId() const override { return 13; }
    wxString GetProductSettingsName() const override { return "Tarvex Resize Job"; }
};

// Settings stay in a private folder, never the user's.
bool UsePrivateSettings()
{
    char folder[] = "/tmp/tarvex-resizejob-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    setenv("HOME", folder, 1);
    setenv("XDG_CONFIG_HOME", folder, 1);
    return true;
}

int Usage()
{
    std::fprintf(stderr, "usage: tarvex_resizejob [--quality Q] [--threads N] -- <job command line>\n");
    return 2;
}

// Quotes one argument for the job parser (which splits like a shell).
std::string Quoted(const char* arg)
{
    std::string out = "\"";
    for (const char* p = arg; *p; ++p) {
        if (*p == '"' || *p == '\\')
            out += '\\';
        out += *p;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv)
{
    int quality = 95;
    int threads = 0;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (i + 1 >= argc)
            return Usage();
        if (std::strcmp(argv[i], "--quality") == 0)
            quality = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--threads") == 0)
            threads = std::atoi(argv[++i]);
        else
            return Usage();
    }
    if (i + 1 >= argc)
        return Usage();
    std::string commandLine;
    for (++i; i < argc; ++i)
        commandLine += Quoted(argv[i]) + " ";

    if (!UsePrivateSettings())
        return 1;
    wxInitializer initializer;
    BenchServices services;
    basalt::SetAppServices(&services);
    // The engine as the application starts it: codecs, the network's
    // partitioner and its device.
    InitializeEngine();
    codec::SetJpegQuality(quality);
    CreateResizeMethods(nullptr);
    ProcessingPreferences preferences = GetProcessingPreferences();
    preferences.saveThreads = threads;
    SetProcessingPreferences(preferences);

    auto* job = new ResampleJobMain;
    job->SetCommandProcessor(job->OnCreateCommandProcessor());
    const int parsed = job->ParseCommandLine(wxString::FromUTF8(commandLine), wxPATH_NATIVE);
    if (parsed != 0 || !job->ReloadHeader()) {
        std::fprintf(stderr, "tarvex_resizejob: cannot use the job (%d)\n", parsed);
        return 2;
    }
    const auto t0 = std::chrono::steady_clock::now();
    bool ok = false;
    bool skipped = false;
    {
        ResizeSaveBase run;
        run.Start(job, true);
        run.Wait();
        ok = run.GetResult();
        skipped = run.WasSkipped();
        if (ok && !run.GetSourceDamage().empty())
            std::fprintf(stderr, "tarvex_resizejob: written from a damaged source (%s)\n",
                         run.GetSourceDamage().c_str());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.3f\n", seconds);
    if (skipped) {
        std::fprintf(stderr, "tarvex_resizejob: skipped, the file exists\n");
        return 3;
    }
    if (!ok)
        std::fprintf(stderr, "tarvex_resizejob: the run failed\n");
    return ok ? 0 : 1;
}
