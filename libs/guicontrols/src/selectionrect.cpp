/*
 * Keeps a selection rectangle as fractions (0..1) of an image placed at m_imageRect on screen.
 * Mouse positions are pixels, so SetLayout must be called first to give the scale and m_aspect.
 * HitTest finds a handle or the inside. BeginDrag records the press and a fixed anchor. DragTo
 * then either moves the rectangle or resizes it away from the anchor, keeping the pixel ratio when
 * m_aspect is positive. Every result is kept inside the unit square.
 */
#include "guicontrols/selectionrect.h"

#include <algorithm>
#include <cmath>

using basalt::PointD;
using basalt::Rect;
using basalt::RectD;

namespace {

double Clamp(double v, double lo, double hi)
{
    return std::max(lo, std::min(v, hi));
}

// The start of an extent inside 0..1: never below 0, and pulled back so
// that it ends at 1 at most.
double ClampStart(double start, double extent)
{
    start = std::max(0.0, start);
    if (start + extent > 1)
        start = 1 - extent;
    return start;
}

// The coordinate of the side that moves toward the mouse.
double Toward(double anchor, double mouse, double extent)
{
    return mouse > anchor ? anchor + extent : anchor - extent;
}

} // namespace

// m_aspect turns a pixel width-to-height ratio into a ratio of fractions. For example, a 400x200
// image with pixelAspect 1 gives 0.5, so a square selection has a width fraction half its height
// fraction.
void SelectionRect::SetLayout(const Rect& imageRect, int imageWidth, int imageHeight, double pixelAspect)
{
    m_imageRect = imageRect;
    m_imageWidth = imageWidth;
    m_imageHeight = imageHeight;
    // Without both image sides or a usable pixel ratio there is nothing to
    // keep: a negative ratio would turn drags and maximize inside out.
    if (imageWidth > 0 && imageHeight > 0 && pixelAspect > 0)
        m_aspect = pixelAspect / (double(imageWidth) / imageHeight);
    else
        m_aspect = -1;
}

// Example: image rect (10,20,200,100) and selection (0.5,0.5,0.25,0.5) give w 50 and h 50. x is
// clamped from 100 into 0..150, giving 110. y is clamped from 50 into 0..50, giving 70.
RectD SelectionRect::GetPixelRect() const
{
    const double rw = std::max(0, m_imageRect.width), rh = std::max(0, m_imageRect.height);
    const double w = Clamp(m_selection.width * rw, 0, rw);
    const double h = Clamp(m_selection.height * rh, 0, rh);
    const double x = Clamp(m_selection.x * rw, 0, rw - w) + m_imageRect.x;
    const double y = Clamp(m_selection.y * rh, 0, rh - h) + m_imageRect.y;
    return RectD(x, y, w, h);
}

PointD SelectionRect::GetHandlePoint(const RectD& r, int number)
{
    switch (number) {
    case kHitTop: return PointD(r.x + r.width / 2, r.y);
    case kHitTopRight: return PointD(r.x + r.width, r.y);
    case kHitLeft: return PointD(r.x, r.y + r.height / 2);
    case kHitRight: return PointD(r.x + r.width, r.y + r.height / 2);
    case kHitBottomLeft: return PointD(r.x, r.y + r.height);
    case kHitBottom: return PointD(r.x + r.width / 2, r.y + r.height);
    case kHitBottomRight: return PointD(r.x + r.width, r.y + r.height);
    default: return PointD(r.x, r.y);
    }
}

// Picks the handle nearest to the point by squared distance. It counts only within
// kHandleGrabDistance2; otherwise a point on or inside the edges is kHitInside.
int SelectionRect::HitTest(int px, int py) const
{
    const RectD r = GetPixelRect();
    int nearest = kHitNone;
    double best = 0;
    for (int n = kHitTopLeft; n <= kHitBottomRight; ++n) {
        const PointD p = GetHandlePoint(r, n);
        const double d2 = (p.x - px) * (p.x - px) + (p.y - py) * (p.y - py);
        if (nearest == kHitNone || d2 < best) {
            nearest = n;
            best = d2;
        }
    }
    if (best < kHandleGrabDistance2)
        return nearest;
    if (r.x <= px && px <= r.x + r.width && r.y <= py && py <= r.y + r.height)
        return kHitInside;
    return kHitNone;
}

int SelectionRect::GetCursorKind(int px, int py) const
{
    switch (m_dragCode != kHitNone ? m_dragCode : HitTest(px, py)) {
    case kHitTopLeft:
    case kHitBottomRight: return kCursorSizeNWSE;
    case kHitTop:
    case kHitBottom: return kCursorSizeNS;
    case kHitTopRight:
    case kHitBottomLeft: return kCursorSizeNESW;
    case kHitLeft:
    case kHitRight: return kCursorSizeWE;
    case kHitInside: return kCursorSizing;
    default: return kCursorArrow;
    }
}

void SelectionRect::BeginDrag(int px, int py)
{
    m_dragCode = HitTest(px, py);
    if (m_dragCode == kHitNone)
        return;
    m_dragStartX = px;
    m_dragStartY = py;
    // A move anchors on the selection's top-left corner. A resize anchors on the handle numbered 9
    // minus the grabbed one, and that point stays fixed in ResizeTo.
    m_anchor = GetHandlePoint(m_selection, m_dragCode == kHitInside ? kHitTopLeft : 9 - m_dragCode);
}

