/*
 * Shows the navigator's preview image and lets the mouse pan it or edit a selection rectangle.
 * Paint draws the image directly, or draws a copy with the selection and a render progress line
 * added on top. Size changes are passed to the navigator so it can re-lay out. Mouse input goes
 * either to panning (PanWithMouse, EndPan) or to the lazily created qvSelectionRectView. The
 * choice depends on m_selectionAllowed, the space key and m_panState, which runs kNotPanning, then
 * kSpaceHeld, then kPanningWithSpace. Key, idle and capture-lost handlers keep that state and the
 * cursor in step with the keyboard.
 */
#include "guicontrols/previewwindow.h"

#include <chrono>
#include <cstdlib>

#include <wx/dcclient.h>
#include <wx/utils.h>

#include "guicontrols/imagenavigator.h"
#include "guicontrols/imagetodc.h"

using basalt::IxaImage;

namespace {
constexpr uint32_t kProgressLineColour = 0xFF808080;
}  // namespace

// The count is cut to 32 bits and wraps about every 49.7 days, so callers compare two readings by
// unsigned subtraction.
uint32_t MonotonicMs()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

wxBEGIN_EVENT_TABLE(PreviewWindow, wxControl)
    EVT_ERASE_BACKGROUND(PreviewWindow::OnEraseBackground)
    EVT_PAINT(PreviewWindow::OnPaint)
    EVT_SIZE(PreviewWindow::OnSize)
    EVT_MOUSE_EVENTS(PreviewWindow::OnMouse)
    EVT_IDLE(PreviewWindow::OnIdle)
    EVT_KEY_DOWN(PreviewWindow::OnKeyDown)
    EVT_KEY_UP(PreviewWindow::OnKeyUp)
    EVT_CHAR(PreviewWindow::OnChar)
    EVT_MOUSE_CAPTURE_LOST(PreviewWindow::OnCaptureLost)
wxEND_EVENT_TABLE()

PreviewWindow::PreviewWindow(wxImageNavigator* navigator, wxWindow* parent)
    : wxControl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                wxBORDER_SUNKEN | wxCLIP_CHILDREN | wxTAB_TRAVERSAL | wxWANTS_CHARS, wxDefaultValidator, "control"),
      m_navigator(navigator)
{
    // With the paint background style, OnPaint must cover the whole client area, and the erase
    // handler gets nothing to draw.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

PreviewWindow::~PreviewWindow()
{
    m_image = nullptr;
    // The selection view and both cursors are created on first use, so any of them may still be
    // null here.
    delete m_selectionView;
    delete m_openHand;
    delete m_closedHand;
}

void PreviewWindow::ShowOpenHand()
{
    if (!m_openHand)
        m_openHand = new wxCursor(MakeOpenHandCursor());
    SetCursor(*m_openHand);
}

void PreviewWindow::ShowClosedHand()
{
    if (!m_closedHand)
        m_closedHand = new wxCursor(MakeClosedHandCursor());
    SetCursor(*m_closedHand);
}

bool PreviewWindow::HasSelection() const
{
    // All three conditions are needed: no view yet, no image geometry, or an empty rectangle each
    // mean there is no selection to draw or clear.
    return m_selectionView && m_navigator->HasImageGeometry() && m_selectionView->HasRect();
}

qvSelectionRectView* PreviewWindow::GetSelectionView()
{
    if (!m_selectionView)
        m_selectionView = new qvSelectionRectView(this, m_navigator);
    return m_selectionView;
}

void PreviewWindow::SetSelectionAllowed(bool allowed)
{
    m_selectionAllowed = allowed;
    // The cursor is set at once for wherever the mouse is now, rather than on its next movement.
    if (allowed)
        GetSelectionView()->UpdateCursor(ScreenToClient(wxGetMousePosition()));
    Refresh(false);
}

void PreviewWindow::Paint(wxDC* dc)
{
    if (!m_image)
        return;
    // Called outside a paint event, it makes and later deletes its own client DC. Both return
    // paths delete it.
    wxClientDC* own = dc ? nullptr : new wxClientDC(this);
    wxDC& target = dc ? *dc : *own;
    const int rows = m_navigator->GetLastPresentedRows().height;
    // The progress line is drawn only while rendering and once at least one row has been
    // presented.
    const bool progress = m_navigator->IsRendering() && rows > 0;
    const bool selection = HasSelection();
    if (!progress && !selection) {
        DrawImageToDC(*m_image, target);
        delete own;
        return;
    }
    // Overlays go onto a copy: the preview image itself stays clean.
    IxaImage shown(*m_image, true);
    if (selection)
        m_selectionView->Draw(shown, m_selectionView->GetMode() != qvSelectionRectView::kIdle);
    if (progress) {
        const basalt::Rect r = RoundRect(m_navigator->GetVisibleRect(kNavPreview));
        // The line sits two rows above the last presented row, scaled by zoom. For example, r.y 0,
        // zoom 0.5 and 102 rows give y = 50. Drawing it with exclusive-or keeps it visible on any
        // colour.
        const int y = int(r.y + m_navigator->GetZoom() * (rows - 2));
        shown.DrawHLine(r.x, r.x + r.width - 1, y, kProgressLineColour, basalt::IxaRopXor);
    }
    DrawImageToDC(shown, target);
    delete own;
}

void PreviewWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    ++m_paintCount;
    Paint(&dc);
}

