#include "common/unsharpmask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "basalt/prng.h"
#include "gfxlib/imageaccessor.h"

namespace {

int32_t g_noiseTable[UnsharpMaskPostProcess::kNoiseTableSize];
std::once_flag g_noiseOnce;

void FillNoiseTable()
{
    basalt::Prng prng(0x7ACE5C1D);
    for (int32_t& v : g_noiseTable)
        v = prng.NextInt(-4000, 4001);
}

constexpr int32_t kLowerGain = 3276;  // 0.8 x 4096
constexpr int32_t kUpperGain = 820;   // 4096 - 3276

// The per-row loops are built for AVX2 as well as for the baseline; the
// processor picks at load time. Both give the same integers.
#define TX_HOT_LOOP __attribute__((target_clones("avx2", "default"), optimize("O3")))

template <typename Sample, typename Acc>
TX_HOT_LOOP void MultiplyAdd(Acc* acc, const Sample* src, Acc w, size_t samples)
{
    for (size_t s = 0; s < samples; ++s)
        acc[s] += w * static_cast<Acc>(src[s]);
}

template <typename Sample>
TX_HOT_LOOP void MinMax(int32_t* mn, int32_t* mx, const Sample* src, size_t samples)
{
    for (size_t s = 0; s < samples; ++s) {
        const int32_t v = src[s];
        mn[s] = std::min(mn[s], v);
        mx[s] = std::max(mx[s], v);
    }
}

// The sharpened value, held between 0.8 x the local minimum and 0.8 x the
// local maximum + 0.2 x full scale.
template <typename Sample, typename Acc>
TX_HOT_LOOP void Band(Sample* out, const Acc* acc, const int32_t* mn, const int32_t* mx, int32_t full,
                      size_t samples)
{
    for (size_t s = 0; s < samples; ++s) {
        const int32_t value = static_cast<int32_t>(std::clamp<Acc>(acc[s] >> UnsharpMaskPostProcess::kShift,
                                                                    -(Acc(1) << 30), Acc(1) << 30));
        const int32_t lower = (kLowerGain * mn[s]) >> UnsharpMaskPostProcess::kShift;
        const int32_t upper = (kUpperGain * full + kLowerGain * mx[s]) >> UnsharpMaskPostProcess::kShift;
        out[s] = static_cast<Sample>(value < lower ? lower : std::min(value, upper));
    }
}

} // namespace

UnsharpMaskPostProcess::UnsharpMaskPostProcess(gfx::ImageAccessor* destination)
    : m_destination(destination)
{
    std::call_once(g_noiseOnce, FillNoiseTable);
}

UnsharpMaskPostProcess::~UnsharpMaskPostProcess()
{
    m_noiseBuffer.Free();
}

const int32_t* UnsharpMaskPostProcess::GetNoiseTable()
{
    std::call_once(g_noiseOnce, FillNoiseTable);
    return g_noiseTable;
}

void UnsharpMaskPostProcess::Prepare(const basalt::Rect& rect, const basalt::PixelFormat& format)
{
    m_bytesPerPixel = static_cast<int>(format.GetBytesPerPixel());
    m_bitsPerSample = format.GetBitsPerChannel() > 8 ? 16 : 8;
    m_samplesPerPixel = std::max(1, m_bytesPerPixel / (m_bitsPerSample / 8));
    const double noise = std::clamp(m_noise, 0.0, 1.0);
    m_noiseAmplitude = static_cast<int>((1 << m_bitsPerSample) * noise);

    m_originX = rect.x;
    m_originY = rect.y;
    m_width = std::max(0, rect.width);
    m_height = rect.height;
    m_lastRow = kNoRow;
    m_active = false;
    if (m_radius < 0.01 || m_intensity < 0.01)
        return;
    const int r = static_cast<int>(m_radius + 0.99);
    if (rect.height <= r || m_width == 0)
        return;

    m_halfSize = r;
    m_size = 2 * r + 1;
    const int k = m_size;
    const double f = 3.0 / (m_radius * m_radius);
    std::vector<double> g(static_cast<size_t>(k) * k);
    double sum = 0;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            const double v = std::exp(-(j - r) * (j - r) * f) * std::exp(-(i - r) * (i - r) * f);
            g[static_cast<size_t>(i) * k + j] = v;
            sum += v;
        }
    // The centre weight takes what the truncated surround leaves, so the
    // weights sum to exactly 4096 and flat regions stay flat.
    m_weights.assign(static_cast<size_t>(k) * k, 0);
    const size_t centre = static_cast<size_t>(r) * k + r;
    int64_t surround = 0;
    int64_t absSum = 0;
    for (size_t c = 0; c < m_weights.size(); ++c) {
        if (c == centre)
            continue;
        m_weights[c] = static_cast<int32_t>(4096.0 * (-m_intensity * g[c] / sum));
        surround += m_weights[c];
        absSum += std::abs(m_weights[c]);
    }
    m_weights[centre] = static_cast<int32_t>(4096 - surround);
    absSum += std::abs(m_weights[centre]);
    m_intensity += 1.0;

    const int maxSample = (1 << m_bitsPerSample) - 1;
    m_wideAccumulator = absSum * maxSample > INT32_MAX;
    const int64_t paddedWidth = static_cast<int64_t>(m_width) + 2 * r;
    m_rowBytes = static_cast<int>(paddedWidth * m_bytesPerPixel);
    m_ringStorage.assign(static_cast<size_t>(m_rowBytes) * (k + 1), 0);
    m_ring.resize(static_cast<size_t>(k) + 1);
    for (int i = 0; i <= k; ++i)
        m_ring[static_cast<size_t>(i)] = m_ringStorage.data() + static_cast<size_t>(i) * m_rowBytes;
    const size_t samples = static_cast<size_t>(m_width) * m_samplesPerPixel;
    if (m_wideAccumulator)
        m_acc64.assign(samples, 0);
    else
        m_acc32.assign(samples, 0);
    m_min.assign(samples, 0);
    m_max.assign(samples, 0);
    m_active = true;
}

