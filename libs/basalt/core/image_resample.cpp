// Area-averaging reduction in 22.10 fixed point, and in-place conversion and
// resizing of an image.
//
// Row sums are weighted by their row's share of the box exactly (no
// truncated per-row scaling), so a flat area averages to its own value for
// every box. Boxes are computed in 64 bits and read the source clamped to
// its edges; the power-of-two block paths only run on blocks inside the
// source and write only inside the destination.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>
#include <type_traits>
#include <vector>

#include "basalt/image.h"
#include "basalt/memory.h"
#include "basalt/pixelconvert.h"
#include "resample_kernels.h"

namespace basalt {

using namespace resample;

namespace {

using u128 = unsigned __int128;

inline int64_t SpanWeight(const BoxSpan& s, int k)
{
    if (k == 0)
        return s.wFirst;
    return k == s.count - 1 ? s.wLast : kBoxOne;
}

inline uint32_t Channel8(uint64_t v, int k) { return static_cast<uint32_t>(v >> (8 * k)) & 0xFF; }
inline uint32_t Lane16(uint64_t v, int k) { return static_cast<uint32_t>(v >> (16 * k)) & 0xFFFF; }

// Average of a box from its per-channel weighted sums; the sums come from
// the image through read(x, y, sums) (one row span each).
template <typename SumRow>
void SumBox(int64_t y0, int64_t height, int rows, SumRow&& sumRow, u128 acc[4], u128& total)
{
    const BoxSpan ys = MakeBoxSpan(y0, height, rows);
    for (int q = 0; q < ys.count; ++q) {
        int64_t sums[4];
        const int64_t wq = SpanWeight(ys, q);
        const int64_t weight = sumRow(ys.first + q, sums);
        for (int k = 0; k < 4; ++k)
            acc[k] += u128(uint64_t(sums[k])) * uint64_t(wq);
        total += u128(uint64_t(weight)) * uint64_t(wq);
    }
}

}  // namespace

int64_t IxaImage::SumRowARGB(int x0, int width, int row, int64_t sums[4]) const
{
    std::fill(sums, sums + 4, 0);
    const BoxSpan s = MakeBoxSpan(x0, width, m_width);
    if (s.count == 0 || !HasPixels())
        return 0;
    for (int k = 0; k < s.count; ++k) {
        const uint32_t p = GetPixelARGB(s.first + k, row);
        const int64_t w = SpanWeight(s, k);
        for (int c = 0; c < 4; ++c)
            sums[c] += w * Channel8(p, c);
    }
    return s.total;
}

int64_t IxaImage::SumRow64(int x0, int width, int row, int64_t sums[4]) const
{
    std::fill(sums, sums + 4, 0);
    const BoxSpan s = MakeBoxSpan(x0, width, m_width);
    if (s.count == 0 || !HasPixels())
        return 0;
    for (int k = 0; k < s.count; ++k) {
        const uint64_t p = GetPixel64(s.first + k, row);
        const int64_t w = SpanWeight(s, k);
        for (int c = 0; c < 4; ++c)
            sums[c] += w * Lane16(p, c);
    }
    return s.total;
}

uint32_t IxaImage::AreaAverageARGB(int x0, int y0, int width, int height) const
{
    if (width <= 0 || height <= 0 || !HasPixels())
        return 0;
    u128 acc[4] = {0, 0, 0, 0}, total = 0;
    SumBox(y0, height, m_height, [&](int row, int64_t sums[4]) { return SumRowARGB(x0, width, row, sums); }, acc,
           total);
    if (total == 0)
        total = 1;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= static_cast<uint32_t>(std::min<u128>(acc[k] / total, 255)) << (8 * k);
    return v;
}

uint64_t IxaImage::AreaAverage64(int x0, int y0, int width, int height) const
{
    if (width <= 0 || height <= 0 || !HasPixels())
        return 0;
    u128 acc[4] = {0, 0, 0, 0}, total = 0;
    SumBox(y0, height, m_height, [&](int row, int64_t sums[4]) { return SumRow64(x0, width, row, sums); }, acc,
           total);
    if (total == 0)
        total = 1;
    uint64_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= static_cast<uint64_t>(std::min<u128>(acc[k] / total, 0xFFFF)) << (16 * k);
    return v;
}

namespace {

// round(v) as (int)(v + 0.5), for coordinates already checked for range.
inline int64_t RoundCoord(double v) { return static_cast<int64_t>(v + 0.5); }

inline int ToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

bool IsUsableCoord(float v) { return std::isfinite(v) && std::fabs(double(v)) <= 2147483647.0; }

bool Near(double a, double b, double epsilon) { return std::fabs(a - b) < epsilon; }

// Mean of one 2^v x 2^u block of 32-bit pixels, two channels at a time
// (16-bit lanes hold up to 64 x 255).
template <int U, int V>
inline uint32_t BlockMean(const uint8_t* const* rows, int64_t x)
{
    uint32_t lo = 0, hi = 0;
    for (int r = 0; r < (1 << U); ++r) {
        const uint8_t* p = rows[r] + x * 4;
        for (int c = 0; c < (1 << V); ++c) {
            uint32_t v;
            std::memcpy(&v, p + c * 4, 4);
            lo += v & 0x00FF00FF;
            hi += (v >> 8) & 0x00FF00FF;
        }
    }
    return ((lo >> (U + V)) & 0x00FF00FF) | (((hi >> (U + V)) & 0x00FF00FF) << 8);
}

// Blends a mean over the destination pixel by the mean's alpha, keeping the
// destination's alpha.
inline uint32_t BlendOver(uint32_t d, uint32_t m)
{
    const uint32_t c = (m >> 24) + 1;
    const uint32_t rb = (((d & 0x00FF00FF) * (256 - c) + (m & 0x00FF00FF) * c) >> 8) & 0x00FF00FF;
    const uint32_t g = (((d & 0x0000FF00) * (256 - c) + (m & 0x0000FF00) * c) >> 8) & 0x0000FF00;
    return (d & 0xFF000000) | rb | g;
}

struct BlockJob {
    int64_t sx, sy;  // source pixel of the first block
    int dx, dy, dw, dh;
    bool alphaBlend;
};

template <int U, int V>
void ReduceBlocks(const IxaImage& s, IxaImage& d, const BlockJob& job)
{
    const uint8_t* rows[1 << U];
    for (int i = 0; i < job.dh; ++i) {
        for (int r = 0; r < (1 << U); ++r)
            rows[r] = s.GetRow(static_cast<int>(job.sy + (int64_t(i) << U) + r)) + job.sx * 4;
        uint8_t* dst = d.GetRow(job.dy + i) + int64_t(job.dx) * 4;
        for (int j = 0; j < job.dw; ++j) {
            const uint32_t mean = BlockMean<U, V>(rows, int64_t(j) << V);
            uint32_t out = mean;
            if (job.alphaBlend) {
                if ((mean >> 24) == 0)
                    continue;
                uint32_t old;
                std::memcpy(&old, dst + int64_t(j) * 4, 4);
                out = BlendOver(old, mean);
            }
            std::memcpy(dst + int64_t(j) * 4, &out, 4);
        }
    }
}

template <int U>
void ReduceBlocksU(int v, const IxaImage& s, IxaImage& d, const BlockJob& job)
{
    switch (v) {
    case 0: return ReduceBlocks<U, 0>(s, d, job);
    case 1: return ReduceBlocks<U, 1>(s, d, job);
    case 2: return ReduceBlocks<U, 2>(s, d, job);
    default: return ReduceBlocks<U, 3>(s, d, job);
    }
}

// Reductions of 32-bit, 8-bit-per-channel images by powers of two (1 to 8
// in each direction) into the same format. Returns false when the general
// path must do the work.
bool TryBlockReduce(const IxaImage& s, const RectF& src, IxaImage& d, int dx, int dy, int dw, int dh, uint32_t flags)
{
    const PixelFormat& f = s.GetFormat();
    if (f.GetBytesPerPixel() != 4 || f.GetBitsPerChannel() != 8 || !(d.GetFormat() == f) || (flags & IxaDrawRopMask))
        return false;
    int u = -1, v = -1;
    for (int k = 0; k <= 3 && u < 0; ++k)
        if (Near(dh, double(src.height) / (1 << k), 1e-7))
            u = k;
    for (int k = 0; k <= 3 && v < 0; ++k)
        if (Near(dw, double(src.width) / (1 << k), 1e-7))
            v = k;
    if (u < 0 || v < 0)
        return false;

    BlockJob job{RoundCoord(src.x), RoundCoord(src.y), dx, dy, dw, dh,
                 (flags & IxaDrawSourceAlpha) && f.HasAlpha()};
    int64_t x = dx, y = dy, w = dw, h = dh;
    if (x < 0) {
        job.sx += -x << v;
        w += x;
        x = 0;
    }
    if (y < 0) {
        job.sy += -y << u;
        h += y;
        y = 0;
    }
    w = std::min<int64_t>(w, d.GetWidth() - x);
    h = std::min<int64_t>(h, d.GetHeight() - y);
    if (w < 1 || h < 1)
        return true;  // nothing of the destination is covered
    if (job.sx < 0 || job.sy < 0 || job.sx + (w << v) > s.GetWidth() || job.sy + (h << u) > s.GetHeight())
        return false;  // blocks reach outside the source: the general path clamps its reads
    job.dx = static_cast<int>(x);
    job.dy = static_cast<int>(y);
    job.dw = static_cast<int>(w);
    job.dh = static_cast<int>(h);
    switch (u) {
    case 0: ReduceBlocksU<0>(v, s, d, job); break;
    case 1: ReduceBlocksU<1>(v, s, d, job); break;
    case 2: ReduceBlocksU<2>(v, s, d, job); break;
    default: ReduceBlocksU<3>(v, s, d, job); break;
    }
    return true;
}

// The boxes of the general path: per destination column (inside the
// destination) its source columns, and the source column span they cover.
struct AreaGrid {
    int j0 = 0, j1 = 0, i0 = 0, i1 = 0;  // destination indexes drawn, relative to (dx, dy)
    int64_t baseX = 0, baseY = 0;        // 22.10
    double scaleX = 0, scaleY = 0;       // source pixels per destination pixel
    std::vector<BoxSpan> cols;           // for j0 .. j1 - 1
    int lo = 0, hi = -1;                 // source columns read
};

inline int64_t BoxEdge(int64_t i, double scale) { return static_cast<int64_t>(double(i) * 1024.0 * scale); }

BoxSpan RowBox(const AreaGrid& g, int i, int height)
{
    const int64_t a = BoxEdge(i, g.scaleY), b = BoxEdge(int64_t(i) + 1, g.scaleY);
    return MakeBoxSpan(g.baseY + a, b - a, height);
}

AreaGrid MakeAreaGrid(const RectF& src, const IxaImage& s, const IxaImage& d, int dx, int dy, int dw, int dh)
{
    AreaGrid g;
    g.scaleX = double(src.width) / dw;
    g.scaleY = double(src.height) / dh;
    g.baseX = static_cast<int64_t>(double(src.x) * 1024.0);
    g.baseY = static_cast<int64_t>(double(src.y) * 1024.0);
    g.j0 = ToInt(std::max<int64_t>(0, -int64_t(dx)));
    g.j1 = ToInt(std::min<int64_t>(dw, int64_t(d.GetWidth()) - dx));
    g.i0 = ToInt(std::max<int64_t>(0, -int64_t(dy)));
    g.i1 = ToInt(std::min<int64_t>(dh, int64_t(d.GetHeight()) - dy));
    if (g.j0 >= g.j1 || g.i0 >= g.i1)
        return g;
    g.cols.resize(size_t(g.j1 - g.j0));
    g.lo = INT_MAX;
    g.hi = -1;
    for (int j = g.j0; j < g.j1; ++j) {
        const int64_t a = BoxEdge(j, g.scaleX), b = BoxEdge(int64_t(j) + 1, g.scaleX);
        const BoxSpan box = MakeBoxSpan(g.baseX + a, b - a, s.GetWidth());
        g.cols[size_t(j - g.j0)] = box;
        if (box.count > 0) {
            g.lo = std::min(g.lo, box.first);
            g.hi = std::max(g.hi, box.first + box.count - 1);
        }
    }
    if (g.hi < 0)
        g.lo = 0;
    return g;
}

// Reads the source pixels lo .. hi of a row as 32-bit ARGB.
void ReadArgbSpan(const IxaImage& s, int row, const AreaGrid& g, const std::vector<int>& columns, uint32_t* out)
{
    const uint8_t* p = s.GetRow(row);
    if (s.GetFormat().Is(PixelFormatArgb32))
        std::memcpy(out, p + int64_t(g.lo) * 4, columns.size() * 4);
    else
        GatherArgb(p, s.GetFormat(), columns.data(), static_cast<int>(columns.size()), out);
}

void ReadRawSpan(const IxaImage& s, int row, const std::vector<int>& columns, uint64_t* out)
{
    GatherRaw(s.GetRow(row), s.GetFormat().GetBitsPerPixel(), columns.data(), static_cast<int>(columns.size()), out);
}

// Adds a source row weighted by wq to the column sums of the box row: one
// array per channel so that the loop vectorises.
template <typename Pixel, typename Column, bool Wide>
void AddWeightedRow(const Pixel* buf, size_t n, uint64_t wq, Column* const sums[4])
{
    const Column w = static_cast<Column>(wq);
    Column* s0 = sums[0];
    Column* s1 = sums[1];
    Column* s2 = sums[2];
    Column* s3 = sums[3];
    constexpr int shift = Wide ? 16 : 8;
    constexpr Pixel mask = Wide ? 0xFFFF : 0xFF;
    for (size_t x = 0; x < n; ++x) {
        const Pixel p = buf[x];
        s0[x] += w * static_cast<Column>(p & mask);
        s1[x] += w * static_cast<Column>((p >> shift) & mask);
        s2[x] += w * static_cast<Column>((p >> (2 * shift)) & mask);
        s3[x] += w * static_cast<Column>((p >> (3 * shift)) & mask);
    }
}

// The general path on whole destination rows: the source rows of a box row
// are summed per column (weighted by their share of the box), then the
// columns of every box (weighted likewise). Column holds a weighted column
// sum, Acc a box's sum; both are wide enough for the boxes at hand.
template <typename Column, typename Acc, bool Wide>
void AreaAverageRows(const IxaImage& s, IxaImage& d, const AreaGrid& g, int dx, int dy, uint32_t flags)
{
    using Pixel = std::conditional_t<Wide, uint64_t, uint32_t>;
    constexpr uint64_t maxValue = Wide ? 0xFFFF : 0xFF;
    constexpr int laneBits = Wide ? 16 : 8;
    const size_t n = g.cols.size();
    const size_t span = size_t(g.hi - g.lo + 1);
    std::vector<int> columns(span);
    std::iota(columns.begin(), columns.end(), g.lo);
    std::vector<Pixel> buf(span);
    std::vector<Column> sums(4 * span);
    Column* const channel[4] = {sums.data(), sums.data() + span, sums.data() + 2 * span, sums.data() + 3 * span};
    std::vector<uint64_t> line64(n);
    std::vector<uint32_t> line32(n);
    const PixelFormat argb32(PixelFormatArgb32), argb64(PixelFormatArgb64);
    const bool deepDest = d.GetFormat().GetBitsPerChannel() > 8;

    for (int i = g.i0; i < g.i1; ++i) {
        const BoxSpan ys = RowBox(g, i, s.GetHeight());
        std::fill(sums.begin(), sums.end(), Column(0));
        for (int q = 0; q < ys.count; ++q) {
            if constexpr (Wide)
                ReadRawSpan(s, ys.first + q, columns, buf.data());
            else
                ReadArgbSpan(s, ys.first + q, g, columns, buf.data());
            AddWeightedRow<Pixel, Column, Wide>(buf.data(), span, uint64_t(SpanWeight(ys, q)), channel);
        }
        for (size_t j = 0; j < n; ++j) {
            const BoxSpan& box = g.cols[j];
            uint64_t v = 0;
            if (box.count > 0 && ys.count > 0) {
                const size_t x = size_t(box.first - g.lo);
                const Acc total = Acc(box.total) * Acc(ys.total);
                for (int k = 0; k < 4; ++k) {
                    const Column* c = channel[k] + x;
                    Acc sum = Acc(box.wFirst) * Acc(c[0]);
                    if (box.count > 1) {
                        Acc middle = 0;
                        for (int m = 1; m < box.count - 1; ++m)
                            middle += c[m];
                        sum += Acc(kBoxOne) * middle + Acc(box.wLast) * Acc(c[box.count - 1]);
                    }
                    const Acc mean = sum / total;
                    v |= uint64_t(mean > maxValue ? maxValue : uint64_t(mean)) << (laneBits * k);
                }
            }
            if constexpr (Wide)
                line64[j] = ConvertPixelValue(v, s.GetFormat(), argb64);
            else if (deepDest)
                line64[j] = ConvertPixelValue(v, argb32, argb64);
            else
                line32[j] = static_cast<uint32_t>(v);
        }
        if (Wide || deepDest)
            PutArgb64Line(d, dx + g.j0, dy + i, line64.data(), static_cast<int>(n), flags);
        else
            PutArgbLine(d, dx + g.j0, dy + i, line32.data(), static_cast<int>(n), flags);
    }
}

// Largest box extents of the grid in 22.10 units (one more than the scale
// allows for the truncation of the box edges).
double BoxExtent(double scale) { return scale * 1024.0 + 2.0; }

// Whether the weighted sums of the largest box fit 64 bits, and its
// weighted column sums 32 bits.
bool SumsFit64(const AreaGrid& g, uint64_t maxValue)
{
    return double(maxValue) * BoxExtent(g.scaleX) * BoxExtent(g.scaleY) < 9.0e18;
}

bool ColumnsFit32(const AreaGrid& g, uint64_t maxValue) { return double(maxValue) * BoxExtent(g.scaleY) < 4.0e9; }

void AreaResampleGeneral(const IxaImage& s, const RectF& src, IxaImage& d, int dx, int dy, int dw, int dh,
                         uint32_t flags)
{
    const AreaGrid g = MakeAreaGrid(src, s, d, dx, dy, dw, dh);
    if (g.j0 >= g.j1 || g.i0 >= g.i1)
        return;
    if (!s.GetFormat().HasAlpha())
        flags &= ~uint32_t(IxaDrawSourceAlpha);
    // Sources of up to 8 bits per channel average their ARGB channels; deeper
    // ones their 16-bit lanes.
    const bool wide = s.GetFormat().GetBitsPerChannel() > 8;
    if (wide) {
        if (SumsFit64(g, 0xFFFF))
            AreaAverageRows<uint64_t, uint64_t, true>(s, d, g, dx, dy, flags);
        else
            AreaAverageRows<uint64_t, u128, true>(s, d, g, dx, dy, flags);
    } else if (ColumnsFit32(g, 0xFF) && SumsFit64(g, 0xFF)) {
        AreaAverageRows<uint32_t, uint64_t, false>(s, d, g, dx, dy, flags);
    } else if (SumsFit64(g, 0xFF)) {
        AreaAverageRows<uint64_t, uint64_t, false>(s, d, g, dx, dy, flags);
    } else {
        AreaAverageRows<uint64_t, u128, false>(s, d, g, dx, dy, flags);
    }
}

}  // namespace

void IxaImage::AreaResampleTo(const RectF& src, IxaImage& dest, int dx, int dy, int dw, int dh, uint32_t flags) const
{
    if (dw <= 0 || dh <= 0)
        return;
    if (!IsUsableCoord(src.x) || !IsUsableCoord(src.y) || !IsUsableCoord(src.width) || !IsUsableCoord(src.height) ||
        src.width < 0 || src.height < 0)
        return;
    const int64_t rx = RoundCoord(src.x), ry = RoundCoord(src.y);
    const bool integral = Near(src.x, double(rx), 1e-5) && Near(src.y, double(ry), 1e-5);
    if (integral && double(src.width) == dw && double(src.height) == dh) {
        BlitTo(Rect(ToInt(rx), ToInt(ry), dw, dh), dest, dx, dy, flags);
        return;
    }
    if (dw > double(src.width) && dh > double(src.height)) {
        StretchTo(src, dest, dx, dy, dw, dh, flags);
        return;
    }
    if (!HasPixels() || !dest.HasPixels())
        return;
    if (integral && TryBlockReduce(*this, src, dest, dx, dy, dw, dh, flags))
        return;
    AreaResampleGeneral(*this, src, dest, dx, dy, dw, dh, flags);
}

void IxaImage::ResampleWholeTo(IxaImage& dest, int dx, int dy, int dw, int dh, uint32_t flags) const
{
    AreaResampleTo(RectF(0.0f, 0.0f, static_cast<float>(m_width), static_cast<float>(m_height)), dest, dx, dy, dw,
                   dh, flags);
}

bool IxaImage::ConvertAndResize(int width, int height, const PixelFormat& format, int stride, uint32_t flags)
{
    if (width == m_width && height == m_height && format == m_format)
        return Detach(stride);
    // The current pixels stay readable through a view while the image is
    // re-created; their buffer is freed only after the copy.
    IxaImage old;
    old.m_width = m_width;
    old.m_height = m_height;
    old.m_stride = m_stride;
    old.m_firstRow = m_firstRow;
    old.m_format = m_format;
    uint8_t* oldBuffer = m_ownedBuffer;
    m_ownedBuffer = nullptr;
    m_firstRow = nullptr;

    const bool created = CreateWithFormat(width, height, format, stride);
    if (created && HasPixels() && old.HasPixels()) {
        if (width == old.m_width && height == old.m_height)
            old.DrawTo(*this, 0, 0, 0);
        else
            old.StretchWholeTo(*this, 0, 0, width, height, flags);
    }
    MemFree(oldBuffer);
    return created;
}

bool IxaImage::ConvertFormat(const PixelFormat& format, int stride)
{
    return ConvertAndResize(m_width, m_height, format, stride, 0);
}

bool IxaImage::Resize(int width, int height, uint32_t flags)
{
    return ConvertAndResize(width, height, m_format, 0, flags);
}

}  // namespace basalt
