// The render hand-shake: the delayed start driven by the main thread's
// timer, the render thread's body, stopping it, and presenting the rows it
// finished into the preview image (main thread only).
#include <algorithm>
#include <cmath>

#include "guicontrols/imgnav.h"

using basalt::IxaImage;
using basalt::Rect;
using basalt::RectD;
using basalt::RectF;

namespace {

// One flag for all navigators: a stop must not run twice at once.
std::atomic<bool> g_stopInProgress{false};

// The main thread polls the ending thread this often; an abort is noticed
// by the renderer at its next row, so short waits keep the view responsive.
constexpr int kStopPollMs = 5;
// A render buffer is reused unless it is more than this many times wider or taller than needed.
// With a buffer 800 wide and a region 90 wide, 800 > 720, so it is recreated.
constexpr int kMaxBufferOversize = 8;

}  // namespace

// Reads the flag shared by every navigator.
bool IxaImageNavigator::IsStopInProgress()
{
    return g_stopInProgress.load();
}

// Clearing m_requestSeen makes the next Poll stamp the start time of the delay.
void IxaImageNavigator::RequestRender()
{
    if (!HasImageGeometry())
        return;
    m_renderRequested = true;
    m_requestSeen = false;
}

// Presenting a finished render comes before any delayed start. A finish seen here is presented in
// full and its thread is then stopped.
void IxaImageNavigator::Poll()
{
    if (!HasImageGeometry())
        return;
    bool finished = false;
    {
        // The render thread sets m_bJustFinished under this lock. Reading and clearing it together
        // presents each finish once.
        basalt::IxaLockGuard hold(m_bJustFinishedLock, __LINE__, __FILE__);
        finished = m_bJustFinished;
        m_bJustFinished = false;
    }
    if (finished) {
        PresentRenderedRows(kNavAllRows);
        StopRendering();
        return;
    }
    if (!m_autoPreview)
        return;
    if (m_renderRequested && !m_requestSeen) {
        m_renderStartMs = GetTimeMs();
        m_requestSeen = true;
    }
    // StopRendering clears m_renderRequested, which cancels a pending delay.
    if (m_requestSeen && !m_renderRequested) {
        m_requestSeen = false;
        return;
    }
    // The elapsed time is compared as uint32_t, so a 32-bit millisecond count that wraps between
    // readings still gives the right difference. Going from 0xFFFFFFF0 to 0x10 gives 32. The delay
    // must be strictly exceeded.
    if (m_delayedRenderEnabled && m_requestSeen && uint32_t(GetTimeMs() - m_renderStartMs) > uint32_t(m_renderDelay)) {
        m_renderRequested = false;
        m_requestSeen = false;
        StopRendering();
        NotifyViewChanged();
    }
}

// The status is set to rendering before the thread exists. If creation fails, it falls back to
// idle.
void IxaImageNavigator::RestartRendering()
{
    if (!HasImageGeometry())
        return;
    StopRendering();
    SetAbortFlag(0);
    m_renderStatus.store(kNavRendering);
    m_renderThread = CreateRenderThread();
    if (!m_renderThread)
        m_renderStatus.store(kNavRenderIdle);
}

void IxaImageNavigator::StopRendering()
{
    m_lastPresentedRows.height = -1;
    m_renderRequested = false;
    // The || short-circuits, so the global flag is taken only when there is a thread. If another
    // stop holds the flag, this call returns without waiting.
    if (!m_renderThread || g_stopInProgress.exchange(true))
        return;
    for (;;) {
        SetAbortFlag(1);
        int finished = kNavRenderFinished;
        // Only a finished status is turned into idle here. A rendering status stays until the
        // render thread stores idle itself after it sees the abort.
        m_renderStatus.compare_exchange_strong(finished, kNavRenderIdle);
        if (m_renderStatus.load() == kNavRenderIdle)
            break;
        Sleep(kStopPollMs);
    }
    while (IsRenderThreadRunning(m_renderThread))
        Sleep(kStopPollMs);
    basalt::IxaThread* thread = m_renderThread;
    m_renderThread = nullptr;
    // A finish that was not presented yet belongs to the view being left.
    {
        basalt::IxaLockGuard hold(m_bJustFinishedLock, __LINE__, __FILE__);
        m_bJustFinished = false;
    }
    DeleteRenderThread(thread);
    g_stopInProgress.store(false);
}