void UnsharpMaskPostProcess::Finish()
{
    if (!m_active)
        return;
    m_active = false;
    m_weights.clear();
    m_ring.clear();
    std::vector<uint8_t>().swap(m_ringStorage);
    std::vector<int32_t>().swap(m_acc32);
    std::vector<int64_t>().swap(m_acc64);
    std::vector<int32_t>().swap(m_min);
    std::vector<int32_t>().swap(m_max);
}

template <typename Sample>
void UnsharpMaskPostProcess::PushRow(const Sample* row, int width)
{
    const int k = m_size;
    const int r = m_halfSize;
    const int n = m_samplesPerPixel;
    uint8_t* taken = m_ring[0];
    std::memmove(m_ring.data(), m_ring.data() + 1, sizeof(uint8_t*) * static_cast<size_t>(k - 1));
    m_ring[static_cast<size_t>(k - 1)] = taken;
    Sample* dst = reinterpret_cast<Sample*>(taken);
    const int copied = std::min(width, m_width);
    if (copied <= 0) {
        std::memset(taken, 0, static_cast<size_t>(m_rowBytes));
        return;
    }
    std::memcpy(dst + static_cast<size_t>(r) * n, row, static_cast<size_t>(copied) * n * sizeof(Sample));
    // Edge pixels repeat outward (also over a short row's missing part).
    for (int x = 0; x < r; ++x)
        std::memcpy(dst + static_cast<size_t>(x) * n, row, n * sizeof(Sample));
    const Sample* last = row + static_cast<size_t>(copied - 1) * n;
    for (int x = r + copied; x < m_width + 2 * r; ++x)
        std::memcpy(dst + static_cast<size_t>(x) * n, last, n * sizeof(Sample));
}

template <typename Sample, typename Acc>
void UnsharpMaskPostProcess::ComputeOutputRow()
{
    const int k = m_size;
    const int r = m_halfSize;
    const int n = m_samplesPerPixel;
    const size_t samples = static_cast<size_t>(m_width) * n;
    Acc* acc = nullptr;
    if constexpr (sizeof(Acc) == 8)
        acc = m_acc64.data();
    else
        acc = m_acc32.data();
    std::fill(acc, acc + samples, Acc(0));
    for (int i = 0; i < k; ++i) {
        const Sample* row = reinterpret_cast<const Sample*>(m_ring[static_cast<size_t>(i)]);
        for (int j = 0; j < k; ++j) {
            const Acc w = m_weights[static_cast<size_t>(i) * k + j];
            if (w != 0)
                MultiplyAdd<Sample, Acc>(acc, row + static_cast<size_t>(j) * n, w, samples);
        }
    }
    // The 5 x 5 neighbourhood of the band, kept inside the window when the
    // kernel is smaller than that.
    const int lo = std::max(0, r - 2);
    const int hi = std::min(k - 1, r + 2);
    int32_t* mn = m_min.data();
    int32_t* mx = m_max.data();
    {
        const Sample* src = reinterpret_cast<const Sample*>(m_ring[static_cast<size_t>(lo)]) +
                            static_cast<size_t>(lo) * n;
        for (size_t s = 0; s < samples; ++s)
            mn[s] = mx[s] = src[s];
    }
    for (int i = lo; i <= hi; ++i) {
        const Sample* row = reinterpret_cast<const Sample*>(m_ring[static_cast<size_t>(i)]);
        for (int j = lo; j <= hi; ++j)
            MinMax<Sample>(mn, mx, row + static_cast<size_t>(j) * n, samples);
    }
    const int32_t full = (1 << m_bitsPerSample) - 1;
    Band<Sample, Acc>(reinterpret_cast<Sample*>(m_ring[static_cast<size_t>(k)]), acc, mn, mx, full,
                      samples);
}

