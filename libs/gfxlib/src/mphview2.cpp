// The edge-adaptive scaler: geometry, tap tables and the row loop. The
// enhancement of single samples lives in mphview2_enhance.cpp.

#include "gfxlib/mphview2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "filterformat.h"
#include "gfxlib/filterhost.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/imageaccessor.h"
#include "gfxlib/lanczostable.h"
#include "mphview2_kernels.h"

namespace gfx {

using xl::kProductOne;
using xl::kTapOne;

namespace {

constexpr double kCoordinateLimit = 1073741824.0;
constexpr int32_t kMaxColorChannels = 16;
// Keeps every index into the row window inside 32 bits.
constexpr int64_t kMaxWindowSamples = int64_t(1) << 28;
// Columns fetched left of the first source column and right of the last:
// the Lanczos taps reach three columns either way. On an exact source
// position the sixth tap is c + 3 even though its weight is 0, so the
// right margin is three as well.
constexpr int32_t kReach = 3;
constexpr int32_t kWindowRows = 2 * kReach + 1;

bool Usable(double v)
{
    return std::isfinite(v) && std::fabs(v) < kCoordinateLimit;
}

// Source position of destination pixel d. Taken from the pixel's absolute
// coordinate, never from the part of the image being rendered, so that
// the result does not depend on how the destination is cut into parts.
double SourcePosition(int64_t d, int32_t destOrigin, double scale, double sourceOrigin)
{
    return scale * static_cast<double>(d - destOrigin) + sourceOrigin + 0.5 * (scale - 1.0);
}

// Lanczos taps c - 3 ... c + 3 for position p: c - 2 ... c + 1 and the
// sixth tap (c - 3 when p lies left of c, else c + 3) from the table, c + 2
// takes the remainder.
void ColumnLanczosTaps(double p, double c, int32_t taps[7])
{
    for (int t = 1; t <= 4; ++t)
        taps[t] = LanczosTable::Weight(p - (c - 3.0 + t));
    const bool left = std::fabs(p - (c - 1.0)) < std::fabs(p - (c + 1.0));
    taps[0] = left ? LanczosTable::Weight(p - (c - 3.0)) : 0;
    taps[6] = left ? 0 : LanczosTable::Weight(p - (c + 3.0));
    taps[5] = kTapOne - taps[0] - taps[1] - taps[2] - taps[3] - taps[4] - taps[6];
}

// The same for rows, where the sixth tap takes the remainder.
void RowLanczosTaps(double p, double r, int32_t taps[7])
{
    for (int t = 1; t <= 5; ++t)
        taps[t] = LanczosTable::Weight(p - (r - 3.0 + t));
    const int32_t rest = kTapOne - taps[1] - taps[2] - taps[3] - taps[4] - taps[5];
    const bool up = std::fabs(p - (r - 1.0)) < std::fabs(p - (r + 1.0));
    taps[0] = up ? rest : 0;
    taps[6] = up ? 0 : rest;
}

// sum / 16384 clamped to 0 ... 65535. A shift rounds negative sums
// differently from a division, but every negative result becomes 0.
uint16_t CubicSample(int32_t sum)
{
    static_assert(kProductOne == 1 << 14);
    const int32_t v = sum >> 14;
    return static_cast<uint16_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v));
}

// Row passes work on blocks of kBlock samples: a loop of fixed length the
// compiler turns into vector code even without its costlier vectoriser
// settings, and a scalar tail.
constexpr size_t kBlock = 8;

// The row loops are built for AVX2 as well as for the baseline; the
// processor picks at load time. Both give the same integers.
#define TX_HOT_LOOP __attribute__((target_clones("avx2", "default")))

