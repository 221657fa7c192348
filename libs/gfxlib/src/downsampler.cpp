// Area-averaging reduction in 14-bit fixed point.

#include "gfxlib/downsampler.h"

#include <cmath>

#include "filterformat.h"
#include "gfxlib/filterhost.h"
#include "gfxlib/imageaccessor.h"

namespace gfx {

namespace {

// Positions are kept in units of 1/16384 of a source pixel, and a weight of 16384 is one whole
// pixel.
constexpr int64_t kOne = 16384;  // one source pixel, and the full weight
// Usable rejects NaN, infinity and magnitudes of 2^30 or more, so casts to int32 and products with
// kOne in int64 stay in range.
constexpr double kCoordinateLimit = 1073741824.0;

bool Usable(double v)
{
    return std::isfinite(v) && std::fabs(v) < kCoordinateLimit;
}

}  // namespace

const char* const DownSampler::kDescriptor =
    "\x01id\x02"
    "0xA001\x01name\x02"
    "DownSampler\x01params\x02"
    "double sourceX; min=0; max=-1; double sourceY; min=0; max=-1; double sourceWidth; min=0; max=-1; "
    "double sourceHeight; min=0; max=-1; int destX; min=0; max=-1; int destY; min=0; max=-1; "
    "int destWidth; min=0; max=-1; int destHeight; min=0; max=-1;";

DownSampler::DownSampler(GfxFilterHost* host, int32_t threadIndex) : GfxScalerFilter(host, threadIndex) {}

DownSampler::~DownSampler() = default;

void DownSampler::Init()
{
    m_sums.clear();
    m_weights.clear();
}

// A source position is dest * step + offset: sourceX 10, sourceWidth 400, destWidth 100, destX 5
// give step 4 and offset -10, so column 5 maps to 10. A zero destination size gives step 0, which
// makes the run invalid and every row blank.
void DownSampler::Prepare()
{
    const ScalerGeometry& g = ReadGeometry();
    m_input = GetHost()->GetInputAccessor(0, GetThreadIndex());
    m_stepX = g.ScaleX();
    m_stepY = g.ScaleY();
    m_offX = g.sourceX - m_stepX * g.destX;
    m_offY = g.sourceY - m_stepY * g.destY;
    m_valid = m_input && m_stepX > 0.0 && m_stepY > 0.0 && Usable(m_offX) && Usable(m_offY) && Usable(m_stepX) &&
              Usable(m_stepY);
    if (m_input) {
        m_format = Format16(m_input->GetPixelFormat());
        UseFormat(*m_input, m_format);
        m_samples = static_cast<int32_t>(m_format.GetBytesPerPixel() / 2);
    }
}

void DownSampler::Finish()
{
    m_sums.clear();
    m_sums.shrink_to_fit();
    m_weights.clear();
    m_weights.shrink_to_fit();
    m_edges.clear();
    m_edges.shrink_to_fit();
}

// Whole source pixels covering the mapped rectangle: source 0.25 to 4.75 gives left 0 and width 5.
// Unusable values leave the rectangle unchanged.
void DownSampler::GetInputRect(basalt::Rect& rect, int32_t)
{
    const basalt::RectD source = ReadGeometry().MapToSource(rect);
    const double left = std::floor(source.x);
    const double top = std::floor(source.y);
    const double width = std::ceil(source.x + source.width) - left;
    const double height = std::ceil(source.y + source.height) - top;
    if (!Usable(left) || !Usable(top) || !Usable(width) || !Usable(height))
        return;
    rect = basalt::Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                        static_cast<int>(height));
}

// Sums and weights are kept apart so WriteRow can divide by the weight actually gathered; a weight
// of 0 or less adds nothing.
inline void DownSampler::AddPixel(int32_t k, const uint16_t* src, int64_t p, int64_t w)
{
    if (w <= 0)
        return;
    const int32_t n = m_samples;
    uint64_t* sums = &m_sums[static_cast<size_t>(k) * n];
    const uint16_t* s = src + p * n;
    for (int32_t c = 0; c < n; ++c)
        sums[c] += static_cast<uint64_t>(w) * s[c];
    m_weights[static_cast<size_t>(k)] += static_cast<uint64_t>(w);
}

