// Scaled drawing of one image into another: nearest-neighbour or
// kernel-interpolated stretching in 16.16 fixed point.
//
// Positions are kept in 64 bits: a 16.16 position overflows 32 bits from
// 32,768 pixels on. Source reads clamp to the image's edges (or wrap), on
// the raw-copy paths as well. Every loop works on whole destination rows
// with the source columns and kernel taps computed once per call.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "basalt/image.h"
#include "basalt/pixelconvert.h"
#include "resample_kernels.h"

namespace basalt {

using namespace resample;

int ResampleKernelWeight(int distance, uint32_t flags)
{
    const int64_t ad = distance < 0 ? -int64_t(distance) : int64_t(distance);
    const double t = double(ad) / 65536.0;
    switch (flags & IxaDrawKernelMask) {
    case 0: return (distance >= -32767 && distance <= 32768) ? kWeightOne : 0;
    case IxaDrawKernelLinear: return ad < 65536 ? static_cast<int>((65536 - ad) / 4) : 0;
    case IxaDrawKernelCubic:
        if (ad <= 65535)
            return static_cast<int>((1.0 - t * t - (t - t * t * t) / 2.0) * kWeightOne);
        if (ad <= 131071)
            return static_cast<int>((1.0 + t * t - (t * t * t + 11.0 * t) / 6.0) * kWeightOne);
        return 0;
    default:
        if (ad <= 65535)
            return static_cast<int>((t * t * t / 2.0 - t * t + 2.0 / 3.0) * kWeightOne);
        if (ad <= 131071)
            return static_cast<int>((2.0 - t) * (2.0 - t) * (2.0 - t) / 6.0 * kWeightOne);
        return 0;
    }
}

namespace {

inline uint32_t PackArgb(uint32_t b, uint32_t g, uint32_t r, uint32_t a) { return a << 24 | r << 16 | g << 8 | b; }

}  // namespace

uint32_t IxaImage::GetPixelInterpolatedARGB(int x, int y, uint32_t flags) const
{
    const int X = x >> 16, Y = y >> 16;
    const Taps4 tx = KernelTaps(static_cast<uint32_t>(x) & 0xFFFF, flags);
    const Taps4 ty = KernelTaps(static_cast<uint32_t>(y) & 0xFFFF, flags);
    int32_t sum[4] = {0, 0, 0, 0};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const int w = CombinedWeight(ty.w[r], tx.w[c]);
            if (w == 0)
                continue;
            const uint32_t p = GetPixelARGB(X + c - 1, Y + r - 1, flags);
            for (int k = 0; k < 4; ++k)
                sum[k] += w * int32_t((p >> (8 * k)) & 0xFF);
        }
    }
    return PackArgb(InterpolatedChannel8(sum[0]), InterpolatedChannel8(sum[1]), InterpolatedChannel8(sum[2]),
                    InterpolatedChannel8(sum[3]));
}

uint32_t IxaImage::GetPixelInterpolated(int x, int y, uint32_t flags) const
{
    return ArgbToPixel(GetPixelInterpolatedARGB(x, y, flags), m_format);
}

uint64_t IxaImage::GetPixelInterpolated64(int x, int y, uint32_t flags) const
{
    const unsigned bits = m_format.GetBitsPerChannel();
    if (bits <= 15)
        return GetPixelInterpolated(x, y, flags);
    const int64_t laneMax = 0xFFFF;
    const int X = x >> 16, Y = y >> 16;
    const Taps4 tx = KernelTaps(static_cast<uint32_t>(x) & 0xFFFF, flags);
    const Taps4 ty = KernelTaps(static_cast<uint32_t>(y) & 0xFFFF, flags);
    int64_t sum[4] = {0, 0, 0, 0};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const int64_t w = int64_t(ty.w[r]) * tx.w[c];
            if (w == 0)
                continue;
            const uint64_t p = GetPixel64(X + c - 1, Y + r - 1, flags);
            for (int k = 0; k < 4; ++k)
                sum[k] += w * int64_t((p >> (16 * k)) & laneMax);
        }
    }
    uint64_t result = 0;
    for (int k = 0; k < 4; ++k)
        result |= InterpolatedLane(sum[k], laneMax) << (16 * k);
    return result;
}

