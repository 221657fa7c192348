// IxaImage: single-pixel drawing with raster operations and weights, lines
// and rectangles.
#include <algorithm>
#include <cstdlib>

#include "basalt/image.h"
#include "basalt/memory.h"
#include "basalt/pixelconvert.h"
#include "rawpixel.h"

namespace basalt {

namespace {

// Formats used to narrow 64-bit colours and to build the fill band.
const PixelFormat kArgb32(PixelFormatArgb32);
const PixelFormat kRgb32(PixelFormatRgb32);
const PixelFormat kArgb64(PixelFormatArgb64);

inline uint32_t Chan(uint32_t v, int shift) { return (v >> shift) & 0xFF; }

// Per-channel operation on B, G and R; alpha becomes 0.
template <typename Op>
uint32_t PerColorChannel(uint32_t a, uint32_t b, Op op)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8)
        result |= (static_cast<uint32_t>(op(int(Chan(a, shift)), int(Chan(b, shift)))) & 0xFF) << shift;
    return result;
}

// Like PerColorChannel but over all four bytes, so alpha takes part; Min and Max use it.
template <typename Op>
uint32_t PerByte(uint32_t a, uint32_t b, Op op)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= (static_cast<uint32_t>(op(Chan(a, shift), Chan(b, shift))) & 0xFF) << shift;
    return result;
}

// Weights of the existing pixel and of the drawn colour (sum 256), or false
// when nothing is to be drawn. The weight field is the existing pixel's share,
// as in the blit loops; with source alpha it scales the colour's alpha.
bool DrawWeights(uint32_t alpha, uint32_t flags, uint32_t full, uint32_t& oldWeight, uint32_t& newWeight)
{
    // full is the channel maximum. Without source alpha, full 255 gives 256 / 256 = 1, so new =
    // 256 - w and old = w; full 65535 scales both by 256 to sum 65536. With source alpha at full
    // 255, alpha 128 and w 128 give a 64, new 65 and old 191.
    const uint32_t w = IxaDrawWeight(flags);
    if (w >= 256)
        return false;
    if (flags & IxaDrawSourceAlpha) {
        const uint32_t a = w ? alpha * (256 - w) / 256 : alpha;
        // A colour that ends up fully transparent draws nothing.
        if (a == 0)
            return false;
        newWeight = a + 1;
        oldWeight = full + 1 - newWeight;
    } else {
        newWeight = (full + 1) / 256 * (256 - w);
        oldWeight = (full + 1) / 256 * w;
    }
    return true;
}

// With the wrap flag coordinates wrap into the image; otherwise a point outside it is dropped.
bool MapDrawCoords(const IxaImage& image, int& x, int& y, uint32_t flags)
{
    if (!image.m_firstRow || image.m_width <= 0 || image.m_height <= 0)
        return false;
    if (flags & IxaDrawWrap) {
        x = detail::WrapCoord(x, image.m_width);
        y = detail::WrapCoord(y, image.m_height);
        return true;
    }
    return x >= 0 && y >= 0 && x < image.m_width && y < image.m_height;
}

}  // namespace

// Channel operations clear alpha, while Or, And, Xor, Min and Max combine it too; an unknown
// operation yields 0. Wrapping operations keep the low 8 bits, so 200 + 100 gives 44 and 100 - 200
// gives 156; Multiply maps 255 x 255 to 254.
uint32_t ApplyRasterOp(uint32_t op, uint32_t o, uint32_t n)
{
    switch (op & IxaDrawRopMask) {
    case IxaRopCopy: return n;
    case IxaRopAdd: return PerColorChannel(o, n, [](int a, int b) { return std::min(a + b, 255); });
    case IxaRopSubtract: return PerColorChannel(o, n, [](int a, int b) { return std::max(a - b, 0); });
    case IxaRopAverage: return PerColorChannel(o, n, [](int a, int b) { return (a + b) / 2; });
    case IxaRopAddWrap: return PerColorChannel(o, n, [](int a, int b) { return a + b; });
    case IxaRopSubtractWrap: return PerColorChannel(o, n, [](int a, int b) { return a - b; });
    case IxaRopOr: return o | n;
    case IxaRopAnd: return o & n;
    case IxaRopXor: return o ^ n;
    case IxaRopMultiply: return PerColorChannel(o, n, [](int a, int b) { return a * b / 256; });
    case IxaRopMin: return PerByte(o, n, [](uint32_t a, uint32_t b) { return std::min(a, b); });
    case IxaRopMax: return PerByte(o, n, [](uint32_t a, uint32_t b) { return std::max(a, b); });
    default: return 0;
    }
}

