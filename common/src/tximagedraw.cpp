// The preview drawers: regions of the transformed source painted into an
// in-memory image for the navigator and the size previews.
#include <algorithm>
#include <cstring>

#include "basalt/pixelconvert.h"
#include "common/tximage.h"

using basalt::IxaImage;
using basalt::PixelFormat;

namespace {

// Draw calls with a weight above 255 are skipped before any work is done.
bool WantsNothing(uint32_t flags) { return basalt::IxaDrawWeight(flags) > 255; }

// True when no raster op, source alpha, resampling kernel or weight is requested, so source bytes
// can be copied unchanged.
bool IsPlainCopy(uint32_t flags)
{
    return (flags & (basalt::IxaDrawRopMask | basalt::IxaDrawSourceAlpha | basalt::IxaDrawKernelMask |
                     basalt::IxaDrawWeightMask)) == 0;
}

}  // namespace

// x and y are in 16.16 fixed point. A 4 x 4 block, from one pixel before the integer part to two
// after, is weighted by the kernel in each direction. For x = 0x28000 (column 2, fraction one
// half), the taps fall on columns 1 to 4 at offsets of -1.5, -0.5, 0.5 and 1.5 pixels.
uint32_t txImage::SampleFiltered(int x, int y, uint32_t flags)
{
    const int ix = x >> 16, iy = y >> 16, fx = x & 0xFFFF, fy = y & 0xFFFF;
    int64_t sums[4] = {0, 0, 0, 0};
    for (int i = -1; i <= 2; ++i) {
        const int64_t wy = basalt::ResampleKernelWeight(i * 65536 - fy, flags);
        for (int j = -1; j <= 2; ++j) {
            const int64_t weight = (wy * basalt::ResampleKernelWeight(j * 65536 - fx, flags)) >> 10;
            const uint32_t argb = GetPixelARGB(ix + j, iy + i, flags);
            for (int c = 0; c < 4; ++c)
                sums[c] += weight * int64_t((argb >> (8 * c)) & 0xFF);
        }
    }
    uint32_t result = 0;
    for (int c = 0; c < 4; ++c) {
        // Negative sums from negative kernel lobes clamp to 0. Sums above 0x3FFFFFF, which would
        // exceed 255 after shifting by 18, clamp to 255.
        const int64_t v = sums[c] < 0 ? 0 : sums[c] > 0x3FFFFFF ? 255 : sums[c] >> 18;
        result |= uint32_t(v) << (8 * c);
    }
    return result;
}

void txImage::DrawScaledRegion(const basalt::RectF& region, IxaImage& target, int tx, int ty, int tw, int th,
                               uint32_t flags)
{
    // The working format is made to follow the target and the embedded profile is applied before
    // any pixel is read; this may invalidate the cache.
    PrepareForDisplay(GetDisplayFormat(target.GetFormat()), true);
    if (WantsNothing(flags) || tw <= 0 || th <= 0 || tx >= target.GetWidth() || ty >= target.GetHeight() ||
        tx + tw <= 0 || ty + th <= 0)
        return;
    // Steps are source pixels per target pixel in 16.16: a region 100.0 wide drawn into 50 pixels
    // gives stepX 131072, two source columns per target column.
    const int64_t stepX = int64_t(region.width * 65536 + 0.5) / tw;
    const int64_t stepY = int64_t(region.height * 65536 + 0.5) / th;
    int64_t startX = int64_t(region.x * 65536 + 0.5), startY = int64_t(region.y * 65536 + 0.5);
    // Target columns left of zero are dropped, and the source start moves on by the same number of
    // steps so the visible pixels keep their place.
    if (tx < 0) {
        tw += tx;
        startX += int64_t(-tx) * stepX;
        tx = 0;
    }
    if (ty < 0) {
        th += ty;
        startY += int64_t(-ty) * stepY;
        ty = 0;
    }
    tw = std::min(tw, target.GetWidth() - tx);
    th = std::min(th, target.GetHeight() - ty);
    int width = 0, height = 0;
    GetCroppedSize(width, height);
    if (tw <= 0 || th <= 0 || width <= 0 || height <= 0)
        return;
    const PixelFormat& tf = target.GetFormat();
    const unsigned targetBits = tf.GetBitsPerPixel();
    const unsigned bytes = m_workingFormat.GetBytesPerPixel();
    // Fast path for a matching byte layout with no effects, on 24- or 32-bit targets. Each target
    // row fetches the span of source columns it covers once and then copies the nearest pixels
    // byte for byte.
    if (m_workingFormat.SameLayoutIgnoringAlpha(tf) && IsPlainCopy(flags) && (targetBits == 24 || targetBits == 32)) {
        for (int r = 0; r < th; ++r) {
            const int sy = std::clamp(int((startY + r * stepY) >> 16), 0, height - 1);
            const int x0 = std::clamp(int(startX >> 16), 0, width - 1);
            const int x1 = std::clamp(int((startX + (tw - 1) * stepX) >> 16), x0, width - 1);
            const uint8_t* row = GetPixelPtr(x0, sy, x1 - x0 + 1);
            if (!row)
                continue;
            uint8_t* out = target.GetRow(ty + r) + int64_t(tx) * bytes;
            // k is the position relative to x0 in 16.16; clamping the column to the fetched span
            // guards against rounding at either end.
            int64_t k = startX - (int64_t(x0) << 16);
            for (int i = 0; i < tw; ++i, k += stepX) {
                const int64_t column = std::clamp<int64_t>(k >> 16, 0, x1 - x0);
                std::memcpy(out + int64_t(i) * bytes, row + column * bytes, bytes);
            }
        }
        return;
    }
    // An Argb32 source drawn with source alpha onto a 24-bit target is blended here directly
    // instead of going through DrawPixel.
    const bool blend24 = m_workingFormat.Is(basalt::PixelFormatArgb32) && (flags & basalt::IxaDrawSourceAlpha) &&
                         (tf.Is(basalt::PixelFormatBgr24) || tf.Is(basalt::PixelFormatRgb24));
    // Where blue, green and red lie in a target pixel.
    const int slots[3] = {tf.GetColorSlot(2), tf.GetColorSlot(1), tf.GetColorSlot(0)};
    for (int r = 0; r < th; ++r) {
        const int64_t ky = startY + r * stepY;
        int64_t kx = startX;
        for (int i = 0; i < tw; ++i, kx += stepX) {
            if (blend24) {
                const uint32_t argb = GetPixelARGB(int(kx >> 16), int(ky >> 16), flags);
                const uint32_t a = argb >> 24;
                uint8_t* p = target.GetRow(ty + r) + int64_t(tx + i) * 3;
                const uint8_t channels[3] = {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16)};  // B, G, R
                for (int c = 0; c < 3; ++c) {
                    uint8_t& t = p[slots[c]];
                    // With alpha 128, a source of 200 over a target of 100 gives (25600 + 12700)
                    // >> 8 = 149.
                    t = uint8_t((channels[c] * a + t * (255 - a)) >> 8);
                }
                continue;
            }
            // With a kernel flag, the pixel is filtered at its fractional position; otherwise the
            // nearest pixel is taken from the integer part.
            const uint32_t argb = (flags & basalt::IxaDrawKernelMask)
                                      ? SampleFiltered(int(kx), int(ky), flags)
                                      : GetPixelARGB(int(kx >> 16), int(ky >> 16), flags);
            target.DrawPixel(tx + i, ty + r, argb, flags);
        }
    }
}

