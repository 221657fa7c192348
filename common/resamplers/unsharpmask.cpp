/*
 * Sharpens a rectangle of rows that arrive one at a time. ProcessLine copies each row into a ring
 * of edge-padded rows. Once r rows below a row are in, bands of rows are convolved with a k x k
 * kernel made of a centre weight minus a Gaussian surround. Each result is held near the minimum
 * and maximum of its 5 x 5 neighbourhood, given optional per-pixel noise and written to the
 * destination. Prepare sizes everything and must come before the rows, and Finish releases it.
 * When Prepare finds nothing to sharpen, rows pass straight to WriteRow. RowWorkers threads share
 * the row extremes and the sharpening.
 */
#include "common/unsharpmask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "basalt/prng.h"
#include "common/rowworkers.h"
#include "gfxlib/imageaccessor.h"

namespace {

// The table is filled once from a fixed seed, so the noise pattern is the same on every run and
// for every instance.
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

// acc += w x (the sample reach to the left + the one reach to the right),
// for the mirrored taps of a symmetric kernel.
template <typename Sample, typename Acc>
TX_HOT_LOOP void MultiplyAddMirrored(Acc* acc, const Sample* left, const Sample* right, Acc w, size_t samples)
{
    for (size_t s = 0; s < samples; ++s)
        acc[s] += w * (static_cast<Acc>(left[s]) + static_cast<Acc>(right[s]));
}

template <typename Sample>
TX_HOT_LOOP void AddRows(int32_t* sum, const Sample* a, const Sample* b, size_t samples)
{
    // Summing into 32 bits keeps two 16-bit samples from overflowing.
    for (size_t s = 0; s < samples; ++s)
        sum[s] = static_cast<int32_t>(a[s]) + static_cast<int32_t>(b[s]);
}

// The least and greatest of columns lo ... hi of the neighbourhood of each
// sample of a padded row (n samples per pixel).
template <typename Sample>
TX_HOT_LOOP void RowExtremes(Sample* lows, Sample* highs, const Sample* padded, int lo, int hi, int n,
                             size_t samples)
{
    // The padded row has r extra pixels on the left, so column j holds the pixel j - r places from
    // the output pixel. lo to hi, which is r - 2 to r + 2, therefore spans two pixels on either
    // side.
    const Sample* first = padded + static_cast<size_t>(lo) * n;
    for (size_t s = 0; s < samples; ++s)
        lows[s] = highs[s] = first[s];
    for (int j = lo + 1; j <= hi; ++j) {
        const Sample* src = padded + static_cast<size_t>(j) * n;
        for (size_t s = 0; s < samples; ++s) {
            lows[s] = std::min(lows[s], src[s]);
            highs[s] = std::max(highs[s], src[s]);
        }
    }
}

template <typename Sample, typename Acc>
TX_HOT_LOOP void Multiply(Acc* acc, const Sample* src, Acc w, size_t samples)
{
    for (size_t s = 0; s < samples; ++s)
        acc[s] = w * static_cast<Acc>(src[s]);
}

// The sharpened value, held between 0.8 x the local minimum and 0.8 x the
// local maximum + 0.2 x full scale; the extremes are those of R rows'
// neighbourhoods (each row's lows, then its highs).
template <typename Sample, typename Acc, int R>
TX_HOT_LOOP void BandOverRows(Sample* out, const Acc* acc, const Sample* const* rows, int32_t full, size_t samples)
{
    const Sample* lows[R];
    for (int i = 0; i < R; ++i)
        lows[i] = rows[i];
    for (size_t s = 0; s < samples; ++s) {
        Sample low = lows[0][s];
        // Each extremes row holds its lows, followed by its highs one row of samples further on.
        Sample high = lows[0][s + samples];
        for (int i = 1; i < R; ++i) {
            low = std::min(low, lows[i][s]);
            high = std::max(high, lows[i][s + samples]);
        }
        // The accumulator is scaled back and clamped to plus or minus 2^30, so it fits 32 bits.
        const int32_t value = static_cast<int32_t>(std::clamp<Acc>(acc[s] >> UnsharpMaskPostProcess::kShift,
                                                                    -(Acc(1) << 30), Acc(1) << 30));
        const int32_t lower = (kLowerGain * static_cast<int32_t>(low)) >> UnsharpMaskPostProcess::kShift;
        const int32_t upper =
            (kUpperGain * full + kLowerGain * static_cast<int32_t>(high)) >> UnsharpMaskPostProcess::kShift;
        // Example in 8 bits: a low of 50 and a high of 200 allow about 40 to 211, so 230 becomes
        // about 211 and 20 becomes about 40.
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
    // Filling the table here as well means it is ready even when no instance has been made.
    std::call_once(g_noiseOnce, FillNoiseTable);
    return g_noiseTable;
}

void UnsharpMaskPostProcess::Prepare(const basalt::Rect& rect, const basalt::PixelFormat& format)
{
    m_bytesPerPixel = static_cast<int>(format.GetBytesPerPixel());
    m_bitsPerSample = format.GetBitsPerChannel() > 8 ? 16 : 8;
    m_samplesPerPixel = std::max(1, m_bytesPerPixel / (m_bitsPerSample / 8));
    const double noise = std::clamp(m_noise, 0.0, 1.0);
    // The amplitude is in sample units: noise 0.5 in 8 bits gives 128.
    m_noiseAmplitude = static_cast<int>((1 << m_bitsPerSample) * noise);

    m_originX = rect.x;
    m_originY = rect.y;
    m_width = std::max(0, rect.width);
    m_height = rect.height;
    m_firstRow = kNoRow;
    m_lastRow = kNoRow;
    m_written = 0;
    m_active = false;
    // A negligible radius or intensity, a rectangle no taller than r, or a zero width leaves
    // m_active false, so rows are only passed through with noise.
    if (m_radius < 0.01 || m_intensity < 0.01)
        return;
    // r rounds the radius up unless its fraction is below 0.01: 1.2 gives 2, and 1.005 gives 1.
    const int r = static_cast<int>(m_radius + 0.99);
    if (rect.height <= r || m_width == 0)
        return;

    m_halfSize = r;
    m_size = 2 * r + 1;
    const int k = m_size;
    // exp(-d^2 x 3 / radius^2) falls to e^-3, about 0.05, at a distance equal to the radius.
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
        // Each surround weight is negative: its share of intensity x 4096, truncated toward zero.
        m_weights[c] = static_cast<int32_t>(4096.0 * (-m_intensity * g[c] / sum));
        surround += m_weights[c];
        absSum += std::abs(m_weights[c]);
    }
    m_weights[centre] = static_cast<int32_t>(4096 - surround);
    absSum += std::abs(m_weights[centre]);
    m_mirrored = true;
    // Symmetry in both directions allows the cheaper MirroredSums path, and it is checked on the
    // truncated integers.
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            const int32_t w = m_weights[static_cast<size_t>(i) * k + j];
            m_mirrored = m_mirrored && w == m_weights[static_cast<size_t>(k - 1 - i) * k + j] &&
                         w == m_weights[static_cast<size_t>(i) * k + (k - 1 - j)];
        }
    m_intensity += 1.0;