// dst[j] = sum of w[t] rows[t][j] over T rows.
template <int T>
TX_HOT_LOOP void WeightedRows(const uint16_t* const (&rows)[T], const int32_t (&weights)[T], size_t count,
                  int32_t* __restrict dst)
{
    int32_t w[T];
    for (int t = 0; t < T; ++t)
        w[t] = weights[t];
    size_t j = 0;
    for (; j + kBlock <= count; j += kBlock) {
        int32_t acc[kBlock];
        for (size_t k = 0; k < kBlock; ++k)
            acc[k] = w[0] * rows[0][j + k];
        for (int t = 1; t < T; ++t) {
            const uint16_t* __restrict row = rows[t] + j;
            for (size_t k = 0; k < kBlock; ++k)
                acc[k] += w[t] * row[k];
        }
        for (size_t k = 0; k < kBlock; ++k)
            dst[j + k] = acc[k];
    }
    for (; j < count; ++j) {
        int32_t acc = 0;
        for (int t = 0; t < T; ++t)
            acc += w[t] * rows[t][j];
        dst[j] = acc;
    }
}

// Minimum and maximum of each sample over three rows.
void ColumnRange(const uint16_t* __restrict a, const uint16_t* __restrict b, const uint16_t* __restrict c,
                 size_t count, int32_t* __restrict lo, int32_t* __restrict hi)
{
    size_t j = 0;
    for (; j + kBlock <= count; j += kBlock) {
        for (size_t k = 0; k < kBlock; ++k) {
            const int32_t x = a[j + k], y = b[j + k], z = c[j + k];
            const int32_t m = x < y ? x : y;
            const int32_t n = x < y ? y : x;
            lo[j + k] = m < z ? m : z;
            hi[j + k] = n < z ? z : n;
        }
    }
    for (; j < count; ++j) {
        lo[j] = std::min({int32_t(a[j]), int32_t(b[j]), int32_t(c[j])});
        hi[j] = std::max({int32_t(a[j]), int32_t(b[j]), int32_t(c[j])});
    }
}

// The same over three neighbouring window columns (step samples apart);
// the outermost columns, never a centre, keep their own range.
void NeighbourRange(const int32_t* __restrict lo, const int32_t* __restrict hi, size_t count, size_t step,
                    int32_t* __restrict outLo, int32_t* __restrict outHi)
{
    if (count <= 2 * step) {
        std::copy(lo, lo + count, outLo);
        std::copy(hi, hi + count, outHi);
        return;
    }
    std::copy(lo, lo + step, outLo);
    std::copy(hi, hi + step, outHi);
    const size_t end = count - step;
    size_t j = step;
    for (; j + kBlock <= end; j += kBlock) {
        for (size_t k = 0; k < kBlock; ++k) {
            const int32_t l0 = lo[j + k - step], l1 = lo[j + k], l2 = lo[j + k + step];
            const int32_t h0 = hi[j + k - step], h1 = hi[j + k], h2 = hi[j + k + step];
            const int32_t l = l0 < l1 ? l0 : l1;
            const int32_t h = h0 < h1 ? h1 : h0;
            outLo[j + k] = l < l2 ? l : l2;
            outHi[j + k] = h < h2 ? h2 : h;
        }
    }
    for (; j < end; ++j) {
        outLo[j] = std::min({lo[j - step], lo[j], lo[j + step]});
        outHi[j] = std::max({hi[j - step], hi[j], hi[j + step]});
    }
    std::copy(lo + end, lo + count, outLo + end);
    std::copy(hi + end, hi + count, outHi + end);
}

// The cubic pass along the row for pixels of N = 3 or 4 samples, all of a
// pixel's samples at once in four lanes. With N = 3 the fourth lane reads
// the next column's first sample (the row has one spare sample at its end)
// and writes the next pixel's first sample, which that pixel then
// overwrites; so the last pixel is left to the caller.
template <int N>
TX_HOT_LOOP void CubicPixels(const int32_t* cubic, const MphView2::ColumnTaps* columns, int32_t count,
                             uint16_t* out)
{
    static_assert(N == 3 || N == 4);
    using Lanes = int32_t __attribute__((vector_size(16)));
    using Samples = uint16_t __attribute__((vector_size(8)));
    const auto load = [](const int32_t* p) {
        Lanes v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    for (int32_t k = 0; k < count; ++k) {
        const MphView2::ColumnTaps& col = columns[k];
        const int32_t* p = cubic + static_cast<size_t>(col.first) * N;
        Lanes acc = col.cubic[0] * load(p) + col.cubic[1] * load(p + N) + col.cubic[2] * load(p + 2 * N) +
                    col.cubic[3] * load(p + 3 * N);
        // CubicSample on every lane.
        acc = acc >> 14;
        acc = acc < 0 ? Lanes{} : acc;
        acc = acc > 65535 ? Lanes{} + 65535 : acc;
        const Samples samples = __builtin_convertvector(acc, Samples);
        std::memcpy(out + static_cast<size_t>(k) * N, &samples, sizeof samples);
    }
}

template <class T>
void FreshBuffer(std::vector<T>& buffer, size_t count)
{
    // A buffer of exactly the window's size: a read past the window is a
    // read past the allocation, which the address sanitizer reports.
    std::vector<T>(count).swap(buffer);
}

}  // namespace

