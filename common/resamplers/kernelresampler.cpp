/*
 * Resamples an image separably with a caller-supplied kernel, in fixed-point integers. MapSpan
 * turns each destination column and row into a first source pixel and a list of integer weights,
 * stretching the kernel over more taps when a span is reduced. Run walks the destination region in
 * blocks of output rows: the calling thread reads each source row a block needs once, workers
 * filter those rows horizontally into a FilteredRows cache and then combine them vertically into
 * 16-bit rows, and finished blocks go to the sink one row at a time. Two block buffers let the
 * caller hand out one block while helpers compute the next. Run returns the region row it stopped
 * at, so a later call can resume from there.
 */
#include "common/kernelresampler.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include "common/rowworkers.h"
#include "gfxlib/imageaccessor.h"

// The hot loops are built for AVX2 as well as for the baseline; the
// processor picks at load time. Both give the same integers.
#define TX_HOT_LOOP __attribute__((target_clones("avx2", "default"), optimize("O3")))

namespace {

// Fixed-point one for the integer weights; filtered sums are shifted right by kShift to return to
// the sample scale.
constexpr int32_t kOne = 1 << KernelResampler::kShift;
// Added before each shift so that halves round upward instead of being truncated.
constexpr int32_t kHalf = kOne / 2;
constexpr int64_t kStepOne = 65536;  // one source pixel in 16.16

// Source rows filtered horizontally, keyed by absolute row, for the rows of
// the current block. Rows that stay in the block when it moves down are
// kept; only rows entering it are read and filtered.
class FilteredRows {
public:
    // m_samples is the length of every row buffer in int32 samples; Run passes output columns
    // times samples per pixel.
    explicit FilteredRows(size_t samples) : m_samples(samples) {}

    // Keeps the rows among a ... a+count-1; the others' buffers go spare.
    void MoveTo(int64_t a, int count)
    {
        // The first call finds m_rows empty, so every slot starts null. Buffers only move between
        // the index and m_spare, while m_storage keeps ownership of all of them until the object
        // is destroyed.
        std::vector<int32_t*> rows(static_cast<size_t>(count), nullptr);
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (!m_rows[i])
                continue;
            const int64_t row = m_first + static_cast<int64_t>(i);
            if (row >= a && row < a + count)
                rows[static_cast<size_t>(row - a)] = m_rows[i];
            else
                m_spare.push_back(m_rows[i]);
        }
        m_rows = std::move(rows);
        m_first = a;
    }

    // Has, Add and Row all index by row - m_first, so the row must lie within the block passed to
    // the last MoveTo.
    bool Has(int64_t row) const { return m_rows[static_cast<size_t>(row - m_first)] != nullptr; }

    // A buffer for a row of the block that is not there yet.
    int32_t* Add(int64_t row)
    {
        // Reuses a spare buffer when there is one; a new buffer is allocated only when every
        // existing one is in use. Its contents are whatever it last held until the filter pass
        // overwrites them.
        int32_t* buffer = nullptr;
        if (!m_spare.empty()) {
            buffer = m_spare.back();
            m_spare.pop_back();
        } else {
            m_storage.emplace_back(new int32_t[m_samples]);
            buffer = m_storage.back().get();
        }
        m_rows[static_cast<size_t>(row - m_first)] = buffer;
        return buffer;
    }

    const int32_t* Row(int64_t row) const { return m_rows[static_cast<size_t>(row - m_first)]; }

private:
    size_t m_samples;
    int64_t m_first = 0;
    std::vector<int32_t*> m_rows;
    std::vector<int32_t*> m_spare;  // buffers outside the block
    // Owns every buffer ever handed out; m_rows and m_spare hold only raw pointers into it.
    std::vector<std::unique_ptr<int32_t[]>> m_storage;
};

