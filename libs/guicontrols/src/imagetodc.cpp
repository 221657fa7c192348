#include "guicontrols/imagetodc.h"

#include <algorithm>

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

namespace {

// Writes the image into a 32-bit bitmap of its size, opaque. The toolkit's
// 32-bit bitmaps are written in place, without a conversion of their own;
// where its channels lie is asked once per bitmap.
void FillBitmap(const IxaImage& image, wxBitmap& bitmap)
{
    wxAlphaPixelData data(bitmap);
    if (!data)
        return;
    wxAlphaPixelData::Iterator first(data);
    uint8_t* const base = reinterpret_cast<uint8_t*>(first.m_ptr);
    const ptrdiff_t r = reinterpret_cast<uint8_t*>(&first.Red()) - base;
    const ptrdiff_t g = reinterpret_cast<uint8_t*>(&first.Green()) - base;
    const ptrdiff_t b = reinterpret_cast<uint8_t*>(&first.Blue()) - base;
    const ptrdiff_t a = reinterpret_cast<uint8_t*>(&first.Alpha()) - base;
    const ptrdiff_t stride = data.GetRowStride();
    const basalt::PixelFormat& format = image.GetFormat();
    const unsigned bytes = format.GetBytesPerPixel();
    // Byte offsets of the colours in a source pixel (a gray one repeats its one sample).
    const int red = std::max(0, format.GetColorSlot(0));
    const int green = std::max(red, format.GetColorSlot(1));
    const int blue = std::max(red, format.GetColorSlot(2));
    const int w = image.GetWidth();
    for (int y = 0; y < image.GetHeight(); ++y) {
        const uint8_t* s = image.GetRow(y);
        uint8_t* d = base + y * stride;
        for (int x = 0; x < w; ++x, s += bytes, d += 4) {
            d[r] = s[red];
            d[g] = s[green];
            d[b] = s[blue];
            d[a] = 0xFF;
        }
    }
}

void MakeOpaque(wxBitmap& bitmap)
{
#if defined(__WXGTK3__)
    // Drawn without blending: an opaque bitmap is copied, not composited.
    bitmap.UseAlpha(false);
#endif
}

// Repaints come at the same size again and again: one bitmap serves them.
wxBitmap& ScreenBitmap(int width, int height)
{
    static wxBitmap bitmap;
    if (!bitmap.IsOk() || bitmap.GetWidth() != width || bitmap.GetHeight() != height)
        bitmap = wxBitmap(width, height, 32);
    bitmap.UseAlpha(true);
    return bitmap;
}

}  // namespace

wxBitmap* ImageToBitmap(const IxaImage& image)
{
    auto* bitmap = new wxBitmap(image.GetWidth(), image.GetHeight(), 32);
    FillBitmap(image, *bitmap);
    MakeOpaque(*bitmap);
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
    wxBitmap& bitmap = ScreenBitmap(converted.GetWidth(), converted.GetHeight());
    FillBitmap(converted, bitmap);
    MakeOpaque(bitmap);
    g_lastDrawnPixels = long(converted.GetWidth()) * converted.GetHeight();
    dc.DrawBitmap(bitmap, partial ? part.x : 0, partial ? part.y : 0, false);
}

void DrawImageToDC(const IxaImage& image, wxDC& dc)
{
    DrawImageToDC(image, dc, Rect(0, 0, image.GetWidth(), image.GetHeight()));
}

long LastDrawnPixelCount()
{
    return g_lastDrawnPixels;
}