    const int maxSample = (1 << m_bitsPerSample) - 1;
    // absSum x maxSample bounds every accumulator. With 16-bit samples and an absSum of 12288, the
    // bound is about 8 x 10^8, so 32 bits are enough; above INT32_MAX, 64-bit accumulators are
    // used.
    m_wideAccumulator = absSum * maxSample > INT32_MAX;
    const int64_t paddedWidth = static_cast<int64_t>(m_width) + 2 * r;
    m_rowBytes = static_cast<int>(paddedWidth * m_bytesPerPixel);
    // A band holds a few rows per thread: enough work to share, little
    // memory. One thread works row by row.
    const int threads = std::min(m_threads, std::max(1, m_height / 8));
    // With m_threads = 4 and 100 rows, there are 4 threads and bands of 32 rows; with 20 rows,
    // there are 2 threads and bands of 16.
    m_band = threads > 1 ? 8 * threads : 1;
    // The input slots cover a band plus the k-row window around it, so rows that are still to be
    // read are not overwritten. The band's outputs follow the inputs in the same storage.
    m_inputSlots = m_band + k;
    // Every row is written before it is read: no need to clear.
    m_rowStorage.reset(new uint8_t[static_cast<size_t>(m_rowBytes) * (m_inputSlots + m_band)]);
    m_extremeBytes = static_cast<size_t>(m_width) * m_samplesPerPixel * (m_bitsPerSample / 8);
    // Lows and highs for each input slot, without padding.
    m_extremeStorage.reset(new uint8_t[2 * m_extremeBytes * m_inputSlots]);
    m_extremesDone = 0;
    const size_t samples = static_cast<size_t>(m_width) * m_samplesPerPixel;
    // There is one scratch per thread, because each worker sharpens its own slice at the same time
    // as the others.
    m_scratch.assign(static_cast<size_t>(threads), Scratch());
    for (Scratch& scratch : m_scratch) {
        if (m_wideAccumulator)
            scratch.acc64.assign(samples, 0);
        else
            scratch.acc32.assign(samples, 0);
        scratch.window.assign(static_cast<size_t>(k), nullptr);
        if (m_mirrored)
            scratch.pairs.assign(static_cast<size_t>(paddedWidth) * m_samplesPerPixel, 0);
    }
    if (threads > 1)
        m_workers = std::make_unique<RowWorkers>(threads);
    m_active = true;
}

