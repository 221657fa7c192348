// Geometry of the crop selection: placement of the image, handle grabbing,
// dragging with a locked ratio, moving and maximizing, and layouts that
// give no scale at all (empty images, empty areas).

#include <gtest/gtest.h>

#include <cmath>

#include "guicontrols/cropcontrol.h"
#include "guicontrols/selectionrect.h"

using basalt::Rect;
using basalt::RectD;

namespace {

// A selection laid out as the crop control does: the ratio to keep is the
// one the selection was given with.
SelectionRect Laid(const RectD& sel, const Rect& area = Rect(50, 100, 400, 200), int iw = 200, int ih = 100)
{
    // The default layout puts the image area at (50, 100) with size 400 × 200, so a fraction fx
    // lands on pixel 50 + 400·fx and fy on 100 + 200·fy.
    SelectionRect s;
    s.SetSelection(sel);
    // Turns the ratio in fractions into a ratio of image pixels: a 0.2 × 0.1 selection on the 200
    // × 100 image gives 2 × 2 = 4, and GetAspect then reports 2, the ratio in fractions.
    const double pixelAspect = sel.width / sel.height * (double(iw) / ih);
    s.SetLayout(area, iw, ih, pixelAspect);
    return s;
}

// Compares each component with a 1e-9 margin, since the selections are computed in floating point.
void ExpectRect(const RectD& r, const RectD& want)
{
    EXPECT_NEAR(r.x, want.x, 1e-9);
    EXPECT_NEAR(r.y, want.y, 1e-9);
    EXPECT_NEAR(r.width, want.width, 1e-9);
    EXPECT_NEAR(r.height, want.height, 1e-9);
}

// Holds a selection to the unit square of image fractions, with 1e-9 slack at the borders, and
// requires a non-empty size.
void ExpectInside(const RectD& r)
{
    EXPECT_GE(r.x, -1e-9);
    EXPECT_GE(r.y, -1e-9);
    EXPECT_LE(r.x + r.width, 1 + 1e-9);
    EXPECT_LE(r.y + r.height, 1 + 1e-9);
    EXPECT_GT(r.width, 0);
    EXPECT_GT(r.height, 0);
}

TEST(CropFit, SmallImagesAreMagnifiedLargeOnesShrunkToTwoSides)
{
    // Magnification uses the largest whole factor up to 4 that fits: 1 × 1 becomes 4 × 4, and 150
    // × 100 drops to 3. An oversized image keeps its ratio and fills one side, and a zero side of
    // the image or the area gives 0 × 0.
    struct Case {
        int w, h, areaW, areaH, wantW, wantH;
    } cases[] = {
        {100, 50, 500, 400, 400, 200},    // factor 4
        {150, 100, 500, 400, 450, 300},   // 4 would not fit, 3 does
        {1000, 500, 500, 400, 500, 250},  // touches left and right
        {500, 1000, 500, 400, 200, 400},  // touches top and bottom
        {1, 1, 500, 400, 4, 4},
        {0, 50, 500, 400, 0, 0},
        {100, 50, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int w = c.w, h = c.h;
        // FitCropImage writes the fitted size back through w and h, so it is given copies and the
        // case stays intact.
        FitCropImage(w, h, c.areaW, c.areaH);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h;
    }
}

TEST(CropSelection, PixelRectIsTheFractionOfTheImageArea)
{
    const SelectionRect s = Laid(RectD(0.25, 0.5, 0.5, 0.25));
    // Traced: x = 50 + 0.25 × 400 = 150, y = 100 + 0.5 × 200 = 200, width 0.5 × 400 = 200, height
    // 0.25 × 200 = 50.
    EXPECT_EQ(s.GetPixelRect(), RectD(150, 200, 200, 50));
}

TEST(CropSelection, HandleGrabbedBelowSquaredDistanceSixty)
{
    // Pixel rectangle (150, 200, 200, 50): top-left handle at (150, 200).
    const SelectionRect s = Laid(RectD(0.25, 0.5, 0.5, 0.25));
    EXPECT_EQ(s.HitTest(150, 200), kHitTopLeft);
    EXPECT_EQ(s.HitTest(157, 200), kHitTopLeft);  // 49
    EXPECT_EQ(s.HitTest(144, 195), kHitNone);     // 36 + 25 = 61 is not below 60,
    EXPECT_EQ(s.HitTest(155, 195), kHitTopLeft);  // 25 + 25 = 50 is
    EXPECT_EQ(s.HitTest(158, 200), kHitInside);   // 64, inside the rectangle
    EXPECT_EQ(s.HitTest(140, 200), kHitNone);     // 100, outside
    // Side handles sit at the middle of each edge: the bottom one at (150 + 200/2, 200 + 50) =
    // (250, 250), the right one at (350, 225). The centre (250, 225) is far from all of them and
    // counts as inside.
    EXPECT_EQ(s.HitTest(250, 250), kHitBottom);
    EXPECT_EQ(s.HitTest(350, 225), kHitRight);
    EXPECT_EQ(s.HitTest(250, 225), kHitInside);
}

TEST(CropSelection, EquallyNearHandlesGiveTheLowerNumber)
{
    // Pixel rectangle (0, 0, 20, 20): handles 1 at (0, 0) and 2 at (10, 0).
    const SelectionRect s = Laid(RectD(0, 0, 0.05, 0.1), Rect(0, 0, 400, 200));
    // (5, 0) is 25 from both handle 1 and handle 2, and the tie goes to the top-left.
    EXPECT_EQ(s.HitTest(5, 0), kHitTopLeft);
    // (15, 0) is 25 from handle 2 and also 25 from the corner at (20, 0), and handle 2 wins.
    EXPECT_EQ(s.HitTest(15, 0), kHitTop);
}

TEST(CropSelection, CursorFollowsTheHandle)
{
    const SelectionRect s = Laid(RectD(0.25, 0.5, 0.5, 0.25));
    // The probes are the top-left and top-right corners, the middles of the top and left edges,
    // the centre, and a point outside the selection.
    EXPECT_EQ(s.GetCursorKind(150, 200), kCursorSizeNWSE);
    EXPECT_EQ(s.GetCursorKind(350, 200), kCursorSizeNESW);
    EXPECT_EQ(s.GetCursorKind(250, 200), kCursorSizeNS);
    EXPECT_EQ(s.GetCursorKind(150, 225), kCursorSizeWE);
    EXPECT_EQ(s.GetCursorKind(250, 225), kCursorSizing);
    EXPECT_EQ(s.GetCursorKind(10, 10), kCursorArrow);
}

TEST(CropSelection, RatioHoldsWhileDraggingAnyHandle)
{
    const RectD start(0.3, 0.3, 0.4, 0.2);  // ratio 2 in fractions
    const int targets[][2] = {{60, 110}, {420, 280}, {250, 120}, {440, 290}, {60, 290}, {200, 150}};
    // The loop relies on the handle codes running contiguously from kHitTopLeft to
    // kHitBottomRight.
    for (int code = kHitTopLeft; code <= kHitBottomRight; ++code) {
        for (const auto& t : targets) {
            SelectionRect s = Laid(start);
            const basalt::PointD h = SelectionRect::GetHandlePoint(s.GetPixelRect(), code);
            // The drag starts on the rounded handle point, and the assertion below checks that
            // this handle and not a neighbour was grabbed.
            s.BeginDrag(int(std::lround(h.x)), int(std::lround(h.y)));
            ASSERT_EQ(s.GetDragCode(), code);
            s.DragTo(t[0], t[1]);
            const RectD r = s.GetSelection();
            ExpectInside(r);
            // A ratio of 2 in fractions on this 400 × 200 area is 4 in pixels, whichever handle
            // moved and wherever it was dropped.
            EXPECT_NEAR(r.width / r.height, 2.0, 1e-9) << "handle " << code << " to " << t[0] << "," << t[1];
        }
    }
}

TEST(CropSelection, DraggingACornerPastItsAnchorFlipsTheSelection)
{
    SelectionRect s = Laid(RectD(0.25, 0.25, 0.5, 0.25));
    // Top-left handle at (150, 150); anchor is the bottom-right (0.75, 0.5).
    s.BeginDrag(150, 150);
    s.DragTo(50 + 320, 100 + 120);  // (0.8, 0.6): right of and below the anchor
    const RectD r = s.GetSelection();
    // Once the pointer passes the anchor on both axes, the anchor becomes the top-left corner.
    EXPECT_NEAR(r.x, 0.75, 1e-9);
    EXPECT_NEAR(r.y, 0.5, 1e-9);
    EXPECT_NEAR(r.width / r.height, 2.0, 1e-9);
}

TEST(CropSelection, CornerDragBeyondTheImageStopsAtFullWidth)
{
    SelectionRect s = Laid(RectD(0.1, 0.1, 0.2, 0.1));  // A = 2
    ASSERT_NEAR(s.GetAspect(), 2.0, 1e-12);
    s.BeginDrag(50 + 40, 100 + 20);                      // top-left; anchor (0.3, 0.2)
    // Fraction (1, 1) is 0.7 right of and 0.8 below the anchor. Keeping A = 2 would need 0.8 × 2 =
    // 1.6 of width, so the width is held at the whole image and the height follows as 1 / 2.
    s.DragTo(50 + 400, 100 + 200);                       // dy x A = 1.6 > 1
    const RectD r = s.GetSelection();
    EXPECT_NEAR(r.width, 1.0, 1e-9);
    EXPECT_NEAR(r.height, 0.5, 1e-9);
    ExpectInside(r);
}

TEST(CropSelection, MovingStopsAtTheBorderWithoutResizing)
{
    SelectionRect s = Laid(RectD(0.25, 0.25, 0.5, 0.25));
    // (250, 160) lies inside the pixel rectangle (150, 150, 200, 50), so this drag moves the
    // selection rather than resizing it.
    s.BeginDrag(250, 160);
    s.DragTo(250 + 1000, 160 - 1000);
    // The huge moves pin the 0.5 × 0.25 selection against the right and top borders, then against
    // the left and bottom ones, with its size unchanged.
    EXPECT_EQ(s.GetSelection(), RectD(0.5, 0, 0.5, 0.25));
    s.DragTo(250 - 1000, 160 + 1000);
    EXPECT_EQ(s.GetSelection(), RectD(0, 0.75, 0.5, 0.25));
    s.EndDrag();
    // After EndDrag a DragTo has no drag to continue, so the selection stays where it was.
    s.DragTo(250, 160);
    EXPECT_EQ(s.GetSelection(), RectD(0, 0.75, 0.5, 0.25));
}

TEST(CropSelection, MaximizeKeepsTheRatioAndCentre)
{
    SelectionRect tall = Laid(RectD(0.3, 0.3, 0.1, 0.2));  // A = 0.5
    // With A = 0.5 the full height 1 allows width 0.5, and centred on x = 0.35 that starts at 0.1.
    tall.MaximizeAround(0.35, 0.4);
    ExpectRect(tall.GetSelection(), RectD(0.1, 0, 0.5, 1));
    // Centred on 0.9 the selection would reach 1.15, so it is pushed back to start at 0.5.
    tall.MaximizeAround(0.9, 0.4);
    ExpectRect(tall.GetSelection(), RectD(0.5, 0, 0.5, 1));

    SelectionRect wide = Laid(RectD(0.3, 0.3, 0.4, 0.1));  // A = 4
    // With A = 4 the full width gives height 0.25, which centred on 0.5 starts at 0.375.
    wide.MaximizeAround(0.5, 0.5);
    ExpectRect(wide.GetSelection(), RectD(0, 0.375, 1, 0.25));
}

TEST(CropSelection, EmptyImageOrAreaLeavesTheSelectionAlone)
{
    const RectD start(0.25, 0.25, 0.5, 0.5);
    struct Case {
        Rect area;
        int iw, ih;
    } cases[] = {{Rect(0, 0, 0, 0), 200, 100}, {Rect(10, 10, 0, 50), 200, 100}, {Rect(0, 0, 400, 200), 0, 100},
                 {Rect(0, 0, 400, 200), 100, 0}};
    for (const Case& c : cases) {
        SelectionRect s;
        s.SetSelection(start);
        s.SetLayout(c.area, c.iw, c.ih, c.iw > 0 && c.ih > 0 ? 2.0 : -1.0);
        // The aspect may be -1 or non-negative, but never another negative value.
        EXPECT_FALSE(s.GetAspect() < 0 && s.GetAspect() != -1);
        // Dragging from the area's corner must not divide by a zero scale, so the checks below
        // want finite, non-negative sizes.
        s.BeginDrag(c.area.x, c.area.y);
        s.DragTo(c.area.x + 30, c.area.y + 30);
        const RectD r = s.GetSelection();
        EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height));
        EXPECT_GE(r.width, 0);
        EXPECT_GE(r.height, 0);
        const RectD p = s.GetPixelRect();
        EXPECT_GE(p.width, 0);
        EXPECT_GE(p.height, 0);
    }
}

