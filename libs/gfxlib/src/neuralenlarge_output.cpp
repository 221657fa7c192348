// The neural enlargement's final resampling: 4-point cubic Lagrange taps
// from the doubled luminance and the source colour lines to the exact
// destination positions, and the way back to the pixel format.

#include <cmath>
#include <cstring>

#include "basalt/pixelformat.h"
#include "filterformat.h"
#include "gfxlib/imageaccessor.h"
#include "gfxlib/neuralenlarge.h"

namespace gfx {

namespace {

constexpr float kLumaScale = 255.999f;

// The cubic Lagrange weight of a tap at distance d.
double Lagrange(double d)
{
    // Cubic Lagrange weight for taps at -1, 0, 1 and 2. At d 0.5 the weights are -0.0625, 0.5625,
    // 0.5625 and -0.0625, summing to 1.
    d = std::fabs(d);
    if (d < 1.0)
        return 0.5 * d * d * d - d * d - 0.5 * d + 1.0;
    if (d < 2.0)
        return -d * d * d / 6.0 + d * d - 11.0 * d / 6.0 + 1.0;
    return 0.0;
}

void LumaWeights(double position, float* w)
{
    const double d = position - std::floor(position);
    w[0] = static_cast<float>(Lagrange(1.0 + d) * kLumaScale);
    w[1] = static_cast<float>(Lagrange(d) * kLumaScale);
    w[2] = static_cast<float>(Lagrange(1.0 - d) * kLumaScale);
    // The last weight takes the remainder, so the four always sum to exactly kLumaScale.
    w[3] = kLumaScale - (w[0] + w[1] + w[2]);
}

void ColourWeights(double position, int32_t* w)
{
    const double d = position - std::floor(position);
    // Fixed point with 16384 as 1.0. At d 0.5 the weights are -1024, 9216, 9216 and the remainder
    // -1024.
    w[0] = static_cast<int32_t>(16384.0 * Lagrange(1.0 + d));
    w[1] = static_cast<int32_t>(16384.0 * Lagrange(d));
    w[2] = static_cast<int32_t>(16384.0 * Lagrange(1.0 - d));
    w[3] = 16384 - (w[0] + w[1] + w[2]);
}

}  // namespace

// Columns are kept absolute (doubled-image and source columns), so that the
// table stays right whatever the origins of the windows read later.
void NeuralEnlarge::BuildColumnTable(int32_t x, int32_t width)
{
    m_columns.resize(static_cast<size_t>(width));
    for (int32_t i = 0; i < width; ++i) {
        const double xd = (x + i) * m_kX + m_oX;
        const double xs = (x + i) * m_stepX + m_offX;
        ColumnTap& tap = m_columns[static_cast<size_t>(i)];
        // The first tap sits one pixel left of the floor, matching the 4-wide windows in
        // ProcessLine.
        tap.lumaFirst = static_cast<int32_t>(std::floor(xd)) - 1;
        LumaWeights(xd, tap.lumaWeights);
        tap.colourOffset = static_cast<int32_t>(std::floor(xs)) - 1;
        ColourWeights(xs, tap.colourWeights);
    }
    m_columnX = x;
    m_columnWidth = width;
}

void NeuralEnlarge::WriteOutput(int32_t x, int32_t y, int32_t width, ImageAccessor& output,
                                const basalt::Rect& lumaWindow, const basalt::Rect& sourceWindow)
{
    // The table is rebuilt only when the row span changes. Rows of one span share it.
    if (x != m_columnX || width != m_columnWidth)
        BuildColumnTable(x, width);
    CustomScanLineCache& lumaCache = m_stepCount > 0 ? *m_lastCache : *m_sourceCache;
    const double yd = y * m_kY + m_oY;
    const double ys = y * m_stepY + m_offY;
    const int32_t lumaRow = static_cast<int32_t>(std::floor(yd)) - 1;
    const int32_t colourRow = static_cast<int32_t>(std::floor(ys)) - 1;
    float lumaRowWeights[4];
    int32_t colourRowWeights[4];
    LumaWeights(yd, lumaRowWeights);
    ColourWeights(ys, colourRowWeights);
    const double* luma[4];
    const uint16_t* colour[4] = {};
    const bool hasColour = m_channels > 1;
    for (int32_t r = 0; r < 4; ++r) {
        luma[r] = reinterpret_cast<const double*>(lumaCache.GetLine(lumaWindow.x, lumaRow + r, lumaWindow.width));
        if (hasColour)
            colour[r] = reinterpret_cast<const uint16_t*>(
                m_colourCache->GetLine(sourceWindow.x, colourRow + r, sourceWindow.width));
    }

    uint8_t* out = output.BeginWrite(x, y, width, this);
    if (!out)
        return;
    const size_t bytesPerPixel = m_format.GetBytesPerPixel();
    // Samples not written below stay zero.
    std::memset(out, 0, static_cast<size_t>(width) * bytesPerPixel);
    // Kept in locals: the output is written through a pointer the compiler
    // cannot tell from the filter's own fields.
    const NeuralSamples at = m_samples;
    const uint32_t invert = at.invert;
    const int32_t cs = m_colourSamples;
    int64_t chroma[16];

    for (int32_t i = 0; i < width; ++i) {
        const ColumnTap& tap = m_columns[static_cast<size_t>(i)];
        const int32_t lx = tap.lumaFirst - lumaWindow.x;
        double yValue = 0.0;
        for (int32_t r = 0; r < 4; ++r) {
            const double* l = luma[r] + lx;
            const double s = tap.lumaWeights[0] * l[0] + tap.lumaWeights[1] * l[1] + tap.lumaWeights[2] * l[2] +
                             tap.lumaWeights[3] * l[3];
            // kLumaScale is applied on both axes, so a luma of 1.0 comes out near 65535.5.
            yValue += lumaRowWeights[r] * s;
        }
        const int32_t cx = tap.colourOffset - sourceWindow.x;
        // At most 16 colour samples per pixel are handled, the size of chroma.
        for (int32_t c = 0; c < cs && c < 16; ++c) {
            int64_t sum = 0;
            for (int32_t r = 0; r < 4; ++r) {
                // Colour samples are interleaved, cs per pixel, so p[cs] is the next column's
                // sample.
                const uint16_t* p = colour[r] + static_cast<size_t>(cx) * cs + c;
                const int64_t h = int64_t(tap.colourWeights[0]) * p[0] + int64_t(tap.colourWeights[1]) * p[cs] +
                                  int64_t(tap.colourWeights[2]) * p[2 * cs] + int64_t(tap.colourWeights[3]) * p[3 * cs];
                // Each axis's weights are removed by a 14-bit shift, the horizontal one before the
                // vertical sum.
                sum += colourRowWeights[r] * (h >> 14);
            }
            chroma[c] = sum >> 14;
        }
        auto* o = reinterpret_cast<uint16_t*>(out + static_cast<size_t>(i) * bytesPerPixel);
        int32_t next = 0;
        if (at.rgbLike) {
            // A missing chroma sample uses the midpoint 32767.5.
            const double cb = cs > 0 ? static_cast<double>(chroma[0]) : 32767.5;
            const double cr = cs > 1 ? static_cast<double>(chroma[1]) : 32767.5;
            // YCbCr to RGB with chroma centred at 32767.5. Each constant is its coefficient times
            // that centre: 1.772 × 32767.5 = 58064.01, 1.402 × 32767.5 = 45940.04, and (0.34414 +
            // 0.71414) × 32767.5 = 34677.19.
            const uint16_t b = ClampSample(static_cast<int64_t>(yValue + 1.772 * cb - 58064.01));
            const uint16_t g = ClampSample(static_cast<int64_t>(yValue - 0.34414 * cb - 0.71414 * cr + 34677.19));
            const uint16_t rr = ClampSample(static_cast<int64_t>(yValue + 1.402 * cr - 45940.04));
            o[at.blue] = static_cast<uint16_t>(b ^ invert);
            o[at.green] = static_cast<uint16_t>(g ^ invert);
            o[at.red] = static_cast<uint16_t>(rr ^ invert);
            // The first two colour samples were used as Cb and Cr. Carried channels continue from
            // the third.
            next = 2;
        } else {
            o[at.gray] = ClampSample(static_cast<int64_t>(yValue));
        }
        for (int32_t k = 0; k < at.carriedCount && next < cs; ++k)
            o[at.carried[k]] = ClampSample(chroma[next++]);
    }
    output.EndWrite(this);
}

}  // namespace gfx
