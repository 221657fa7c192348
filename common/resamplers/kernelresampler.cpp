#include "common/kernelresampler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "common/rowworkers.h"
#include "gfxlib/imageaccessor.h"

// The hot loops are built for AVX2 as well as for the baseline; the
// processor picks at load time. Both give the same integers.
#define TX_HOT_LOOP __attribute__((target_clones("avx2", "default"), optimize("O3")))

namespace {

constexpr int32_t kOne = 1 << KernelResampler::kShift;
constexpr int32_t kHalf = kOne / 2;

// Raw source rows of one run, keyed by absolute row. Rows that stay in the
// window when it moves down are kept; only rows entering it are read.
class SourceRowWindow {
public:
    SourceRowWindow(gfx::ImageAccessor* source, int64_t firstColumn, int width, int samples)
        : m_source(source), m_firstColumn(static_cast<int32_t>(firstColumn)), m_width(width),
          m_rowSamples(static_cast<size_t>(width) * samples)
    {
    }

    // Makes the rows a+i with needed[i] set available, of a ... a+count-1;
    // rows between taps that no output row uses are not read.
    void Fill(int64_t a, int count, const std::vector<char>& needed)
    {
        std::vector<uint16_t*> rows(static_cast<size_t>(count), nullptr);
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (!m_rows[i])
                continue;
            const int64_t row = m_first + static_cast<int64_t>(i);
            if (row >= a && row < a + count)
                rows[static_cast<size_t>(row - a)] = m_rows[i];
            else
                m_spare.push_back(m_rows[i]);
        }
        for (int i = 0; i < count; ++i) {
            if (rows[static_cast<size_t>(i)] || !needed[static_cast<size_t>(i)])
                continue;
            uint16_t* buffer = nullptr;
            if (!m_spare.empty()) {
                buffer = m_spare.back();
                m_spare.pop_back();
            } else {
                m_storage.emplace_back(new uint16_t[m_rowSamples]);
                buffer = m_storage.back().get();
            }
            m_source->ReadPixels(m_firstColumn, static_cast<int32_t>(a + i), m_width, buffer, nullptr);
            rows[static_cast<size_t>(i)] = buffer;
        }
        m_rows = std::move(rows);
        m_first = a;
    }

    const uint16_t* Row(int64_t row) const { return m_rows[static_cast<size_t>(row - m_first)]; }

private:
    gfx::ImageAccessor* m_source;
    int32_t m_firstColumn;
    int m_width;
    size_t m_rowSamples;
    int64_t m_first = 0;
    std::vector<uint16_t*> m_rows;
    std::vector<uint16_t*> m_spare;  // buffers outside the window
    std::vector<std::unique_ptr<uint16_t[]>> m_storage;
};

// Horizontal pass of one source row: every output column's taps over the
// row, rounded to the sample scale but not clamped.
template <int N, int T>
TX_HOT_LOOP void FilterRowFixed(const uint16_t* src, const int32_t* offsets, const int32_t* taps, int count,
                    int32_t* out)
{
    for (int x = 0; x < count; ++x) {
        const uint16_t* s = src + static_cast<size_t>(offsets[x]) * N;
        const int32_t* w = taps + static_cast<size_t>(x) * T;
        int32_t acc[N] = {};
        for (int k = 0; k < T; ++k)
            for (int c = 0; c < N; ++c)
                acc[c] += w[k] * static_cast<int32_t>(s[k * N + c]);
        for (int c = 0; c < N; ++c)
            out[static_cast<size_t>(x) * N + c] = (acc[c] + kHalf) >> KernelResampler::kShift;
    }
}

template <int T>
void FilterRowAny(const uint16_t* src, const int32_t* offsets, const int32_t* taps, int count,
                  int n, int32_t* out)
{
    for (int x = 0; x < count; ++x) {
        const uint16_t* s = src + static_cast<size_t>(offsets[x]) * n;
        const int32_t* w = taps + static_cast<size_t>(x) * T;
        for (int c = 0; c < n; ++c) {
            int32_t acc = 0;
            for (int k = 0; k < T; ++k)
                acc += w[k] * static_cast<int32_t>(s[k * n + c]);
            out[static_cast<size_t>(x) * n + c] = (acc + kHalf) >> KernelResampler::kShift;
        }
    }
}

using RowFilter = void (*)(const uint16_t*, const int32_t*, const int32_t*, int, int, int32_t*);

template <int N, int T>
void FilterRowAdapter(const uint16_t* src, const int32_t* offsets, const int32_t* taps, int count,
                      int, int32_t* out)
{
    FilterRowFixed<N, T>(src, offsets, taps, count, out);
}