TEST(CropSelection, WithoutARatioTheSelectionIsFree)
{
    // Zero image sides give no ratio; a drag then follows the mouse on both axes.
    SelectionRect s;
    s.SetSelection(RectD(0.25, 0.25, 0.5, 0.5));
    s.SetLayout(Rect(0, 0, 400, 200), 0, 0, -1);
    EXPECT_EQ(s.GetAspect(), -1);
    // The area is 400 × 200 at the origin, so the selection covers pixels (100, 50) to (300, 150).
    s.BeginDrag(300, 150);  // bottom-right
    s.DragTo(400, 160);
    const RectD r = s.GetSelection();
    // The pointer at fraction (1, 0.8) gives width 1 - 0.25 and height 0.8 - 0.25, each axis on
    // its own.
    EXPECT_NEAR(r.width, 0.75, 1e-9);
    EXPECT_NEAR(r.height, 0.55, 1e-9);
    s.MaximizeAround(0.5, 0.5);
    // With no ratio to keep, maximizing fills the whole image.
    EXPECT_EQ(s.GetSelection(), RectD(0, 0, 1, 1));
}

TEST(CropSelection, DragOntoTheAnchorKeepsTheLastSelection)
{
    SelectionRect s = Laid(RectD(0.25, 0.25, 0.5, 0.5));
    s.BeginDrag(350, 250);  // bottom-right; anchor (0.25, 0.25) at pixel (150, 150)
    // (200, 175) is fraction (0.375, 0.375), which gives a 0.125 square from the anchor.
    s.DragTo(200, 175);
    const RectD before = s.GetSelection();
    // The pointer on the anchor would give a zero-sized selection, so the previous selection is
    // kept instead.
    s.DragTo(150, 150);
    EXPECT_EQ(s.GetSelection(), before);
    ExpectInside(before);
}

} // namespace
