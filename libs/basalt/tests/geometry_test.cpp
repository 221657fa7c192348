/*
 * Checks the integer, float and double rectangle and point types: their default value, in-place
 * and copying intersection, union with its own idea of emptiness, conversions between precisions
 * and point arithmetic. Tests build values directly and compare them with EXPECT_EQ, whose failure
 * messages print a Rect through the PrintTo overload below.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "basalt/geometry.h"

namespace basalt {

// Googletest finds this printer by argument-dependent lookup, so it has to sit in namespace basalt
// beside Rect.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

namespace {

// All three precisions default to position 0,0 with width and height -1, not 0.
TEST(Rect, DefaultIsEmptyWithNegativeSize) {
    EXPECT_EQ(Rect(), Rect(0, 0, -1, -1));
    const RectF f;
    EXPECT_EQ(f, RectF(0, 0, -1, -1));
    const RectD d;
    EXPECT_EQ(d, RectD(0, 0, -1, -1));
}

TEST(Rect, IntersectIsStrictAndZeroesWithoutOverlap) {
    // Rectangles that only touch or do not overlap give 0,0,0,0, position included, and a -1 sized
    // rectangle overlaps nothing.
    const struct { Rect a, b, expected; } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}},   // touching edges
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},    // contained
        {{5, 5, 10, 10}, {0, 0, 10, 10}, {5, 5, 5, 5}},  // either order
        {{0, 0, 10, 10}, {0, 20, 10, 10}, {0, 0, 0, 0}},
        {{0, 0, -1, -1}, {0, 0, 10, 10}, {0, 0, 0, 0}},
    };
    // Each case runs the in-place Intersect, which must also return the new value, and the const
    // Intersection on the untouched original.
    for (const auto& c : cases) {
        Rect r = c.a;
        EXPECT_EQ(r.Intersect(c.b), c.expected);
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(c.a.Intersection(c.b), c.expected);
    }
}

TEST(Rect, UnionTreatsOnlyZeroSizeAsEmpty) {
    // -1,-1 at the origin joined with 2,2,3,3 spans 0 to 5 on both axes, so a negative size counts
    // as a real rectangle; 0,0,2,2 joined with 5,6,1,1 reaches right 6 and bottom 7.
    const struct { Rect a, b, expected; } cases[] = {
        {{0, 0, -1, -1}, {2, 2, 3, 3}, {0, 0, 5, 5}},  // negative size is not empty
        {{0, 0, 0, 4}, {2, 2, 3, 3}, {2, 2, 3, 3}},    // zero width is empty
        {{2, 2, 3, 3}, {0, 0, 4, 0}, {2, 2, 3, 3}},    // other empty: unchanged
        {{0, 0, 2, 2}, {5, 6, 1, 1}, {0, 0, 6, 7}},
        {{5, 6, 1, 1}, {0, 0, 2, 2}, {0, 0, 6, 7}},
    };
    for (const auto& c : cases) {
        Rect r = c.a;
        EXPECT_EQ(r.Union(c.b), c.expected);
    }
}

// Left and top round down and right and bottom round up, so -0.5..1.5 becomes -1..2, width 3.
TEST(Rect, FromRectDEnclosesIt) {
    EXPECT_EQ(Rect(RectD(0.5, 0.5, 1.0, 1.0)), Rect(0, 0, 2, 2));
    EXPECT_EQ(Rect(RectD(-0.5, 1.0, 2.0, 3.0)), Rect(-1, 1, 3, 3));
    EXPECT_EQ(Rect(RectD(2, 3, 4, 5)), Rect(2, 3, 4, 5));
}

TEST(Rect, Inflate) {
    Rect r(10, 20, 30, 40);
    // The arguments act on left, top, right, bottom: x 10-1=9, y 20-2=18, width 30+1+3=34, height
    // 40+2+4=46.
    r.Inflate(1, 2, 3, 4);
    EXPECT_EQ(r, Rect(9, 18, 34, 46));
}

TEST(RectF, IntersectAndNaN) {
    RectF a(0, 0, 10, 10);
    a.Intersect(RectF(5.5f, 5.5f, 10, 10));
    EXPECT_EQ(a, RectF(5.5f, 5.5f, 4.5f, 4.5f));
    RectF b(0, 0, 10, 10);
    // A NaN coordinate gives the same all-zero result as no overlap.
    b.Intersect(RectF(NAN, 0, 1, 1));
    EXPECT_EQ(b, RectF(0, 0, 0, 0));
    EXPECT_EQ(RectF(RectD(0.25, 0.5, 1.5, 2.0)), RectF(0.25f, 0.5f, 1.5f, 2.0f));
}

TEST(Point, ConversionsAndArithmetic) {
    // -1.7 becomes -1, so the conversion truncates toward zero rather than flooring.
    const Point p(PointF(-1.7f, 2.7f));
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, 2);
    const PointF f(PointD(1.5, -2.25));
    EXPECT_EQ(f, PointF(1.5f, -2.25f));
    EXPECT_EQ(PointF(3.0f, 5.0f) - PointF(1.0f, 7.0f), PointF(2.0f, -2.0f));
    EXPECT_EQ(PointF(1.5f, -2.0f) * 2.0, PointF(3.0f, -4.0f));
}

}  // namespace
}  // namespace basalt
