// The edge-adaptive scaler: geometry, tap tables and the row loop. The
// enhancement of single samples lives in mphview2_enhance.cpp.

#include "gfxlib/mphview2.h"

#include <algorithm>
#include <cmath>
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

uint16_t CubicSample(int32_t sum)
{
    const int32_t v = sum / kProductOne;
    return static_cast<uint16_t>(v < 1 ? 0 : (v > 65535 ? 65535 : v));
}

// Minimum and maximum over three rows of each sample, then over three
// neighbouring window columns (step samples apart).
void WindowRange(const uint16_t* a, const uint16_t* b, const uint16_t* c, size_t count, size_t step,
                 uint16_t* scratch, uint16_t* outMin, uint16_t* outMax)
{
    uint16_t* colMin = scratch;
    uint16_t* colMax = scratch + count;
    for (size_t j = 0; j < count; ++j) {
        colMin[j] = std::min(std::min(a[j], b[j]), c[j]);
        colMax[j] = std::max(std::max(a[j], b[j]), c[j]);
    }
    if (count <= 2 * step) {
        std::copy(colMin, colMin + count, outMin);
        std::copy(colMax, colMax + count, outMax);
        return;
    }
    for (size_t j = step; j < count - step; ++j) {
        outMin[j] = std::min(std::min(colMin[j - step], colMin[j]), colMin[j + step]);
        outMax[j] = std::max(std::max(colMax[j - step], colMax[j]), colMax[j + step]);
    }
    // The outermost window columns are never a centre; keep them defined.
    std::copy(colMin, colMin + step, outMin);
    std::copy(colMax, colMax + step, outMax);
    std::copy(colMin + count - step, colMin + count, outMin + count - step);
    std::copy(colMax + count - step, colMax + count, outMax + count - step);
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
    "0xA005\x01name\x02"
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
    m_colorModel = m_format.GetColorModelWithAlpha();
    m_rgbModel = (m_colorModel == basalt::ColorModelRgb || m_colorModel == basalt::ColorModelBgr ||
                  m_colorModel == basalt::ColorModelArgb) &&
                 m_colorChannels >= 3;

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
        col.offset = static_cast<float>(x - c);
    }

    const size_t samples = static_cast<size_t>(windowWidth) * static_cast<size_t>(m_samples);
    FreshBuffer(m_cubicRow, samples);
    FreshBuffer(m_splineRow, samples);
    FreshBuffer(m_lanczosRow, samples);
    FreshBuffer(m_minCentre, samples);
    FreshBuffer(m_maxCentre, samples);
    FreshBuffer(m_minSide, samples);
    FreshBuffer(m_maxSide, samples);
    FreshBuffer(m_scratch, 2 * samples);
    return true;
}

void MphView2::Finish()
{
    m_valid = false;
    for (auto* buffer : {&m_cubicRow, &m_splineRow, &m_lanczosRow})
        std::vector<int32_t>().swap(*buffer);
    for (auto* buffer : {&m_minCentre, &m_maxCentre, &m_minSide, &m_maxSide, &m_scratch})
        std::vector<uint16_t>().swap(*buffer);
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
    const uint16_t* r0 = m_lines[row.first];
    const uint16_t* r1 = m_lines[row.first + 1];
    const uint16_t* r2 = m_lines[row.first + 2];
    const uint16_t* r3 = m_lines[row.first + 3];
    const int32_t w0 = row.cubic[0], w1 = row.cubic[1], w2 = row.cubic[2], w3 = row.cubic[3];
    int32_t* cubic = m_cubicRow.data();
    for (size_t j = 0; j < count; ++j)
        cubic[j] = w0 * r0[j] + w1 * r1[j] + w2 * r2[j] + w3 * r3[j];
    m_splineRowReady = false;
    m_lanczosRowReady = false;
    if (m_colorChannels <= 0)
        return;
    const size_t step = static_cast<size_t>(m_samples);
    WindowRange(m_lines[kReach - 1], m_lines[kReach], m_lines[kReach + 1], count, step, m_scratch.data(),
                m_minCentre.data(), m_maxCentre.data());
    const int32_t side = kReach + row.side;
    WindowRange(m_lines[side - 1], m_lines[side], m_lines[side + 1], count, step, m_scratch.data(),
                m_minSide.data(), m_maxSide.data());
}