template <int T>
RowFilter PickForTaps(int n)
{
    switch (n) {
    case 1: return FilterRowAdapter<1, T>;
    case 2: return FilterRowAdapter<2, T>;
    case 3: return FilterRowAdapter<3, T>;
    case 4: return FilterRowAdapter<4, T>;
    default: return FilterRowAny<T>;
    }
}

void FilterRowRuntime(const uint16_t* src, const int32_t* offsets, const int32_t* taps, int count,
                      int n, int t, int32_t* out)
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

void CombineRowsRuntime(const int32_t* const* rows, const int32_t* w, int t, size_t samples,
                        uint16_t* out)
{
    for (size_t s = 0; s < samples; ++s) {
        int32_t acc = kHalf;
        for (int i = 0; i < t; ++i)
            acc += w[i] * rows[i][s];
        out[s] = static_cast<uint16_t>(std::clamp(acc >> KernelResampler::kShift, 0, 65535));
    }
}

} // namespace

KernelResampler::KernelResampler(KernelFunction kernel, int taps)
    : m_kernel(std::move(kernel)), m_taps(std::max(1, taps))
{
}

void KernelResampler::SetDefaultThreadCount(int threads)
{
    RowWorkers::SetDefaultCount(threads);
}

int KernelResampler::GetDefaultThreadCount()
{
    return RowWorkers::GetDefaultCount();
}

std::vector<double> KernelResampler::Weights(double fraction) const
{
    const int u = GetOffset();
    std::vector<double> w(static_cast<size_t>(m_taps));
    double sum = 0;
    for (int i = 0; i < m_taps; ++i) {
        w[static_cast<size_t>(i)] = m_kernel(i + u - fraction);
        sum += w[static_cast<size_t>(i)];
    }
    if (sum >= 0.0001 || std::isnan(sum)) {
        const double inv = 1.0 / sum;
        for (double& v : w)
            v *= inv;
    }
    return w;
}

std::vector<int32_t> KernelResampler::FixedWeights(double fraction) const
{
    const std::vector<double> w = Weights(fraction);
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
    if (std::fabs(sum - 1.0) < 1e-9)
        fixed[largest] += kOne - total;
    return fixed;
}

std::vector<KernelResampler::Taps> KernelResampler::MapSpan(double start, double length,
                                                            int count) const
{
    std::vector<Taps> out;
    if (count <= 0)
        return out;
    const int64_t step = static_cast<int64_t>(length * 65536.0 / count);
    const int64_t pos0 =
        static_cast<int64_t>(std::floor(start * 65536.0) + static_cast<double>(step - 65536) * 0.5);
    out.resize(static_cast<size_t>(count));
    const int u = GetOffset();
    for (int i = 0; i < count; ++i) {
        const int64_t q = pos0 + static_cast<int64_t>(i) * step;
        Taps& t = out[static_cast<size_t>(i)];
        t.first = (q >> 16) + u;
        t.weights = FixedWeights(static_cast<double>(q & 0xFFFF) / 65536.0);
    }
    return out;
}

