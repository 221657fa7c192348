// Preview timings on a 24-megapixel photo: from a change of the job to the
// first presented preview rows and to the complete preview at 100 % for
// Lanczos, Lattix XL and Lattix Max, and the time to draw one screen of the
// scaled view while scrolling. Needs a display (run under xvfb-run).
//
// The photo: a Debian wallpaper (package mate-backgrounds, "GreenMeadow")
// enlarged to 6000 x 4000 with ImageMagick, or the file given as argument.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include "basalt/appservices.h"
#include "basalt/thread.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/jobcommandline.h"
#include "guicontrols/imagetodc.h"
#include "guicontrols/imgnav.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/filecodecs.h"
#include "imagecodec/memcodec.h"
#include "panels/previewresizer.h"
#include "panels/txnavsourceimage.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from a to b, with fractions.
double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

class BenchServices : public basalt::AppServices {
public:
    int GetProductId() const override { return 13; }
    wxString GetProductSettingsName() const override { return "Tarvex Bench"; }
};

// The application navigator's render path without its windows.
class BenchNavigator : public IxaImageNavigator {
public:
    FilterDoc* job = nullptr;
    Clock::time_point renderStart, firstRows, complete;
    bool sawRows = false, finished = false;

    ~BenchNavigator() override { StopRendering(); }
    // Reads the same steady clock as the timings, so the navigator's intervals line up with them.
    uint32_t GetTimeMs() override
    {
        return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
    }
    void Sleep(int ms) override { basalt::IxaThread::Sleep(uint32_t(std::max(ms, 0))); }
    // The render start is taken here, so the "render start" columns leave out the work done before
    // the thread exists. Each thread gets its own resizer, and DeleteRenderThread destroys it.
    basalt::IxaThread* CreateRenderThread() override
    {
        renderStart = Clock::now();
        m_resizer = new PreviewResizer(this, nullptr);
        auto* thread = new NavigatorRenderThread(this, false);
        thread->Start(3);
        return thread;
    }
    bool IsRenderThreadRunning(basalt::IxaThread* thread) override { return thread && thread->IsRunning(); }
    void DeleteRenderThread(basalt::IxaThread* thread) override
    {
        // The thread is deleted first, so no RenderRegion call can still reach the resizer that is
        // destroyed next.
        basalt::DeleteThread(thread);
        if (m_resizer)
            m_resizer->Destroy();
        m_resizer = nullptr;
    }
    void RenderRegion(qvNavSourceImage&, basalt::IxaImage& target, basalt::Point origin) override
    {
        m_resizer->RenderRegion(job, target, origin);
    }
    // Keeps the time of the first call with rows and the time of the kNavAllRows call. If
    // completion comes with no rows before it, both times are set to that moment. The base class
    // still handles every call.
    void PresentRenderedRows(int rows) override
    {
        if (rows > 0 && !sawRows) {
            sawRows = true;
            firstRows = Clock::now();
        }
        if (rows == kNavAllRows) {
            finished = true;
            complete = Clock::now();
            if (!sawRows) {
                sawRows = true;
                firstRows = complete;
            }
        }
        IxaImageNavigator::PresentRenderedRows(rows);
    }

private:
    PreviewResizer* m_resizer = nullptr;
};

// Handles pending and queued events for at least ms milliseconds, waiting 2 ms between rounds.
// Because the check comes at the end, there is always one round, even for 0.
void Pump(int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    do {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        basalt::IxaThread::Sleep(2);
    } while (Clock::now() < end);
}

