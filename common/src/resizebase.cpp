#include "common/resizebase.h"

#include <cstdlib>

#include <wx/app.h>
#include <wx/log.h>

#include "basalt/file.h"
#include "basalt/hash.h"
#include "basalt/image.h"
#include "basalt/thread.h"
#include "common/encoderthread.h"
#include "common/engineaccessors.h"
#include "cache/memcache.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/filtertimer.h"
#include "common/interfaceservices.h"
#include "common/outputformatcheck.h"
#include "common/resizeabort.h"
#include "common/resizethreads.h"
#include "common/tximage.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/formatcodec.h"
#include "imagecodec/imageinfo.h"
#include "imagecodec/scanline.h"

namespace {
// The kernel methods live below this layer and reach the run's abort flag
// and thread preference only through these queries.
const bool g_abortQueryInstalled = [] {
    SetResizeAbortQuery([](ResizeBase* run) { return run->IsAborted(); });
    SetResizeThreadQuery([](ResizeBase* run) { return run->GetThreadPreference(); });
    return true;
}();

constexpr int kRunThreadPriority = 3;
constexpr int64_t kInlineRefreshMs = 100;
constexpr double kInMemoryResolution = 99.0;
const char* const kInMemoryFormat = "ixaimage";

// Thread count 0 of the preferences means automatic.
int32_t WorkerThreadsFromPreference(int threads)
{
    return threads == 0 ? -1 : threads;
}
}  // namespace

void Filter::Run(gfx::ImageAccessor* source, const basalt::RectF& sourceRect, gfx::ImageAccessor* destination,
                 const basalt::Rect& destRect, ResizeBase* run)
{
    const bool useCache = run && run->UsesPreviewCache() && run->GetJob();
    uint32_t key = useCache ? run->GetJob()->ComputePreviewChecksum(sourceRect, destRect) : 0;
    if (useCache) {
        // A target keeps only its own rows of the region, and reads back
        // others as its edge rows: cached rows serve the same target alone.
        const basalt::Rect region = GetOutputRegion(destRect);
        const basalt::Rect target = run->GetTargetRect();
        const int32_t place[9] = {int32_t(key), region.x,     region.y,     region.width, region.height,
                                  target.x,     target.y,     target.width, target.height};
        key = basalt::HashBytes(place, sizeof place);
    }
    Resample(source, sourceRect, destination, destRect, run, useCache, int32_t(key));
}

class ResizeBase::MyThread : public basalt::IxaThread {
public:
    explicit MyThread(ResizeBase* run) : m_run(run) {}
    void Run() override { m_run->RunBody(); }

private:
    ResizeBase* m_run;
};

ResizeBase::ResizeBase(bool threaded, bool withTimer) : m_threaded(threaded)
{
    (void)g_abortQueryInstalled;
    if (withTimer)
        m_timer = new FilterTimer(this);
    const ProcessingPreferences preferences = GetProcessingPreferences();
    m_threadPreference = preferences.previewThreads;
    txFilterRegistry::SetWorkerThreadCount(WorkerThreadsFromPreference(preferences.previewThreads));
    SetRenderThreadPriority(preferences.previewPriority);
}

ResizeBase::~ResizeBase()
{
    m_abort.store(true);
    EndThread();
    delete m_timer;
    m_timer = nullptr;
    delete m_method;
    m_method = nullptr;
}

codec::ScanLine* ResizeBase::GetOutputScanLine(int32_t)
{
    return m_scanLine;
}

bool ResizeBase::TestDestroy()
{
    // The toolkit answers only on the thread itself; other threads that
    // poll the run see the abort flag instead.
    MyThread* thread = m_thread.load();
    return thread && basalt::IxaThread::GetCurrent() == thread && thread->TestDestroy();
}

bool ResizeBase::OnProgress(float, float)
{
    return false;
}

bool ResizeBase::IsOnRunThread() const
{
    MyThread* thread = m_thread.load();
    return thread && basalt::IxaThread::GetCurrent() == thread;
}

void ResizeBase::FailOutput()
{
    m_result.store(false);
    m_abort.store(true);
}