void MphView2::FillSplineRow()
{
    const size_t count = static_cast<size_t>(m_windowWidth) * static_cast<size_t>(m_samples);
    const uint16_t* r0 = m_lines[m_row.first];
    const uint16_t* r1 = m_lines[m_row.first + 1];
    const uint16_t* r2 = m_lines[m_row.first + 2];
    const uint16_t* r3 = m_lines[m_row.first + 3];
    const int32_t w0 = m_row.spline[0], w1 = m_row.spline[1], w2 = m_row.spline[2], w3 = m_row.spline[3];
    int32_t* spline = m_splineRow.data();
    for (size_t j = 0; j < count; ++j)
        spline[j] = w0 * r0[j] + w1 * r1[j] + w2 * r2[j] + w3 * r3[j];
    m_splineRowReady = true;
}

void MphView2::FillLanczosRow()
{
    const size_t count = static_cast<size_t>(m_windowWidth) * static_cast<size_t>(m_samples);
    int32_t* lanczos = m_lanczosRow.data();
    std::fill(lanczos, lanczos + count, 0);
    for (int t = 0; t < kWindowRows; ++t) {
        const int32_t w = m_row.lanczos[t];
        if (w == 0)
            continue;
        const uint16_t* line = m_lines[t];
        for (size_t j = 0; j < count; ++j)
            lanczos[j] += w * line[j];
    }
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
    const uint16_t* minCentre = m_minCentre.data();
    const uint16_t* maxCentre = m_maxCentre.data();
    const uint16_t* minSide = m_minSide.data();
    const uint16_t* maxSide = m_maxSide.data();
    const int32_t colors = m_colorChannels;
    const float ay = std::fabs(m_row.offset);
    // The low threshold is never below its value without skin.
    const float lowest = m_lowBase + 2056.0f;

    for (int32_t k = 0; k < width; ++k) {
        const ColumnTaps& col = m_columns[static_cast<size_t>(firstColumn + k)];
        uint16_t* o = out + static_cast<size_t>(k) * n;
        const int32_t* p = cubic + static_cast<size_t>(col.first) * n;
        const int32_t w0 = col.cubic[0], w1 = col.cubic[1], w2 = col.cubic[2], w3 = col.cubic[3];
        for (size_t s = 0; s < n; ++s)
            o[s] = CubicSample(w0 * p[s] + w1 * p[s + n] + w2 * p[s + 2 * n] + w3 * p[s + 3 * n]);

        // The four 3 x 3 ranges lie within the span of their extremes: a
        // sample whose span stays below the low threshold is flat.
        const size_t centre = static_cast<size_t>(col.centre) * n;
        const size_t side = static_cast<size_t>(col.centre + col.side) * n;
        bool busy = false;
        for (int32_t ch = 0; ch < colors && !busy; ++ch) {
            const int32_t lo = std::min({minCentre[centre + ch], minCentre[side + ch], minSide[centre + ch],
                                         minSide[side + ch]});
            const int32_t hi = std::max({maxCentre[centre + ch], maxCentre[side + ch], maxSide[centre + ch],
                                         maxSide[side + ch]});
            busy = static_cast<float>(hi - lo) > lowest;
        }
        if (!busy)
            continue;

        const float low = m_lowBase + 2056.0f * SkinFactor(o);
        const float ax = std::fabs(col.offset);
        const auto blend = [&](const uint16_t* centreRows, const uint16_t* sideRows, int32_t ch) {
            const float m = (1.0f - ay) * ((1.0f - ax) * centreRows[centre + ch] + ax * centreRows[side + ch]) +
                            ay * ((1.0f - ax) * sideRows[centre + ch] + ax * sideRows[side + ch]);
            return static_cast<int32_t>(std::floor(m + 0.5f));
        };
        for (int32_t ch = 0; ch < colors; ++ch) {
            const int32_t lo = blend(minCentre, minSide, ch);
            const int32_t hi = blend(maxCentre, maxSide, ch);
            if (static_cast<float>(hi - lo) <= low)
                continue;
            o[ch] = EnhanceSample({&col, ch, o[ch], lo, hi, low});
        }
    }
}

}  // namespace gfx