// Horizontal pass of one source row: every output column's taps over the
// row, rounded to the sample scale but not clamped. T taps, or t when T is
// 0 (the many taps of a reduction). Integer sums: every variant below gives
// the same numbers.
template <int N, int T>
TX_HOT_LOOP void FilterRowFixed(const uint16_t* src, const int32_t* offsets, const int32_t* taps, int count,
                                int t, int32_t* out)
{
    const int tapCount = T > 0 ? T : t;
    for (int x = 0; x < count; ++x) {
        // offsets[x] counts pixels from the start of src, so the column's first tap sample is at
        // offsets[x] * N; the taps are packed tapCount per output column.
        const uint16_t* s = src + static_cast<size_t>(offsets[x]) * N;
        const int32_t* w = taps + static_cast<size_t>(x) * tapCount;
        int32_t acc[N] = {};
        for (int k = 0; k < tapCount; ++k)
            for (int c = 0; c < N; ++c)
                acc[c] += w[k] * static_cast<int32_t>(s[k * N + c]);
        // Left unclamped so that overshoot from negative lobes reaches the vertical pass, which
        // clamps only the final sum.
        for (int c = 0; c < N; ++c)
            out[static_cast<size_t>(x) * N + c] = (acc[c] + kHalf) >> KernelResampler::kShift;
    }
}

// Fallback for channel counts other than 1 to 4: both channel and tap counts are runtime values,
// with the channel loop outside the taps.
void FilterRowRuntime(const uint16_t* src, const int32_t* offsets, const int32_t* taps, int count, int n, int t,
                      int32_t* out)
{
    for (int x = 0; x < count; ++x) {
        const uint16_t* s = src + static_cast<size_t>(offsets[x]) * n;
        const int32_t* w = taps + static_cast<size_t>(x) * t;
        for (int c = 0; c < n; ++c) {
            int32_t acc = 0;
            for (int k = 0; k < t; ++k)
                acc += w[k] * static_cast<int32_t>(s[k * n + c]);
            out[static_cast<size_t>(x) * n + c] = (acc + kHalf) >> KernelResampler::kShift;
        }
    }
}

using RowFilter = void (*)(const uint16_t*, const int32_t*, const int32_t*, int count, int n, int t, int32_t*);

// Gives the fixed-channel filters the RowFilter signature by ignoring the channel-count argument.
template <int N, int T>
void FixedAdapter(const uint16_t* src, const int32_t* offsets, const int32_t* taps, int count, int, int t,
                  int32_t* out)
{
    FilterRowFixed<N, T>(src, offsets, taps, count, t, out);
}

// Channel counts 1 to 4 get a compiled loop; any other count falls back to FilterRowRuntime, which
// uses the runtime t for every T.
template <int T>
RowFilter PickForTaps(int n)
{
    switch (n) {
    case 1: return FixedAdapter<1, T>;
    case 2: return FixedAdapter<2, T>;
    case 3: return FixedAdapter<3, T>;
    case 4: return FixedAdapter<4, T>;
    default: return FilterRowRuntime;
    }
}

// Tap counts 2, 4 and 6 get fully compiled filters; every other count uses T = 0 and reads the
// runtime t.
RowFilter PickRowFilter(int n, int t)
{
    switch (t) {
    case 2: return PickForTaps<2>(n);
    case 4: return PickForTaps<4>(n);
    case 6: return PickForTaps<6>(n);
    default: return PickForTaps<0>(n);
    }
}

// Vertical pass: T filtered rows into one output row, rounded and clamped.
template <int T>
TX_HOT_LOOP void CombineRowsFixed(const int32_t* const* rows, const int32_t* w, size_t samples, uint16_t* out)
{
    for (size_t s = 0; s < samples; ++s) {
        int32_t acc = kHalf;
        for (int i = 0; i < T; ++i)
            acc += w[i] * rows[i][s];
        out[s] = static_cast<uint16_t>(std::clamp(acc >> KernelResampler::kShift, 0, 65535));
    }
}