basalt::Rect ResizeBase::GetTargetRect() const
{
    if (!m_targetImage)
        return {};
    return {m_targetOrigin.x, m_targetOrigin.y, m_targetImage->GetWidth(), m_targetImage->GetHeight()};
}

void ResizeBase::BeginRun()
{
    m_stopwatch.Start(0);
    m_nextRefresh.store(0);
    m_abort.store(false);
    if (m_timer)
        m_timer->Enable();
    OnStart();
}

void ResizeBase::Start(FilterDoc* job, bool threaded)
{
    m_threaded = threaded;
    Start(job, static_cast<void*>(nullptr));
}

void ResizeBase::Start(FilterDoc* job, void* callerData)
{
    EndThread();
    m_job = job;
    m_callerData = callerData;
    m_abort.store(false);
    m_finished.store(false);
    if (!m_threaded) {
        RunBody();
        return;
    }
    auto* thread = new MyThread(this);
    m_thread.store(thread);
    if (thread->Start(kRunThreadPriority) != 0) {
        // No thread: the run ends at once, and its owner still hears of it.
        m_thread.store(nullptr);
        basalt::DeleteThread(thread);
        m_result.store(false);
        m_finished.store(true);
        OnFinished();
    }
}

void ResizeBase::RunBody()
{
    m_result.store(DoProcess());
    OnFinished();
    {
        std::lock_guard<std::mutex> hold(m_finishedMutex);
        m_finished.store(true);
    }
    m_finishedSignal.notify_all();
}

void ResizeBase::Wait()
{
    if (!m_thread.load() || IsOnRunThread())
        return;
    {
        std::unique_lock<std::mutex> hold(m_finishedMutex);
        m_finishedSignal.wait(hold, [this] { return m_finished.load(); });
    }
    EndThread();
}

void ResizeBase::EndThread()
{
    if (IsOnRunThread())
        return;
    MyThread* thread = m_thread.exchange(nullptr);
    if (!thread)
        return;
    // A paused thread would never reach the stop request.
    if (thread->IsPaused())
        thread->Resume();
    basalt::DeleteThread(thread);
}

bool ResizeBase::IsAborted()
{
    if (!m_threaded && basalt::IxaThread::IsMainThread()) {
        if (int64_t(m_stopwatch.Time()) > m_nextRefresh.load()) {
            if (!m_timer)
                UpdateProgress();
            if (wxAppConsole* app = wxAppConsole::GetInstance())
                app->Yield(true);
            m_nextRefresh.store(int64_t(m_stopwatch.Time()) + kInlineRefreshMs);
        }
    }
    if (!m_abort.load() && TestDestroy())
        m_abort.store(true);
    return m_abort.load();
}

// Pause and Resume toggle: a repeated call changes nothing, so the clock's
// pause count and the thread's state never drift apart.
void ResizeBase::Pause()
{
    if (m_paused.exchange(true))
        return;
    if (MyThread* thread = m_thread.load())
        thread->Pause();
    m_stopwatch.Pause();
}

void ResizeBase::Resume()
{
    if (!m_paused.load())
        return;
    m_stopwatch.Resume();
    MyThread* thread = m_thread.load();
    if (thread && thread->IsPaused())
        thread->Resume();
    m_paused.store(false);
}

void ResizeBase::Abort()
{
    if (m_abort.load())
        return;
    m_result.store(false);
    m_abort.store(true);
    RunResizeAbortHook();
    // From the run's own thread the flag is enough: it stops at its next
    // abort test. Elsewhere wait for its end without holding the run lock.
    EndThread();
}

void ResizeBase::Destroy()
{
    if (m_deleting)
        return;
    m_deleting = true;
    m_abort.store(true);
    Stop();
    delete this;
}

void ResizeBase::Stop()
{
    // The thread goes first and outside the run lock: it takes that lock
    // (and the timer's) itself, so waiting for it under them could never
    // end, and the timer it detaches must outlive it.
    EndThread();
    m_runLock.Lock(__LINE__, __FILE__);
    OnStop();
    if (m_timer) {
        if (m_timer->IsRunning())
            m_timer->Stop();
        delete m_timer;
        m_timer = nullptr;
    }
    m_result.store(false);
    m_abort.store(true);
    delete m_method;
    m_method = nullptr;
    m_runLock.Unlock();
}

