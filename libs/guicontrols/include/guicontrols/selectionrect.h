#pragma once
// The crop selection in fractions of the image and all of its geometry:
// where it lies in control pixels, which handle a point grabs, and how a
// drag or a maximize changes it while its width-to-height ratio stays.

#include "basalt/geometry.h"

// Hit codes, also the numbers of the handle points.
enum : int {
    kHitNone = 0,
    kHitTopLeft = 1,
    kHitTop = 2,
    kHitTopRight = 3,
    kHitLeft = 4,
    kHitRight = 5,
    kHitBottomLeft = 6,
    kHitBottom = 7,
    kHitBottomRight = 8,
    kHitInside = 9
};

// Cursor kinds of GetCursorKind.
enum : int {
    kCursorArrow = 0,
    kCursorSizeWE = 1,
    kCursorSizeNS = 2,
    kCursorSizeNESW = 3,
    kCursorSizeNWSE = 4,
    kCursorSizing = 5
};

// Squared distance in pixels below which a handle is grabbed.
constexpr double kHandleGrabDistance2 = 60.0;

class SelectionRect {
public:
    SelectionRect() = default;
    virtual ~SelectionRect() = default;

    void SetSelection(const basalt::RectD& selection) { m_selection = selection; }
    const basalt::RectD& GetSelection() const { return m_selection; }
    // The ratio to keep; not positive means the selection is free.
    double GetAspect() const { return m_aspect; }
    int GetDragCode() const { return m_dragCode; }

    // pixelAspect: the selection's width / height in image pixels.
    void SetLayout(const basalt::Rect& imageRect, int imageWidth, int imageHeight, double pixelAspect);
    basalt::RectD GetPixelRect() const;
    int HitTest(int px, int py) const;
    int GetCursorKind(int px, int py) const;
    void BeginDrag(int px, int py);
    void DragTo(int px, int py);
    void EndDrag() { m_dragCode = kHitNone; }
    void MaximizeAround(double cx, double cy);

    static basalt::PointD GetHandlePoint(const basalt::RectD& r, int number);

private:
    void MoveTo(int px, int py);
    void ResizeTo(int px, int py);

    basalt::RectD m_selection{-1, -1, -1, -1};
    double m_aspect = -1;
    basalt::Rect m_imageRect{-1, -1, -1, -1};
    int m_imageWidth = -1;
    int m_imageHeight = -1;
    int m_dragStartX = 0;
    int m_dragStartY = 0;
    basalt::PointD m_anchor{0, 0};
    int m_dragCode = kHitNone;
};
