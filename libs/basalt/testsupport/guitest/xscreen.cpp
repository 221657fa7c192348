/*
 * Reads a rectangle of the root window over a fresh X connection for each call. Each pixel is
 * converted to 8-bit red, green and blue through the image's channel masks.
 */
#include "guitest/xscreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace guitest {
namespace {

// Scales a masked field to 0..255. For example, mask 0xF800 gives shift 11 and max 31, so a field
// of 31 becomes 255 and a field of 16 becomes 131.
unsigned Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long value = (pixel & mask) >> shift;
    const unsigned long max = mask >> shift;
    return unsigned(value * 255 / max);
}

} // namespace

bool ReadScreenRgb(int x, int y, int width, int height, unsigned char* rgb)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (!image) {
        XCloseDisplay(display);
        return false;
    }
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const unsigned long p = XGetPixel(image, col, row);
            // Output is packed row by row at three bytes a pixel with no padding, so rgb must hold
            // width * height * 3 bytes.
            unsigned char* out = rgb + (size_t(row) * width + col) * 3;
            out[0] = (unsigned char)Channel(p, image->red_mask);
            out[1] = (unsigned char)Channel(p, image->green_mask);
            out[2] = (unsigned char)Channel(p, image->blue_mask);
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    return true;
}

} // namespace guitest
