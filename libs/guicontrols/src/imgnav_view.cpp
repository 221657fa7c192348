// The navigator's view model: coordinate spaces, layout, zoom, centre,
// dragging of the navigation box.
#include <algorithm>
#include <cmath>

#include "guicontrols/imgnav.h"

using basalt::IxaImage;
using basalt::Point;
using basalt::PointD;
using basalt::PointF;
using basalt::Rect;
using basalt::RectD;
using basalt::RectF;

namespace {
// SetZoom clamps zoom to this range. A zoom of 0 becomes 1e-5 and 1e6 becomes 1e5.
constexpr double kMinZoom = 1e-5;
constexpr double kMaxZoom = 1e5;
}  // namespace

// Adds 0.5 and truncates each field on its own: (1.5,2.4,3.5,4.5) gives (2,2,4,5). Negative values
// round towards zero, so -0.7 gives 0.
Rect RoundRect(const RectD& r)
{
    return Rect(int(r.x + 0.5), int(r.y + 0.5), int(r.width + 0.5), int(r.height + 0.5));
}

// All four work images start in the 24-bit BGR format.
IxaImageNavigator::IxaImageNavigator()
    : m_overviewImage(NavigatorFormatBgr24()),
      m_boxedOverviewImage(NavigatorFormatBgr24()),
      m_renderImage(NavigatorFormatBgr24()),
      m_previewImage(NavigatorFormatBgr24())
{
}

// m_source is always allocated by this class, with new in SetSourceImage or Clone in SetSource.
IxaImageNavigator::~IxaImageNavigator()
{
    delete m_source;
}

// Each of the six sizes must be non-zero. Most methods do nothing without this.
bool IxaImageNavigator::HasImageGeometry() const
{
    return m_sourceWidth && m_sourceHeight && m_outputWidth && m_outputHeight && m_previewWidth &&
           m_previewHeight;
}

// Every space maps through fractions 0..1 of the image. The preview maps through zoom and centre,
// and kNavFraction falls to the defaults. The preview halves use integer division. With output
// 1000x800, zoom 2, centre 0.5 and preview 400x300, preview (0,0) becomes fraction (0.4, 0.40625).
// Without geometry the result is (-1,-1).
PointD IxaImageNavigator::ConvertPoint(const PointD& p, int from, int to) const
{
    if (from == to)
        return p;
    if (!HasImageGeometry())
        return PointD(-1, -1);
    const double ow = m_outputWidth, oh = m_outputHeight;
    const double halfW = m_previewWidth / 2, halfH = m_previewHeight / 2;
    double fx = p.x, fy = p.y;
    switch (from) {
    case kNavSource:
        fx = p.x / m_sourceWidth;
        fy = p.y / m_sourceHeight;
        break;
    case kNavOutput:
        fx = p.x / ow;
        fy = p.y / oh;
        break;
    case kNavNavigation:
        fx = (p.x - m_overviewRect.x) / m_overviewRect.width;
        fy = (p.y - m_overviewRect.y) / m_overviewRect.height;
        break;
    case kNavPreview:
        fx = (p.x - halfW) / (ow * m_zoom) + m_centreX;
        fy = (p.y - halfH) / (oh * m_zoom) + m_centreY;
        break;
    default:
        break;
    }
    switch (to) {
    case kNavSource:
        return PointD(fx * m_sourceWidth, fy * m_sourceHeight);
    case kNavOutput:
        return PointD(fx * ow, fy * oh);
    case kNavNavigation:
        return PointD(fx * m_overviewRect.width + m_overviewRect.x, fy * m_overviewRect.height + m_overviewRect.y);
    case kNavPreview:
        return PointD((fx - m_centreX) * m_zoom * ow + halfW, (fy - m_centreY) * m_zoom * oh + halfH);
    default:
        return PointD(fx, fy);
    }
}

PointF IxaImageNavigator::ConvertPoint(const PointF& p, int from, int to) const
{
    return PointF(ConvertPoint(PointD(p.x, p.y), from, to));
}

// Converts the two corners; width and height are their difference.
RectD IxaImageNavigator::ConvertRect(const RectD& r, int from, int to) const
{
    const PointD a = ConvertPoint(PointD(r.x, r.y), from, to);
    const PointD b = ConvertPoint(PointD(r.x + r.width, r.y + r.height), from, to);
    return RectD(a.x, a.y, b.x - a.x, b.y - a.y);
}