// The same for any number of rows: row by row over the whole output row,
// so the inner loop runs along the samples.
TX_HOT_LOOP void CombineRowsRuntime(const int32_t* const* rows, const int32_t* w, int t, size_t samples,
                                    int32_t* acc, uint16_t* out)
{
    // acc must hold samples int32 values; every element is reset to kHalf here, so leftovers from
    // an earlier row do no harm.
    std::fill(acc, acc + samples, kHalf);
    for (int i = 0; i < t; ++i) {
        const int32_t* row = rows[i];
        const int32_t wi = w[i];
        for (size_t s = 0; s < samples; ++s)
            acc[s] += wi * row[s];
    }
    for (size_t s = 0; s < samples; ++s)
        out[s] = static_cast<uint16_t>(std::clamp(acc[s] >> KernelResampler::kShift, 0, 65535));
}

// Dispatch mirrors PickRowFilter's tap counts. acc is touched only on the runtime path, so callers
// with 2, 4 or 6 row taps may pass an empty buffer, as Run does.
void CombineRows(const int32_t* const* rows, const int32_t* w, int t, size_t samples, int32_t* acc,
                 uint16_t* out)
{
    switch (t) {
    case 2: CombineRowsFixed<2>(rows, w, samples, out); break;
    case 4: CombineRowsFixed<4>(rows, w, samples, out); break;
    case 6: CombineRowsFixed<6>(rows, w, samples, out); break;
    default: CombineRowsRuntime(rows, w, t, samples, acc, out); break;
    }
}

} // namespace

// The tap count is raised to at least 1, so Weights never returns an empty vector.
KernelResampler::KernelResampler(KernelFunction kernel, int taps, bool stretches)
    : m_kernel(std::move(kernel)), m_taps(std::max(1, taps)), m_stretches(stretches)
{
}

// Run uses this shared count whenever its threads argument is zero or less.
void KernelResampler::SetDefaultThreadCount(int threads)
{
    RowWorkers::SetDefaultCount(threads);
}

int KernelResampler::GetDefaultThreadCount()
{
    return RowWorkers::GetDefaultCount();
}

namespace {

// Scales the weights to sum to 1. A sum below 0.0001, including a negative one, leaves them
// unchanged. A NaN sum passes the test and makes every weight NaN, and ToFixed later turns those
// into zeros.
void Normalise(std::vector<double>& w)
{
    double sum = 0;
    for (double v : w)
        sum += v;
    if (sum >= 0.0001 || std::isnan(sum)) {
        const double inv = 1.0 / sum;
        for (double& v : w)
            v *= inv;
    }
}

} // namespace

// Samples the kernel at i + u - fraction for each tap i, with u from GetOffset, so fraction is the
// sample's distance past its integer source pixel.
std::vector<double> KernelResampler::Weights(double fraction) const
{
    const int u = GetOffset();
    std::vector<double> w(static_cast<size_t>(m_taps));
    for (int i = 0; i < m_taps; ++i)
        w[static_cast<size_t>(i)] = m_kernel(i + u - fraction);
    Normalise(w);
    return w;
}

// Samples the kernel at each source pixel's distance from centre divided by stretch, which widens
// the kernel by that factor; a negative count yields no weights.
std::vector<double> KernelResampler::StretchedWeights(int64_t first, int count, double centre,
                                                      double stretch) const
{
    std::vector<double> w(static_cast<size_t>(std::max(0, count)));
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = m_kernel((static_cast<double>(first + static_cast<int64_t>(i)) - centre) / stretch);
    Normalise(w);
    return w;
}

// Only a kernel built to stretch, and only a real reduction, gets more taps; a NaN stretch fails
// the test. Example: 4 taps at stretch 2.5 give ceil(10) + 1 = 11.
int KernelResampler::GetTapCount(double stretch) const
{
    if (!m_stretches || !(stretch > 1.0))
        return m_taps;
    return static_cast<int>(std::ceil(m_taps * stretch)) + 1;
}