const char* const MphView2::kDescriptor =
    "\x01id\x02"
    "0xA005\x01overpartition\x01name\x02"
    "Lattix XL scaling\x01params\x02"
    "double sourceX; min=0; max=-1; double sourceY; min=0; max=-1; double sourceWidth; min=0; max=-1; "
    "double sourceHeight; min=0; max=-1; int destX; min=0; max=-1; int destY; min=0; max=-1; "
    "int destWidth; min=0; max=-1; int destHeight; min=0; max=-1;double sharpness; min=0; max=1.5;"
    "double edgeBoost; min=0; max=1;double detailBoost; min=0; max=1;bool skinFilter; def=true;";

MphView2::MphView2(GfxFilterHost* host, int32_t threadIndex) : GfxScalerFilter(host, threadIndex) {}

MphView2::~MphView2() = default;

void MphView2::Init()
{
    m_columns.clear();
    LanczosTable::Build();
}

void MphView2::Prepare()
{
    const ScalerGeometry& g = ReadGeometry();
    m_valid = false;
    m_input = GetHost()->GetInputAccessor(0, GetThreadIndex());
    if (!m_input)
        return;
    m_format = Format16(m_input->GetPixelFormat());
    UseFormat(*m_input, m_format);
    m_samples = static_cast<int32_t>(m_format.GetBytesPerPixel() / 2);
    m_channels = m_format.GetChannelCount();
    m_colorChannels = std::min({m_format.GetColorChannelCount(), kMaxColorChannels, m_samples});
    const int colorModel = m_format.GetColorModelWithAlpha();
    m_redSlot = m_format.GetColorSlot(0);
    m_greenSlot = m_format.GetColorSlot(1);
    m_blueSlot = m_format.GetColorSlot(2);
    m_rgbModel = (colorModel == basalt::ColorModelRgb || colorModel == basalt::ColorModelBgr ||
                  colorModel == basalt::ColorModelArgb) &&
                 m_colorChannels >= 3 && m_redSlot >= 0 && m_greenSlot >= 0 && m_blueSlot >= 0;

    const FilterParams& params = GetParams();
    m_skinFilter = params.GetIntByName("skinFilter") != 0;
    const double sharpness = params.GetDoubleByName("sharpness");
    m_sharpness = static_cast<float>(sharpness > 0.0 ? std::min(sharpness, 1.5) : 0.0);
    m_edgeBoost = static_cast<float>(params.GetDoubleByName("edgeBoost"));
    m_detailBoost = static_cast<float>(params.GetDoubleByName("detailBoost"));

    const basalt::Rect& rect = m_destRect;
    const double kx = g.ScaleX();
    const double ky = g.ScaleY();
    if (rect.width < 1 || rect.height < 1 || !(kx * rect.width >= 1e-12) || !(ky * rect.height >= 1e-12))
        return;

    // Near 1:1 there is little to enhance: the boosts fade down to 0.15 of
    // their strength. The factor comes from the whole scaling, not from the
    // part, so that every part fades alike.
    const double enlargement = std::max(1.0 / kx, 1.0 / ky);
    if (enlargement < 1.01) {
        const float fade = std::max(0.15f, (static_cast<float>(enlargement) - 0.94f) / (1.01f - 0.94f));
        m_edgeBoost *= fade;
        m_detailBoost *= fade;
    }
    m_cubicC = m_sharpness / 3.0;

    const float s = m_sharpness;
    m_edgeThreshold = s >= 0.5f ? 12336.0f : (s + 0.5f) * 12336.0f;
    m_edgeRamp = 0.7f * m_edgeThreshold;
    const float soft = s < 0.5f ? (0.5f - s) * 2.0f : 0.0f;
    m_lowBase = soft * 4.0f * 257.0f;
    m_high = soft * 8.0f * 257.0f + 14392.0f;
    const double detail = std::trunc(static_cast<double>(m_detailBoost) * 640.0);
    m_detailAmount = detail > 0.0 ? static_cast<int32_t>(std::min(detail, 640.0)) : 0;

    m_valid = m_samples > 0 && PrepareColumns(rect);
}