RectF IxaImageNavigator::ConvertRect(const RectF& r, int from, int to) const
{
    return RectF(ConvertRect(RectD(r.x, r.y, r.width, r.height), from, to));
}

// Preview corners become fractions clipped to 0..1. The example above gives
// (0.4,0.40625,0.2,0.1875). A preview larger than the zoomed image gives the whole 0..1.
RectD IxaImageNavigator::GetVisibleRect(int space) const
{
    if (!HasImageGeometry())
        return RectD();
    const PointD a = ConvertPoint(PointD(0, 0), kNavPreview, kNavFraction);
    const PointD b = ConvertPoint(PointD(m_previewWidth, m_previewHeight), kNavPreview, kNavFraction);
    const double x0 = std::max(a.x, 0.0), y0 = std::max(a.y, 0.0);
    const double x1 = std::min(b.x, 1.0), y1 = std::min(b.y, 1.0);
    return ConvertRect(RectD(x0, y0, x1 - x0, y1 - y0), kNavFraction, space);
}

PointF IxaImageNavigator::GetViewCentre(int space) const
{
    return PointF(ConvertPoint(PointD(m_centreX, m_centreY), kNavFraction, space));
}

// -1 means "keep this axis" and passes through. If the zoomed image fits in the window, the centre
// is 0.5. Otherwise the window stays inside the image: window 400, output 1000 and zoom 1 give a
// range of 0.2..0.8. At zoom 1, centre 0.5003 gives 500.3 - 200 = 300.3, rounded to 300, back to
// 0.5.
double IxaImageNavigator::ClampCentreAxis(double centre, uint32_t window, uint32_t output) const
{
    if (centre == -1)
        return centre;
    const double extent = double(output) * m_zoom;
    if (double(window) >= extent)
        return 0.5;
    const double low = double(window / 2) / extent;
    const double high = 1.0 - double(window - window / 2) / extent;
    const double clamped = std::min(std::max(centre, low), high);
    if (m_zoom != 1.0)
        return clamped;
    // At 100 % every preview pixel shows one whole output pixel: the view's
    // edge falls on a pixel boundary, not between two.
    const double half = double(window / 2);
    return (std::round(clamped * extent - half) + half) / extent;
}

bool IxaImageNavigator::ClampCentre(double& x, double& y) const
{
    x = ClampCentreAxis(x, m_previewWidth, m_outputWidth);
    y = ClampCentreAxis(y, m_previewHeight, m_outputHeight);
    return true;
}

// Fits the source into the navigation window with its aspect kept, centred, never enlarged. Source
// 4000x3000 in 200x200 gives (0,25,200,150). Source 3000x4000 gives h 266 > 200, so
// (25,0,150,200).
void IxaImageNavigator::ComputeOverviewRect()
{
    const uint32_t sw = m_sourceWidth, sh = m_sourceHeight, nw = m_navWidth, nh = m_navHeight;
    if (!sw || !sh || !nw || !nh) {
        m_overviewRect = Rect(0, 0, 0, 0);
        return;
    }
    uint32_t w = sw, h = sh;
    if (sw > nw || sh > nh) {
        h = uint32_t(uint64_t(sh) * nw / sw);
        if (h > nh) {
            h = nh;
            w = uint32_t(uint64_t(sw) * nh / sh);
        } else {
            w = nw;
        }
    }
    m_overviewRect = Rect(int((nw - w) >> 1), int((nh - h) >> 1), int(w), int(h));
}

// The overview and thumbnail are rebuilt only when the source or navigation size changed or
// m_layoutDirty is set. Geometry is checked again after OnViewChanged before a render is
// requested.
void IxaImageNavigator::Relayout(bool redraw)
{
    StopRendering();
    const uint32_t inputs[4] = {m_sourceWidth, m_sourceHeight, m_navWidth, m_navHeight};
    if (m_layoutDirty || !std::equal(inputs, inputs + 4, m_layoutInputs)) {
        std::copy(inputs, inputs + 4, m_layoutInputs);
        ComputeOverviewRect();
        DrawNavigationThumbnail(m_overviewRect);
        m_layoutDirty = false;
    }
    if (HasImageGeometry()) {
        ClampCentre(m_centreX, m_centreY);
        DrawNavigationBox(RoundRect(GetVisibleRect(kNavNavigation)));
        UpdatePreviewImage(GetVisibleRectF(kNavSource), RoundRect(GetVisibleRect(kNavPreview)), redraw);
        OnViewChanged();
        if (HasImageGeometry()) {
            m_renderRequested = true;
            m_requestSeen = false;
        }
    } else {
        DrawNavigationBox(Rect(0, 0, 0, 0));
        UpdatePreviewImage(RectF(0, 0, 0, 0), Rect(0, 0, 0, 0), redraw);
        OnViewChanged();
    }
}