namespace {

// The destination span and source walk of one stretch, after clipping.
struct StretchGeometry {
    int dx, dy, dw, dh;     // inside the destination
    int64_t sx, sy;         // 16.16 source position of (dx, dy)
    int64_t stepX, stepY;   // 16.16
};

// (v x 65536 + 0.5) truncated, refused when v is not a usable coordinate.
bool ToFixed16(float v, int64_t& out)
{
    const double d = v;
    if (!std::isfinite(d) || std::fabs(d) > 2147483647.0)
        return false;
    out = static_cast<int64_t>(d * 65536.0 + 0.5);
    return true;
}

bool MakeGeometry(const RectF& src, const IxaImage& dest, int dx, int dy, int dw, int dh, StretchGeometry& g)
{
    if (dw <= 0 || dh <= 0 || dx >= dest.GetWidth() || dy >= dest.GetHeight() || int64_t(dx) + dw <= 0 ||
        int64_t(dy) + dh <= 0)
        return false;
    int64_t w65 = 0, h65 = 0;
    if (!ToFixed16(src.x, g.sx) || !ToFixed16(src.y, g.sy) || !ToFixed16(src.width, w65) ||
        !ToFixed16(src.height, h65) || w65 < 0 || h65 < 0)
        return false;
    g.stepX = w65 / dw;
    g.stepY = h65 / dh;
    int64_t x = dx, y = dy, w = dw, h = dh;
    if (x < 0) {
        g.sx += g.stepX * -x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        g.sy += g.stepY * -y;
        h += y;
        y = 0;
    }
    w = std::min<int64_t>(w, dest.GetWidth() - x);
    h = std::min<int64_t>(h, dest.GetHeight() - y);
    if (w < 1 || h < 1)
        return false;
    g.dx = static_cast<int>(x);
    g.dy = static_cast<int>(y);
    g.dw = static_cast<int>(w);
    g.dh = static_cast<int>(h);
    return true;
}

// Source pixel of every destination column (nearest neighbour: position >> 16).
std::vector<int> SampleColumns(const StretchGeometry& g, int width, bool wrap)
{
    std::vector<int> cols(size_t(g.dw));
    for (int i = 0; i < g.dw; ++i)
        cols[size_t(i)] = MapCoord((g.sx + i * g.stepX) >> 16, width, wrap);
    return cols;
}

inline int SampleRow(const StretchGeometry& g, int j, int height, bool wrap)
{
    return MapCoord((g.sy + j * g.stepY) >> 16, height, wrap);
}

// Copies sampled raw pixels of a matching layout, B bytes each.
template <int B>
void CopySampledRow(uint8_t* dst, const uint8_t* src, const int* cols, int n)
{
    for (int i = 0; i < n; ++i)
        std::memcpy(dst + int64_t(i) * B, src + int64_t(cols[i]) * B, B);
}

void StretchRawCopy(const IxaImage& s, IxaImage& d, const StretchGeometry& g, bool wrap)
{
    const std::vector<int> cols = SampleColumns(g, s.GetWidth(), wrap);
    const int bytes = static_cast<int>(s.GetFormat().GetBitsPerPixel() / 8);
    const size_t rowBytes = size_t(g.dw) * bytes;
    int previous = -1;
    for (int j = 0; j < g.dh; ++j) {
        const int sy = SampleRow(g, j, s.GetHeight(), wrap);
        uint8_t* dst = d.GetRow(g.dy + j) + int64_t(g.dx) * bytes;
        if (sy == previous) {
            std::memcpy(dst, d.GetRow(g.dy + j - 1) + int64_t(g.dx) * bytes, rowBytes);
            continue;
        }
        previous = sy;
        const uint8_t* src = s.GetRow(sy);
        switch (bytes) {
        case 1: CopySampledRow<1>(dst, src, cols.data(), g.dw); break;
        case 2: CopySampledRow<2>(dst, src, cols.data(), g.dw); break;
        case 3: CopySampledRow<3>(dst, src, cols.data(), g.dw); break;
        case 4: CopySampledRow<4>(dst, src, cols.data(), g.dw); break;
        case 6: CopySampledRow<6>(dst, src, cols.data(), g.dw); break;
        case 8: CopySampledRow<8>(dst, src, cols.data(), g.dw); break;
        default: break;
        }
    }
}

// Matching 32-bit layouts with raster operation 0 or 1: the blit's blend
// loops on rows of sampled pixels.
void StretchBlend32(const IxaImage& s, IxaImage& d, const StretchGeometry& g, uint32_t flags)
{
    const bool wrap = (flags & IxaDrawWrap) != 0;
    const bool alphaBlend = (flags & IxaDrawSourceAlpha) && s.GetFormat().HasAlpha();
    const std::vector<int> cols = SampleColumns(g, s.GetWidth(), wrap);
    std::vector<uint32_t> line(size_t(g.dw));
    int previous = -1;
    for (int j = 0; j < g.dh; ++j) {
        const int sy = SampleRow(g, j, s.GetHeight(), wrap);
        if (sy != previous) {
            CopySampledRow<4>(reinterpret_cast<uint8_t*>(line.data()), s.GetRow(sy), cols.data(), g.dw);
            previous = sy;
        }
        BlendRowArgb32(d.GetRow(g.dy + j) + int64_t(g.dx) * 4, reinterpret_cast<const uint8_t*>(line.data()), g.dw,
                       flags, alphaBlend);
    }
}

// 32-bit (A)RGB into 24-bit BGR: bytes B, G, R stored as R, G, B.
void StretchSwapTo24(const IxaImage& s, IxaImage& d, const StretchGeometry& g, bool wrap)
{
    const std::vector<int> cols = SampleColumns(g, s.GetWidth(), wrap);
    for (int j = 0; j < g.dh; ++j) {
        const uint8_t* src = s.GetRow(SampleRow(g, j, s.GetHeight(), wrap));
        uint8_t* dst = d.GetRow(g.dy + j) + int64_t(g.dx) * 3;
        for (int i = 0; i < g.dw; ++i) {
            const uint8_t* p = src + int64_t(cols[size_t(i)]) * 4;
            dst[3 * i] = p[2];
            dst[3 * i + 1] = p[1];
            dst[3 * i + 2] = p[0];
        }
    }
}

// Nearest neighbour through 32-bit ARGB, drawn with the flags.
void StretchNearestArgb(const IxaImage& s, IxaImage& d, const StretchGeometry& g, uint32_t flags)
{
    const bool wrap = (flags & IxaDrawWrap) != 0;
    const std::vector<int> cols = SampleColumns(g, s.GetWidth(), wrap);
    std::vector<uint32_t> line(size_t(g.dw));
    int previous = -1;
    for (int j = 0; j < g.dh; ++j) {
        const int sy = SampleRow(g, j, s.GetHeight(), wrap);
        if (sy != previous) {
            GatherArgb(s.GetRow(sy), s.GetFormat(), cols.data(), g.dw, line.data());
            previous = sy;
        }
        PutArgbLine(d, g.dx, g.dy + j, line.data(), g.dw, flags);
    }
}

// Nearest neighbour of a source deeper than 32 bits per pixel, through
// 64-bit ARGB.
void StretchNearest64(const IxaImage& s, IxaImage& d, const StretchGeometry& g, uint32_t flags)
{
    const bool wrap = (flags & IxaDrawWrap) != 0;
    const std::vector<int> cols = SampleColumns(g, s.GetWidth(), wrap);
    const PixelFormat argb64(PixelFormatArgb64);
    const unsigned bpp = s.GetFormat().GetBitsPerPixel();
    std::vector<uint64_t> line(size_t(g.dw));
    int previous = -1;
    for (int j = 0; j < g.dh; ++j) {
        const int sy = SampleRow(g, j, s.GetHeight(), wrap);
        if (sy != previous) {
            GatherRaw(s.GetRow(sy), bpp, cols.data(), g.dw, line.data());
            for (uint64_t& v : line)
                v = ConvertPixelValue(v, s.GetFormat(), argb64);
            previous = sy;
        }
        PutArgb64Line(d, g.dx, g.dy + j, line.data(), g.dw, flags);
    }
}

// Kernel taps of every destination column: the source columns they read,
// as indexes into a compact list of the distinct columns, and their weights.
struct ColumnTaps {
    int taps = 4;              // 2 for the linear kernel, else 4
    std::vector<int> columns;  // distinct source columns, ascending
    std::vector<int> index;    // per destination column: `taps` indexes into columns
    std::vector<int> weight;   // per destination column: `taps` weights
};

ColumnTaps MakeColumnTaps(const StretchGeometry& g, int width, uint32_t flags)
{
    const bool wrap = (flags & IxaDrawWrap) != 0;
    ColumnTaps t;
    t.taps = KernelHasTwoTaps(flags) ? 2 : 4;
    const int first = t.taps == 2 ? 1 : 0;  // the linear kernel uses neighbours 0 and 1
    t.index.resize(size_t(g.dw) * t.taps);
    t.weight.resize(size_t(g.dw) * t.taps);
    for (int i = 0; i < g.dw; ++i) {
        const int64_t pos = g.sx + i * g.stepX;
        const Taps4 w = KernelTaps(static_cast<uint32_t>(pos & 0xFFFF), flags);
        for (int c = 0; c < t.taps; ++c) {
            t.index[size_t(i) * t.taps + c] = MapCoord((pos >> 16) + first + c - 1, width, wrap);
            t.weight[size_t(i) * t.taps + c] = w.w[first + c];
        }
    }
    t.columns = t.index;
    std::sort(t.columns.begin(), t.columns.end());
    t.columns.erase(std::unique(t.columns.begin(), t.columns.end()), t.columns.end());
    for (int& v : t.index)
        v = static_cast<int>(std::lower_bound(t.columns.begin(), t.columns.end(), v) - t.columns.begin());
    return t;
}

// The source rows of the kernel window, converted once and kept while
// following destination rows still need them.
template <typename T>
class RowWindow {
public:
    explicit RowWindow(size_t width) : m_width(width), m_data(width * 4) {}