void IxaImage::DrawPixel(int x, int y, uint32_t argb, uint32_t flags)
{
    if (!MapDrawCoords(*this, x, y, flags))
        return;
    // With none of the bits in 0x1F set and no weight, the colour is stored as it is.
    if ((flags & (0x1F | IxaDrawWeightMask)) == 0) {
        SetPixelARGB(x, y, argb);
        return;
    }
    uint32_t oldWeight, newWeight;
    if (!DrawWeights(argb >> 24, flags, 255, oldWeight, newWeight))
        return;
    const uint32_t old = GetPixelARGB(x, y);
    // The raster operation runs first; its result is then mixed with the old pixel over all four
    // channels, alpha included.
    uint32_t result = ApplyRasterOp(flags & IxaDrawRopMask, old, argb);
    // An old weight of 0 stores the operation's result directly.
    if (oldWeight != 0) {
        uint32_t blended = 0;
        for (int shift = 0; shift < 32; shift += 8)
            blended |= ((Chan(old, shift) * oldWeight + Chan(result, shift) * newWeight) / 256) << shift;
        result = blended;
    }
    SetPixelARGB(x, y, result);
}

void IxaImage::DrawPixel64(int x, int y, uint64_t argb64, uint32_t flags)
{
    if (!MapDrawCoords(*this, x, y, flags))
        return;
    if ((flags & (0x1F | IxaDrawWeightMask)) == 0) {
        SetPixelARGB64(x, y, argb64);
        return;
    }
    // Narrow destinations and raster operations take the 32-bit path, the colour narrowed to
    // Argb32 or Rgb32 by whether the destination has alpha.
    if (m_format.GetBitsPerChannel() <= 8 || (flags & IxaDrawRopMask) != 0) {
        const PixelFormat& narrow = m_format.HasAlpha() ? kArgb32 : kRgb32;
        DrawPixel(x, y, static_cast<uint32_t>(ConvertPixelValue(argb64, kArgb64, narrow)), flags);
        return;
    }
    uint32_t oldWeight, newWeight;
    // With full 65535 the weights sum to 65536, so each 16-bit lane is divided by 65536.
    if (!DrawWeights(static_cast<uint32_t>(argb64 >> 48), flags, 65535, oldWeight, newWeight))
        return;
    if (oldWeight == 0) {
        SetPixelARGB64(x, y, argb64);
        return;
    }
    const uint64_t old = GetPixelARGB64(x, y);
    uint64_t blended = 0;
    for (int shift = 0; shift < 64; shift += 16) {
        const uint64_t o = (old >> shift) & 0xFFFF, n = (argb64 >> shift) & 0xFFFF;
        blended |= ((n * newWeight + o * oldWeight) / 65536) << shift;
    }
    SetPixelARGB64(x, y, blended);
}

