// The neural enlargement's source lines and doubling steps.

#include <algorithm>
#include <array>
#include <cstring>

#include "basalt/pixelformat.h"
#include "filterformat.h"
#include "gfxlib/filterhost.h"
#include "gfxlib/imageaccessor.h"
#include "gfxlib/neuralenlarge.h"
#include "gfxlib/neuralnetwork.h"

namespace gfx {

namespace {

// Windows flatter than this give their centre without the network.
constexpr double kFlatRange = 0.00002;
// Columns predicted together: a few kilobytes of inputs per group of lanes.
constexpr int32_t kColumnsPerBatch = 32;

// Returns the first job whose x, y and width all equal the given ones, or nullptr if none does.
// The pointer points into the vector, so it stays usable only while that vector is unchanged.
const CustomScanLineCache::FillJob* FindJob(const std::vector<CustomScanLineCache::FillJob>& jobs, int32_t x,
                                            int32_t y, int32_t width)
{
    for (const auto& job : jobs)
        if (job.x == x && job.y == y && job.width == width)
            return &job;
    return nullptr;
}

}  // namespace

// Asks the source cache, and the colour cache when there is more than one channel, for the
// window's lines, then fills the jobs that GetLines leaves behind. A row wanted by both caches is
// read from the input once and converted into both lines in that one pass. When the host aborts,
// the method returns at once and leaves the remaining lines unfilled.
void NeuralEnlarge::FillSource(const basalt::Rect& window, ImageAccessor* input)
{
    m_sourceCache->ClearFillJobs();
    m_sourceCache->GetLines(window.x, window.y, window.height, window.width);
    const bool colour = m_channels > 1;
    if (colour) {
        m_colourCache->ClearFillJobs();
        m_colourCache->GetLines(window.x, window.y, window.height, window.width);
    }
    const size_t bytesPerPixel = m_format.GetBytesPerPixel();
    // Samples are 16 bits wide, so a pixel of 8 bytes gives spp = 4 samples.
    const int32_t spp = static_cast<int32_t>(bytesPerPixel / 2);
    // Kept in locals: the row loops below write through pointers the
    // compiler cannot tell from the filter's own fields.
    const NeuralSamples at = m_samples;
    const bool rgbLike = at.rgbLike;
    const uint32_t invert = at.invert;
    const int32_t red = at.red, green = at.green, blue = at.blue, gray = at.gray;
    const int32_t colourSamples = m_colourSamples;

    // One input row into a luminance line, a colour line, or both.
    auto convert = [&](int32_t x, int32_t y, int32_t width, double* luma, uint16_t* chroma) {
        m_rowBuffer.resize(static_cast<size_t>(width) * bytesPerPixel);
        input->ReadRow(x, y, width, m_rowBuffer.data(), this);
        const auto* px = reinterpret_cast<const uint16_t*>(m_rowBuffer.data());
        for (int32_t i = 0; i < width; ++i, px += spp) {
            uint16_t* c = chroma ? chroma + static_cast<size_t>(i) * colourSamples : nullptr;
            int32_t next = 0;
            if (rgbLike) {
                // Every sample is XORed with invert before any arithmetic, in both the luminance
                // and the chroma terms.
                const double t = px[blue] ^ invert;
                const double u = px[green] ^ invert;
                const double v = px[red] ^ invert;
                if (luma)
                    luma[i] = 1.739528496223392e-6 * t + 8.957045853360799e-6 * u + 4.56244754711223e-6 * v;
                if (c) {
                    // The two colour differences are offset by 32767.5, so a grey pixel (t = u =
                    // v) gives 0 + 32767.5 and is stored as 32767 after truncation.
                    c[0] = ClampSample(static_cast<int64_t>(0.5 * t - 0.33126 * u - 0.16874 * v + 32767.5));
                    c[1] = ClampSample(static_cast<int64_t>(-0.08131 * t - 0.41869 * u + 0.5 * v + 32767.5));
                    next = 2;
                }
            } else if (luma) {
                luma[i] = px[gray] / 65535.0;
            }
            // The carried samples are copied raw after the two differences, or from slot 0 when
            // the pixel is not RGB-like. Copying stops once colourSamples slots are full.
            if (c)
                for (int32_t k = 0; k < at.carriedCount && next < colourSamples; ++k)
                    c[next++] = px[at.carried[k]];
        }
    };

    const auto& lumaJobs = m_sourceCache->GetFillJobs();
    const auto& colourJobs = m_colourCache->GetFillJobs();
    // Marks the colour jobs already filled alongside a luminance job, so the second loop converts
    // only the rows that no luminance job shares.
    std::vector<bool> colourDone(colour ? colourJobs.size() : 0, false);
    for (const auto& job : lumaJobs) {
        if (GetHost()->IsAborted())
            return;
        uint16_t* chroma = nullptr;
        if (colour) {
            if (const auto* match = FindJob(colourJobs, job.x, job.y, job.width)) {
                chroma = reinterpret_cast<uint16_t*>(match->line);
                colourDone[static_cast<size_t>(match - colourJobs.data())] = true;
            }
        }
        convert(job.x, job.y, job.width, reinterpret_cast<double*>(job.line), chroma);
    }
    for (size_t i = 0; i < colourDone.size(); ++i) {
        if (colourDone[i])
            continue;
        if (GetHost()->IsAborted())
            return;
        const auto& job = colourJobs[i];
        // A colour-only row gets a null luminance pointer, so convert writes only its chroma line.
        convert(job.x, job.y, job.width, nullptr, reinterpret_cast<uint16_t*>(job.line));
    }
}

// Fills every pending line of `to` from the lines of `from`, one line per step along each axis
// that the step doubles. When Y doubles, output rows come in pairs from one source row: the even
// row is the top and the odd row the bottom. A pair member that no job asks for is written into
// scratch and then discarded.
void NeuralEnlarge::DoublingStep(int32_t step, CustomScanLineCache& from, CustomScanLineCache& to)
{
    const bool doubleX = StepDoublesX(step);
    const bool doubleY = StepDoublesY(step);
    const int32_t cx = doubleX ? 2 : 1;
    const int32_t cy = doubleY ? 2 : 1;
    const std::vector<CustomScanLineCache::FillJob> jobs = to.GetFillJobs();
    std::vector<double> scratch;
    for (const auto& job : jobs) {
        if (GetHost()->IsAborted())
            return;
        double* top = reinterpret_cast<double*>(job.line);
        double* bottom = nullptr;
        // Scratch is cleared to job.width zeros for each job. It takes whichever half of a pair,
        // or the unused bottom line, has no real destination.
        scratch.assign(static_cast<size_t>(job.width), 0.0);
        if (doubleY) {
            // For y = 5 the pair is rows 4 and 5. If row 4 is also pending, its job writes both
            // rows, so this job is skipped.
            if (FloorMod(job.y, 2) != 0) {
                // Written with the even row above, unless that row was still cached.
                if (FindJob(jobs, job.x, job.y - 1, job.width))
                    continue;
                bottom = top;
                top = scratch.data();
            } else {
                const auto* next = FindJob(jobs, job.x, job.y + 1, job.width);
                bottom = next ? reinterpret_cast<double*>(next->line) : scratch.data();
            }
        } else {
            bottom = scratch.data();
        }
        // The job is mapped to source coordinates. For example, when both axes double, a job at x
        // = 10 with width 20 uses source columns 5 ... 14 of row y / 2, and each source column
        // yields two output columns.
        const int32_t row = FloorDiv(job.y, cy);
        const int32_t firstColumn = FloorDiv(job.x, cx);
        const int32_t columns = job.width / cx;
        double* rows[kWindowSize];
        // Each source line starts 3 columns left of firstColumn and has 6 extra columns, so every
        // column's window can be read from it. The lines run from 3 rows above the centre row
        // downwards.
        for (int32_t r = 0; r < kWindowSize; ++r)
            rows[r] = reinterpret_cast<double*>(from.GetLine(firstColumn - 3, row + r - 3, columns + 6));
        // The device path is tried first. If it returns false, the processor path writes the whole
        // row.
        if (!PredictRowOnDevice(step, doubleX, doubleY, rows, firstColumn, columns, top, bottom))
            PredictRow(step, doubleX, doubleY, rows, firstColumn, columns, top, bottom);
    }
}

namespace {

// Stores the four quarter values of column i as the step's axes ask.
inline void StoreBlock(bool doubleX, bool doubleY, int32_t i, const double* q, double* top, double* bottom)
{
    // q holds the top-left, top-right, bottom-left and bottom-right quarters. An axis that is not
    // doubled averages the quarters across it. For example, with q = {0.2, 0.4, 0.6, 0.8} and only
    // X doubled, top gets 0.4 and 0.6.
    if (doubleX && doubleY) {
        top[2 * i] = q[0];
        top[2 * i + 1] = q[1];
        bottom[2 * i] = q[2];
        bottom[2 * i + 1] = q[3];
    } else if (doubleX) {
        top[2 * i] = (q[0] + q[2]) / 2;
        top[2 * i + 1] = (q[1] + q[3]) / 2;
    } else {
        top[i] = (q[0] + q[1]) / 2;
        bottom[i] = (q[2] + q[3]) / 2;
    }
}

// Where each value of a window variant comes from, for variant v (0 ... 3)
// and transposed t at [v * 2 + t]: WindowVariant applied to the positions.
const uint8_t* VariantOrder(int variant, bool transposed)
{
    // The table is built once, on first use, by running WindowVariant over the position indices
    // themselves. Each entry therefore names the source index that lands at each position, and a
    // column's variant can be gathered without calling WindowVariant again.
    static const auto kOrders = [] {
        std::array<std::array<uint8_t, kWindowValues>, 8> orders{};
        double positions[kWindowValues];
        double moved[kWindowValues];
        for (int e = 0; e < kWindowValues; ++e)
            positions[e] = e;
        for (int v = 0; v < 8; ++v) {
            WindowVariant(positions, v >> 1, (v & 1) != 0, moved);
            for (int e = 0; e < kWindowValues; ++e)
                orders[static_cast<size_t>(v)][static_cast<size_t>(e)] = static_cast<uint8_t>(moved[e]);
        }
        return orders;
    }();
    return kOrders[static_cast<size_t>(variant * 2 + (transposed ? 1 : 0))].data();
}

// The window of column i (rows point at column i - 3 of their line).
inline void GatherWindow(double* const* rows, int32_t i, double* window)
{
    // Because rows[r] points at column i - 3 of the line, rows[r] + i is the window's left edge.
    // Each row is copied into the window in row-major order.
    for (int32_t r = 0; r < kWindowSize; ++r)
        std::memcpy(window + r * kWindowSize, rows[r] + i, sizeof(double) * kWindowSize);
}

}  // namespace

// Processor path. Windows narrower than kFlatRange take their centre value directly. Every other
// column queues perColumn variant vectors, and a full batch of kColumnsPerBatch columns is
// evaluated at once. Step 0 uses all four mirrors, each plain and transposed (8 vectors); later
// steps use the four mirrors only.
void NeuralEnlarge::PredictRow(int32_t step, bool doubleX, bool doubleY, double* const* rows, int32_t,
                               int32_t columns, double* top, double* bottom)
{
    constexpr size_t L = NeuralNetwork::kLanes;
    const int32_t perColumn = step == 0 ? 8 : 4;
    // The inputs are interleaved by lanes. With kLanes = 8, vector 11's value e sits at 1 *
    // kWindowValues * 8 + e * 8 + 3.
    m_batchInput.resize(static_cast<size_t>(kColumnsPerBatch) * perColumn * kWindowValues);
    m_batchOutput.resize(static_cast<size_t>(kColumnsPerBatch) * perColumn);
    m_batchNorms.resize(static_cast<size_t>(kColumnsPerBatch));
    std::vector<int32_t> pending;
    pending.reserve(kColumnsPerBatch);
    std::vector<double> centres(static_cast<size_t>(kColumnsPerBatch));
    double window[kWindowValues];
    double normalised[kWindowValues];

    // Evaluates every queued vector in one call, turns each column's outputs into its four
    // quarters, stores them and empties the queue.
    auto flush = [&]() {
        if (pending.empty())
            return;
        const size_t vectors = pending.size() * static_cast<size_t>(perColumn);
        m_network->EvaluateMany(m_batchInput.data(), vectors, m_batchOutput.data());
        m_evaluations += static_cast<int64_t>(vectors);
        for (size_t p = 0; p < pending.size(); ++p) {
            const double* o = &m_batchOutput[p * static_cast<size_t>(perColumn)];
            const double nc = centres[p];
            double q[4];
            for (int v = 0; v < 4; ++v) {
                // q[v] comes from mirror variant v, summed over its plain and transposed outputs
                // in step 0. An output of 0.5 per vector leaves the normalised centre unchanged:
                // 0.5 + 0.5 + nc - 1 = nc. MapBlockValue then maps the result back to luminance.
                const double value = step == 0 ? o[2 * v] + o[2 * v + 1] + nc - 1.0 : 2.0 * o[v] + nc - 1.0;
                q[v] = MapBlockValue(m_batchNorms[p], value);
            }
            StoreBlock(doubleX, doubleY, pending[p], q, top, bottom);
        }
        pending.clear();
    };

    for (int32_t i = 0; i < columns; ++i) {
        GatherWindow(rows, i, window);
        const WindowNormalisation n = NormaliseWindow(window, normalised);
        if (n.range < kFlatRange) {
            const double c = window[kWindowValues / 2];
            const double q[4] = {c, c, c, c};
            StoreBlock(doubleX, doubleY, i, q, top, bottom);
            continue;
        }
        // A column's slot is its position in the queue. Its normalisation and normalised centre
        // are kept until flush.
        const size_t slot = pending.size();
        m_batchNorms[slot] = n;
        centres[slot] = normalised[kWindowValues / 2];
        for (int32_t k = 0; k < perColumn; ++k) {
            const uint8_t* order = VariantOrder(step == 0 ? k >> 1 : k, step == 0 && (k & 1) != 0);
            const size_t vector = slot * static_cast<size_t>(perColumn) + static_cast<size_t>(k);
            double* lane = &m_batchInput[(vector / L) * kWindowValues * L + vector % L];
            for (int32_t e = 0; e < kWindowValues; ++e)
                lane[static_cast<size_t>(e) * L] = normalised[order[e]];
        }
        // The queue holds the column index, which StoreBlock needs to place the column's results.
        pending.push_back(i);
        if (static_cast<int32_t>(pending.size()) == kColumnsPerBatch)
            flush();
    }
    // Evaluates the last, partly filled batch.
    flush();
}

// The path of a batch evaluator (another device): all vectors of as many
// columns as fit go out in one evaluation. false: the line is left to the
// processor path.
bool NeuralEnlarge::PredictRowOnDevice(int32_t step, bool doubleX, bool doubleY, double* const* rows, int32_t,
                                       int32_t columns, double* top, double* bottom)
{
    // GetBatchSize of 1, the base class default, means there is no batch evaluator.
    if (m_network->GetBatchSize() < 2 || columns <= 0)
        return false;
    const int32_t perColumn = step == 0 ? 8 : 4;
    // The call asks for room for the whole row, but the network may grant less. For example, 100
    // columns at step 0 ask for 800 vectors. A granted 256 gives a capacity of 32 columns, handled
    // in passes of 32, 32, 32 and 4.
    m_network->SetBatchSize(perColumn * columns);
    const int32_t capacity = m_network->GetBatchSize() / perColumn;
    // The stride is the number of floats from one input vector to the next, so it must hold at
    // least a whole window.
    const int32_t stride = m_network->GetBatchStride();
    float* in = m_network->GetBatchInput();
    if (capacity < 1 || stride < kWindowValues || !in)
        return false;
    double window[kWindowValues];
    double normalised[kWindowValues];
    double variant[kWindowValues];
    m_batchNorms.resize(static_cast<size_t>(capacity));
    std::vector<double> centres(static_cast<size_t>(capacity));
    for (int32_t first = 0; first < columns; first += capacity) {
        const int32_t count = std::min(capacity, columns - first);
        for (int32_t p = 0; p < count; ++p) {
            GatherWindow(rows, first + p, window);
            const WindowNormalisation n = NormaliseWindow(window, normalised);
            m_batchNorms[static_cast<size_t>(p)] = n;
            centres[static_cast<size_t>(p)] = normalised[kWindowValues / 2];
            for (int32_t k = 0; k < perColumn; ++k) {
                float* vec = in + static_cast<size_t>(p * perColumn + k) * static_cast<size_t>(stride);
                // A window with range at most 0.00001 is still sent to the network, with every
                // value set to the normalisation offset.
                if (n.range <= 0.00001) {
                    std::fill(vec, vec + kWindowValues, static_cast<float>(n.offset));
                    continue;
                }
                WindowVariant(normalised, step == 0 ? k >> 1 : k, step == 0 && (k & 1) != 0, variant);
                for (int32_t e = 0; e < kWindowValues; ++e)
                    vec[e] = static_cast<float>(variant[e]);
            }
        }
        // If a pass fails after earlier passes have stored their columns, PredictRow then rewrites
        // the whole row.
        if (!m_network->EvaluateBatch())
            return false;
        const float* out = m_network->GetBatchOutput();
        if (!out)
            return false;
        m_evaluations += static_cast<int64_t>(count) * perColumn;
        for (int32_t p = 0; p < count; ++p) {
            // There is one output float per vector, in the order the vectors were written.
            const float* o = out + static_cast<size_t>(p * perColumn);
            const double nc = centres[static_cast<size_t>(p)];
            double q[4];
            for (int v = 0; v < 4; ++v) {
                const double value = step == 0 ? double(o[2 * v]) + o[2 * v + 1] + nc - 1.0 : 2.0 * o[v] + nc - 1.0;
                q[v] = MapBlockValue(m_batchNorms[static_cast<size_t>(p)], value);
            }
            StoreBlock(doubleX, doubleY, first + p, q, top, bottom);
        }
    }
    return true;
}

}  // namespace gfx
