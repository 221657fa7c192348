#pragma once
// The control that shows the navigator's preview image: panning with the
// hand tool or the space bar, a progress line while rendering, and the
// selection rectangle editor used for cropping.

#include <cstdint>

#include <wx/control.h>
#include <wx/cursor.h>
#include <wx/event.h>
#include <wx/timer.h>

#include "basalt/image.h"
#include "basalt/imagerect.h"

class wxImageNavigator;
class qvSelectionRectView;

// The two hand cursors of our own drawing, 16 x 16, magenta masked.
wxCursor MakeOpenHandCursor();
wxCursor MakeClosedHandCursor();

class PreviewWindow : public wxControl {
public:
    enum PanState { kNotPanning = 0, kSpaceHeld = 1, kPanningWithSpace = 2 };

    PreviewWindow(wxImageNavigator* navigator, wxWindow* parent);
    ~PreviewWindow() override;

    // Paints into dc, or into a client context when none is given.
    void Paint(wxDC* dc);
    void SetImage(const basalt::IxaImage* image) { m_image = image; }
    const basalt::IxaImage* GetImage() const { return m_image; }
    void SetSelectionAllowed(bool allowed);
    bool IsSelectionAllowed() const { return m_selectionAllowed; }
    bool HasSelection() const;
    qvSelectionRectView* GetSelectionView();
    qvSelectionRectView* FindSelectionView() const { return m_selectionView; }
    void ShowOpenHand();
    void ShowClosedHand();
    int GetPanState() const { return m_panState; }
    wxImageNavigator* GetNavigator() const { return m_navigator; }
    // How many times the window was painted (tests and benches).
    long GetPaintCount() const { return m_paintCount; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnSize(wxSizeEvent& event);
    void ApplyClientSize();
    void OnMouse(wxMouseEvent& event);
    void PanWithMouse(wxMouseEvent& event);
    void EndPan();
    void OnIdle(wxIdleEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    wxImageNavigator* m_navigator;
    wxCursor* m_openHand = nullptr;
    wxCursor* m_closedHand = nullptr;
    const basalt::IxaImage* m_image = nullptr;
    qvSelectionRectView* m_selectionView = nullptr;
    bool m_selectionAllowed = false;
    int32_t m_panState = kNotPanning;
    int32_t m_lastWidth = 0, m_lastHeight = 0;
    // Key state tracked from key events: the toolkit cannot tell whether
    // an ordinary key is down.
    bool m_spaceDown = false;
    bool m_sizeCheckQueued = false;
    long m_paintCount = 0;

    wxDECLARE_EVENT_TABLE();
};

class qvSelectionRectView : public wxEvtHandler {
public:
    enum Mode { kIdle = 0, kCreating = 1, kResizing = 2, kMoving = 3 };
    static constexpr int kInside = 8;

    qvSelectionRectView(PreviewWindow* window, wxImageNavigator* navigator);
    ~qvSelectionRectView() override;

    void SetRectSourceCoords(const basalt::ImageRect& rect);
    const basalt::ImageRect& GetRect() const { return m_selection; }
    void RefreshSelectionRect();
    bool HasRect() const;
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    // Grip index 0..7, 8 inside, -1 outside.
    int HitTest(const wxPoint& point) const;
    void UpdateCursor(const wxPoint& point);
    void OnMouse(wxMouseEvent& event);
    void OnLeftUp(const wxPoint& point);
    void Draw(basalt::IxaImage& target, bool animated);
    void StopAnimation();
    bool IsAnimating() const { return m_timer != nullptr; }
    int GetPhase() const { return m_phase; }
    void SetStatusMessagesEnabled(bool enabled) { m_statusMessages = enabled; }

private:
    basalt::Rect PreviewRect() const;
    void StartResize(int grip);
    void StartTimer();
    void StopTimer();
    void OnTimer(wxTimerEvent& event);
    void DrawGrips(basalt::IxaImage& target, const basalt::Rect& r);
    basalt::Point ClampedSourcePoint(const wxPoint& point) const;
    void ResizeTo(const wxPoint& point);
    void MoveTo(const wxPoint& point);
    // Moves or resizes, as the drag does, to the point.
    void DragTo(const wxPoint& point);

    PreviewWindow* m_window;
    wxImageNavigator* m_navigator;
    wxTimer* m_timer = nullptr;
    basalt::ImageRect m_selection;
    int32_t m_phase = 0;
    uint32_t m_lastStepMs = 0;
    int32_t m_mode = kIdle;
    bool m_resizeX = true, m_resizeY = true;
    int32_t m_anchorX = 0, m_anchorY = 0;
    basalt::PointF m_moveCentre{0.f, 0.f};
    int32_t m_previousX = 0, m_previousY = 0;
    int32_t m_pressX = 0, m_pressY = 0;
    wxPoint m_dragPoint;  // where the last press or motion of a drag was
    basalt::ImageRect m_moveStart;
    bool m_animationWanted = false;
    bool m_statusShown = false;
    bool m_statusMessages = true;

    wxDECLARE_EVENT_TABLE();
};

// Milliseconds of a monotonic clock, truncated to 32 bits.
uint32_t MonotonicMs();