// Bresenham walk from the upper end: for (0,0) to (4,2) the error starts at 2 and plots (0,0),
// (1,1), (2,1), (3,2) and (4,2). Points outside the image are skipped, never wrapped.
void IxaImage::DrawLine(int x0, int y0, int x1, int y1, uint32_t argb, uint32_t flags)
{
    // Walk downwards (left to right for a horizontal line).
    if (y1 < y0 || (y1 == y0 && x1 < x0)) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int64_t dx = std::llabs(int64_t(x1) - x0), dy = int64_t(y1) - y0;
    const int xStep = x1 >= x0 ? 1 : -1;
    // Ties count as y-major, so a 45-degree line still steps x on every step, through the error
    // term.
    const bool xMajor = dy < dx;
    const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const bool antialias = (flags & IxaDrawAntialias) != 0;
    // Antialiasing forces source alpha so that the split coverage blends with the old pixels.
    const uint32_t drawFlags = antialias ? (flags | IxaDrawSourceAlpha) : flags;
    const uint32_t alpha = argb >> 24, rgb = argb & 0xFFFFFF;
    auto plot = [&](int64_t px, int64_t py, uint32_t colour) {
        if (px >= 0 && py >= 0 && px < m_width && py < m_height)
            DrawPixel(static_cast<int>(px), static_cast<int>(py), colour, drawFlags);
    };
    int64_t x = x0, y = y0;
    if (!antialias) {
        // Starting at half the major extent centres the minor steps; a single point (major 0)
        // never steps.
        int64_t error = major / 2;
        for (int64_t step = 0; step <= major; ++step) {
            plot(x, y, argb);
            if (xMajor) x += xStep; else ++y;
            error += minor;
            if (error >= major && major > 0) {
                if (xMajor) ++y; else x += xStep;
                error -= major;
            }
        }
        return;
    }
    // Antialiased: the accumulated slope in 8.24 fixed point splits each
    // step's coverage between the pixel on the line and its neighbour.
    const int64_t slope = major > 0 ? (minor << 24) / major : 0;
    int64_t accumulated = 0;
    for (int64_t step = 0; step <= major; ++step) {
        const int64_t offset = accumulated >> 24;
        const uint32_t fraction = static_cast<uint32_t>(accumulated & 0xFFFFFF);
        const uint32_t far = static_cast<uint32_t>((uint64_t(alpha) * fraction) >> 24);
        const uint32_t near = alpha - far;
        const int64_t px = xMajor ? x0 + step * xStep : x0 + offset * xStep;
        const int64_t py = xMajor ? y0 + offset : y0 + step;
        plot(px, py, near << 24 | rgb);
        // No neighbour is drawn when the line passes exactly through the pixel.
        if (fraction != 0)
            plot(xMajor ? px : px + xStep, xMajor ? py + 1 : py, far << 24 | rgb);
        accumulated += slope;
    }
}

void IxaImage::Fill(uint32_t argb, uint32_t flags)
{
    // Fills the whole image; FillRect does the clipping.
    FillRect(0, 0, m_width, m_height, argb, flags | IxaDrawFilled);
}

void IxaImage::DrawHLine(int x0, int x1, int y, uint32_t argb, uint32_t flags)
{
    // A span from INT_MIN to INT_MAX is 2^32 pixels wide; clipping to -1 .. width + 1 first keeps
    // the FillRect arguments in int and leaves the exact clipping to FillRect.
    const int64_t left = std::min(x0, x1), width = std::llabs(int64_t(x1) - x0) + 1;
    // Clip before narrowing so that extreme ends cannot overflow the width.
    const int64_t l = std::max<int64_t>(left, -1), r = std::min<int64_t>(left + width, int64_t(m_width) + 1);
    if (r <= l)
        return;
    FillRect(static_cast<int>(l), y, static_cast<int>(r - l), 1, argb, flags | IxaDrawFilled);
}

void IxaImage::DrawVLine(int x, int y0, int y1, uint32_t argb, uint32_t flags)
{
    const int64_t top = std::min(y0, y1), height = std::llabs(int64_t(y1) - y0) + 1;
    // Same clipping as DrawHLine, applied to rows.
    const int64_t t = std::max<int64_t>(top, -1), b = std::min<int64_t>(top + height, int64_t(m_height) + 1);
    if (b <= t)
        return;
    FillRect(x, static_cast<int>(t), 1, static_cast<int>(b - t), argb, flags | IxaDrawFilled);
}

