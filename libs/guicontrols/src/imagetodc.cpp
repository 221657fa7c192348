#include "guicontrols/imagetodc.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/rawbmp.h>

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
    auto* bitmap = new wxBitmap(image.GetWidth(), image.GetHeight(), 24);
    wxNativePixelData data(*bitmap);
    if (!data)
        return bitmap;
    const unsigned bytes = image.GetFormat().GetBytesPerPixel();
    // Byte offsets of red, green and blue in a source pixel.
    const int red = bytes == 4 ? 2 : 0, blue = bytes == 4 ? 0 : 2;
    wxNativePixelData::Iterator row(data);
    for (int y = 0; y < image.GetHeight(); ++y) {
        wxNativePixelData::Iterator p = row;
        const uint8_t* s = image.GetRow(y);
        for (int x = 0; x < image.GetWidth(); ++x, ++p, s += bytes) {
            p.Red() = s[red];
            p.Green() = s[1];
            p.Blue() = s[blue];
        }
        row.OffsetY(data, 1);
    }
    return bitmap;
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