int64_t ResizeBase::GetElapsedTime() const
{
    return m_stopwatch.Time();
}

int64_t ResizeBase::GetEstimatedTimeLeft()
{
    m_runLock.Lock(__LINE__, __FILE__);
    const bool running = m_method != nullptr;
    const double progress = running ? double(m_method->GetProgress()) : 0.0;
    m_runLock.Unlock();
    if (!running)
        return 0;
    return m_timeLeft.Estimate(GetElapsedTime(), progress);
}

void ResizeBase::UpdateProgress()
{
    m_runLock.Lock(__LINE__, __FILE__);
    const bool running = m_method != nullptr;
    const float completed = running ? m_method->GetCompletedPart() : 0.0f;
    const float progress = running ? m_method->GetProgress() : 0.0f;
    m_runLock.Unlock();
    // The owner's handler runs outside the run lock: it may abort the run,
    // which waits for the run's thread, and that thread takes the lock.
    if (running && OnProgress(progress, completed)) {
        m_result.store(false);
        m_abort.store(true);
    }
}

basalt::PixelFormat ResizeBase::GetOutputPixelFormat()
{
    return codec::ChooseClosestPixelFormat(m_encoder->GetPixelFormats(), m_encoder->GetPixelFormatCount(),
                                           m_job->GetPixelFormat());
}

bool ResizeBase::DoProcess()
{
    m_sourceDamage.clear();
    if (!Prepare())
        return false;
    const int64_t damageLogged = GetLoggedDamageCount();
    if (!DoProcessInit()) {
        m_result.store(false);
        ReleaseOutput();
        return false;
    }
    m_runLock.Lock(__LINE__, __FILE__);
    delete m_method;
    m_method = m_job->GetMethod() ? m_job->GetMethod()->CloneWithSettings() : nullptr;
    Filter* method = m_method;
    m_runLock.Unlock();
    if (method)
        method->SetOutputRegion(m_region);
    if (method)
        method->Run(m_sourceAccessor, m_sourceRect, m_destAccessor, m_destRect, this);
    else
        m_result.store(false);
    if (m_timer)
        m_timer->Detach();
    if (m_abort.load())
        m_result.store(false);
    ReleaseOutput();
    if (m_result.load())
        NoteSourceDamage(damageLogged);
    return m_result.load();
}

void ResizeBase::NoteSourceDamage(int64_t damageLoggedBefore)
{
    const txImage& image = m_job->GetImage();
    if (!image.GetCacheEntry())
        return;
    m_sourceDamage = image.GetCacheEntry()->GetDamage();
    // The source was decoded before this run (or the opener kept quiet): the
    // run's log still says what its output was made from.
    // In-memory outputs (previews) are made again and again: only a file's
    // run says it.
    if (!m_sourceDamage.empty() && !m_targetImage && GetLoggedDamageCount() == damageLoggedBefore)
        LogSourceDamage(image.GetPath(), m_sourceDamage);
}