bool MphView2::PrepareColumns(const basalt::Rect& rect)
{
    const double kx = m_geometry.ScaleX();
    const auto position = [&](int32_t i) {
        return SourcePosition(static_cast<int64_t>(rect.x) + i, m_geometry.destX, kx, m_geometry.sourceX);
    };
    int64_t first = std::numeric_limits<int64_t>::max();
    int64_t last = std::numeric_limits<int64_t>::min();
    for (int32_t i = 0; i < rect.width; ++i) {
        const double x = position(i);
        if (!Usable(x))
            return false;
        first = std::min(first, static_cast<int64_t>(std::floor(x)));
        last = std::max(last, static_cast<int64_t>(std::ceil(x)));
    }
    const int64_t windowWidth = last - first + 2 * kReach + 1;
    if (windowWidth * m_samples > kMaxWindowSamples)
        return false;
    m_firstColumn = first;
    m_lastColumn = last;
    m_windowWidth = static_cast<int32_t>(windowWidth);

    FreshBuffer(m_columns, static_cast<size_t>(rect.width));
    const int64_t bias = kReach - first;
    for (int32_t i = 0; i < rect.width; ++i) {
        ColumnTaps& col = m_columns[static_cast<size_t>(i)];
        const double x = position(i);
        const double f = std::floor(x);
        xl::CubicTaps(x - f, m_cubicC, col.cubic);
        xl::CubicTaps(x - f, 0.0, col.spline);
        const double c = std::floor(x + 0.5);
        xl::QuadraticTaps(x - c, col.b2);
        ColumnLanczosTaps(x, c, col.lanczos);
        col.first = static_cast<int32_t>(static_cast<int64_t>(f) - 1 + bias);
        col.centre = static_cast<int32_t>(static_cast<int64_t>(c) + bias);
        col.side = x > c ? 1 : -1;
        col.pair = col.side > 0 ? col.centre : col.centre - 1;
        col.offset = static_cast<float>(x - c);
    }

    const size_t samples = static_cast<size_t>(windowWidth) * static_cast<size_t>(m_samples);
    // One spare sample: the cubic pass reads four lanes of three-sample
    // pixels.
    FreshBuffer(m_cubicRow, samples + 1);
    FreshBuffer(m_splineRow, samples);
    FreshBuffer(m_lanczosRow, samples);
    for (RowRanges& ranges : m_ranges) {
        FreshBuffer(ranges.lo, samples);
        FreshBuffer(ranges.hi, samples);
        ranges.ready = false;
    }
    m_centreRanges = m_sideRanges = nullptr;
    m_flatReady = false;
    FreshBuffer(m_scratchLo, samples);
    FreshBuffer(m_scratchHi, samples);
    FreshBuffer(m_flatPair, static_cast<size_t>(windowWidth));
    return true;
}

void MphView2::Finish()
{
    m_valid = false;
    for (auto* buffer : {&m_cubicRow, &m_splineRow, &m_lanczosRow, &m_scratchLo, &m_scratchHi})
        std::vector<int32_t>().swap(*buffer);
    for (RowRanges& ranges : m_ranges) {
        std::vector<int32_t>().swap(ranges.lo);
        std::vector<int32_t>().swap(ranges.hi);
        ranges.ready = false;
    }
    m_centreRanges = m_sideRanges = nullptr;
    m_flatReady = false;
    std::vector<uint8_t>().swap(m_flatPair);
    std::vector<ColumnTaps>().swap(m_columns);
}

