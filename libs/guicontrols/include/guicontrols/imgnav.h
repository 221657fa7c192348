#pragma once
// The navigator's window-independent core: the view model (zoom, centre,
// the overview with its navigation box), the work images it draws into and
// the hand-shake with the thread that renders the resized preview. The
// window layer supplies time, sleeping, the thread and the presenting of
// images; the application supplies the renderer of resized pixels.

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "basalt/geometry.h"
#include "basalt/image.h"
#include "basalt/pixelformat.h"
#include "basalt/thread.h"
#include "basalt/threadlock.h"
#include "guicontrols/navsourceimage.h"

// The coordinate spaces positions are given in.
enum NavSpace {
    kNavFraction = 0,    // 0..1 of the image in each direction
    kNavSource = 1,      // pixels of the source photo
    kNavOutput = 2,      // pixels of the resized result
    kNavNavigation = 3,  // pixels of the overview window
    kNavPreview = 4,     // pixels of the preview window
};

// Render status values.
enum NavRenderStatus { kNavRenderIdle = 0, kNavRendering = 1, kNavRenderFinished = 2 };

// Rows value of a present that covers the whole rendered region.
constexpr int kNavAllRows = -99;

class ImageNavigatorBase {
public:
    ImageNavigatorBase() = default;
    virtual ~ImageNavigatorBase() = default;
    ImageNavigatorBase(const ImageNavigatorBase&) = delete;
    ImageNavigatorBase& operator=(const ImageNavigatorBase&) = delete;

    virtual void PresentRenderedRows(int) {}
    virtual void DrawNavigationThumbnail(const basalt::Rect&) {}
    virtual void DrawNavigationBox(const basalt::Rect&) {}
    virtual void UpdatePreviewImage(const basalt::RectF&, const basalt::Rect&, bool) {}
    virtual void OnViewChanged() {}
    virtual void RestartRendering() {}
    virtual void StopRendering() {}
    virtual void SetDelayedRenderEnabled(bool enabled) { m_delayedRenderEnabled = enabled; }
    // Milliseconds of a monotonic clock; only differences count, and they
    // are taken in unsigned arithmetic, so wrapping is harmless.
    virtual uint32_t GetTimeMs() = 0;
    virtual void DeleteRenderThread(basalt::IxaThread*) {}

    bool m_autoPreview = true;

protected:
    bool m_delayedRenderEnabled = true;
    basalt::IxaThread* m_renderThread = nullptr;
    bool m_layoutDirty = true;
    uint32_t m_sourceWidth = 0, m_sourceHeight = 0;
    uint32_t m_outputWidth = 0, m_outputHeight = 0;
    uint32_t m_navWidth = 0, m_navHeight = 0;
    uint32_t m_previewWidth = 0, m_previewHeight = 0;
    basalt::Rect m_overviewRect{0, 0, 0, 0};
    uint32_t m_layoutInputs[4] = {0, 0, 0, 0};
    double m_centreX = 0.5, m_centreY = 0.5;
    double m_zoom = 1.0;
    // Navigation drag.
    bool m_dragActive = false, m_dragMoved = false, m_dragRelative = false, m_dragInPreview = false;
    double m_dragCentreX = 0, m_dragCentreY = 0;
    int32_t m_dragPressX = 0, m_dragPressY = 0;
    // Render hand-shake.
    uint32_t m_renderStartMs = 0;
    bool m_bJustFinished = false;
    basalt::IxaThreadLock m_bJustFinishedLock{"ImageNavigatorbase::m_bJustFinishedLock"};
    bool m_renderRequested = false;
    bool m_inDrag = false;
    bool m_requestSeen = false;
    int32_t m_renderDelay = 750;
};

class IxaImageNavigator : public ImageNavigatorBase {
public:
    IxaImageNavigator();
    ~IxaImageNavigator() override;

    void PresentRenderedRows(int rows) override;
    void DrawNavigationThumbnail(const basalt::Rect& overview) override;
    void DrawNavigationBox(const basalt::Rect& box) override;
    void UpdatePreviewImage(const basalt::RectF& source, const basalt::Rect& window, bool drawSource) override;
    void OnViewChanged() override {}
    void RestartRendering() override;
    void StopRendering() override;

    virtual void ClearImage();
    virtual void PresentNavigationImage(basalt::IxaImage*) {}
    virtual void PresentPreviewImage(basalt::IxaImage*) {}
    virtual void Sleep(int milliseconds) = 0;
    // A started thread whose body calls RenderView; null when none started.
    virtual basalt::IxaThread* CreateRenderThread() = 0;
    virtual bool IsRenderThreadRunning(basalt::IxaThread* thread) = 0;
    virtual void RenderImageRegion(basalt::IxaImage& source, basalt::IxaImage& target, basalt::Point origin);
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
    // Writes resized pixels of the output rectangle at origin with the
    // target's size into target; render thread.
    virtual void RenderRegion(qvNavSourceImage&, basalt::IxaImage&, basalt::Point) {}

    // Content.
    void SetSourceImage(basalt::IxaImage* image, bool resetView);
    // An output width or height of -1 takes the source's.
    void SetSource(const qvNavSourceImage* source, int outputWidth, int outputHeight, bool resetView, bool redraw);
    void SetSourceSize(uint32_t width, uint32_t height);
    void SetOutputSize(uint32_t width, uint32_t height);
    void SetRenderFormat(const basalt::PixelFormat& format);

    // Windows.
    void SetPreviewWindowSize(uint32_t width, uint32_t height);
    void SetNavigationWindowSize(uint32_t width, uint32_t height);

