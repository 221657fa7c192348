// The selection rectangle over the preview: marching ants, grips, hit
// testing, and creating, resizing and moving it with the mouse.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <wx/frame.h>
#include <wx/statusbr.h>

#include "guicontrols/imagenavigator.h"
#include "guicontrols/previewwindow.h"

using basalt::IxaImage;
using basalt::Point;
using basalt::Rect;

namespace {

// The timer ticks every 50 ms, but the dashes step only after more than kPhaseStepMs has passed,
// so most ticks do nothing.
constexpr int kTimerMs = 50;
constexpr uint32_t kPhaseStepMs = 244;
// Points within kHitBand pixels outside the edge can still grab it. Points kHitBand pixels inside
// count as the interior.
constexpr int kHitBand = 7;
constexpr int kClickSlop = 3;
constexpr int kDrawGrip = 7;
constexpr int kHitGrip = 14;
constexpr int kScrollLead = 20;
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kGrey = 0xFF808080;

// Column and row (-1, 0, 1) of each grip in reading order, centre skipped.
constexpr int kGripColumn[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int kGripRow[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

// A horizontal or vertical line; the end point is not drawn. phase -1:
// solid exclusive-or grey; two-tone: white with black dashes; otherwise
// grey dashes added with wrap-around. Both greys toggle the top bit of
// every channel, so the line shows on any background.
void DrawSelectionLine(IxaImage& image, int x0, int y0, int x1, int y1, int phase, bool twoTone)
{
    // Works along one axis on the half-open range [a, b). Lines given in either direction are
    // treated alike, and a zero-length line draws nothing.
    const bool horizontal = y0 == y1;
    int a = horizontal ? std::min(x0, x1) : std::min(y0, y1);
    int b = horizontal ? std::max(x0, x1) : std::max(y0, y1);
    if (b <= a)
        return;
    auto span = [&](int from, int to, uint32_t colour, uint32_t rop) {  // [from, to)
        from = std::max(from, a);
        to = std::min(to, b);
        if (to <= from)
            return;
        if (horizontal)
            image.DrawHLine(from, to - 1, y0, colour, rop);
        else
            image.DrawVLine(x0, from, to - 1, colour, rop);
    };
    if (phase == -1 && !twoTone) {
        span(a, b, kGrey, basalt::IxaRopXor);
        return;
    }
    if (twoTone)
        span(a, b, kWhite, basalt::IxaRopCopy);
    // Dashes are 4 on and 4 off with a period of 8, shifted back by the phase. For example, phase
    // 3 gives a first dash covering only [a, a+1), then [a+5, a+9).
    const int start = a - ((phase % 8) + 8) % 8;
    for (int s = start; s < b; s += 8)
        span(s, s + 4, twoTone ? kBlack : kGrey, twoTone ? basalt::IxaRopCopy : basalt::IxaRopAddWrap);
}

// The rectangle of grip k of r; empty when the grip is not there.
Rect GripRect(const Rect& r, int k, bool forHit)
{
    // The centre uses column or row -1, 0 or 1: for a width of 100 at x 0, the centres are 0, 49
    // and 99. Corner grips are always a full square.
    const int s = forHit ? kHitGrip : kDrawGrip;
    const int j = kGripColumn[k], i = kGripRow[k];
    const int cx = r.x + ((j + 1) * r.width - 1) / 2;
    const int cy = r.y + ((i + 1) * r.height - 1) / 2;
    int w = s, h = s;
    // A side grip for hitting covers the side's length minus one grip. It is widened when the
    // rectangle is narrower than kHitGrip. It is drawn only when the side is at least 21 pixels
    // long; size 0 makes DrawGrips skip it.
    if (j != 0 && i == 0) {
        h = std::max(r.height - s, 0);
        if (!forHit)
            h = r.height - kDrawGrip >= kHitGrip ? kDrawGrip : 0;
        if (forHit && r.width < kHitGrip)
            w = std::max(kHitGrip - r.width, 1);
    } else if (j == 0 && i != 0) {
        w = std::max(r.width - s, 0);
        if (!forHit)
            w = r.width - kDrawGrip >= kHitGrip ? kDrawGrip : 0;
    }
    return Rect(cx - w / 2, cy - h / 2, w, h);
}

// Half-open: the right and bottom edges are outside.
bool Contains(const Rect& r, int x, int y)
{
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

}  // namespace

wxBEGIN_EVENT_TABLE(qvSelectionRectView, wxEvtHandler)
    EVT_TIMER(wxID_ANY, qvSelectionRectView::OnTimer)
wxEND_EVENT_TABLE()

qvSelectionRectView::qvSelectionRectView(PreviewWindow* window, wxImageNavigator* navigator)
    : m_window(window), m_navigator(navigator)
{
}

qvSelectionRectView::~qvSelectionRectView()
{
    StopTimer();
}

bool qvSelectionRectView::HasRect() const
{
    // The set flag alone is not enough; a zero width or height counts as no rectangle.
    return m_selection.set && m_selection.width > 0 && m_selection.height > 0;
}

Rect qvSelectionRectView::PreviewRect() const
{
    const basalt::RectF r = m_navigator->ConvertRect(
        basalt::RectF(m_selection.x, m_selection.y, m_selection.width, m_selection.height), kNavSource, kNavPreview);
    // The source rectangle is converted to preview pixels and truncated, not rounded, so it can be
    // a pixel short.
    return Rect(int(r.x), int(r.y), int(r.width), int(r.height));
}

void qvSelectionRectView::Draw(IxaImage& target, bool animated)
{
    const Rect r = PreviewRect();
    // Each side gets its own offset from the same phase, and each step of m_phase moves the dashes
    // one pixel. The end coordinates exclude the corner pixels already drawn, so no pixel is
    // exclusive-ored twice.
    const int a = 8 - m_phase;
    const bool twoTone = !animated;
    DrawSelectionLine(target, r.x, r.y, r.x + r.width, r.y, a, twoTone);
    DrawSelectionLine(target, r.x + r.width - 1, r.y + 1, r.x + r.width - 1, r.y + r.height - 1, a + r.width,
                      twoTone);
    DrawSelectionLine(target, r.x, r.y + r.height - 1, r.x + r.width, r.y + r.height - 1, a + 1, twoTone);
    DrawSelectionLine(target, r.x, r.y + 1, r.x, r.y + r.height - 1, a + 2, twoTone);
    // Grips show only while idle and selection is allowed, so they never flicker during a drag.
    if (m_window->IsSelectionAllowed() && m_mode == kIdle && m_window->GetImage())
        DrawGrips(target, r);
}

void qvSelectionRectView::DrawGrips(IxaImage& target, const Rect& r)
{
    for (int k = 0; k < 8; ++k) {
        const Rect g = GripRect(r, k, false);
        if (g.width <= 0 || g.height <= 0)
            continue;
        const int x1 = g.x + g.width - 1, y1 = g.y + g.height - 1;
        // Each grip is an exclusive-or grey outline made of four lines that share no pixels.
        // Drawing it twice would erase it.
        DrawSelectionLine(target, g.x, g.y, x1 + 1, g.y, -1, false);
        DrawSelectionLine(target, g.x, y1, x1 + 1, y1, -1, false);
        DrawSelectionLine(target, g.x, g.y + 1, g.x, y1, -1, false);
        DrawSelectionLine(target, x1, g.y + 1, x1, y1, -1, false);
    }
}

int qvSelectionRectView::HitTest(const wxPoint& p) const
{
    // The result is -1 outside the band, kInside for the deflated interior, or a grip index 0..7
    // for the band; band points away from any grip also give -1.
    if (!HasRect())
        return -1;
    const Rect r = PreviewRect();
    Rect outer = r;
    outer.Inflate(kHitBand, kHitBand, kHitBand, kHitBand);
    if (!Contains(outer, p.x, p.y))
        return -1;
    Rect inner = r;
    inner.Inflate(-kHitBand, -kHitBand, -kHitBand, -kHitBand);
    if (Contains(inner, p.x, p.y))
        return kInside;
    // Grips are tried in reading order with one pixel of extra slack, and the first match wins
    // where grips overlap.
    for (int k = 0; k < 8; ++k) {
        Rect g = GripRect(r, k, true);
        g.Inflate(1, 1, 1, 1);
        if (Contains(g, p.x, p.y))
            return k;
    }
    return -1;
}

void qvSelectionRectView::UpdateCursor(const wxPoint& p)
{
    // One cursor per grip in reading order, with the last entry for the interior; HitTest's result
    // indexes this table directly.
    static const wxStockCursor kGripCursors[9] = {
        wxCURSOR_SIZENWSE, wxCURSOR_SIZENS, wxCURSOR_SIZENESW, wxCURSOR_SIZEWE, wxCURSOR_SIZEWE,
        wxCURSOR_SIZENESW, wxCURSOR_SIZENS, wxCURSOR_SIZENWSE, wxCURSOR_SIZING};
    const int hit = HitTest(p);
    m_window->SetCursor(wxCursor(hit < 0 ? wxCURSOR_ARROW : kGripCursors[hit]));
}

Point qvSelectionRectView::ClampedSourcePoint(const wxPoint& p) const
{
    const wxSize client = m_window->GetClientSize();
    // The point is clamped into the client area before conversion, so a drag outside the window
    // still maps to a visible source pixel.
    const double x = std::clamp(p.x, 0, std::max(client.x - 1, 0));
    const double y = std::clamp(p.y, 0, std::max(client.y - 1, 0));
    const basalt::PointD s = m_navigator->ConvertPoint(basalt::PointD(x, y), kNavPreview, kNavSource);
    return Point(int(s.x), int(s.y));
}

void qvSelectionRectView::StartResize(int grip)
{
    // The top and bottom middle grips (1 and 6) leave x alone. The left and right middle grips (3
    // and 4) leave y alone.
    m_resizeX = grip != 1 && grip != 6;
    m_resizeY = grip != 3 && grip != 4;
    const basalt::ImageRect& s = m_selection;
    const int j = kGripColumn[grip], i = kGripRow[grip];
    // The anchor is the opposite edge, inclusive. For example, x 10 and width 20 put the anchor
    // for a left grip at 29, for a right grip at 10, and for a middle grip at 20.
    m_anchorX = int(j < 0 ? s.x + s.width - 1 : j == 0 ? s.x + s.width * 0.5 : s.x);
    m_anchorY = int(i < 0 ? s.y + s.height - 1 : i == 0 ? s.y + s.height * 0.5 : s.y);
}

void qvSelectionRectView::ResizeTo(const wxPoint& p)
{
    const Point q = ClampedSourcePoint(p);
    basalt::ImageRect next = m_selection;
    next.x = float(std::min(m_anchorX, q.x));
    next.y = float(std::min(m_anchorY, q.y));
    // Both ends are inclusive. Anchor 29 and mouse at 5 give x 5 and width 25.
    next.width = float(std::abs(m_anchorX - q.x) + 1);
    next.height = float(std::abs(m_anchorY - q.y) + 1);
    if (!m_resizeX) {
        next.x = m_selection.x;
        next.width = m_selection.width;
    }
    if (!m_resizeY) {
        next.y = m_selection.y;
        next.height = m_selection.height;
    }
    const basalt::ImageRect before = m_selection;
    SetRectSourceCoords(next);
    // Unchanged rectangles cause no repaint and no status or navigator notification.
    if (m_selection == before)
        return;
    RefreshSelectionRect();
}

void qvSelectionRectView::MoveTo(const wxPoint& p)
{
    // Only the direction of the last step matters. The view scrolls to keep a point kScrollLead
    // pixels ahead of the mouse visible.
    const int stepX = std::clamp(p.x - m_previousX, -1, 1), stepY = std::clamp(p.y - m_previousY, -1, 1);
    m_previousX = p.x;
    m_previousY = p.y;
    m_navigator->ScrollToShow(basalt::PointF(float(p.x + kScrollLead * stepX), float(p.y + kScrollLead * stepY)),
                              kNavPreview);
    const basalt::Point source = m_navigator->GetSourceSize(), output = m_navigator->GetOutputSize();
    // Preview pixels per source pixel on each axis; mouse offsets are divided by these to get
    // source units.
    const double kx = output.x * m_navigator->GetZoom() / source.x;
    const double ky = output.y * m_navigator->GetZoom() / source.y;
    const basalt::PointF centre = m_navigator->GetViewCentre(kNavSource);
    basalt::ImageRect next = m_moveStart;
    // The new corner is the corner at the press, plus however far the view centre has scrolled
    // since then, plus the mouse offset in source units. Scrolling during the drag therefore keeps
    // the rectangle under the mouse.
    next.x = float(m_moveStart.x + (centre.x - m_moveCentre.x) + (p.x - m_pressX) / kx);
    next.y = float(m_moveStart.y + (centre.y - m_moveCentre.y) + (p.y - m_pressY) / ky);
    next.x = std::clamp(next.x, 0.f, std::max(float(source.x) - next.width, 0.f));
    next.y = std::clamp(next.y, 0.f, std::max(float(source.y) - next.height, 0.f));
    SetRectSourceCoords(next);
    RefreshSelectionRect();
}

void qvSelectionRectView::OnMouse(wxMouseEvent& event)
{
    const wxPoint p = event.GetPosition();
    // A held button keeps the pointer in view, except while moving, because MoveTo does its own
    // scrolling with a lead.
    if (event.LeftIsDown() && m_mode != kMoving)
        m_navigator->ScrollToShow(basalt::PointF(float(p.x), float(p.y)), kNavPreview);
    if (event.LeftDown()) {
        if (!m_window->HasCapture())
            m_window->CaptureMouse();
        const int hit = HitTest(p);
        m_pressX = m_previousX = p.x;
        m_pressY = m_previousY = p.y;
        m_dragPoint = p;
        // A press outside the rectangle starts a new 1x1 selection at the press point.
        // StartResize(7) anchors it there, so the bottom-right follows the mouse.
        if (hit == -1) {
            const Point q = ClampedSourcePoint(p);
            m_selection.InitAbsolute(float(q.x), float(q.y), 1, 1);
            SetMode(kCreating);
            StartResize(7);
        } else if (hit == kInside) {
            SetMode(kMoving);
        } else {
            SetMode(kResizing);
            StartResize(hit);
        }
        m_window->Refresh(false);
    } else if (event.Dragging() && m_mode != kIdle && m_window->HasCapture()) {
        DragTo(p);
    } else if (event.LeftUp()) {
        // The toolkit hands motion over once a frame, so on a busy machine
        // the release can come before the last motion: the rectangle ends
        // where the button was let go.
        if (m_mode != kIdle && p != m_dragPoint)
            DragTo(p);
        OnLeftUp(p);
    } else if (HasRect() && m_mode == kIdle) {
        UpdateCursor(p);
    }
}

void qvSelectionRectView::DragTo(const wxPoint& p)
{
    m_dragPoint = p;
    if (m_mode == kMoving)
        MoveTo(p);
    else
        ResizeTo(p);
}

void qvSelectionRectView::OnLeftUp(const wxPoint& p)
{
    if (m_window->HasCapture())
        m_window->ReleaseMouse();
    // A creation released within kClickSlop pixels of the press, or still empty, counts as a
    // click. The mode is set directly, so the timer is left as it was.
    if (m_mode == kCreating && ((std::abs(p.x - m_pressX) <= kClickSlop && std::abs(p.y - m_pressY) <= kClickSlop) ||
                                m_selection.width == 0 || m_selection.height == 0)) {
        // A click without dragging removes the selection.
        m_mode = kIdle;
        m_navigator->ClearSelection();
        return;
    }
    // A finished drag goes back to idle, tells the navigator, and shows the cursor for the new hit
    // area.
    SetMode(kIdle);
    m_navigator->OnSelectionChanged();
    UpdateCursor(p);
}

void qvSelectionRectView::SetMode(int mode)
{
    m_mode = mode;
    StopTimer();
    // The rectangle and the view centre at the start of a move are what MoveTo measures from.
    if (mode == kMoving) {
        m_moveStart = m_selection;
        m_moveCentre = m_navigator->GetViewCentre(kNavSource);
    }
    // The ants march while dragging as well, from the timer, so nothing has
    // to repaint in a loop.
    if (m_animationWanted)
        StartTimer();
}

void qvSelectionRectView::StartTimer()
{
    if (m_timer)
        return;
    // Setting this to zero makes the first tick step the phase at once.
    m_lastStepMs = 0;
    m_timer = new wxTimer(this);
    m_timer->Start(kTimerMs);
}

void qvSelectionRectView::StopTimer()
{
    if (!m_timer)
        return;
    m_timer->Stop();
    delete m_timer;
    m_timer = nullptr;
}

void qvSelectionRectView::OnTimer(wxTimerEvent&)
{
    // Repainting during a render would cost it time for no news.
    if (m_navigator->IsRendering() || !HasRect())
        return;
    const uint32_t now = MonotonicMs();
    // Unsigned subtraction still gives the right interval after MonotonicMs wraps.
    if (uint32_t(now - m_lastStepMs) <= kPhaseStepMs)
        return;
    m_phase = (m_phase + 1) % 8;
    m_lastStepMs = now;
    m_window->Refresh(false);
    m_window->Update();
}

void qvSelectionRectView::StopAnimation()
{
    m_animationWanted = false;
    StopTimer();
}

void qvSelectionRectView::SetRectSourceCoords(const basalt::ImageRect& rect)
{
    // Animation is stopped first and restarted only for a set rectangle, so clearing the selection
    // leaves no timer running.
    m_animationWanted = false;
    StopTimer();
    basalt::ImageRect clipped = rect;
    if (rect.set) {
        const basalt::Point size = m_navigator->GetSourceSize();
        // Each value is rounded to whole source pixels and intersected with the image. A rectangle
        // wholly outside can end up with zero size and still be set.
        Rect r(int(std::lround(rect.x)), int(std::lround(rect.y)), int(std::lround(rect.width)),
               int(std::lround(rect.height)));
        r.Intersect(Rect(0, 0, size.x, size.y));
        clipped.x = float(r.x);
        clipped.y = float(r.y);
        clipped.width = float(r.width);
        clipped.height = float(r.height);
    }
    m_selection = clipped;
    // A set rectangle returns without repainting; the callers repaint through
    // RefreshSelectionRect.
    if (m_selection.set) {
        m_animationWanted = true;
        StartTimer();
        return;
    }
    m_window->Refresh(false);
    // Clearing the status bar happens only if this view wrote to it, so other status text is left
    // alone.
    if (m_statusShown) {
        if (auto* frame = wxDynamicCast(wxGetTopLevelParent(m_window), wxFrame))
            if (frame->GetStatusBar())
                frame->SetStatusText(wxString());
        m_statusShown = false;
    }
}

void qvSelectionRectView::RefreshSelectionRect()
{
    // Selection coordinates go to the status bar only when m_statusMessages is on. m_statusShown
    // records this so that clearing the selection can blank the text later.
    if (m_statusMessages) {
        if (auto* frame = wxDynamicCast(wxGetTopLevelParent(m_window), wxFrame))
            if (frame->GetStatusBar())
                frame->SetStatusText(wxString::Format("X:%d, Y:%d  (%dx%d)", int(m_selection.x), int(m_selection.y),
                                                      int(m_selection.width), int(m_selection.height)));
        m_statusShown = true;
    }
    m_window->Refresh(false);
    // The navigator is notified on every change during a drag, not only at the release.
    m_navigator->OnSelectionChanged();
}