    // Points rows[k] at the converted source row need[k]; load(row, out)
    // converts a row that is not held yet.
    template <typename Load>
    void Fetch(const int need[4], const T* rows[4], Load&& load)
    {
        bool keep[4] = {false, false, false, false};
        int slot[4] = {-1, -1, -1, -1};
        for (int k = 0; k < 4; ++k)
            for (int s = 0; s < 4; ++s)
                if (m_rows[s] == need[k]) {
                    slot[k] = s;
                    keep[s] = true;
                }
        for (int k = 0; k < 4; ++k) {
            if (slot[k] >= 0)
                continue;
            for (int s = 0; s < 4 && slot[k] < 0; ++s)
                if (!keep[s]) {
                    load(need[k], m_data.data() + s * m_width);
                    m_rows[s] = need[k];
                    keep[s] = true;
                    for (int k2 = k; k2 < 4; ++k2)
                        if (need[k2] == need[k])
                            slot[k2] = s;
                }
        }
        for (int k = 0; k < 4; ++k)
            rows[k] = m_data.data() + slot[k] * m_width;
    }

private:
    size_t m_width;
    std::vector<T> m_data;
    int m_rows[4] = {-1, -1, -1, -1};
};

// Weights and source rows of the kernel window for destination row j.
struct RowTaps {
    int rows[4];
    int weight[4];
};

RowTaps MakeRowTaps(const StretchGeometry& g, int j, int height, uint32_t flags)
{
    const bool wrap = (flags & IxaDrawWrap) != 0;
    const int64_t pos = g.sy + j * g.stepY;
    const Taps4 w = KernelTaps(static_cast<uint32_t>(pos & 0xFFFF), flags);
    RowTaps t;
    for (int r = 0; r < 4; ++r) {
        t.rows[r] = MapCoord((pos >> 16) + r - 1, height, wrap);
        t.weight[r] = w.w[r];
    }
    if (KernelHasTwoTaps(flags)) {  // the outer rows weigh nothing: read no more rows than needed
        t.rows[0] = t.rows[1];
        t.rows[3] = t.rows[2];
    }
    return t;
}

// A 32-bit ARGB pixel spread over two 64-bit words, B and R in one, G and A
// in the other, 32 bits apart: a weighted sum then handles two channels per
// multiplication. The channel sums stay within 31 bits (|weights| sum to
// less than 2^19, channels below 2^8), so each lane is recovered exactly.
struct SpreadPixel {
    uint64_t br;
    uint64_t ga;
};

inline SpreadPixel Spread(uint32_t p)
{
    return {(p & 0xFF) | uint64_t(p & 0xFF0000) << 16, ((p >> 8) & 0xFF) | uint64_t(p >> 24) << 32};
}

// The low and high lane of a sum of spread values, each a signed 32-bit sum.
inline void SplitLanes(uint64_t sum, int32_t& low, int32_t& high)
{
    low = static_cast<int32_t>(static_cast<uint32_t>(sum));
    high = static_cast<int32_t>(static_cast<uint32_t>((sum - uint64_t(int64_t(low))) >> 32));
}

// One destination row of 8-bit interpolation. With two taps (linear) the
// window is rows 1 and 2 of the four.
template <int Taps>
void InterpolateRowArgb(const SpreadPixel* const rows[4], const int wy[4], const ColumnTaps& ct, int n,
                        uint32_t* out)
{
    constexpr int first = Taps == 2 ? 1 : 0;
    for (int i = 0; i < n; ++i) {
        const int* idx = &ct.index[size_t(i) * Taps];
        const int* wx = &ct.weight[size_t(i) * Taps];
        uint64_t br = 0, ga = 0;
        for (int r = 0; r < Taps; ++r) {
            const SpreadPixel* row = rows[first + r];
            const int ry = wy[first + r];
            for (int c = 0; c < Taps; ++c) {
                const uint64_t w = uint64_t(int64_t(CombinedWeight(ry, wx[c])));
                const SpreadPixel& p = row[idx[c]];
                br += w * p.br;
                ga += w * p.ga;
            }
        }
        int32_t sb, sr, sg, sa;
        SplitLanes(br, sb, sr);
        SplitLanes(ga, sg, sa);
        out[i] = PackArgb(InterpolatedChannel8(sb), InterpolatedChannel8(sg), InterpolatedChannel8(sr),
                          InterpolatedChannel8(sa));
    }
}

void StretchKernelArgb(const IxaImage& s, IxaImage& d, const StretchGeometry& g, uint32_t flags)
{
    const ColumnTaps ct = MakeColumnTaps(g, s.GetWidth(), flags);
    const size_t columns = ct.columns.size();
    RowWindow<SpreadPixel> window(columns);
    std::vector<uint32_t> argb(columns);
    std::vector<uint32_t> line(size_t(g.dw));
    auto load = [&](int row, SpreadPixel* out) {
        GatherArgb(s.GetRow(row), s.GetFormat(), ct.columns.data(), static_cast<int>(columns), argb.data());
        for (size_t k = 0; k < columns; ++k)
            out[k] = Spread(argb[k]);
    };
    for (int j = 0; j < g.dh; ++j) {
        const RowTaps rt = MakeRowTaps(g, j, s.GetHeight(), flags);
        const SpreadPixel* rows[4];
        window.Fetch(rt.rows, rows, load);
        if (ct.taps == 2)
            InterpolateRowArgb<2>(rows, rt.weight, ct, g.dw, line.data());
        else
            InterpolateRowArgb<4>(rows, rt.weight, ct, g.dw, line.data());
        PutArgbLine(d, g.dx, g.dy + j, line.data(), g.dw, flags);
    }
}

// One destination row of interpolation on the four 16-bit lanes of raw
// values (28-bit weights).
template <int Taps>
void InterpolateRow64(const uint64_t* const rows[4], const int wy[4], const ColumnTaps& ct, int n, uint64_t* out)
{
    constexpr int first = Taps == 2 ? 1 : 0;
    for (int i = 0; i < n; ++i) {
        const int* idx = &ct.index[size_t(i) * Taps];
        const int* wx = &ct.weight[size_t(i) * Taps];
        int64_t sum[4] = {0, 0, 0, 0};
        for (int r = 0; r < Taps; ++r) {
            const uint64_t* row = rows[first + r];
            const int64_t ry = wy[first + r];
            for (int c = 0; c < Taps; ++c) {
                const int64_t w = ry * wx[c];
                const uint64_t p = row[idx[c]];
                for (int k = 0; k < 4; ++k)
                    sum[k] += w * int64_t((p >> (16 * k)) & 0xFFFF);
            }
        }
        uint64_t v = 0;
        for (int k = 0; k < 4; ++k)
            v |= InterpolatedLane(sum[k], 0xFFFF) << (16 * k);
        out[i] = v;
    }
}

void StretchKernel64(const IxaImage& s, IxaImage& d, const StretchGeometry& g, uint32_t flags)
{
    const ColumnTaps ct = MakeColumnTaps(g, s.GetWidth(), flags);
    const PixelFormat argb64(PixelFormatArgb64);
    const unsigned bpp = s.GetFormat().GetBitsPerPixel();
    RowWindow<uint64_t> window(ct.columns.size());
    std::vector<uint64_t> line(size_t(g.dw));
    auto load = [&](int row, uint64_t* out) {
        GatherRaw(s.GetRow(row), bpp, ct.columns.data(), static_cast<int>(ct.columns.size()), out);
    };
    for (int j = 0; j < g.dh; ++j) {
        const RowTaps rt = MakeRowTaps(g, j, s.GetHeight(), flags);
        const uint64_t* rows[4];
        window.Fetch(rt.rows, rows, load);
        if (ct.taps == 2)
            InterpolateRow64<2>(rows, rt.weight, ct, g.dw, line.data());
        else
            InterpolateRow64<4>(rows, rt.weight, ct, g.dw, line.data());
        for (uint64_t& v : line)
            v = ConvertPixelValue(v, s.GetFormat(), argb64);
        PutArgb64Line(d, g.dx, g.dy + j, line.data(), g.dw, flags);
    }
}

// Sources deeper than 32 bits per pixel with fewer than 16 bits per channel
// have no lane interpolation; they go through the single-pixel call.
void StretchKernelPerPixel64(const IxaImage& s, IxaImage& d, const StretchGeometry& g, uint32_t flags)
{
    const PixelFormat argb64(PixelFormatArgb64);
    auto toInt = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    std::vector<uint64_t> line(size_t(g.dw));
    for (int j = 0; j < g.dh; ++j) {
        const int y = toInt(g.sy + j * g.stepY);
        for (int i = 0; i < g.dw; ++i)
            line[size_t(i)] =
                ConvertPixelValue(s.GetPixelInterpolated64(toInt(g.sx + i * g.stepX), y, flags), s.GetFormat(), argb64);
        PutArgb64Line(d, g.dx, g.dy + j, line.data(), g.dw, flags);
    }
}

bool IsRawCopyDepth(unsigned bpp)
{
    return bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32 || bpp == 48 || bpp == 64;
}

}  // namespace