// Non-finite weights become 0, and the rest are clamped to -64 ... 64 before scaling by kOne. When
// the doubles sum to 1 within 1e-9, the rounding residue goes to the weight of largest magnitude.
// The integers then sum to exactly kOne, so a flat area passes through unchanged.
std::vector<int32_t> KernelResampler::ToFixed(const std::vector<double>& w) const
{
    double sum = 0;
    for (double v : w)
        sum += v;
    std::vector<int32_t> fixed(w.size());
    int32_t total = 0;
    size_t largest = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double v = std::isfinite(w[i]) ? std::clamp(w[i], -64.0, 64.0) : 0.0;
        fixed[i] = static_cast<int32_t>(std::lround(v * kOne));
        total += fixed[i];
        if (std::abs(w[i]) > std::abs(w[largest]))
            largest = i;
    }
    if (std::fabs(sum - 1.0) < 1e-9 && !fixed.empty())
        fixed[largest] += kOne - total;
    return fixed;
}

std::vector<int32_t> KernelResampler::FixedWeights(double fraction) const
{
    return ToFixed(Weights(fraction));
}

std::vector<KernelResampler::Taps> KernelResampler::MapSpan(double start, double length,
                                                            int count) const
{
    // Maps all count destination samples.
    return MapSpan(start, length, count, 0, count);
}

std::vector<KernelResampler::Taps> KernelResampler::MapSpan(double start, double length, int count,
                                                            int first, int n) const
{
    std::vector<Taps> out;
    if (count <= 0 || n <= 0)
        return out;
    // Positions are 16.16 source coordinates. step is one destination sample's width in source
    // pixels, truncated, and pos0 is the first sample's centre less half a pixel. Example: start
    // 0, length 50, count 100 give step 32768 and pos0 -16384. Sample 0 then has q >> 16 = -1 and
    // fraction 49152 / 65536 = 0.75, so first = u - 1.
    const int64_t step = static_cast<int64_t>(length * 65536.0 / count);
    const int64_t pos0 =
        static_cast<int64_t>(std::floor(start * 65536.0) + static_cast<double>(step - 65536) * 0.5);
    out.resize(static_cast<size_t>(n));
    // Source pixels per destination sample: 2.0 when a span is halved.
    const double stretch = static_cast<double>(step) / kStepOne;
    const int taps = GetTapCount(stretch);
    // The tap count equals m_taps whenever the kernel is not stretched, enlargements included.
    if (taps == m_taps) {
        const int u = GetOffset();
        for (int i = 0; i < n; ++i) {
            const int64_t q = pos0 + static_cast<int64_t>(first + i) * step;
            Taps& t = out[static_cast<size_t>(i)];
            t.first = (q >> 16) + u;
            t.weights = FixedWeights(static_cast<double>(q & 0xFFFF) / 65536.0);
        }
        return out;
    }
    // The stretched kernel reaches taps/2 x stretch source pixels to each
    // side of the sample: the pixels strictly inside that reach.
    const double reach = 0.5 * m_taps * stretch;
    for (int i = 0; i < n; ++i) {
        const double centre = static_cast<double>(pos0 + static_cast<int64_t>(first + i) * step) / kStepOne;
        Taps& t = out[static_cast<size_t>(i)];
        // Example: 4 taps at stretch 2 give 9 taps and a reach of 4. A centre of 0.5 then starts
        // at floor(-3.5) + 1 = -3 and covers pixels -3 ... 5.
        t.first = static_cast<int64_t>(std::floor(centre - reach)) + 1;
        t.weights = ToFixed(StretchedWeights(t.first, taps, centre, stretch));
    }
    return out;
}