bool ResizeBase::DoProcessInit()
{
    // Output target: an in-memory image, or the job's output file.
    int32_t width = 0, height = 0;
    double resolution = kInMemoryResolution;
    wxString format = kInMemoryFormat;
    if (m_targetImage) {
        width = m_targetImage->GetWidth();
        height = m_targetImage->GetHeight();
    } else {
        unsigned w = 0, h = 0;
        m_job->GetOutputPixelDimensions(w, h);
        width = int32_t(w);
        height = int32_t(h);
        resolution = 72.0;
        m_job->GetOutputResolution(&resolution, SU_DPI);
        format = m_job->GetOutputFormat();
        // The limit the size panel keeps to holds for every job, whatever
        // its format could address: a job line may ask for far more.
        if (m_job->ExceedsMaxOutputSize()) {
            wxLogError("%s", OutputOverLargestSizeMessage(w, h));
            return false;
        }
    }
    m_encoder = codec::CreateEncoderForExtension(format.utf8_str());
    if (!m_encoder) {
        if (!m_targetImage)
            LogUnknownOutputFormat(format);
        return false;
    }
    if (width <= 0 || height <= 0)
        return false;

    const basalt::PixelFormat outputFormat = GetOutputPixelFormat();
    // Refused before any file exists, rather than after hours of writing
    // toward a size the format cannot address.
    if (!m_targetImage && !CheckOutputFits(*m_encoder, format, width, height, outputFormat))
        return false;
    if (m_targetImage) {
        // The rows are converted straight into the target's rows: a format
        // wider than the target's rows would write past them.
        if (!m_targetImage->HasPixels() ||
            (uint64_t(width) * outputFormat.GetBitsPerPixel() + 7) / 8 > m_targetImage->GetBytesPerLine())
            return false;
    }
    txImage& image = m_job->GetImage();
    if (!image.IsOk() || !image.PrepareForDisplay(outputFormat, m_targetImage != nullptr))
        return false;
    codec::ImageInfo info;
    info.Set(width, height, outputFormat, resolution, resolution);
    info.CopyExtras(image.GetInfo());

    basalt::IxaFile* file = nullptr;
    if (m_targetImage) {
        const int64_t stride = m_targetImage->GetStride();
        uint8_t* first = stride < 0 ? m_targetImage->GetRow(height - 1) : m_targetImage->GetFirstRow();
        file = basalt::MemFile::CreateOver(first, std::abs(stride) * int64_t(height));
    } else {
        int croppedWidth = 0, croppedHeight = 0;
        image.GetCroppedSize(croppedWidth, croppedHeight);
        m_sourceRect = basalt::RectF(0, 0, float(croppedWidth), float(croppedHeight));
        m_destRect = basalt::Rect{0, 0, width, height};
        codec::FormatCodec* codec = codec::FindCodecByExtension(format.utf8_str());
        if (!codec) {
            wxLogError("Unable to find a suitable codec for format '%s'", format);
            return false;
        }
        // A "plugin" result goes back to the host plug-in by its own
        // channel: no file.
        if (m_job->IsFileOutput()) {
            file = CreateOutputFile(codec->GetTypeCode());
            if (!file)
                return false;
        }
    }
    if (!m_encoder->Open(file, info))
        return false;

    if (m_targetImage)
        m_scanLine = new codec::ScanLine(width, outputFormat, m_targetImage->GetFirstRow());
    else
        m_scanLine = new codec::ScanLine(width, m_encoder->GetImageInfo()->GetPixelFormat());
    // A run on a thread of its own hands a file's rows to an encoding thread,
    // so that encoding overlaps resampling. A run on the main thread writes
    // them itself: a write error's question is asked there, and nothing
    // else would answer it while the run waits for the encoder.
    if (!m_targetImage && file && m_threaded && !basalt::IxaThread::IsMainThread())
        m_encoderThread = new EncoderThread(m_encoder, width, m_encoder->GetImageInfo()->GetPixelFormat());
    m_sourceAccessor = new ImageAccessorSourceImage(this);
    if (m_targetImage && m_region.width > 0 && m_region.height > 0)
        m_destAccessor = new ImageAccessorDestRegion(this, m_targetImage, m_targetOrigin, m_destRect);
    else if (m_targetImage)
        m_destAccessor = new ImageAccessorDestEncoder(this, m_targetImage);
    else
        m_destAccessor = new ImageAccessorDestSave(this);
    return true;
}

void ResizeBase::ReleaseOutput()
{
    if (m_encoderThread) {
        // Rows still queued are written, unless the run is abandoned.
        bool written = false;
        if (m_abort.load())
            m_encoderThread->Cancel();
        else
            written = m_encoderThread->Finish();
        if (!written)
            m_result.store(false);
        delete m_encoderThread;
        m_encoderThread = nullptr;
    }
    if (m_encoder) {
        // Close reports whether every row reached a complete output.
        if (!m_encoder->Close())
            m_result.store(false);
        codec::DeleteEncoder(&m_encoder);
    }
    delete m_scanLine;
    m_scanLine = nullptr;
    DoProcessCleanUp();
    delete m_sourceAccessor;
    m_sourceAccessor = nullptr;
    delete m_destAccessor;
    m_destAccessor = nullptr;
}