// A file already at the path is reused, so the photo is made only once across runs. Otherwise
// ImageMagick's convert makes it, with "!" forcing the exact size. It succeeds only if convert
// exits with 0 and the file is there.
bool MakePhoto(const std::string& path)
{
    if (std::filesystem::exists(path))
        return true;
    const char* source = "/usr/share/backgrounds/mate/nature/GreenMeadow.jpg";
    const char* argv[] = {"/usr/bin/convert", source, "-resize", "6000x4000!", "-quality", "92", path.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(path);
}

// Null when the image does not load. Width and height are given in pixels.
FilterDoc* NewJob(const std::string& path, const char* method, int width, int height)
{
    auto* job = new ResampleJobMain;
    if (!job->LoadImage(wxString::FromUTF8(path), "")) {
        delete job;
        return nullptr;
    }
    job->SetMethodByIndex(FindMethodIndexByName(method));
    job->SetWidth(SU_PIXELS, width);
    job->SetHeight(SU_PIXELS, height);
    return job;
}

// "first view" is the SetSource call alone. The other two pairs of columns measure from that
// call's return and from the render thread's creation.
void TimePreview(const std::string& path, const char* method)
{
    FilterDoc* job = NewJob(path, method, 12000, 8000);
    if (!job) {
        std::printf("cannot open %s\n", path.c_str());
        return;
    }
    BenchNavigator nav;
    nav.job = job;
    nav.SetNavigationWindowSize(149, 100);
    nav.SetPreviewWindowSize(1280, 800);
    const txNavSourceImage source(&job->GetImage());
    const Clock::time_point opened = Clock::now();
    nav.SetRenderFormat(job->GetImage().GetDisplayFormat(NavigatorFormatBgr24()));
    nav.SetSource(&source, 12000, 8000, true, true);
    const Clock::time_point changed = Clock::now();
    // The frame's timer polls every 300 ms.
    for (int i = 0; i < 2000 && !nav.finished; ++i) {
        nav.Poll();
        Pump(300);
    }
    std::printf("%-10s  first view %7.0f ms | change -> first rows %7.0f ms, complete %7.0f ms | "
                "render start -> first rows %7.0f ms, complete %7.0f ms\n",
                method, Ms(opened, changed), Ms(changed, nav.firstRows), Ms(changed, nav.complete),
                Ms(nav.renderStart, nav.firstRows), Ms(nav.renderStart, nav.complete));
    // Rendering stops before the job is deleted, because RenderRegion reads the job. The
    // navigator's destructor runs only at the end of the scope, after the delete.
    nav.StopRendering();
    delete job;
}

void TimeScrolling(const std::string& path, double zoom, int width, int height)
{
    FilterDoc* job = NewJob(path, "lanczos", 12000, 8000);
    if (!job)
        return;
    BenchNavigator nav;
    nav.job = job;
    nav.m_autoPreview = false;
    nav.SetNavigationWindowSize(149, 100);
    nav.SetPreviewWindowSize(uint32_t(width), uint32_t(height));
    const txNavSourceImage source(&job->GetImage());
    nav.SetSource(&source, 12000, 8000, true, true);
    nav.SetZoom(zoom);
    std::vector<double> layout, bitmap, screen;
    // A window of the preview's size on the display, drawn on as a paint
    // would.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(width, height));
    frame->Show();
    Pump(200);
    // Each of the 60 steps moves the centre right by 0.005, from 0.205 to 0.5. The step is timed
    // in three parts: the view update, a bitmap made and thrown away, and the drawing into the
    // window.
    double x = 0.2;
    for (int i = 0; i < 60; ++i) {
        x += 0.005;
        const Clock::time_point a = Clock::now();
        nav.SetViewCentre(x, 0.5);
        const Clock::time_point b = Clock::now();
        delete ImageToBitmap(nav.GetPreviewImage());
        const Clock::time_point bitmapMade = Clock::now();
        {
            wxClientDC dc(frame);
            DrawImageToDC(nav.GetPreviewImage(), dc);
        }
        wxTheApp->ProcessPendingEvents();
        const Clock::time_point c = Clock::now();
        bitmap.push_back(Ms(b, bitmapMade));
        screen.push_back(Ms(bitmapMade, c));
        layout.push_back(Ms(a, b));
    }
    std::sort(layout.begin(), layout.end());
    std::sort(screen.begin(), screen.end());
    std::sort(bitmap.begin(), bitmap.end());
    // With 60 sorted samples, the median is index 30 and the 90 % value is index 60 * 9 / 10 = 54.
    const size_t p90 = screen.size() * 9 / 10;
    std::printf("scroll at %3.0f%%, %dx%d: view drawn %5.2f ms median, %5.2f ms 90%% | screen bitmap %5.2f ms "
                "median, %5.2f ms 90%% | copied to the window %5.2f ms median, %5.2f ms 90%%\n",
                zoom * 100, width, height, layout[layout.size() / 2], layout[p90], bitmap[bitmap.size() / 2],
                bitmap[p90], screen[screen.size() / 2], screen[p90]);
    // Destroy on a top-level window is deferred, so events are pumped before the job is deleted
    // and the function returns.
    frame->Destroy();
    Pump(50);
    delete job;
}

}  // namespace

// The app instance must be set before wxEntryStart. Codecs and resize methods are registered
// before any job loads an image. Teardown clears filters and services before wxEntryCleanup.
int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "needs a display: run under xvfb-run\n");
        return 1;
    }
    const std::string config = (std::filesystem::temp_directory_path() / "tarvex-nav-bench").string();
    std::filesystem::create_directories(config);
    // Points the settings at a folder under the temporary folder, so the bench does not use the
    // user's own.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    BenchServices services;
    basalt::SetAppServices(&services);
    codec::RegisterFileCodecs();
    codec::RegisterCodec(codec::CreateIxaImageCodec);
    CreateResizeMethods(nullptr);

    const std::string photo = argc > 1 ? argv[1] : (std::filesystem::temp_directory_path() / "tarvex-24mp.jpg").string();
    if (!MakePhoto(photo)) {
        std::fprintf(stderr, "no photo at %s\n", photo.c_str());
        return 1;
    }
    std::printf("photo %s, output 12000 x 8000, preview 1280 x 800, %d processors\n", photo.c_str(),
                basalt::IxaThread::GetCPUCount());
    {
        // An active GUI loop lets Pump's Pending and Dispatch and the frame's drawing work without
        // wxApp's main loop.
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        for (const char* method : {"lanczos", "lattixxl", "lattixmax"})
            TimePreview(photo, method);
        TimeScrolling(photo, 1.0, 1280, 800);
        TimeScrolling(photo, 1.0, 1920, 1080);
        TimeScrolling(photo, 0.25, 1920, 1080);
    }
    Filter::UnregisterAll();
    basalt::SetAppServices(nullptr);
    wxEntryCleanup();
    return 0;
}