void MphView2::GetInputRect(basalt::Rect& rect, int32_t)
{
    const basalt::RectD source = ReadGeometry().MapToSource(rect);
    const double left = std::floor(source.x - 4.0);
    const double top = std::floor(source.y - 4.0);
    const double width = std::ceil(source.width + 9.0);
    const double height = std::ceil(source.height + 9.0);
    if (!Usable(left) || !Usable(top) || !Usable(width) || !Usable(height))
        return;
    rect = basalt::Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                        static_cast<int>(height));
}

bool MphView2::ComputeRow(int32_t y, RowTaps& row) const
{
    const double ys = SourcePosition(y, m_geometry.destY, m_geometry.ScaleY(), m_geometry.sourceY);
    if (!Usable(ys))
        return false;
    const double f = std::floor(ys);
    const double r = std::floor(ys + 0.5);
    xl::CubicTaps(ys - f, m_cubicC, row.cubic);
    xl::CubicTaps(ys - f, 0.0, row.spline);
    xl::QuadraticTaps(ys - r, row.b2);
    RowLanczosTaps(ys, r, row.lanczos);
    // Row f - 1 of the window r - 3 ... r + 3; f is r or r - 1.
    row.first = static_cast<int32_t>(f - r) + kReach - 1;
    row.side = ys > r ? 1 : -1;
    row.offset = static_cast<float>(ys - r);
    row.centre = static_cast<int64_t>(r);
    return true;
}

// The vertical passes every pixel of the row needs: the cubic and the
// local ranges. The B-spline and Lanczos passes follow on demand.
void MphView2::FilterRowWindow(const RowTaps& row)
{
    const size_t count = static_cast<size_t>(m_windowWidth) * static_cast<size_t>(m_samples);
    const uint16_t* const cubicRows[4] = {m_lines[row.first], m_lines[row.first + 1], m_lines[row.first + 2],
                                          m_lines[row.first + 3]};
    WeightedRows<4>(cubicRows, row.cubic, count, m_cubicRow.data());
    m_splineRowReady = false;
    m_lanczosRowReady = false;
    if (m_colorChannels <= 0)
        return;
    const int32_t side = kReach + row.side;
    const RowRanges& centre = RangesAround(row.centre, m_lines + kReach - 1);
    m_centreRanges = &centre;
    m_sideRanges = &RangesAround(row.centre + row.side, m_lines + side - 1);
    if (!m_flatReady || m_flatCentre != m_centreRanges || m_flatSide != m_sideRanges) {
        FindFlatPairs();
        m_flatCentre = m_centreRanges;
        m_flatSide = m_sideRanges;
        m_flatReady = true;
    }
}

// The ranges of the three rows around source row `row` (lines: those
// rows), from the kept ones when they are there. The slot taken for new
// ranges is the one used longest ago, never the one just asked for.
const MphView2::RowRanges& MphView2::RangesAround(int64_t row, const uint16_t* const* lines)
{
    ++m_rangeUses;
    RowRanges* oldest = &m_ranges[0];
    for (RowRanges& ranges : m_ranges) {
        if (ranges.ready && ranges.row == row) {
            ranges.used = m_rangeUses;
            return ranges;
        }
        if (!ranges.ready || (oldest->ready && ranges.used < oldest->used))
            oldest = &ranges;
    }
    // The flat pairs are about to be found again whenever a slot changes.
    m_flatReady = false;
    const size_t count = static_cast<size_t>(m_windowWidth) * static_cast<size_t>(m_samples);
    const size_t step = static_cast<size_t>(m_samples);
    int32_t* scratchLo = m_scratchLo.data();
    int32_t* scratchHi = m_scratchHi.data();
    ColumnRange(lines[0], lines[1], lines[2], count, scratchLo, scratchHi);
    NeighbourRange(scratchLo, scratchHi, count, step, oldest->lo.data(), oldest->hi.data());
    oldest->row = row;
    oldest->ready = true;
    oldest->used = m_rangeUses;
    return *oldest;
}