void SelectionRect::DragTo(int px, int py)
{
    // An image placed nowhere (no client area, or an empty image) gives no
    // scale from pixels to fractions.
    if (m_dragCode < kHitTopLeft || m_imageRect.width <= 0 || m_imageRect.height <= 0)
        return;
    if (m_dragCode == kHitInside)
        MoveTo(px, py);
    else
        ResizeTo(px, py);
}

void SelectionRect::MoveTo(int px, int py)
{
    // The pixel offset from the press is divided by the image's pixel size to get a fraction, then
    // added to the starting corner. ClampStart keeps the whole rectangle inside.
    const double x = double(px - m_dragStartX) / m_imageRect.width + m_anchor.x;
    const double y = double(py - m_dragStartY) / m_imageRect.height + m_anchor.y;
    m_selection.x = ClampStart(x, m_selection.width);
    m_selection.y = ClampStart(y, m_selection.height);
}

void SelectionRect::ResizeTo(int px, int py)
{
    const double a = m_aspect;
    const bool keepRatio = a > 0;
    // The mouse is clamped into the image first, so a drag past an edge stops the side at that
    // edge.
    const double mx = Clamp(double(px - m_imageRect.x) / m_imageRect.width, 0, 1);
    const double my = Clamp(double(py - m_imageRect.y) / m_imageRect.height, 0, 1);
    const double dx = std::fabs(mx - m_anchor.x), dy = std::fabs(my - m_anchor.y);
    double x0 = m_selection.x, x1 = m_selection.x + m_selection.width;
    double y0 = m_selection.y, y1 = m_selection.y + m_selection.height;

    switch (m_dragCode) {
    case kHitTopLeft:
    case kHitTopRight:
    case kHitBottomLeft:
    case kHitBottomRight: {
        double w = dx, h = dy;
        // The side needing the larger box wins. Example: a 0.5, anchor (0.2,0.2), mouse (0.6,0.5):
        // dx 0.4 and dy 0.3 give dy*a 0.15, which is less than 0.4. So w is 0.4 and h is 0.8, and
        // the rectangle spans 0.2..0.6 by 0.2..1.0.
        if (keepRatio) {
            if (dy * a > dx) {
                w = dy * a;
                h = dy;
            } else {
                w = dx;
                h = dx / a;
            }
            // A side over 1 is capped and the other side rescaled. The second check catches a
            // height still over 1 after the width cap.
            if (w > 1) {
                w = 1;
                h = 1 / a;
            }
            if (h > 1) {
                h = 1;
                w = a;
            }
        }
        x0 = m_anchor.x;
        x1 = Toward(m_anchor.x, mx, w);
        y0 = m_anchor.y;
        y1 = Toward(m_anchor.y, my, h);
        break;
    }
    case kHitTop:
    case kHitBottom: {
        // An edge handle moves only y. With a ratio, the width follows from the height and is
        // centred on the anchor's x; ClampStart later pushes it back inside if it spills over.
        y0 = m_anchor.y;
        y1 = my;
        if (keepRatio) {
            double w = dy * a;
            if (w > 1) {
                w = 1;
                y1 = Toward(m_anchor.y, my, 1 / a);
            }
            x0 = m_anchor.x - w / 2;
            x1 = m_anchor.x + w / 2;
        }
        break;
    }
    default: {
        // The left and right handles change x. With a ratio, the height is derived and centred
        // vertically on the anchor.
        x0 = m_anchor.x;
        x1 = mx;
        if (keepRatio) {
            double h = dx / a;
            if (h > 1) {
                h = 1;
                x1 = Toward(m_anchor.x, mx, a);
            }
            y0 = m_anchor.y - h / 2;
            y1 = m_anchor.y + h / 2;
        }
        break;
    }
    }

    const double left = std::min(x0, x1), right = std::max(x0, x1);
    const double top = std::min(y0, y1), bottom = std::max(y0, y1);
    // A drag onto the anchor would leave nothing to crop; the last usable
    // selection stays until the mouse moves away again.
    if (right - left < 1e-9 || bottom - top < 1e-9)
        return;
    // A new size is taken only when it differs by more than 1e-6, so rounding noise during a
    // move-like resize leaves the stored size exactly as it was.
    double w = m_selection.width, h = m_selection.height;
    if (std::fabs(w - (right - left)) > 1e-6)
        w = right - left;
    if (std::fabs(h - (bottom - top)) > 1e-6)
        h = bottom - top;
    m_selection = RectD(ClampStart(left, w), ClampStart(top, h), w, h);
}

void SelectionRect::MaximizeAround(double cx, double cy)
{
    double w = 1, h = 1;
    if (m_aspect > 1) {
        h = 1 / m_aspect;
    } else if (m_aspect > 0) {
        w = m_aspect;
    }
    m_selection = RectD(Clamp(cx - w / 2, 0, 1 - w), Clamp(cy - h / 2, 0, 1 - h), w, h);
}