// One source row of weight a. Output pixel k covers [edges[k], edges[k + 1])
// in 14-bit positions relative to the row's first pixel.
void DownSampler::AddRow(int32_t count, const uint16_t* row, int64_t rowWidth, int64_t a, bool oneToOne)
{
    if (oneToOne) {
        for (int32_t k = 0; k < count && k < rowWidth; ++k)
            AddPixel(k, row, k, a);
        return;
    }
    // Example: edges 8192 and 32768 (0.5 to 2.0) give pixel 0 weight 8192, pixel 1 full weight,
    // and pixel 2 weight 0, which AddPixel skips.
    const int64_t* edges = m_edges.data();
    for (int32_t k = 0; k < count; ++k) {
        const int64_t e = edges[k];
        const int64_t h = edges[k + 1];
        const int64_t p0 = e / kOne;
        const int64_t p1 = h / kOne;
        // Output pixels past the row get no weight and are written as 0.
        if (p0 >= rowWidth)
            break;
        if (p0 == p1) {
            AddPixel(k, row, p0, (a * (h - e)) / kOne);
        } else {
            AddPixel(k, row, p0, (a * (kOne - e % kOne)) / kOne);
            for (int64_t p = p0 + 1; p < p1 && p < rowWidth; ++p)
                AddPixel(k, row, p, a);
            if (p1 < rowWidth)
                AddPixel(k, row, p1, (a * (h % kOne)) / kOne);
        }
    }
}

void DownSampler::ProcessLine(int32_t x, int32_t y, int32_t count, ImageAccessor& output)
{
    if (count <= 0)
        return;
    if (m_input)
        UseFormat(output, m_format);
    if (!m_valid || m_samples <= 0) {
        WriteBlankRow(output, this, x, y, count);
        return;
    }
    const size_t n = static_cast<size_t>(count);
    m_sums.assign(n * static_cast<size_t>(m_samples), 0);
    m_weights.assign(n, 0);

    // sx and sy are the source positions of the output row's left and top edges.
    const double sx = x * m_stepX + m_offX;
    const double sy = y * m_stepY + m_offY;
    const double left = std::floor(sx);
    const double top = std::floor(sy);
    const double width = std::ceil(sx + count * m_stepX) - left;
    const double rows = std::ceil(sy + m_stepY) - top;
    if (!Usable(left) || !Usable(top) || !Usable(width) || !Usable(rows) || width < 1.0) {
        WriteBlankRow(output, this, x, y, count);
        return;
    }
    const int32_t rx = static_cast<int32_t>(left);
    const int32_t ry = static_cast<int32_t>(top);
    const int32_t rw = static_cast<int32_t>(width);
    const int32_t rh = rows < 1.0 ? 1 : static_cast<int32_t>(rows);
    // sy 2.25 with step 1.5 reads rows 2 and 3 with weights 12288 each (0.75 of a row apiece).
    const double fy = sy - top;
    // Each pixel edge is placed from its own column, not by adding a
    // truncated step: the step's error would add up along the row, and a
    // row segment (a thread's part) would start afresh, leaving seams.
    m_edges.resize(n + 1);
    for (size_t k = 0; k <= n; ++k) {
        const double edge = (static_cast<double>(x) + static_cast<double>(k)) * m_stepX + m_offX - left;
        m_edges[k] = std::max<int64_t>(0, static_cast<int64_t>(std::floor(edge * kOne)));
    }
    // Only an edge on a pixel boundary with a step of exactly 1 lets the fast path copy pixel k to
    // output k.
    const bool oneToOne = m_edges[0] == 0 && m_stepX == 1.0;

    for (int32_t i = 0; i < rh; ++i) {
        int64_t a = kOne;
        if (i == 0)
            a = static_cast<int64_t>((1.0 - (fy - std::floor(fy))) * kOne);
        else if (i == rh - 1)
            a = static_cast<int64_t>((sy + m_stepY - (static_cast<double>(ry) + rh - 1)) * kOne);
        if (a > 0) {
            const auto* row = reinterpret_cast<const uint16_t*>(m_input->GetLine(rx, ry + i, rw, this));
            if (row)
                AddRow(count, row, rw, a, oneToOne);
        }
        // An aborted run returns without writing the row.
        if (GetHost()->IsAborted())
            return;
    }
    WriteRow(x, y, count, output);
}

void DownSampler::WriteRow(int32_t x, int32_t y, int32_t count, ImageAccessor& output)
{
    auto* out = reinterpret_cast<uint16_t*>(output.BeginWrite(x, y, count, this));
    if (!out)
        return;
    const int32_t n = m_samples;
    for (int32_t k = 0; k < count; ++k) {
        const uint64_t w = m_weights[static_cast<size_t>(k)];
        const uint64_t* sums = &m_sums[static_cast<size_t>(k) * n];
        uint16_t* o = out + static_cast<size_t>(k) * n;
        // The integer division rounds down, and a pixel with no weight is written as 0 in every
        // sample.
        for (int32_t c = 0; c < n; ++c)
            o[c] = w ? ClampSample(static_cast<int64_t>(sums[c] / w)) : 0;
    }
    output.EndWrite(this);
}

}  // namespace gfx