void IxaImage::FillRect(int x, int y, int width, int height, uint32_t argb, uint32_t flags)
{
    // Outline: four lines that share no pixel, so a blending operation meets each border pixel
    // once. For 3 x 3 at (0,0) the top is (0..2, 0), the left (0, 1..2), the bottom (1..2, 2) and
    // the right (2, 1).
    if (!(flags & IxaDrawFilled)) {
        if (width <= 0 || height <= 0)
            return;
        const int right = static_cast<int>(std::min<int64_t>(int64_t(x) + width - 1, INT32_MAX));
        const int bottom = static_cast<int>(std::min<int64_t>(int64_t(y) + height - 1, INT32_MAX));
        DrawHLine(x, right, y, argb, flags);
        if (height > 1)
            DrawVLine(x, y + 1, bottom, argb, flags);
        if (height > 1 && width > 1) {
            DrawHLine(x + 1, right, bottom, argb, flags);
            if (height > 2)
                DrawVLine(right, y + 1, bottom - 1, argb, flags);
        }
        return;
    }
    if (!m_firstRow || width <= 0 || height <= 0)
        return;
    // Clipped in 64 bits, so x + width cannot overflow.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + width, m_width);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + height, m_height);
    if (x1 <= x0 || y1 <= y0)
        return;
    const int cw = static_cast<int>(x1 - x0), ch = static_cast<int>(y1 - y0);

    // One Argb32 band, filled once, is blitted over the area so that raster operations and alpha
    // follow the blit rules. The band covers the whole height up to 65536 pixels, else one row:
    // 1000 x 100 is 100000 pixels and takes 100 one-row blits.
    if ((flags & 0x1F) != 0) {
        // Raster operation or source alpha: draw an ARGB band through the blitter.
        const int band = int64_t(cw) * ch <= 65536 ? ch : 1;
        IxaImage colour(cw, band, kArgb32);
        // If the band cannot be allocated, nothing is drawn.
        if (!colour.HasPixels())
            return;
        colour.FillRect(0, 0, cw, band, argb, IxaDrawFilled);
        for (int row = 0; row < ch; row += band) {
            const int rows = std::min(band, ch - row);
            colour.BlitTo(Rect(0, 0, cw, rows), *this, static_cast<int>(x0), static_cast<int>(y0) + row, flags & 0x1F);
        }
        return;
    }
    const unsigned bpp = m_format.GetBitsPerPixel();
    // The colour is converted to the destination's raw value once for all rows.
    const uint64_t value = bpp <= 32 ? ArgbToPixel(argb, m_format) : ConvertPixelValue(argb, kArgb32, m_format);
    for (int64_t row = y0; row < y1; ++row) {
        uint8_t* line = GetRow(static_cast<int>(row));
        switch (bpp) {
        case 8: MemSet(line + x0, static_cast<int>(value & 0xFF), cw); break;
        case 16: MemFill16(line + 2 * x0, static_cast<uint16_t>(value), cw); break;
        case 24: MemFill24(line + 3 * x0, static_cast<uint32_t>(value), cw); break;
        case 32: MemFill32(line + 4 * x0, static_cast<uint32_t>(value), cw); break;
        case 48: MemFill48(line + 6 * x0, value, cw); break;
        case 64: MemFill64(line + 8 * x0, value, cw); break;
        // Formats of 1, 2 or 4 bits are written pixel by pixel; other sizes draw nothing.
        case 1:
        case 2:
        case 4:
            for (int64_t col = x0; col < x1; ++col)
                detail::WriteRaw(line, col, bpp, value);
            break;
        default: break;
        }
    }
}

}  // namespace basalt