void PreviewWindow::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    const int w = size.x, h = size.y;
    // Zero-sized and unchanged client sizes are ignored, but the last seen size is still recorded
    // below.
    if (w > 0 && h > 0 && (w != m_lastWidth || h != m_lastHeight)) {
        // A change of exactly one pixel both ways is how layouts are forced
        // (grow and shrink back); it is applied once things settled, if it
        // is still there.
        if (std::abs(w - m_lastWidth) == 1 && std::abs(h - m_lastHeight) == 1) {
            // Only one deferred check is queued at a time. It runs ApplyClientSize, which acts
            // only if the final size still differs from the navigator's.
            if (!m_sizeCheckQueued) {
                m_sizeCheckQueued = true;
                CallAfter([this] {
                    m_sizeCheckQueued = false;
                    ApplyClientSize();
                });
            }
        } else {
            m_navigator->SetPreviewWindowSize(uint32_t(w), uint32_t(h));
        }
    }
    m_lastWidth = w;
    m_lastHeight = h;
    event.Skip();
}

void PreviewWindow::ApplyClientSize()
{
    const wxSize size = GetClientSize();
    const basalt::Point current = m_navigator->GetPreviewWindowSize();
    // This compares against the size the navigator holds, not m_lastWidth, because OnSize has
    // already recorded the one-pixel change.
    if (size.x > 0 && size.y > 0 && (size.x != current.x || size.y != current.y))
        m_navigator->SetPreviewWindowSize(uint32_t(size.x), uint32_t(size.y));
}

void PreviewWindow::OnMouse(wxMouseEvent& event)
{
    // The event is skipped first, so default mouse handling still runs on every path below.
    event.Skip();
    if (!m_navigator->HasImageGeometry())
        return;
    if (event.LeftDown())
        SetFocus();
    // Once a pan has started, every event stays with panning until EndPan, even if the space key
    // or the allowed flag changes.
    if (m_panState != kNotPanning) {
        PanWithMouse(event);
        return;
    }
    // When selection is off, a plain left drag pans the image.
    if (!m_selectionAllowed) {
        PanWithMouse(event);
        return;
    }
    qvSelectionRectView* view = GetSelectionView();
    // The key state is asked directly as well, because a space pressed while another window had
    // focus sends this control no key-down.
    if (view->GetMode() == qvSelectionRectView::kIdle && (m_spaceDown || wxGetKeyState(WXK_SPACE))) {
        m_panState = kSpaceHeld;
        PanWithMouse(event);
        return;
    }
    view->OnMouse(event);
}

void PreviewWindow::PanWithMouse(wxMouseEvent& event)
{
    if (event.LeftDown()) {
        // A press while space is held moves the state on, so EndPan knows to return to kSpaceHeld
        // rather than kNotPanning.
        if (m_panState == kSpaceHeld)
            m_panState = kPanningWithSpace;
        if (!HasCapture())
            CaptureMouse();
        ShowClosedHand();
        m_navigator->BeginNavigationDrag(event.GetX(), event.GetY(), true);
    } else if (event.LeftUp()) {
        if (HasCapture())
            ReleaseMouse();
        // The release can come before the last motion: the pan ends where
        // the button was let go, and EndPan ends the drag.
        m_navigator->DragNavigation(event.GetX(), event.GetY());
        EndPan();
    } else if (event.Dragging() && HasCapture()) {
        m_navigator->DragNavigation(event.GetX(), event.GetY());
    }
}

void PreviewWindow::EndPan()
{
    m_navigator->EndNavigationDrag();
    // A plain pan stays kNotPanning. A space pan goes back to kSpaceHeld, and OnIdle drops it once
    // space is released.
    if (m_panState != kNotPanning)
        m_panState = kSpaceHeld;
    ShowOpenHand();
}

void PreviewWindow::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    // Cursor switching for space is skipped while the view is creating, moving or resizing, or
    // when selection is off.
    if (!m_selectionView || !m_selectionAllowed || m_selectionView->GetMode() != qvSelectionRectView::kIdle)
        return;
    const bool space = m_spaceDown || wxGetKeyState(WXK_SPACE);
    if (space && m_panState == kNotPanning) {
        ShowOpenHand();
        m_panState = kSpaceHeld;
    } else if (!space && m_panState == kSpaceHeld) {
        m_selectionView->UpdateCursor(ScreenToClient(wxGetMousePosition()));
        m_panState = kNotPanning;
    }
}

void PreviewWindow::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_SPACE)
        m_spaceDown = true;
    event.Skip();
}

void PreviewWindow::OnKeyUp(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_SPACE) {
        m_spaceDown = false;
        // Runs the idle logic at once, so the cursor and the pan state follow the release without
        // waiting for the next idle event.
        wxIdleEvent idle;
        OnIdle(idle);
    }
    event.Skip();
}

void PreviewWindow::OnChar(wxKeyEvent& event)
{
    // Escape is taken only when there is a selection to clear. Otherwise it goes on to other
    // handlers.
    if (event.GetKeyCode() == WXK_ESCAPE && HasSelection()) {
        m_navigator->ClearSelection();
        return;
    }
    event.Skip();
}

void PreviewWindow::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // A lost capture during a pan, or without an active selection view, ends the drag. Otherwise
    // the selection view finishes as if the button had been released at the current mouse
    // position.
    if (m_panState != kNotPanning || !m_selectionAllowed || !m_selectionView) {
        EndPan();
        return;
    }
    m_selectionView->OnLeftUp(ScreenToClient(wxGetMousePosition()));
}
