#pragma once
// A float rectangle in pixels of an image or in fractions of its size, with
// a flag telling whether it was given a value at all.

#include "basalt/geometry.h"

namespace basalt {

struct ImageRect : RectF {
    int absolute = 1;  // 1: pixel coordinates; 0: fractions of the image size
    bool set = false;

    ImageRect() = default;  // empty, absolute, not set
    ImageRect(const ImageRect& other) = default;
    ImageRect& operator=(const ImageRect& other) = default;
    ~ImageRect() = default;

    void InitEmptyRelative();  // empty, relative, not set (crop rectangles)
    void CopyConstruct(const ImageRect& other) { InitFrom(other); }
    void InitFrom(const ImageRect& other);  // all six fields
    void InitRelative(float x_, float y_, float w, float h);
    void InitAbsolute(float x_, float y_, float w, float h);
    // Takes the rectangle, marks it set, keeps this one's absolute flag.
    void Assign(const ImageRect& other);
};

// Maps rect of a width x height image into that image turned clockwise by
// quarterTurns (modulo 4) and then, with mirror, flipped left to right.
void TransformImageRect(ImageRect& result, const ImageRect& rect, unsigned width,
                        unsigned height, int quarterTurns, bool mirror);

}  // namespace basalt
