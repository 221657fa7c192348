/*
 * Integer, float and double points and rectangles and the conversions between them. Float-to-int
 * point conversion truncates, while a double rectangle becomes the smallest integer rectangle
 * covering it. Integer and float rectangles share one intersection routine that gives an all-zero
 * rectangle when they do not overlap. Union treats a rectangle with zero width or height as empty
 * and ignores it.
 */
#include "basalt/geometry.h"

#include <algorithm>
#include <cmath>

namespace basalt {

// static_cast truncates toward zero, so -1.5 becomes -1.
Point::Point(const PointF& p) : x(static_cast<int>(p.x)), y(static_cast<int>(p.y)) {}

PointF::PointF(const PointD& p) : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)) {}

PointF operator-(const PointF& a, const PointF& b) { return PointF(a.x - b.x, a.y - b.y); }

PointF operator*(const PointF& p, double factor) {
    const auto f = static_cast<float>(factor);
    return PointF(p.x * f, p.y * f);
}

// The edges are rounded outward. For example, x = 1.5 with width 2 gives left 1, right ceil(3.5) =
// 4 and width 3.
Rect::Rect(const RectD& r) {
    const double left = std::floor(r.x);
    const double top = std::floor(r.y);
    x = static_cast<int>(left);
    y = static_cast<int>(top);
    width = static_cast<int>(std::ceil(r.x + r.width) - left);
    height = static_cast<int>(std::ceil(r.y + r.height) - top);
}

// Each side moves outward by its margin; a negative margin moves it inward.
void Rect::Inflate(int left, int top, int right, int bottom) {
    x -= left;
    y -= top;
    width += left + right;
    height += top + bottom;
}

namespace {

template <class R>
void IntersectInPlace(R& a, const R& b) {
    // The comparisons are strict, so rectangles that only share an edge do not overlap.
    const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                         b.y < a.y + a.height;
    if (!overlap) {
        a.x = a.y = a.width = a.height = 0;
        return;
    }
    const auto right = std::min(a.x + a.width, b.x + b.width);
    const auto bottom = std::min(a.y + a.height, b.y + b.height);
    a.x = std::max(a.x, b.x);
    a.y = std::max(a.y, b.y);
    a.width = right - a.x;
    a.height = bottom - a.y;
}

}  // namespace

Rect& Rect::Intersect(const Rect& other) {
    IntersectInPlace(*this, other);
    return *this;
}

Rect Rect::Intersection(const Rect& other) const {
    Rect r(*this);
    return r.Intersect(other);
}

Rect& Rect::Union(const Rect& other) {
    // For example, {0,0,2,2} and {3,1,2,2} join into {0,0,5,3}.
    const bool otherEmpty = other.width == 0 || other.height == 0;
    const bool thisEmpty = width == 0 || height == 0;
    if (otherEmpty)
        return *this;
    if (thisEmpty) {
        *this = other;
        return *this;
    }
    const int right = std::max(x + width, other.x + other.width);
    const int bottom = std::max(y + height, other.y + other.height);
    x = std::min(x, other.x);
    y = std::min(y, other.y);
    width = right - x;
    height = bottom - y;
    return *this;
}

RectF::RectF(const RectD& r)
    : x(static_cast<float>(r.x)), y(static_cast<float>(r.y)), width(static_cast<float>(r.width)),
      height(static_cast<float>(r.height)) {}

RectF& RectF::Intersect(const RectF& other) {
    IntersectInPlace(*this, other);
    return *this;
}

}  // namespace basalt
