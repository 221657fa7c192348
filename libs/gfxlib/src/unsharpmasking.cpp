// Unsharp masking with a combined blur and sharpening kernel in 12-bit
// fixed point, limited to the range of the 5 x 5 neighbourhood.

#include "gfxlib/unsharpmasking.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "filterformat.h"
#include "gfxlib/filterhost.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/imageaccessor.h"

namespace gfx {

namespace {

// The range window reaches two pixels out, whatever the kernel's radius.
constexpr int32_t kRangeReach = 2;
// The most samples per pixel that the per-pixel path of ProcessLine works on; its accumulators are
// sized by it.
constexpr int32_t kMaxSamples = 16;
// Larger radii are not declared (radius 50 at most).
constexpr int32_t kMaxRadius = 64;

// The larger of the rounded-up radius and blur, 0 when both are at most 0, capped at kMaxRadius.
// Radius 2 with blur 3.2 gives 4.
int32_t Radius(const FilterParams& params)
{
    const double radius = params.GetDoubleByName("radius");
    const double blur = params.GetDoubleByName("blur");
    const double r = std::max(std::ceil(radius), std::ceil(blur));
    return r <= 0.0 ? 0 : static_cast<int32_t>(std::min<double>(r, kMaxRadius));
}

// The row loops are built for AVX2 as well as for the baseline; the
// processor picks at load time. Both give the same integers.
#define TX_HOT_LOOP __attribute__((target_clones("avx2", "default")))

// SharpenWholeRow calls this once per non-zero kernel cell, with the source row already shifted to
// that cell's column.
TX_HOT_LOOP void MultiplyAdd(int64_t* sums, const uint16_t* src, int64_t w, size_t n)
{
    for (size_t j = 0; j < n; ++j)
        sums[j] += w * static_cast<int64_t>(src[j]);
}

// The least and greatest sample of each column over the range window's
// rows.
TX_HOT_LOOP void ColumnRange(uint16_t* low, uint16_t* high, const uint16_t* const* rows, size_t n)
{
    constexpr int kRows = 2 * kRangeReach + 1;
    const uint16_t* r[kRows];
    for (int i = 0; i < kRows; ++i)
        r[i] = rows[i];
    for (size_t j = 0; j < n; ++j) {
        uint16_t lo = r[0][j];
        uint16_t hi = r[0][j];
        for (int i = 1; i < kRows; ++i) {
            lo = std::min(lo, r[i][j]);
            hi = std::max(hi, r[i][j]);
        }
        low[j] = lo;
        high[j] = hi;
    }
}

// The sharpened samples, held near the range of the window's columns
// (`step` samples apart).
TX_HOT_LOOP void Limit(uint16_t* out, const int64_t* sums, const uint16_t* low, const uint16_t* high, size_t step,
                       int64_t maxValue, size_t n)
{
    // Five entries `step` apart in low and high are the same sample in five neighbouring pixels;
    // with ColumnRange's five rows this covers the 5 x 5 window. The bounds then widen that range:
    // lo becomes 3276/4096 (about 0.8) of the least, and hi becomes 0.8 of the greatest plus 0.2
    // of maxValue. With maxValue 65535, least 10000 and greatest 40000, the sum, shifted back from
    // 12-bit fixed point, is held to 7998 ... 45111.
    for (size_t j = 0; j < n; ++j) {
        int64_t lo = maxValue;
        int64_t hi = 0;
        for (int i = 0; i <= 2 * kRangeReach; ++i) {
            lo = std::min<int64_t>(lo, low[j + static_cast<size_t>(i) * step]);
            hi = std::max<int64_t>(hi, high[j + static_cast<size_t>(i) * step]);
        }
        lo = (lo * 3276) >> 12;
        hi = (hi * 3276 + maxValue * 820) >> 12;
        out[j] = ClampSample(std::clamp(sums[j] >> 12, lo, hi));
    }
}

}  // namespace

// The parameter names declared here are the ones Prepare and GetInputRect read by name.
const char* const UnsharpMasking::kDescriptor =
    "\x01id\x02"
    "0xA009\x01name\x02"
    "Unsharp Masking\x01params\x02"
    "int Xoffset; min=0; max=-1; def=0;int Yoffset; min=0; max=-1; def=0;double blur; max=10; def=0;"
    "double radius; max=50; def=2;double intensity; max=10; def=1;";

UnsharpMasking::UnsharpMasking(GfxFilterHost* host, int32_t threadIndex) : GfxFilter(host, threadIndex) {}

UnsharpMasking::~UnsharpMasking() = default;

// Drops any kernel left from an earlier run; Prepare builds the next one.
void UnsharpMasking::Init()
{
    m_kernel.clear();
}

// Sharpening is off when radius or intensity is below 0.01, and blurring is off when blur is below
// 0.001. With both off, lines are copied and no kernel is built.
void UnsharpMasking::Prepare()
{
    const FilterParams& params = GetParams();
    m_input = GetHost()->GetInputAccessor(0, GetThreadIndex());
    if (m_input) {
        m_format = Format16(m_input->GetPixelFormat());
        UseFormat(*m_input, m_format);
    }
    m_bytesPerPixel = static_cast<int32_t>(m_format.GetBytesPerPixel());
    m_channels = m_format.GetChannelCount();
    m_bitsPerChannel = static_cast<int32_t>(m_format.GetBitsPerChannel());
    m_offsetX = params.GetIntByName("Xoffset");
    m_offsetY = params.GetIntByName("Yoffset");
    const double h = params.GetDoubleByName("blur");
    const double m = params.GetDoubleByName("radius");
    const double o = params.GetDoubleByName("intensity");
    m_noSharpen = m < 0.01 || o < 0.01;
    m_noBlur = h < 0.001;
    m_passThrough = m_noSharpen && m_noBlur;
    m_kernel.clear();
    if (m_passThrough)
        return;

    // The kernel is m_size by m_size, row-major; radius 2 gives 5 x 5 = 25 cells.
    m_radius = Radius(params);
    m_size = 2 * m_radius + 1;
    const int32_t t = m_size;
    std::vector<double> gauss(static_cast<size_t>(t) * t, 0.0);
    std::vector<double> blur(static_cast<size_t>(t) * t, 0.0);
    double gaussSum = 0.0;
    double blurSum = 0.0;
    for (int32_t dy = -m_radius; dy <= m_radius; ++dy) {
        for (int32_t dx = -m_radius; dx <= m_radius; ++dx) {
            const size_t i = static_cast<size_t>(dy + m_radius) * t + (dx + m_radius);
            // A term that is off stays 0, so its sum stays 0 and the divisions below that would
            // use it are never reached.
            if (!m_noSharpen)
                gauss[i] = std::exp(-3.0 * dx * dx / (m * m)) * std::exp(-3.0 * dy * dy / (m * m));
            if (!m_noBlur)
                blur[i] = std::exp(-dx * dx / (h + 0.01)) * std::exp(-dy * dy / (h + 0.01));
            gaussSum += gauss[i];
            blurSum += blur[i];
        }
    }
    m_kernel.assign(static_cast<size_t>(t) * t, 0);
    const size_t centre = static_cast<size_t>(m_radius) * t + m_radius;
    int64_t others = 0;
    // Each off-centre cell is the normalised blur weight minus intensity times the normalised
    // sharpening weight, scaled to 12-bit fixed point and rounded to nearest.
    for (size_t i = 0; i < m_kernel.size(); ++i) {
        if (i == centre)
            continue;
        double v = 0.0;
        if (!m_noSharpen)
            v -= 4096.0 * o * gauss[i] / gaussSum;
        if (!m_noBlur)
            v += 4096.0 * blur[i] / blurSum;
        m_kernel[i] = static_cast<int32_t>(std::floor(v + 0.5));
        others += m_kernel[i];
    }
    // The centre takes what the other cells leave, so the cells sum to exactly 4096 whatever the
    // rounding, and a flat area keeps its value after the >> 12.
    m_kernel[centre] = static_cast<int32_t>(4096 - others);
}

// Swapping with empty vectors releases their storage, not only their contents.
void UnsharpMasking::Finish()
{
    m_kernel.clear();
    m_kernel.shrink_to_fit();
    std::vector<int64_t>().swap(m_sums);
    std::vector<uint16_t>().swap(m_low);
    std::vector<uint16_t>().swap(m_high);
}

// Grows the rectangle by the kernel's reach, but never by less than the two pixels of the range
// window, then shifts it by the same offsets that ProcessLine reads with.
void UnsharpMasking::GetInputRect(basalt::Rect& rect, int32_t)
{
    const FilterParams& params = GetParams();
    const int32_t reach = std::max(Radius(params), kRangeReach);
    rect.Inflate(reach, reach, reach, reach);
    rect.x += params.GetIntByName("Xoffset");
    rect.y += params.GetIntByName("Yoffset");
}

// Pass-through path: a missing source line gives a zero row, and a missing destination buffer
// writes nothing.
void UnsharpMasking::CopyLine(int32_t x, int32_t y, int32_t count, ImageAccessor& output)
{
    const uint8_t* src = m_input->GetLine(x + m_offsetX, y + m_offsetY, count, this);
    uint8_t* out = output.BeginWrite(x, y, count, this);
    if (!out)
        return;
    const size_t bytes = static_cast<size_t>(count) * m_bytesPerPixel;
    if (src)
        std::memcpy(out, src, bytes);
    else
        std::memset(out, 0, bytes);
    output.EndWrite(this);
}

void UnsharpMasking::ProcessLine(int32_t x, int32_t y, int32_t count, ImageAccessor& output)
{
    if (count <= 0)
        return;
    if (!m_input) {
        WriteBlankRow(output, this, x, y, count);
        return;
    }
    UseFormat(output, m_format);
    if (m_passThrough) {
        CopyLine(x, y, count, output);
        return;
    }
    // Samples are 16-bit, so half the bytes per pixel is the number of samples per pixel.
    const int32_t samples = std::min(m_bytesPerPixel / 2, kMaxSamples);
    const int32_t r = m_radius;
    const int32_t t = m_size;
    // Rows and columns reach as far as the kernel and the range window do.
    const int32_t margin = std::max(r, kRangeReach);
    // rows[margin] is the output row's source row, and area column margin lines up with output
    // pixel 0; everything else is offset from those.
    const basalt::Rect area(x + m_offsetX - margin, y + m_offsetY - margin, count + 2 * margin, 2 * margin + 1);
    uint8_t** rows = m_input->GetLines(area, this);
    auto* out = reinterpret_cast<uint16_t*>(output.BeginWrite(x, y, count, this));
    if (!out)
        return;
    if (!rows) {
        std::memset(out, 0, static_cast<size_t>(count) * m_bytesPerPixel);
        output.EndWrite(this);
        return;
    }
    const int32_t pixelSamples = m_bytesPerPixel / 2;
    // When every sample of a pixel fits within kMaxSamples, the row is handled as one flat run of
    // samples; otherwise each pixel is worked separately on at most kMaxSamples samples.
    if (samples == pixelSamples) {
        SharpenWholeRow(rows, margin, count, out);
        output.EndWrite(this);
        return;
    }
    // For example 65535 at 16 bits; the range bounds are scaled against it.
    const int64_t maxValue = (int64_t(1) << m_bitsPerChannel) - 1;
    const int32_t* kernel = m_kernel.data();
    for (int32_t k = 0; k < count; ++k) {
        // 64-bit sums: at intensity 10 the kernel's cells outweigh 32 bits.
        int64_t acc[kMaxSamples] = {};
        int64_t lo[kMaxSamples];
        int64_t hi[kMaxSamples];
        std::fill(lo, lo + samples, maxValue);
        std::fill(hi, hi + samples, int64_t(0));
        for (int32_t dy = -r; dy <= r; ++dy) {
            const auto* row = reinterpret_cast<const uint16_t*>(rows[margin + dy]);
            const int32_t* weights = kernel + static_cast<size_t>(dy + r) * t;
            // Kernel column i reads the pixel i - r away from output pixel k, whose own column in
            // the area is k + margin.
            const uint16_t* p = row + static_cast<size_t>(k + margin - r) * pixelSamples;
            for (int32_t i = 0; i < t; ++i, p += pixelSamples) {
                const int64_t w = weights[i];
                for (int32_t c = 0; c < samples; ++c)
                    acc[c] += w * p[c];
            }
        }
        for (int32_t dy = -kRangeReach; dy <= kRangeReach; ++dy) {
            const auto* row = reinterpret_cast<const uint16_t*>(rows[margin + dy]);
            // The 5 x 5 range window stays centred on the same pixel whatever the kernel's radius
            // is.
            const uint16_t* p = row + static_cast<size_t>(k + margin - kRangeReach) * pixelSamples;
            for (int32_t i = 0; i <= 2 * kRangeReach; ++i, p += pixelSamples) {
                for (int32_t c = 0; c < samples; ++c) {
                    lo[c] = std::min<int64_t>(lo[c], p[c]);
                    hi[c] = std::max<int64_t>(hi[c], p[c]);
                }
            }
        }
        uint16_t* o = out + static_cast<size_t>(k) * pixelSamples;
        for (int32_t c = 0; c < samples; ++c) {
            // These are the same bounds as in Limit, so both paths give the same integers.
            const int64_t low = (lo[c] * 3276) >> 12;
            const int64_t high = (hi[c] * 3276 + maxValue * 820) >> 12;
            o[c] = ClampSample(std::clamp(acc[c] >> 12, low, high));
        }
    }
    output.EndWrite(this);
}

// Samples of one channel lie n apart, so shifting a whole row by i * n samples lines kernel column
// i up with every output sample at once. Each row pointer starts margin - r pixels in, at kernel
// column 0 for output pixel 0.
void UnsharpMasking::SharpenWholeRow(uint8_t** rows, int32_t margin, int32_t count, uint16_t* out)
{
    const size_t n = static_cast<size_t>(m_bytesPerPixel / 2);
    const size_t samples = static_cast<size_t>(count) * n;
    const int32_t r = m_radius;
    const int32_t t = m_size;
    const int64_t maxValue = (int64_t(1) << m_bitsPerChannel) - 1;
    m_sums.assign(samples, 0);
    for (int32_t dy = -r; dy <= r; ++dy) {
        const auto* row = reinterpret_cast<const uint16_t*>(rows[margin + dy]) + static_cast<size_t>(margin - r) * n;
        const int32_t* weights = m_kernel.data() + static_cast<size_t>(dy + r) * t;
        for (int32_t i = 0; i < t; ++i) {
            // A zero cell adds nothing, so its pass is skipped.
            if (weights[i] != 0)
                MultiplyAdd(m_sums.data(), row + static_cast<size_t>(i) * n, weights[i], samples);
        }
    }
    // The range window's rows first, then its columns.
    const size_t columns = samples + 2 * kRangeReach * n;
    // The extra 2 * kRangeReach pixels let Limit look two pixels beyond the first and last output
    // pixel; count 10 with n 4 gives 40 + 16 = 56 entries.
    m_low.resize(columns);
    m_high.resize(columns);
    const uint16_t* rangeRows[2 * kRangeReach + 1];
    for (int32_t dy = -kRangeReach; dy <= kRangeReach; ++dy)
        rangeRows[dy + kRangeReach] =
            reinterpret_cast<const uint16_t*>(rows[margin + dy]) + static_cast<size_t>(margin - kRangeReach) * n;
    ColumnRange(m_low.data(), m_high.data(), rangeRows, columns);
    // A step of n moves Limit one pixel along in low and high, which start two pixels left of
    // output pixel 0.
    Limit(out, m_sums.data(), m_low.data(), m_high.data(), n, maxValue, samples);
}

}  // namespace gfx
