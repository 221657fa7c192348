/*
 * Builds image rectangles that are either relative (fractions of the image size, absolute = 0) or
 * in pixels (absolute = 1), each with a set flag, and maps one through quarter turns and a mirror.
 * TransformImageRect scales a relative rectangle to pixels, maps its two inclusive corners through
 * one row of kTransforms, rebuilds origin and size from them, and divides back by the output size.
 */
#include "basalt/imagerect.h"

#include <algorithm>
#include <cstdint>

namespace basalt {

void ImageRect::InitEmptyRelative() {
    static_cast<RectF&>(*this) = RectF();
    absolute = 0;
    set = false;
}

void ImageRect::InitFrom(const ImageRect& other) { *this = other; }

void ImageRect::InitRelative(float x_, float y_, float w, float h) {
    static_cast<RectF&>(*this) = RectF(x_, y_, w, h);
    absolute = 0;
    set = true;
}

void ImageRect::InitAbsolute(float x_, float y_, float w, float h) {
    static_cast<RectF&>(*this) = RectF(x_, y_, w, h);
    absolute = 1;
    set = true;
}

// Copies only the rectangle. absolute keeps this object's value, so other's numbers are read in
// this object's mode, and set becomes true even when other's was false.
void ImageRect::Assign(const ImageRect& other) {
    static_cast<RectF&>(*this) = static_cast<const RectF&>(other);
    set = true;
}

namespace {

// Rows: index = (4 - turns) mod 4, plus 4 with the mirror. Columns p0..p5:
// x' = p0 (W' - 1) + p2 x + p4 y, y' = p1 (H' - 1) + p3 x + p5 y.
constexpr int kTransforms[8][6] = {
    {0, 0, 1, 0, 0, 1},   {0, 1, 0, -1, 1, 0},  {1, 1, -1, 0, 0, -1}, {1, 0, 0, 1, -1, 0},
    {1, 0, -1, 0, 0, 1},  {1, 1, 0, -1, -1, 0}, {0, 1, 1, 0, 0, -1},  {0, 0, 0, 1, 1, 0},
};

// The C cast to int, with NaN and out-of-range values (which a crop text from
// a file can carry) saturated instead of undefined.
int64_t TruncToInt(float v) {
    // NaN is the only value not equal to itself; it maps to 0.
    if (!(v == v))
        return 0;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    if (v >= 2147483647.0f)
        return 2147483647;
    return static_cast<int64_t>(v);
}

}  // namespace

void TransformImageRect(ImageRect& result, const ImageRect& rect, unsigned width,
                        unsigned height, int quarterTurns, bool mirror) {
    // Working on the copy r lets result be the same object as rect. rect.set and rect.absolute are
    // read only after result's x, y, width and height are written, and those writes do not touch
    // them.
    ImageRect r(rect);
    const bool relative = r.absolute == 0;
    if (relative) {
        r.x *= static_cast<float>(width);
        r.width *= static_cast<float>(width);
        r.y *= static_cast<float>(height);
        r.height *= static_cast<float>(height);
    }
    // Reduces any count to 0..3, negatives included: -1 gives ((-1 % 4) + 4) % 4 = 3.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    const bool odd = turns % 2 == 1;
    const int64_t outW = odd ? height : width;
    const int64_t outH = odd ? width : height;

    const int64_t x0 = TruncToInt(r.x);
    const int64_t y0 = TruncToInt(r.y);
    // Inclusive far corner: x = 2, width = 3 gives x0 = 2, x1 = 4. After mapping the two may swap,
    // so min and the gap plus one rebuild a width of 3.
    const int64_t x1 = TruncToInt(r.x + r.width - 1);
    const int64_t y1 = TruncToInt(r.y + r.height - 1);

    const int* p = kTransforms[(4 - turns) % 4 + (mirror ? 4 : 0)];
    const int64_t ax = p[0] * (outW - 1) + p[2] * x0 + p[4] * y0;
    const int64_t ay = p[1] * (outH - 1) + p[3] * x0 + p[5] * y0;
    const int64_t bx = p[0] * (outW - 1) + p[2] * x1 + p[4] * y1;
    const int64_t by = p[1] * (outH - 1) + p[3] * x1 + p[5] * y1;

    result.x = static_cast<float>(std::min(ax, bx));
    result.width = static_cast<float>((ax > bx ? ax - bx : bx - ax) + 1);
    result.y = static_cast<float>(std::min(ay, by));
    result.height = static_cast<float>((ay > by ? ay - by : by - ay) + 1);
    result.set = rect.set;
    result.absolute = rect.absolute;
    // With a zero output side, a relative result stays in pixels instead of dividing by zero.
    if (relative && outW > 0 && outH > 0) {
        result.x /= static_cast<float>(outW);
        result.width /= static_cast<float>(outW);
        result.y /= static_cast<float>(outH);
        result.height /= static_cast<float>(outH);
    }
}

}  // namespace basalt