// Copies an unscaled rectangle of the transformed image to (tx, ty) in target. It clips against
// the target's top-left corner, then the image's top-left corner, then the far edges of both.
void txImage::CopyRegion(const basalt::Rect& region, IxaImage& target, int tx, int ty, uint32_t flags)
{
    PrepareForDisplay(GetDisplayFormat(target.GetFormat()), true);
    if (WantsNothing(flags))
        return;
    basalt::Rect r = region;
    // For tx = -3, the region starts three columns later, is three columns narrower, and lands at
    // column 0.
    if (tx < 0) {
        r.x -= tx;
        r.width += tx;
        tx = 0;
    }
    if (ty < 0) {
        r.y -= ty;
        r.height += ty;
        ty = 0;
    }
    int width = 0, height = 0;
    GetCroppedSize(width, height);
    // Keep the region inside both the transformed image and the target.
    if (r.x < 0) {
        tx -= r.x;
        r.width += r.x;
        r.x = 0;
    }
    if (r.y < 0) {
        ty -= r.y;
        r.height += r.y;
        r.y = 0;
    }
    // The width is limited by three things at once: the requested width, the columns left in the
    // image, and the columns left in the target.
    r.width = std::min({r.width, width - r.x, target.GetWidth() - tx});
    r.height = std::min({r.height, height - r.y, target.GetHeight() - ty});
    if (r.width <= 0 || r.height <= 0)
        return;
    const PixelFormat& tf = target.GetFormat();
    // Whole rows are copied with memcpy when the layouts match, no effects are asked for, and
    // pixels fill whole bytes.
    if (m_workingFormat.SameLayoutIgnoringAlpha(tf) && IsPlainCopy(flags) && tf.GetBitsPerPixel() % 8 == 0) {
        const unsigned bytes = tf.GetBytesPerPixel();
        for (int row = 0; row < r.height; ++row) {
            if (const uint8_t* p = GetPixelPtr(r.x, r.y + row, r.width))
                std::memcpy(target.GetRow(ty + row) + int64_t(tx) * bytes, p, size_t(r.width) * bytes);
        }
        return;
    }
    // Formats wider than 32 bits keep full precision through SetPixel64 only when flags are 0;
    // with any flag set, pixels go through ARGB and DrawPixel.
    const bool wide = m_workingFormat.GetBitsPerPixel() > 32 || tf.GetBitsPerPixel() > 32;
    for (int row = 0; row < r.height; ++row) {
        for (int i = 0; i < r.width; ++i) {
            if (wide && flags == 0)
                target.SetPixel64(tx + i, ty + row,
                                  basalt::ConvertPixelValue(GetPixel64(r.x + i, r.y + row, 0), m_workingFormat, tf));
            else
                target.DrawPixel(tx + i, ty + row, GetPixelARGB(r.x + i, r.y + row, flags), flags);
        }
    }
}