void UnsharpMaskPostProcess::Finish()
{
    if (!m_active)
        return;
    // After Finish, ProcessLine passes rows straight to WriteRow.
    m_active = false;
    m_weights.clear();
    m_workers.reset();
    m_rowStorage.reset();
    m_extremeStorage.reset();
    std::vector<Scratch>().swap(m_scratch);
}

uint8_t* UnsharpMaskPostProcess::InputRow(int relativeRow) const
{
    // Rows share slots modulo m_inputSlots. Callers only pass rows of zero or more: ProcessLine
    // rejects negative rows, and the clamps keep rows at m_firstRow or above.
    const size_t slot = static_cast<size_t>(relativeRow % m_inputSlots);
    return m_rowStorage.get() + slot * static_cast<size_t>(m_rowBytes);
}

uint8_t* UnsharpMaskPostProcess::RowLows(int relativeRow) const
{
    const size_t slot = static_cast<size_t>(relativeRow % m_inputSlots);
    // A slot holds m_extremeBytes of lows, then the same number of bytes of highs.
    return m_extremeStorage.get() + 2 * slot * m_extremeBytes;
}

template <typename Sample>
void UnsharpMaskPostProcess::FindRowExtremes(int relativeRow) const
{
    const int r = m_halfSize;
    // With r = 1 there is only one pixel of padding on each side, so the neighbourhood narrows to
    // 3 columns.
    const int lo = std::max(0, r - 2);
    const int hi = std::min(m_size - 1, r + 2);
    const size_t samples = static_cast<size_t>(m_width) * m_samplesPerPixel;
    Sample* lows = reinterpret_cast<Sample*>(RowLows(relativeRow));
    RowExtremes<Sample>(lows, lows + samples, reinterpret_cast<const Sample*>(InputRow(relativeRow)), lo, hi,
                        m_samplesPerPixel, samples);
}