// Treats the whole destination rectangle as the region.
int KernelResampler::Run(gfx::ImageAccessor* source, int samplesPerPixel,
                         const basalt::RectF& sourceRect, const basalt::Rect& destRect, int firstRow,
                         int threads, const RowSink& sink, const AbortQuery& aborted) const
{
    return Run(source, samplesPerPixel, sourceRect, destRect, destRect, firstRow, threads, sink, aborted);
}

// region is the part of destRect to produce, in the same coordinates; firstRow and the result
// count rows from the region's top. The result is the row after the last one the sink accepted,
// and rows before firstRow count as done.
int KernelResampler::Run(gfx::ImageAccessor* source, int samplesPerPixel,
                         const basalt::RectF& sourceRect, const basalt::Rect& destRect, const basalt::Rect& region,
                         int firstRow, int threads, const RowSink& sink, const AbortQuery& aborted) const
{
    const int dw = region.width;
    const int dh = region.height;
    const int n = samplesPerPixel;
    // Nothing to do: returns firstRow clamped into 0 ... dh.
    if (!source || dw <= 0 || dh <= 0 || destRect.width <= 0 || destRect.height <= 0 || n <= 0 || firstRow >= dh)
        return std::max(0, std::min(firstRow, dh));
    firstRow = std::max(0, firstRow);
    // For a whole-rectangle run, reads also cover the full source span (see spanWidth).
    const bool whole = region == destRect;

    // Column taps, with offsets relative to the first source column read.
    const std::vector<Taps> columns =
        MapSpan(sourceRect.x, sourceRect.width, destRect.width, region.x - destRect.x, dw);
    // Every column has the same number of taps, because MapSpan uses one tap count for a whole
    // span.
    const int tx = static_cast<int>(columns.front().weights.size());
    const int64_t firstColumn = columns.front().first;
    int64_t needed = 0;
    for (const Taps& c : columns)
        needed = std::max(needed, c.first - firstColumn + tx);
    // For a whole-rectangle run, the read also spans every source column under sourceRect plus tx,
    // even where no tap reaches.
    const int64_t spanWidth = whole ? tx + static_cast<int64_t>(std::floor(sourceRect.x + sourceRect.width)) -
                                          static_cast<int64_t>(std::floor(sourceRect.x))
                                    : 0;
    const int64_t readWidth = std::max(needed, spanWidth);
    // Sizes that could overflow int32 indexing give up before anything is read, returning
    // firstRow.
    if (readWidth > INT32_MAX / 8 || static_cast<int64_t>(dw) * n > INT32_MAX / 4 ||
        static_cast<int64_t>(dw) * tx > INT32_MAX / 4)
        return firstRow;
    std::vector<int32_t> columnOffsets(static_cast<size_t>(dw));
    std::vector<int32_t> columnTaps(static_cast<size_t>(dw) * tx);
    for (int x = 0; x < dw; ++x) {
        columnOffsets[static_cast<size_t>(x)] = static_cast<int32_t>(columns[static_cast<size_t>(x)].first - firstColumn);
        std::copy(columns[static_cast<size_t>(x)].weights.begin(),
                  columns[static_cast<size_t>(x)].weights.end(),
                  columnTaps.begin() + static_cast<ptrdiff_t>(x) * tx);
    }

    const std::vector<Taps> rows =
        MapSpan(sourceRect.y, sourceRect.height, destRect.height, region.y - destRect.y, dh);
    const int ty = static_cast<int>(rows.front().weights.size());
    const int destY = region.y;
    const RowFilter filterRow = PickRowFilter(n, tx);
    const size_t rowSamples = static_cast<size_t>(dw) * n;
    const size_t readSamples = static_cast<size_t>(readWidth) * n;

    // At least eight remaining rows per worker: with 20 rows left, at most (20 + 7) / 8 = 3
    // workers run.
    const int workerCount = std::clamp(threads > 0 ? threads : GetDefaultThreadCount(), 1,
                                       std::max(1, (dh - firstRow + 7) / 8));
    // A block is a few output rows per worker; a reduction reads many source
    // rows per output row, so it takes fewer.
    const double sourceRowsPerOutput = std::max(1.0, static_cast<double>(sourceRect.height) / destRect.height);
    // Example: 4 workers on a 3:1 vertical reduction take 8 / 3 = 2 rows each, so a block has 8
    // rows; a single worker takes 32 / 3 = 10.
    const int rowsPerWorker =
        std::max(1, static_cast<int>((workerCount > 1 ? 8 : 32) / sourceRowsPerOutput));
    const int blockRows = rowsPerWorker * workerCount;
    // Output rows are written in full before they are handed out. Two
    // blocks: the calling thread hands out one while the other workers
    // compute the next.
    const std::unique_ptr<uint16_t[]> blockStorage(new uint16_t[2 * static_cast<size_t>(blockRows) * rowSamples]);
    FilteredRows filtered(rowSamples);
    // Grown but never shrunk. When a block has more fresh rows than it holds, it is replaced by
    // one at least twice as large.
    std::unique_ptr<uint16_t[]> raw;  // rows entering the block, as read
    size_t rawRows = 0;
    std::vector<int64_t> fresh;
    std::vector<int32_t*> targets;
    // Per worker: the rows of the output row being combined, and sums.
    std::vector<std::vector<const int32_t*>> windows(static_cast<size_t>(workerCount),
                                                     std::vector<const int32_t*>(static_cast<size_t>(ty)));
    // Scratch for CombineRowsRuntime, one per worker so that slices never share sums. It stays
    // empty for 2, 4 or 6 row taps, which never use it.
    std::vector<std::vector<int32_t>> sums(static_cast<size_t>(workerCount));
    if (ty != 2 && ty != 4 && ty != 6)
        for (auto& s : sums)
            s.resize(rowSamples);
    RowWorkers workers(workerCount);

    std::vector<char> neededRows;
    int rowsDone = firstRow;
    // The computed block not yet handed out: rows pendingFirst ... pendingEnd.
    const uint16_t* pending = nullptr;
    int pendingFirst = 0;
    int pendingEnd = 0;
    // Sends the pending rows in order and asks aborted before each one. rowsDone advances only
    // past rows the sink accepted, and pending stays set if handOut stops early.
    const auto handOut = [&]() {
        for (int y = pendingFirst; y < pendingEnd; ++y) {
            if (aborted && aborted())
                return false;
            if (!sink(destY + y, pending + static_cast<size_t>(y - pendingFirst) * rowSamples))
                return false;
            rowsDone = y + 1;
        }
        pending = nullptr;
        return true;
    };
    const int helpers = workerCount - 1;
    // Each block covers output rows b0 ... b1-1 and alternates between the two halves of
    // blockStorage by index.
    for (int b0 = firstRow, index = 0; b0 < dh; b0 += blockRows, ++index) {
        const int b1 = std::min(dh, b0 + blockRows);
        // The source rows run from the first tap of the block's first output row to the last tap
        // of its last output row.
        const int64_t a = rows[static_cast<size_t>(b0)].first;
        const int64_t last = rows[static_cast<size_t>(b1 - 1)].first + ty - 1;
        if (last - a + 1 > INT32_MAX / 2)
            break;
        const int count = static_cast<int>(last - a + 1);
        // Only rows that some tap actually uses are marked. An unstretched reduction can skip
        // source rows between outputs, and those are never read or filtered.
        neededRows.assign(static_cast<size_t>(count), 0);
        for (int y = b0; y < b1; ++y)
            for (int i = 0; i < ty; ++i)
                neededRows[static_cast<size_t>(rows[static_cast<size_t>(y)].first + i - a)] = 1;

        // Rows entering the block are read here, in order, and filtered on
        // the workers.
        filtered.MoveTo(a, count);
        // fresh lists, in ascending order, the needed rows not kept from the previous block.
        fresh.clear();
        for (int i = 0; i < count; ++i)
            if (neededRows[static_cast<size_t>(i)] && !filtered.Has(a + i))
                fresh.push_back(a + i);
        if (fresh.size() > rawRows) {
            rawRows = std::max(fresh.size(), 2 * rawRows);
            raw.reset(new uint16_t[rawRows * readSamples]);
        }
        targets.resize(fresh.size());
        // Add is called here, before any worker starts, because it changes the cache's index. The
        // workers afterwards only read through Row and write into their own target buffers.
        for (size_t k = 0; k < fresh.size(); ++k) {
            source->ReadPixels(static_cast<int32_t>(firstColumn), static_cast<int32_t>(fresh[k]),
                               static_cast<int32_t>(readWidth), raw.get() + k * readSamples, nullptr);
            targets[k] = filtered.Add(fresh[k]);
        }
        // The half that is not holding the pending block, so it can be filled while handOut still
        // reads the other.
        uint16_t* const block = blockStorage.get() + static_cast<size_t>(index % 2) * blockRows * rowSamples;
        // Worker w of `of` filters every of-th fresh row, then combines its
        // slice of the block's output rows.
        const auto filterRows = [&](int w, int of) {
            // Fresh rows are dealt round-robin: with 3 workers, worker 1 filters fresh rows 1, 4,
            // 7 and so on.
            for (size_t k = static_cast<size_t>(w); k < fresh.size(); k += static_cast<size_t>(of))
                filterRow(raw.get() + k * readSamples, columnOffsets.data(), columnTaps.data(), dw, n, tx,
                          targets[k]);
        };
        const auto combineRows = [&](int w, int of, int worker) {
            // Contiguous slices of ceil(rows / of): 10 rows over 3 workers give block rows 0-3,
            // 4-7 and 8-9. The worker index picks the window and sums, so no two threads share
            // them.
            const int slice = (b1 - b0 + of - 1) / of;
            const int y0 = b0 + w * slice;
            const int y1 = std::min(b1, y0 + slice);
            std::vector<const int32_t*>& window = windows[static_cast<size_t>(worker)];
            for (int y = y0; y < y1; ++y) {
                const Taps& t = rows[static_cast<size_t>(y)];
                for (int i = 0; i < ty; ++i)
                    window[static_cast<size_t>(i)] = filtered.Row(t.first + i);
                CombineRows(window.data(), t.weights.data(), ty, rowSamples,
                            sums[static_cast<size_t>(worker)].data(),
                            block + static_cast<size_t>(y - b0) * rowSamples);
            }
        };
        // Pipelined path: the helpers filter and combine the new block while this thread hands out
        // the previous one.
        if (pending && helpers > 0) {
            // Combining reads rows that other helpers filtered, so each helper waits here until
            // all of them have finished filtering.
            std::barrier filteredAll(helpers);
            const std::function<void(int)> next = [&](int worker) {
                filterRows(worker - 1, helpers);
                filteredAll.arrive_and_wait();
                combineRows(worker - 1, helpers, worker);
            };
            workers.Start(next);
            const bool handedOut = handOut();
            // Waited for even when handOut failed, because the helpers use this frame's locals;
            // only then may Run return.
            workers.Wait();
            if (!handedOut)
                return rowsDone;
        } else {
            // Without helpers the steps run in sequence: hand out, filter, then combine. The gap
            // between the two Run calls does the barrier's job.
            if (pending && !handOut())
                return rowsDone;
            workers.Run([&](int worker) { filterRows(worker, workerCount); });
            workers.Run([&](int worker) { combineRows(worker, workerCount, worker); });
        }
        pending = block;
        pendingFirst = b0;
        pendingEnd = b1;
    }
    // The last computed block is handed out after the loop; a break on an oversized block also
    // ends up here.
    if (pending)
        handOut();
    return rowsDone;
}