void UnsharpMaskPostProcess::ComputeOutputRow()
{
    if (m_bitsPerSample == 16) {
        if (m_wideAccumulator)
            ComputeOutputRow<uint16_t, int64_t>();
        else
            ComputeOutputRow<uint16_t, int32_t>();
    } else {
        if (m_wideAccumulator)
            ComputeOutputRow<uint8_t, int64_t>();
        else
            ComputeOutputRow<uint8_t, int32_t>();
    }
}

void UnsharpMaskPostProcess::ProcessLine(int y, int width, const void* data)
{
    const int a = y - m_originY;
    if (!m_active) {
        WriteRow(a, width, static_cast<const uint8_t*>(data));
        return;
    }
    const int k = m_size;
    const int r = m_halfSize;
    const int passes = a + 1 == m_height ? r + 1 : 1;
    for (int p = 0; p < passes; ++p) {
        const int rotations = m_lastRow == kNoRow && p == 0 ? r + 1 : 1;
        for (int t = 0; t < rotations; ++t) {
            if (p == 0) {
                if (m_bitsPerSample == 16)
                    PushRow(static_cast<const uint16_t*>(data), width);
                else
                    PushRow(static_cast<const uint8_t*>(data), width);
            } else {
                // No new row: the newest stays twice in the window, which
                // repeats the bottom row.
                std::memmove(m_ring.data(), m_ring.data() + 1,
                             sizeof(uint8_t*) * static_cast<size_t>(k - 1));
            }
        }
        if (a < r)
            break;
        ComputeOutputRow();
        WriteRow(a - r + p, m_width, m_ring[static_cast<size_t>(k)]);
    }
    m_lastRow = a;
}

void UnsharpMaskPostProcess::WriteRow(int relativeRow, int width, const uint8_t* row)
{
    if (!m_destination || width <= 0)
        return;
    const uint8_t* out = row;
    if (m_noiseAmplitude != 0) {
        const int64_t bytes = static_cast<int64_t>(width) * m_bytesPerPixel;
        m_noiseBuffer.SetSize(static_cast<int>(bytes));
        uint8_t* buf = m_noiseBuffer.Data();
        if (!buf)
            return;
        uint32_t c = static_cast<uint32_t>((relativeRow + m_originY) * 139 + m_originX);
        const int n = m_samplesPerPixel;
        const int32_t amplitude = m_noiseAmplitude;
        if (m_bitsPerSample == 16) {
            const uint16_t* src = reinterpret_cast<const uint16_t*>(row);
            uint16_t* dst = reinterpret_cast<uint16_t*>(buf);
            for (int x = 0; x < width; ++x) {
                ++c;
                const int32_t noise = static_cast<int32_t>(
                    (static_cast<int64_t>(amplitude) * g_noiseTable[c & 32767]) >> 16);
                for (int s = 0; s < n; ++s) {
                    const size_t i = static_cast<size_t>(x) * n + s;
                    dst[i] = static_cast<uint16_t>(std::clamp(src[i] + noise, 0, 65535));
                }
            }
        } else {
            for (int x = 0; x < width; ++x) {
                ++c;
                const int32_t noise = static_cast<int32_t>(
                    (static_cast<int64_t>(amplitude) * g_noiseTable[c & 32767]) >> 16);
                for (int s = 0; s < n; ++s) {
                    const size_t i = static_cast<size_t>(x) * n + s;
                    buf[i] = static_cast<uint8_t>(std::clamp(row[i] + noise, 0, 255));
                }
            }
        }
        out = buf;
    }
    m_destination->WritePixels(m_originX, relativeRow + m_originY, width, out, nullptr);
}