void IxaImageNavigator::SetZoom(double zoom)
{
    StopRendering();
    m_zoom = zoom < kMinZoom ? kMinZoom : std::min(zoom, kMaxZoom);
    Relayout(true);
}

void IxaImageNavigator::ResetView()
{
    StopRendering();
    const bool zoomChanged = m_zoom != 1.0;
    m_zoom = 1.0;
    // A changed zoom alone must still reach the screen.
    if (!SetViewCentre(0.5, 0.5) && zoomChanged)
        Relayout(true);
}

// An axis given as -1 is kept. Nothing happens when the clamped centre equals the current one.
bool IxaImageNavigator::SetViewCentre(double x, double y)
{
    ClampCentre(x, y);
    if ((x == -1 || x == m_centreX) && (y == -1 || y == m_centreY))
        return false;
    StopRendering();
    if (x != -1)
        m_centreX = x;
    if (y != -1)
        m_centreY = y;
    Relayout(true);
    return true;
}

// The preview is redrawn only if the output size changed.
void IxaImageNavigator::SetOutputSize(uint32_t width, uint32_t height)
{
    StopRendering();
    const bool changed = width != m_outputWidth || height != m_outputHeight;
    m_outputWidth = width;
    m_outputHeight = height;
    Relayout(changed);
}

void IxaImageNavigator::SetSourceSize(uint32_t width, uint32_t height)
{
    StopRendering();
    m_sourceWidth = width;
    m_sourceHeight = height;
    Relayout(false);
}

void IxaImageNavigator::SetPreviewWindowSize(uint32_t width, uint32_t height)
{
    StopRendering();
    m_previewWidth = width;
    m_previewHeight = height;
    Relayout(width && height);
}

void IxaImageNavigator::SetNavigationWindowSize(uint32_t width, uint32_t height)
{
    StopRendering();
    m_navWidth = width;
    m_navHeight = height;
    Relayout(false);
}

// Marking the layout dirty rebuilds the thumbnail even for an image of the same size. A zero width
// in m_lastRenderedRegion forces the next render to redraw fully.
void IxaImageNavigator::SetSourceImage(IxaImage* image, bool resetView)
{
    StopRendering();
    delete m_source;
    m_source = image ? new qvNavSourceImage(image) : nullptr;
    BeginUpdate();
    m_layoutDirty = true;
    m_lastRenderedRegion.width = 0;
    SetSourceSize(image ? uint32_t(image->GetWidth()) : 0, image ? uint32_t(image->GetHeight()) : 0);
    if (resetView)
        ResetView();
    EndUpdate();
}

// -1 takes the source's own size, and other negatives become 0. A source whose preparation fails
// clears the navigator. A source without an image takes the output size as its size.
void IxaImageNavigator::SetSource(const qvNavSourceImage* source, int outputWidth, int outputHeight, bool resetView,
                                  bool redraw)
{
    StopRendering();
    if (!source)
        return;
    m_outputWidth = uint32_t(outputWidth == -1 ? source->GetWidth() : std::max(outputWidth, 0));
    m_outputHeight = uint32_t(outputHeight == -1 ? source->GetHeight() : std::max(outputHeight, 0));
    m_layoutDirty = true;
    delete m_source;
    m_source = source->Clone();
    BeginUpdate();
    m_lastRenderedRegion.width = 0;
    if (m_source->HasImage()) {
        if (!m_source->PrepareForDisplay()) {
            SetSourceImage(nullptr, true);
            EndUpdate();
            return;
        }
        m_sourceWidth = uint32_t(m_source->GetWidth());
        m_sourceHeight = uint32_t(m_source->GetHeight());
    } else {
        m_sourceWidth = m_outputWidth;
        m_sourceHeight = m_outputHeight;
    }
    if (resetView)
        ResetView();
    Relayout(redraw);
    EndUpdate();
}