    // View.
    void SetZoom(double zoom);
    void ResetView();
    // -1 keeps a coordinate. True when the view changed.
    bool SetViewCentre(double x, double y);
    void Relayout(bool redraw);
    // Scrolls so that the point is visible; returns how far the view moved
    // in preview pixels.
    basalt::Point ScrollToShow(const basalt::PointF& point, int space);

    // Navigation box.
    void BeginNavigationDrag(int x, int y, bool inPreview);
    void DragNavigation(int x, int y);
    void EndNavigationDrag() { m_dragActive = false; }
    // Ends the drag at the release: the toolkit hands motion over once a
    // frame, so on a busy machine the release can come before the last
    // motion.
    void EndNavigationDragAt(int x, int y)
    {
        DragNavigation(x, y);
        EndNavigationDrag();
    }

    // Queries.
    basalt::RectD GetVisibleRect(int space) const;
    basalt::RectF GetVisibleRectF(int space) const { return basalt::RectF(GetVisibleRect(space)); }
    basalt::PointD ConvertPoint(const basalt::PointD& point, int from, int to) const;
    basalt::PointF ConvertPoint(const basalt::PointF& point, int from, int to) const;
    basalt::RectD ConvertRect(const basalt::RectD& rect, int from, int to) const;
    basalt::RectF ConvertRect(const basalt::RectF& rect, int from, int to) const;
    basalt::PointF GetViewCentre(int space) const;
    bool HasImageGeometry() const;
    basalt::Point GetSourceSize() const { return {int(m_sourceWidth), int(m_sourceHeight)}; }
    basalt::Point GetOutputSize() const { return {int(m_outputWidth), int(m_outputHeight)}; }
    basalt::Point GetPreviewWindowSize() const { return {int(m_previewWidth), int(m_previewHeight)}; }
    basalt::Point GetNavigationWindowSize() const { return {int(m_navWidth), int(m_navHeight)}; }
    const basalt::Rect& GetOverviewRect() const { return m_overviewRect; }
    double GetZoom() const { return m_zoom; }
    bool IsRendering() const { return m_renderStatus.load() == kNavRendering; }
    int GetRenderStatus() const { return m_renderStatus.load(); }
    basalt::PixelFormat GetDisplayFormat() const;
    const qvNavSourceImage* GetSourceAdapter() const { return m_source; }
    bool HasSourceImage() const { return m_source && m_source->HasImage(); }
    basalt::IxaImage& GetPreviewImage() { return m_previewImage; }
    basalt::IxaImage& GetBoxedOverviewImage() { return m_boxedOverviewImage; }
    const basalt::IxaImage& GetRenderImage() const { return m_renderImage; }
    const basalt::Rect& GetLastPresentedRows() const { return m_lastPresentedRows; }
    basalt::IxaThread* GetRenderThread() const { return m_renderThread; }

    // Rendering.
    void RequestRender();
    void NotifyViewChanged() { RestartRendering(); }
    // The main thread's timer tick: starts a requested render after the
    // view has been quiet for the render delay, and presents a finished one.
    void Poll();
    bool IsAbortRequested() const { return m_previewAbortFlag.load() != 0; }
    void SetAbortFlag(int flag) { m_previewAbortFlag.store(flag); }
    // The render thread's body.
    void RenderView(bool fullRedraw);

    // Output pixels rendered beyond each edge of the visible part (within
    // the output), so that methods whose result depends on neighbours give
    // the visible pixels exactly as a whole resize would.
    void SetRenderMargin(int pixels) { m_renderMargin = std::max(pixels, 0); }

    // Whether some navigator of the process is waiting for its render
    // thread to stop.
    static bool IsStopInProgress();

    // Fills the part of image inside rect with the transparency pattern.
    static void FillCheckerboard(basalt::IxaImage& image, const basalt::Rect& rect);

protected:
    // Draws a region of the source (or of any adapter) into a rectangle of
    // target, unscaled when it maps one to one.
    void DrawSourceRegion(const qvNavSourceImage& source, const basalt::RectF& region, basalt::IxaImage& target,
                          const basalt::Rect& window, bool transparency) const;
    bool ClampCentre(double& x, double& y) const;
    double ClampCentreAxis(double centre, uint32_t window, uint32_t output) const;
    void ComputeOverviewRect();

    qvNavSourceImage* m_source = nullptr;
    basalt::Rect m_lastPresentedRows{0, 0, 0, -1};
    basalt::IxaImage m_overviewImage;
    basalt::IxaImage m_boxedOverviewImage;
    basalt::IxaImage m_renderImage;
    basalt::IxaImage m_regionImage;
    basalt::Point m_regionOrigin{0, 0};
    int32_t m_checkerboard = 1;
    // Read by the main thread while the render thread ends; written by the
    // render thread under the status lock together with the finished mark.
    std::atomic<int32_t> m_renderStatus{kNavRenderIdle};
    basalt::IxaThreadLock m_renderStatusLock{"IxaImageNavigator::m_renderStatusLock"};
    basalt::IxaImage m_previewImage;
    basalt::RectF m_lastRenderedRegion{0, 0, 0, 0};
    std::atomic<int32_t> m_previewAbortFlag{0};
    int32_t m_renderMargin = 0;
};

// The render thread: its body renders the navigator's visible region.
class NavigatorRenderThread : public basalt::IxaThread {
public:
    NavigatorRenderThread(IxaImageNavigator* navigator, bool fullRedraw)
        : m_navigator(navigator), m_fullRedraw(fullRedraw)
    {
    }
    void Run() override { m_navigator->RenderView(m_fullRedraw); }

private:
    IxaImageNavigator* m_navigator;
    bool m_fullRedraw;
};

// Round each of x, y, width and height on its own.
basalt::Rect RoundRect(const basalt::RectD& rect);