int KernelResampler::Run(gfx::ImageAccessor* source, int samplesPerPixel,
                         const basalt::RectF& sourceRect, const basalt::Rect& destRect, int firstRow,
                         int threads, const RowSink& sink, const AbortQuery& aborted) const
{
    const int dw = destRect.width;
    const int dh = destRect.height;
    const int n = samplesPerPixel;
    const int T = m_taps;
    if (!source || dw <= 0 || dh <= 0 || n <= 0 || firstRow >= dh)
        return std::max(0, std::min(firstRow, dh));
    firstRow = std::max(0, firstRow);

    // Column taps, with offsets relative to the first source column read.
    const std::vector<Taps> columns = MapSpan(sourceRect.x, sourceRect.width, dw);
    const int64_t firstColumn = columns.front().first;
    int64_t needed = 0;
    for (const Taps& c : columns)
        needed = std::max(needed, c.first - firstColumn + T);
    const int64_t spanWidth = T + static_cast<int64_t>(std::floor(sourceRect.x + sourceRect.width)) -
                              static_cast<int64_t>(std::floor(sourceRect.x));
    const int64_t readWidth = std::max(needed, spanWidth);
    if (readWidth > INT32_MAX / 8 || static_cast<int64_t>(dw) * n > INT32_MAX / 4)
        return firstRow;
    std::vector<int32_t> columnOffsets(static_cast<size_t>(dw));
    std::vector<int32_t> columnTaps(static_cast<size_t>(dw) * T);
    for (int x = 0; x < dw; ++x) {
        columnOffsets[static_cast<size_t>(x)] = static_cast<int32_t>(columns[static_cast<size_t>(x)].first - firstColumn);
        std::copy(columns[static_cast<size_t>(x)].weights.begin(),
                  columns[static_cast<size_t>(x)].weights.end(),
                  columnTaps.begin() + static_cast<ptrdiff_t>(x) * T);
    }

    const std::vector<Taps> rows = MapSpan(sourceRect.y, sourceRect.height, dh);
    const int destY = destRect.y;

    RowFilter filterRow = nullptr;
    switch (T) {
    case 2: filterRow = PickForTaps<2>(n); break;
    case 4: filterRow = PickForTaps<4>(n); break;
    case 6: filterRow = PickForTaps<6>(n); break;
    default: break;
    }
    const size_t rowSamples = static_cast<size_t>(dw) * n;

    // One worker's filtered rows: the T rows of its current output row,
    // sliding down as the output rows advance.
    struct Filtered {
        std::vector<std::vector<int32_t>> storage;
        std::vector<int32_t*> rows;
        int64_t first = 0;
        bool valid = false;
    };

    const int workerCount = std::clamp(threads > 0 ? threads : GetDefaultThreadCount(), 1,
                                       std::max(1, (dh - firstRow + 7) / 8));
    std::vector<Filtered> filtered(static_cast<size_t>(workerCount));
    for (Filtered& f : filtered) {
        f.storage.assign(static_cast<size_t>(T), std::vector<int32_t>(rowSamples));
        for (auto& s : f.storage)
            f.rows.push_back(s.data());
    }

    const int rowsPerWorker = workerCount > 1 ? 16 : 32;
    const int blockRows = rowsPerWorker * workerCount;
    std::vector<uint16_t> block(static_cast<size_t>(blockRows) * rowSamples);
    SourceRowWindow window(source, firstColumn, static_cast<int>(readWidth), n);
    RowWorkers workers(workerCount);

    auto filterInto = [&](const uint16_t* src, int32_t* out) {
        if (filterRow)
            filterRow(src, columnOffsets.data(), columnTaps.data(), dw, n, out);
        else
            FilterRowRuntime(src, columnOffsets.data(), columnTaps.data(), dw, n, T, out);
    };

    std::vector<char> neededRows;
    int rowsDone = firstRow;
    for (int b0 = firstRow; b0 < dh; b0 += blockRows) {
        const int b1 = std::min(dh, b0 + blockRows);
        const int64_t a = rows[static_cast<size_t>(b0)].first;
        const int64_t last = rows[static_cast<size_t>(b1 - 1)].first + T - 1;
        if (last - a + 1 > INT32_MAX / 2)
            break;
        neededRows.assign(static_cast<size_t>(last - a + 1), 0);
        for (int y = b0; y < b1; ++y)
            for (int i = 0; i < T; ++i)
                neededRows[static_cast<size_t>(rows[static_cast<size_t>(y)].first + i - a)] = 1;
        window.Fill(a, static_cast<int>(last - a + 1), neededRows);

        const int slice = (b1 - b0 + workerCount - 1) / workerCount;
        workers.Run([&](int worker) {
            const int y0 = b0 + worker * slice;
            const int y1 = std::min(b1, y0 + slice);
            Filtered& f = filtered[static_cast<size_t>(worker)];
            for (int y = y0; y < y1; ++y) {
                const Taps& t = rows[static_cast<size_t>(y)];
                const int64_t shift = f.valid ? t.first - f.first : T;
                if (shift != 0) {
                    int keep = 0;
                    if (shift > 0 && shift < T) {
                        keep = T - static_cast<int>(shift);
                        std::rotate(f.rows.begin(), f.rows.begin() + static_cast<ptrdiff_t>(shift),
                                    f.rows.end());
                    }
                    for (int i = keep; i < T; ++i)
                        filterInto(window.Row(t.first + i), f.rows[static_cast<size_t>(i)]);
                    f.first = t.first;
                    f.valid = true;
                }
                uint16_t* out = block.data() + static_cast<size_t>(y - b0) * rowSamples;
                switch (T) {
                case 2: CombineRowsFixed<2>(f.rows.data(), t.weights.data(), rowSamples, out); break;
                case 4: CombineRowsFixed<4>(f.rows.data(), t.weights.data(), rowSamples, out); break;
                case 6: CombineRowsFixed<6>(f.rows.data(), t.weights.data(), rowSamples, out); break;
                default: CombineRowsRuntime(f.rows.data(), t.weights.data(), T, rowSamples, out); break;
                }
            }
        });

        for (int y = b0; y < b1; ++y) {
            if (aborted && aborted())
                return rowsDone;
            if (!sink(destY + y, block.data() + static_cast<size_t>(y - b0) * rowSamples))
                return rowsDone;
            rowsDone = y + 1;
        }
    }
    return rowsDone;
}
