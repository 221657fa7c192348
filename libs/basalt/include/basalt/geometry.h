#pragma once
// Plain value records: points and rectangles with int, float and double
// coordinates.

namespace basalt {

struct PointF;
struct PointD;
struct RectD;

struct Point {
    int x, y;
    Point(int x_, int y_) : x(x_), y(y_) {}
    Point(const Point&) = default;
    Point& operator=(const Point&) = default;
    explicit Point(const PointF& p);  // truncates toward zero
    bool operator==(const Point&) const = default;
};

struct PointF {
    float x, y;
    PointF(float x_, float y_) : x(x_), y(y_) {}
    PointF(double x_, double y_) : x(static_cast<float>(x_)), y(static_cast<float>(y_)) {}
    PointF(const PointD& p);
    PointF(const PointF&) = default;
    PointF& operator=(const PointF&) = default;
    bool operator==(const PointF&) const = default;
};

struct PointD {
    double x, y;
    PointD(double x_, double y_) : x(x_), y(y_) {}
    PointD(const PointD&) = default;
    PointD& operator=(const PointD&) = default;
    bool operator==(const PointD&) const = default;
};

PointF operator-(const PointF& a, const PointF& b);
PointF operator*(const PointF& p, double factor);

struct Rect {
    int x = 0, y = 0, width = -1, height = -1;
    Rect() = default;
    Rect(int x_, int y_, int w, int h) : x(x_), y(y_), width(w), height(h) {}
    Rect(const Rect&) = default;
    Rect& operator=(const Rect&) = default;
    explicit Rect(const RectD& r);  // smallest enclosing int rectangle
    bool operator==(const Rect& o) const = default;

    void Inflate(int left, int top, int right, int bottom);
    // Overlap is strict: touching rectangles give {0, 0, 0, 0}.
    Rect& Intersect(const Rect& other);
    Rect Intersection(const Rect& other) const;
    // A zero width or height counts as empty; a negative size does not.
    Rect& Union(const Rect& other);
};

struct RectF {
    float x = 0, y = 0, width = -1.0f, height = -1.0f;
    RectF() = default;
    RectF(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    RectF(const RectF&) = default;
    RectF& operator=(const RectF&) = default;
    RectF(const RectD& r);
    bool operator==(const RectF& o) const = default;

    RectF& Intersect(const RectF& other);  // NaN counts as no overlap
};

struct RectD {
    double x = 0, y = 0, width = -1.0, height = -1.0;
    RectD() = default;
    RectD(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}
    RectD(const RectD&) = default;
    RectD& operator=(const RectD&) = default;
    bool operator==(const RectD& o) const = default;
};

}  // namespace basalt
