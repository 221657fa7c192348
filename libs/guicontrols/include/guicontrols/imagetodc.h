#pragma once
// Turns the navigator's work images into screen bitmaps and draws them.

#include "basalt/geometry.h"
#include "basalt/image.h"

class wxBitmap;
class wxDC;

// A new screen bitmap of the image's size, owned by the caller. The work
// images are "24 bit BGR" (bytes R, G, B) or "32 bit ARGB" (bytes B, G, R,
// A); the bitmap is opaque.
wxBitmap* ImageToBitmap(const basalt::IxaImage& image);

// Draws the part of the image inside area at its own position. A small area
// of a large image converts only that part.
void DrawImageToDC(const basalt::IxaImage& image, wxDC& dc, const basalt::Rect& area);
void DrawImageToDC(const basalt::IxaImage& image, wxDC& dc);

// How many pixels the last DrawImageToDC converted (for tests and benches).
long LastDrawnPixelCount();