// A pixel lies between window columns c and c + side; the span of all four
// of its windows bounds its local range from above.
void MphView2::FindFlatPairs()
{
    const size_t count = static_cast<size_t>(m_windowWidth) * static_cast<size_t>(m_samples);
    int32_t* __restrict lo = m_scratchLo.data();
    int32_t* __restrict hi = m_scratchHi.data();
    const int32_t* minCentre = m_centreRanges->lo.data();
    const int32_t* maxCentre = m_centreRanges->hi.data();
    const int32_t* minSide = m_sideRanges->lo.data();
    const int32_t* maxSide = m_sideRanges->hi.data();
    for (size_t j = 0; j < count; ++j) {
        lo[j] = std::min(minCentre[j], minSide[j]);
        hi[j] = std::max(maxCentre[j], maxSide[j]);
    }
    const size_t n = static_cast<size_t>(m_samples);
    const int32_t colors = m_colorChannels;
    const float lowest = m_lowBase + 2056.0f;
    uint8_t* flat = m_flatPair.data();
    const size_t pairs = static_cast<size_t>(m_windowWidth) - 1;
    for (size_t j = 0; j < pairs; ++j) {
        bool quiet = true;
        for (int32_t ch = 0; ch < colors && quiet; ++ch) {
            const size_t a = j * n + static_cast<size_t>(ch);
            const int32_t span = std::max(hi[a], hi[a + n]) - std::min(lo[a], lo[a + n]);
            quiet = static_cast<float>(span) <= lowest;
        }
        flat[j] = quiet ? 1 : 0;
    }
    flat[pairs] = 1;
}

void MphView2::FillSplineRow()
{
    const size_t count = static_cast<size_t>(m_windowWidth) * static_cast<size_t>(m_samples);
    const uint16_t* const rows[4] = {m_lines[m_row.first], m_lines[m_row.first + 1], m_lines[m_row.first + 2],
                                     m_lines[m_row.first + 3]};
    WeightedRows<4>(rows, m_row.spline, count, m_splineRow.data());
    m_splineRowReady = true;
}

// Six rows: one end of r - 3 ... r + 3 has weight 0.
void MphView2::FillLanczosRow()
{
    const size_t count = static_cast<size_t>(m_windowWidth) * static_cast<size_t>(m_samples);
    const int first = m_row.lanczos[0] == 0 ? 1 : 0;
    const uint16_t* rows[6];
    int32_t weights[6];
    for (int t = 0; t < 6; ++t) {
        rows[t] = m_lines[first + t];
        weights[t] = m_row.lanczos[first + t];
    }
    WeightedRows<6>(rows, weights, count, m_lanczosRow.data());
    m_lanczosRowReady = true;
}

void MphView2::ProcessLine(int32_t x, int32_t y, int32_t width, ImageAccessor& output)
{
    if (width <= 0)
        return;
    if (m_input)
        UseFormat(output, m_format);
    const int64_t firstColumn = static_cast<int64_t>(x) - m_destRect.x;
    const bool inside = firstColumn >= 0 && firstColumn + width <= static_cast<int64_t>(m_columns.size());
    if (!m_valid || !inside || !ComputeRow(y, m_row)) {
        WriteBlankRow(output, this, x, y, width);
        return;
    }
    const basalt::Rect window(static_cast<int32_t>(m_firstColumn - kReach), static_cast<int32_t>(m_row.centre - kReach),
                              m_windowWidth, kWindowRows);
    uint8_t** lines = m_input->GetLines(window, this);
    if (!lines) {
        WriteBlankRow(output, this, x, y, width);
        return;
    }
    for (int t = 0; t < kWindowRows; ++t)
        m_lines[t] = reinterpret_cast<const uint16_t*>(lines[t]);
    FilterRowWindow(m_row);

    auto* out = reinterpret_cast<uint16_t*>(output.BeginWrite(x, y, width, this));
    if (!out)
        return;
    const auto first = static_cast<int32_t>(firstColumn);
    switch (m_samples) {
    case 1: RenderRow<1>(first, width, out); break;
    case 2: RenderRow<2>(first, width, out); break;
    case 3: RenderRow<3>(first, width, out); break;
    case 4: RenderRow<4>(first, width, out); break;
    default: RenderRow<0>(first, width, out); break;
    }
    output.EndWrite(this);
}