template <typename Sample>
void UnsharpMaskPostProcess::StoreRow(int relativeRow, const Sample* row, int width)
{
    const int r = m_halfSize;
    const int n = m_samplesPerPixel;
    uint8_t* stored = InputRow(relativeRow);
    Sample* dst = reinterpret_cast<Sample*>(stored);
    // Longer rows are cut to m_width, and an empty row is stored as zeros.
    const int copied = std::min(width, m_width);
    if (copied <= 0) {
        std::memset(stored, 0, static_cast<size_t>(m_rowBytes));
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

// Rows above the first that arrived repeat it, rows below the last of the
// rectangle repeat that one.
template <typename Sample, typename Acc>
void UnsharpMaskPostProcess::SharpenRow(int relativeRow, Scratch& scratch, uint8_t* out) const
{
    const int k = m_size;
    const int r = m_halfSize;
    const int n = m_samplesPerPixel;
    const uint8_t** window = scratch.window.data();
    for (int i = 0; i < k; ++i)
        window[i] = InputRow(std::clamp(relativeRow - r + i, m_firstRow, m_height - 1));
    const size_t samples = static_cast<size_t>(m_width) * n;
    Acc* acc = nullptr;
    if constexpr (sizeof(Acc) == 8)
        acc = scratch.acc64.data();
    else
        acc = scratch.acc32.data();
    if (m_mirrored)
        MirroredSums<Sample, Acc>(window, scratch.pairs.data(), acc);
    else {
        std::fill(acc, acc + samples, Acc(0));
        for (int i = 0; i < k; ++i) {
            const Sample* row = reinterpret_cast<const Sample*>(window[i]);
            for (int j = 0; j < k; ++j) {
                const Acc w = m_weights[static_cast<size_t>(i) * k + j];
                // Zero weights are skipped, which leaves the sum unchanged.
                if (w != 0)
                    MultiplyAdd<Sample, Acc>(acc, row + static_cast<size_t>(j) * n, w, samples);
            }
        }
    }
    // The 5 x 5 neighbourhood of the band, kept inside the window when the
    // kernel is smaller than that: the rows' own extremes, folded as the
    // band is applied.
    const int lo = std::max(0, r - 2);
    const int hi = std::min(k - 1, r + 2);
    const int32_t full = (1 << m_bitsPerSample) - 1;
    // r >= 1: three rows when r = 1, else five.
    const Sample* rows[5];
    for (int i = lo; i <= hi; ++i)
        rows[i - lo] = reinterpret_cast<const Sample*>(
            RowLows(std::clamp(relativeRow - r + i, m_firstRow, m_height - 1)));
    Sample* dst = reinterpret_cast<Sample*>(out);
    // hi - lo is 2 only when r = 1.
    if (hi - lo == 2)
        BandOverRows<Sample, Acc, 3>(dst, acc, rows, full, samples);
    else
        BandOverRows<Sample, Acc, 5>(dst, acc, rows, full, samples);
}

// A kernel that is the same mirrored left to right and top to bottom: rows
// at equal distance above and below are added first, then columns at equal
// distance left and right, so each distinct weight multiplies once. The
// integer sums are the same as tap by tap.
template <typename Sample, typename Acc>
void UnsharpMaskPostProcess::MirroredSums(const uint8_t* const* window, int32_t* pairs, Acc* acc) const
{
    const int k = m_size;
    const int r = m_halfSize;
    const size_t n = static_cast<size_t>(m_samplesPerPixel);
    const size_t samples = static_cast<size_t>(m_width) * n;
    const size_t padded = samples + 2 * static_cast<size_t>(r) * n;
    // taps applies kernel row i to a row of either sample type, or to the 32-bit pair sums. It
    // weights the centre column once, then each column pair at distance d left and right with a
    // single multiply.
    const auto taps = [&](const auto* row, int i) {
        using Row = std::remove_cv_t<std::remove_pointer_t<decltype(row)>>;
        const Row* centre = row + static_cast<size_t>(r) * n;
        const Acc middle = m_weights[static_cast<size_t>(i) * k + r];
        if (i == r)
            Multiply<Row, Acc>(acc, centre, middle, samples);  // the first taps set the sums
        else if (middle != 0)
            MultiplyAdd<Row, Acc>(acc, centre, middle, samples);
        for (int d = 1; d <= r; ++d) {
            const Acc w = m_weights[static_cast<size_t>(i) * k + r + d];
            if (w != 0)
                MultiplyAddMirrored<Row, Acc>(acc, centre - static_cast<size_t>(d) * n,
                                              centre + static_cast<size_t>(d) * n, w, samples);
        }
    };
    taps(reinterpret_cast<const Sample*>(window[r]), r);
    // Rows r - d and r + d share kernel row r + d, so their sum is weighted once. For r = 2, that
    // means 3 kernel rows are applied instead of 5.
    for (int d = 1; d <= r; ++d) {
        AddRows<Sample>(pairs, reinterpret_cast<const Sample*>(window[r - d]),
                        reinterpret_cast<const Sample*>(window[r + d]), padded);
        taps(static_cast<const int32_t*>(pairs), r + d);
    }
}

void UnsharpMaskPostProcess::SharpenRow(int relativeRow, Scratch& scratch, uint8_t* out) const
{
    // Picks the sample width and accumulator width that Prepare fixed.
    if (m_bitsPerSample == 16) {
        if (m_wideAccumulator)
            SharpenRow<uint16_t, int64_t>(relativeRow, scratch, out);
        else
            SharpenRow<uint16_t, int32_t>(relativeRow, scratch, out);
    } else {
        if (m_wideAccumulator)
            SharpenRow<uint8_t, int64_t>(relativeRow, scratch, out);
        else
            SharpenRow<uint8_t, int32_t>(relativeRow, scratch, out);
    }
}

void UnsharpMaskPostProcess::FindRowExtremes(int relativeRow) const
{
    if (m_bitsPerSample == 16)
        FindRowExtremes<uint16_t>(relativeRow);
    else
        FindRowExtremes<uint8_t>(relativeRow);
}

void UnsharpMaskPostProcess::SharpenRows(int first, int end)
{
    // Band outputs sit after the input slots in the same storage.
    uint8_t* outputs = m_rowStorage.get() + static_cast<size_t>(m_inputSlots) * m_rowBytes;
    for (int b0 = first; b0 < end; b0 += m_band) {
        const int b1 = std::min(end, b0 + m_band);
        // The extremes of the rows this band reaches that have none yet.
        const int e0 = std::max(m_extremesDone, m_firstRow);
        // The band's last row reads the extremes of the row two below it, hence b1 + 2; rows past
        // the last one received are not yet stored. m_extremesDone makes sure each row's extremes
        // are computed only once.
        const int e1 = std::min(m_lastRow + 1, b1 + 2);
        m_extremesDone = std::max(m_extremesDone, e1);
        if (m_workers) {
            const int workers = m_workers->GetCount();
            // The extremes must be complete before any row of the band is sharpened, because each
            // row reads its neighbours' extremes. Run returns only after every worker has
            // finished.
            m_workers->Run([&](int worker) {
                for (int y = e0 + worker; y < e1; y += workers)
                    FindRowExtremes(y);
            });
        } else {
            for (int y = e0; y < e1; ++y)
                FindRowExtremes(y);
        }
        if (m_workers) {
            const int workers = m_workers->GetCount();
            // Rows are split into contiguous slices, and each worker uses its own scratch: 32 rows
            // on 4 workers give 8 rows each.
            const int slice = (b1 - b0 + workers - 1) / workers;
            m_workers->Run([&](int worker) {
                const int y1 = std::min(b1, b0 + (worker + 1) * slice);
                for (int y = b0 + worker * slice; y < y1; ++y)
                    SharpenRow(y, m_scratch[static_cast<size_t>(worker)],
                               outputs + static_cast<size_t>(y - b0) * m_rowBytes);
            });
        } else {
            for (int y = b0; y < b1; ++y)
                SharpenRow(y, m_scratch[0], outputs + static_cast<size_t>(y - b0) * m_rowBytes);
        }
        // Rows are written in order, on this thread, once the whole band is done.
        for (int y = b0; y < b1; ++y)
            WriteRow(y, m_width, outputs + static_cast<size_t>(y - b0) * m_rowBytes);
    }
}

void UnsharpMaskPostProcess::ProcessLine(int y, int width, const void* data)
{
    const int a = y - m_originY;
    if (!m_active) {
        WriteRow(a, width, static_cast<const uint8_t*>(data));
        return;
    }
    // Rows outside the rectangle, and any row that does not directly follow the last one stored,
    // are dropped.
    if (a < 0 || a >= m_height || (m_lastRow != kNoRow && a != m_lastRow + 1))
        return;
    if (m_lastRow == kNoRow)
        m_firstRow = m_written = a;
    m_lastRow = a;
    if (m_bitsPerSample == 16)
        StoreRow(a, static_cast<const uint16_t*>(data), width);
    else
        StoreRow(a, static_cast<const uint8_t*>(data), width);
    // A row can be sharpened once the r rows below it are in; the last row
    // of the rectangle completes all.
    const int ready = a + 1 == m_height ? m_height : a - m_halfSize + 1;
    // With r = 2 and a band of 1, the arrival of row 5 makes rows up to 3 ready, since row 3 needs
    // rows 4 and 5.
    if (ready - m_written >= m_band || (a + 1 == m_height && ready > m_written)) {
        SharpenRows(m_written, ready);
        m_written = ready;
    }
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
        // When the buffer cannot be had, the row is not written.
        if (!buf)
            return;
        // The noise position counts pixels from a per-row start taken from absolute coordinates,
        // so the same pixel gets the same noise whatever order the rows arrive in.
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