void IxaImage::StretchTo(const RectF& source, IxaImage& dest, int dx, int dy, int dw, int dh, uint32_t flags) const
{
    if (IxaDrawWeight(flags) >= 256 || !HasPixels() || !dest.HasPixels())
        return;
    StretchGeometry g;
    if (!MakeGeometry(source, dest, dx, dy, dw, dh, g))
        return;
    const bool kernel = (flags & IxaDrawKernelMask) != 0;
    const bool wrap = (flags & IxaDrawWrap) != 0;
    const uint32_t rop = flags & IxaDrawRopMask;
    // Source alpha only blends where the source has alpha.
    const bool sourceAlpha = (flags & IxaDrawSourceAlpha) && m_format.HasAlpha();
    const unsigned bpp = m_format.GetBitsPerPixel();

    if (!kernel && m_format.SameLayoutIgnoringAlpha(dest.GetFormat())) {
        if (rop == 0 && !sourceAlpha && IxaDrawWeight(flags) == 0 && IsRawCopyDepth(bpp))
            return StretchRawCopy(*this, dest, g, wrap);
        if (bpp == 32 && rop <= 1)
            return StretchBlend32(*this, dest, g, flags);
    }
    if (!kernel && rop == 0 && !sourceAlpha && (m_format.Is(PixelFormatRgb32) || m_format.Is(PixelFormatArgb32)) &&
        dest.GetFormat().Is(PixelFormatBgr24))
        return StretchSwapTo24(*this, dest, g, wrap);
    if (bpp <= 32)
        return kernel ? StretchKernelArgb(*this, dest, g, flags) : StretchNearestArgb(*this, dest, g, flags);
    if (!kernel)
        return StretchNearest64(*this, dest, g, flags);
    if (m_format.GetBitsPerChannel() > 15)
        return StretchKernel64(*this, dest, g, flags);
    StretchKernelPerPixel64(*this, dest, g, flags);
}

void IxaImage::StretchWholeTo(IxaImage& dest, int dx, int dy, int dw, int dh, uint32_t flags) const
{
    StretchTo(RectF(0.0f, 0.0f, static_cast<float>(m_width), static_cast<float>(m_height)), dest, dx, dy, dw, dh,
              flags);
}

}  // namespace basalt