// N: samples per pixel known at compile time, 0 when it is not.
template <int N>
void MphView2::RenderRow(int32_t firstColumn, int32_t width, uint16_t* out)
{
    const size_t n = N > 0 ? static_cast<size_t>(N) : static_cast<size_t>(m_samples);
    const int32_t* cubic = m_cubicRow.data();
    const uint8_t* flat = m_flatPair.data();
    const int32_t colors = m_colorChannels;

    // All cubic values first, then the enhancement of the pixels that need
    // it: a pixel's enhancement reads only its own cubic values.
    int32_t k = 0;
    if constexpr (N == 3 || N == 4) {
        const int32_t vectorPixels = N == 4 ? width : width - 1;
        CubicPixels<N>(cubic, m_columns.data() + firstColumn, vectorPixels, out);
        k = vectorPixels;
    }
    for (; k < width; ++k) {
        const ColumnTaps& col = m_columns[static_cast<size_t>(firstColumn + k)];
        uint16_t* o = out + static_cast<size_t>(k) * n;
        const int32_t* p = cubic + static_cast<size_t>(col.first) * n;
        const int32_t w0 = col.cubic[0], w1 = col.cubic[1], w2 = col.cubic[2], w3 = col.cubic[3];
        if constexpr (N > 0) {
            int32_t acc[N];
            for (int s = 0; s < N; ++s)
                acc[s] = w0 * p[s] + w1 * p[s + N] + w2 * p[s + 2 * N] + w3 * p[s + 3 * N];
            for (int s = 0; s < N; ++s)
                o[s] = CubicSample(acc[s]);
        } else {
            for (size_t s = 0; s < n; ++s)
                o[s] = CubicSample(w0 * p[s] + w1 * p[s + n] + w2 * p[s + 2 * n] + w3 * p[s + 3 * n]);
        }
    }
    if (colors <= 0)
        return;
    for (k = 0; k < width; ++k) {
        const ColumnTaps& col = m_columns[static_cast<size_t>(firstColumn + k)];
        if (!flat[col.pair])
            EnhancePixel(col, out + static_cast<size_t>(k) * n);
    }
}

void MphView2::EnhancePixel(const ColumnTaps& col, uint16_t* pixel)
{
    const size_t n = static_cast<size_t>(m_samples);
    const size_t centre = static_cast<size_t>(col.centre) * n;
    const size_t side = static_cast<size_t>(col.centre + col.side) * n;
    const int32_t* minCentre = m_centreRanges->lo.data();
    const int32_t* maxCentre = m_centreRanges->hi.data();
    const int32_t* minSide = m_sideRanges->lo.data();
    const int32_t* maxSide = m_sideRanges->hi.data();
    const float ax = std::fabs(col.offset);
    const float ay = std::fabs(m_row.offset);
    // Bilinear blend of the four windows' bounds, rounded.
    const auto blend = [&](const int32_t* centreRows, const int32_t* sideRows, size_t ch) {
        const float m = (1.0f - ay) * ((1.0f - ax) * centreRows[centre + ch] + ax * centreRows[side + ch]) +
                        ay * ((1.0f - ax) * sideRows[centre + ch] + ax * sideRows[side + ch]);
        return static_cast<int32_t>(std::floor(m + 0.5f));
    };
    const float low = m_lowBase + 2056.0f * SkinFactor(pixel);
    // The gradient weights are the same for every channel of the pixel.
    int32_t weights[9];
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            weights[a * 3 + b] = m_row.b2[a] * col.b2[b];
    for (int32_t ch = 0; ch < m_colorChannels; ++ch) {
        const auto c = static_cast<size_t>(ch);
        const int32_t lo = blend(minCentre, minSide, c);
        const int32_t hi = blend(maxCentre, maxSide, c);
        if (static_cast<float>(hi - lo) <= low)
            continue;
        pixel[ch] = EnhanceSample({&col, ch, pixel[ch], lo, hi, low, weights});
    }
}

}  // namespace gfx
