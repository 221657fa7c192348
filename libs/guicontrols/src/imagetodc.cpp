#include "guicontrols/imagetodc.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>

#include <cstring>

using basalt::IxaImage;
using basalt::Rect;

namespace {
long g_lastDrawnPixels = 0;
// The conversion copies the whole image unless the area is this many
// times smaller.
constexpr int64_t kPartialFactor = 3;
}  // namespace

wxBitmap* ImageToBitmap(const IxaImage& image)
{
    const int w = image.GetWidth(), h = image.GetHeight();
    // The toolkit's image holds bytes R, G, B: filled row by row, then
    // handed over to the bitmap.
    wxImage rgb(w, h, false);
    unsigned char* out = rgb.GetData();
    const unsigned bytes = image.GetFormat().GetBytesPerPixel();
    for (int y = 0; y < h && out; ++y) {
        const uint8_t* s = image.GetRow(y);
        unsigned char* d = out + size_t(y) * w * 3;
        if (bytes == 3) {
            std::memcpy(d, s, size_t(w) * 3);
            continue;
        }
        for (int x = 0; x < w; ++x, s += bytes, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    return new wxBitmap(rgb, 24);
}

void DrawImageToDC(const IxaImage& image, wxDC& dc, const Rect& area)
{
    g_lastDrawnPixels = 0;
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return;
    Rect part = area;
    part.Intersect(Rect(0, 0, image.GetWidth(), image.GetHeight()));
    if (part.width <= 0 || part.height <= 0)
        return;
    const int64_t whole = int64_t(image.GetWidth()) * image.GetHeight();
    const bool partial = whole / (int64_t(part.width) * part.height) >= kPartialFactor;
    IxaImage view;
    if (partial)
        view.AttachSubImage(image, part.x, part.y, part.width, part.height);
    const IxaImage& converted = partial ? view : image;
    wxBitmap* bitmap = ImageToBitmap(converted);
    g_lastDrawnPixels = long(converted.GetWidth()) * converted.GetHeight();
    dc.DrawBitmap(*bitmap, partial ? part.x : 0, partial ? part.y : 0, false);
    delete bitmap;
}

void DrawImageToDC(const IxaImage& image, wxDC& dc)
{
    DrawImageToDC(image, dc, Rect(0, 0, image.GetWidth(), image.GetHeight()));
}

long LastDrawnPixelCount()
{
    return g_lastDrawnPixels;
}
