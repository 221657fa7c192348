// IxaImage: single-pixel reads and writes.
#include "basalt/image.h"
#include "basalt/pixelconvert.h"
#include "rawpixel.h"

namespace basalt {

using detail::ClampCoord;
using detail::ReadRaw;
using detail::WrapCoord;
using detail::WriteRaw;

namespace {

// Targets for converting stored values to 32-bit and 64-bit ARGB.
const PixelFormat kArgb32(PixelFormatArgb32);
const PixelFormat kArgb64(PixelFormatArgb64);

// Coordinates for a read: wrapped with the wrap flag, else clamped.
bool MapRead(const IxaImage& image, int& x, int& y, uint32_t flags)
{
    if (!image.m_firstRow || image.m_width <= 0 || image.m_height <= 0)
        return false;
    if (flags & IxaDrawWrap) {
        x = WrapCoord(x, image.m_width);
        y = WrapCoord(y, image.m_height);
    } else {
        x = ClampCoord(x, image.m_width);
        y = ClampCoord(y, image.m_height);
    }
    return true;
}

// Coordinates for a write: wrapped with the wrap flag, else outside is dropped.
bool MapWrite(const IxaImage& image, int& x, int& y, uint32_t flags)
{
    if (!image.m_firstRow || image.m_width <= 0 || image.m_height <= 0)
        return false;
    if (flags & IxaDrawWrap) {
        x = WrapCoord(x, image.m_width);
        y = WrapCoord(y, image.m_height);
        return true;
    }
    return x >= 0 && y >= 0 && x < image.m_width && y < image.m_height;
}

}  // namespace

// Returns the raw stored value; formats over 32 bits or an image without pixels give 0, and
// coordinates outside read the nearest edge unless wrapped.
uint32_t IxaImage::GetPixel(int x, int y, uint32_t flags) const
{
    const unsigned bpp = m_format.GetBitsPerPixel();
    if (bpp > 32 || !MapRead(*this, x, y, flags))
        return 0;
    return static_cast<uint32_t>(ReadRaw(GetRow(y), x, bpp));
}

// Raw values up to 32 bits and of 48 or 64 bits are read; other widths give 0.
uint64_t IxaImage::GetPixel64(int x, int y, uint32_t flags) const
{
    const unsigned bpp = m_format.GetBitsPerPixel();
    if ((bpp > 32 && bpp != 48 && bpp != 64) || !MapRead(*this, x, y, flags))
        return 0;
    return ReadRaw(GetRow(y), x, bpp);
}

// Formats over 32 bits ignore this write; SetPixel64 handles them.
void IxaImage::SetPixel(int x, int y, uint32_t value, uint32_t flags)
{
    const unsigned bpp = m_format.GetBitsPerPixel();
    if (bpp > 32 || !MapWrite(*this, x, y, flags))
        return;
    WriteRaw(GetRow(y), x, bpp, value);
}

// 48- and 64-bit formats store the value raw; narrower ones route it through Argb32, and other
// widths ignore it. The coordinates are already mapped, so the ARGB write uses them unchanged.
void IxaImage::SetPixel64(int x, int y, uint64_t value, uint32_t flags)
{
    if (!MapWrite(*this, x, y, flags))
        return;
    const unsigned bpp = m_format.GetBitsPerPixel();
    if (bpp == 48 || bpp == 64)
        WriteRaw(GetRow(y), x, bpp, value);
    else if (bpp <= 32)
        SetPixelARGB(x, y, static_cast<uint32_t>(ConvertPixelValue(value, m_format, kArgb32)));
}

// The flags reach the raw read, so wrapping and edge clamping apply here too.
uint32_t IxaImage::GetPixelARGB(int x, int y, uint32_t flags) const
{
    if (m_format.GetBitsPerPixel() <= 32)
        return PixelToArgb(GetPixel(x, y, flags), m_format);
    return static_cast<uint32_t>(ConvertPixelValue(GetPixel64(x, y, flags), m_format, kArgb32));
}

uint64_t IxaImage::GetPixelARGB64(int x, int y, uint32_t flags) const
{
    return ConvertPixelValue(GetPixel64(x, y, flags), m_format, kArgb64);
}

// No flags are passed on, so writes outside the image are dropped rather than wrapped.
void IxaImage::SetPixelARGB(int x, int y, uint32_t argb)
{
    if (m_format.GetBitsPerPixel() <= 32)
        SetPixel(x, y, ArgbToPixel(argb, m_format));
    else
        SetPixel64(x, y, ConvertPixelValue(argb, kArgb32, m_format));
}

void IxaImage::SetPixelARGB64(int x, int y, uint64_t argb64)
{
    SetPixel64(x, y, ConvertPixelValue(argb64, kArgb64, m_format));
}

}  // namespace basalt