// The visible output rect is widened by the margin and clipped to the output. r =
// (10.5,20.2,100,50) with margin 16 gives x0 = 0, y0 = 4 and x1 = min(127, output width).
void IxaImageNavigator::RenderView(bool fullRedraw)
{
    // The preview image belongs to the main thread, which sized it before
    // this render started.
    const RectF r = GetVisibleRectF(kNavOutput);
    if (!(r == m_lastRenderedRegion))
        fullRedraw = true;
    m_lastRenderedRegion = r;
    const int m = m_renderMargin;
    const int x0 = std::max(int(std::floor(r.x)) - m, 0), y0 = std::max(int(std::floor(r.y)) - m, 0);
    const int x1 = std::min(int(std::ceil(r.x + r.width)) + m, int(m_outputWidth));
    const int y1 = std::min(int(std::ceil(r.y + r.height)) + m, int(m_outputHeight));
    const int w = x1 - x0, h = y1 - y0;
    bool rendered = false;
    if (w > 0 && h > 0 && m_source) {
        const int rw = m_renderImage.GetWidth(), rh = m_renderImage.GetHeight();
        // Keeps the buffer while it is large enough and not more than kMaxBufferOversize times too
        // big. A new buffer holds nothing, so the region must be fully redrawn.
        if (rw < w || rh < h || rw > kMaxBufferOversize * w || rh > kMaxBufferOversize * h) {
            m_renderImage.Create(w, h);
            fullRedraw = true;
        }
        // A region of a different size no longer matches what the buffer holds.
        if (m_regionImage.GetWidth() != w || m_regionImage.GetHeight() != h)
            fullRedraw = true;
        // The region is the top-left w×h view of the render buffer. Its origin ties it back to
        // output coordinates.
        m_regionImage.AttachSubImage(m_renderImage, 0, 0, w, h);
        m_regionOrigin = basalt::Point(x0, y0);
        BeginUpdate();
        if (m_regionImage.HasPixels()) {
            // A full redraw first paints the source, scaled into the region. Otherwise the
            // region's earlier pixels are passed to RenderRegion as they are.
            if (fullRedraw) {
                const RectD source = ConvertRect(RectD(x0, y0, w, h), kNavOutput, kNavSource);
                DrawSourceRegion(*m_source, RectF(source), m_regionImage, Rect(0, 0, w, h), false);
            }
            RenderRegion(*m_source, m_regionImage, m_regionOrigin);
            rendered = true;
        }
        EndUpdate();
    }
    // The status lock is taken first and the finished lock inside it. Finished is stored only for
    // a completed, unaborted render; every other outcome stores idle, which StopRendering waits
    // for.
    basalt::IxaLockGuard hold(m_renderStatusLock, __LINE__, __FILE__);
    if (rendered && !IsAbortRequested()) {
        m_renderStatus.store(kNavRenderFinished);
        basalt::IxaLockGuard finishedHold(m_bJustFinishedLock, __LINE__, __FILE__);
        m_bJustFinished = true;
    } else {
        m_renderStatus.store(kNavRenderIdle);
    }
}

// rows is a row count from the region's top, or kNavAllRows. Even a call that draws nothing
// records it, in m_lastPresentedRows.
void IxaImageNavigator::PresentRenderedRows(int rows)
{
    // Windows are touched on the main thread only.
    if (!basalt::IxaThread::IsMainThread())
        return;
    const int regionWidth = m_regionImage.GetWidth();
    m_lastPresentedRows = Rect(0, 0, regionWidth, rows);
    if (IsAbortRequested() || regionWidth <= 0 || (rows <= 0 && rows != kNavAllRows) || !m_previewImage.HasPixels())
        return;
    RectF p = GetVisibleRectF(kNavOutput);
    const int height = rows == kNavAllRows ? m_regionImage.GetHeight() : std::min(rows, m_regionImage.GetHeight());
    // Keeps the visible part of the rows done so far. With origin y 4 and rows 30, that is output
    // y 4..34.
    p.Intersect(RectF(float(m_regionOrigin.x), float(m_regionOrigin.y), float(regionWidth), float(height)));
    if (!(p.width > 0) || !(p.height > 0))
        return;
    // q is the target in preview pixels. p is then moved into the region's own coordinates, which
    // is where its pixels are read.
    const Rect q = RoundRect(ConvertRect(RectD(p.x, p.y, p.width, p.height), kNavOutput, kNavPreview));
    p.x -= float(m_regionOrigin.x);
    p.y -= float(m_regionOrigin.y);
    const bool transparency = m_checkerboard && GetDisplayFormat().HasAlpha();
    if (transparency)
        FillCheckerboard(m_previewImage, q);
    const qvNavSourceImage region(&m_regionImage);
    DrawSourceRegion(region, p, m_previewImage, q, transparency);
    PresentPreviewImage(&m_previewImage);
}