// An output size of 0x0 leaves no geometry, so relayout shows an empty box and a plain
// checkerboard.
void IxaImageNavigator::ClearImage()
{
    const qvNavSourceImage empty;
    SetSource(&empty, 0, 0, true, true);
}

// Every format without alpha becomes 24-bit BGR, and an unchanged result returns early. The 0x0
// buffer and detached region make the next RenderView reallocate and redraw fully.
void IxaImageNavigator::SetRenderFormat(const basalt::PixelFormat& format)
{
    const basalt::PixelFormat& current = m_renderImage.GetFormat();
    if (current == format || (!format.HasAlpha() && current == NavigatorFormatBgr24()))
        return;
    StopRendering();
    m_renderImage.CreateWithFormat(0, 0, format.HasAlpha() ? format : NavigatorFormatBgr24());
    m_regionImage.Attach(nullptr, 0, 0, m_renderImage.GetFormat());
}

// Any format with alpha is reported as 32-bit ARGB.
basalt::PixelFormat IxaImageNavigator::GetDisplayFormat() const
{
    const basalt::PixelFormat format =
        m_source ? m_source->GetFormat(m_renderImage.GetFormat()) : m_renderImage.GetFormat();
    return format.HasAlpha() ? NavigatorFormatArgb32() : format;
}

// A press in the preview, or inside the box, drags relative to the press. A press elsewhere in the
// navigation window jumps the centre to it at once.
void IxaImageNavigator::BeginNavigationDrag(int x, int y, bool inPreview)
{
    if (!HasImageGeometry())
        return;
    m_dragActive = true;
    m_dragMoved = false;
    m_dragRelative = true;
    m_dragPressX = x;
    m_dragPressY = y;
    m_dragCentreX = m_centreX;
    m_dragCentreY = m_centreY;
    m_dragInPreview = inPreview;
    if (inPreview)
        return;
    const Rect box = RoundRect(GetVisibleRect(kNavNavigation));
    if (x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height)
        return;
    m_dragRelative = false;
    DragNavigation(x, y);
}

// m_inDrag blocks re-entry while SetViewCentre relayouts. A relative drag ignores events until the
// pointer leaves the press point.
void IxaImageNavigator::DragNavigation(int x, int y)
{
    if (m_inDrag || !m_dragActive)
        return;
    if (m_dragRelative && !m_dragMoved && x == m_dragPressX && y == m_dragPressY)
        return;
    m_dragMoved = true;
    // An empty overview or output gives no scale to drag by.
    const double fx = m_dragInPreview ? -(double(m_outputWidth) * m_zoom) : double(m_overviewRect.width);
    const double fy = m_dragInPreview ? -(double(m_outputHeight) * m_zoom) : double(m_overviewRect.height);
    if (fx == 0 || fy == 0)
        return;
    m_inDrag = true;
    if (m_dragRelative)
        SetViewCentre(m_dragCentreX + (x - m_dragPressX) / fx, m_dragCentreY + (y - m_dragPressY) / fy);
    else
        SetViewCentre((x - m_overviewRect.x) / fx, (y - m_overviewRect.y) / fy);
    m_inDrag = false;
}

// On each axis the centre moves just enough to bring the point inside, and -1 keeps an axis
// already in view. With view 0.4..0.6, centre 0.5 and point 0.7, the new centre is 0.6 before
// clamping. The result is the shift in preview pixels.
Point IxaImageNavigator::ScrollToShow(const PointF& point, int space)
{
    if (!HasImageGeometry())
        return Point(0, 0);
    const PointD p = ConvertPoint(PointD(point.x, point.y), space, kNavFraction);
    const RectD v = GetVisibleRect(kNavFraction);
    auto axis = [](double value, double start, double extent, double centre) {
        if (value < start)
            return centre - (start - value);
        if (value > start + extent)
            return centre + (value - (start + extent));
        return -1.0;
    };
    const double nx = axis(p.x, v.x, v.width, m_centreX);
    const double ny = axis(p.y, v.y, v.height, m_centreY);
    if (nx == -1 && ny == -1)
        return Point(0, 0);
    const PointF before = GetViewCentre(kNavOutput);
    SetViewCentre(nx, ny);
    const PointF after = GetViewCentre(kNavOutput);
    return Point(int((after.x - before.x) * m_zoom), int((after.y - before.y) * m_zoom));
}
