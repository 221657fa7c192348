/*
 * Resamples an image through a sliding window of source rows, held as 8-bit images with four
 * samples per pixel, using per-phase kernel tables built once in the constructor. The constructor
 * sizes the window to a multiple of eight columns and 80 to 240 rows and picks the phase count P
 * as a power of two. For a region it narrows the window to the columns that region needs. Run
 * computes each destination column's fixed-point source position and first places the window where
 * a run from the top would have it. It then repeatedly moves the window down, computes a batch of
 * rows that fit inside it with ComputeRow on the workers, and writes them in order. Each
 * LoadWindow shifts kept rows up, reads the new ones, recomputes edges, the optional anti-aliased
 * copy and the envelope near them, and rebuilds the detail pyramid whole.
 */
#include "common/lattixengine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/rowworkers.h"
#include "lattixsample.h"

namespace lattix {

namespace {

// Source pixels a region's window holds beyond the columns its samples
// fall on: every stage (edges, envelope, staircases, the pyramid) reads
// less far than that.
constexpr int64_t kWindowReach = 40;

// Scales to the kOne fixed-point unit, rounding to nearest.
int32_t Fixed(double v)
{
    return static_cast<int32_t>(std::lround(v * kOne));
}

// Cubic B-spline at distance t >= 0 from the sample: 2/3 at 0, 1/6 at 1, and 0 from 2 on.
double BSpline(double t)
{
    if (t < 1.0)
        return 0.5 * t * t * t - t * t + 0.6666666666666666;
    if (t < 2.0) {
        const double u = 2.0 - t;
        return u * u * u / 6.0;
    }
    return 0.0;
}

// Cubic Lagrange kernel, evaluated in float: 1 at 0, 0 at 1 and 2, and -0.0625 at 1.5.
float Lagrange(float t)
{
    if (t < 1.0f)
        return 0.5f * t * t * t - t * t - 0.5f * t + 1.0f;
    if (t < 2.0f) {
        const float u = 2.0f - t;
        return (u * u * u - u) / 6.0f;
    }
    return 0.0f;
}

// Normalised sinc for u >= 0, returning 1 near zero to avoid dividing by zero.
double Sinc(double u)
{
    if (u < 0.0001)
        return 1.0;
    const double pu = M_PI * u;
    return std::sin(pu) / pu;
}

// Rows first ... last in one contiguous band per worker: job(a, b) for each.
template <class Job>
void ForBands(RowWorkers& workers, int first, int last, const Job& job)
{
    // Bands of ceil(count / n) rows: rows 2 ... 77 over 3 workers give 2-27, 28-53 and 54-77. A
    // worker whose band would start past last does nothing.
    const int count = last - first + 1;
    if (count <= 0)
        return;
    const int n = workers.GetCount();
    const int band = (count + n - 1) / n;
    workers.Run([&](int worker) {
        const int a = first + worker * band;
        const int b = std::min(last, a + band - 1);
        if (a <= b)
            job(a, b);
    });
}

} // namespace

LattixEngine::LattixEngine(LattixParams* params)
    : m_params(params), m_channels(std::clamp(params->channels, 1, 4))
{
    const double sw = params->sw, sh = params->sh;
    const int dw = params->dw, dh = params->dh;
    // A region with no width or height means the whole destination; otherwise the region is
    // clamped inside it.
    const bool whole = params->rw <= 0 || params->rh <= 0;
    m_rx = whole ? 0 : std::clamp(params->rx, 0, std::max(0, dw - 1));
    m_ry = whole ? 0 : std::clamp(params->ry, 0, std::max(0, dh - 1));
    m_rw = whole ? dw : std::min(params->rw, dw - m_rx);
    m_rh = whole ? dh : std::min(params->rh, dh - m_ry);

    // The window of a run over the whole rectangle; its height (and so the
    // rows where it moves) comes from its width.
    const int wholeW = (static_cast<int>(sw) + 64 + 7) & ~7;
    m_W = wholeW;
    int R = static_cast<int>(std::floor(sh)) + 64;
    // The row count is capped at 0x40000 / (4 W), then held to 76 ... 240 (which can go above the
    // cap) and rounded up to a multiple of eight. With W 1064 the cap is 61, which is raised to 76
    // and rounded to 80.
    R = static_cast<int>(std::min<unsigned>(static_cast<unsigned>(R), 0x40000u / (4u * static_cast<unsigned>(m_W))));
    R = std::clamp(R, 76, 240);
    m_R = (R + 7) & ~7;


    // m_P0 is at least 64 and grows only for enlargements, so m_s is at least 7 and P lies between
    // 128 and 1 << 14. Positions below are in 1/P source-pixel units. Example: a 4x horizontal
    // enlargement gives P0 256, s 9 and P 512.
    m_P0 = dw > sw ? static_cast<int>(dw * 64.0 / sw) : 64;
    if (static_cast<int>(dh * 16.0 / sh) > m_P0)
        m_P0 = static_cast<int>(dh * 64.0 / sh);
    m_P0 = std::max(1, m_P0);
    m_s = static_cast<int>(std::floor(std::log2(static_cast<double>(m_P0)))) + 1;
    if (m_s > 14)
        m_s = 14;
    m_P = 1 << m_s;

    // The whole window starts 32 pixels left of the source rectangle.
    m_x0 = static_cast<int64_t>(std::floor(params->sx)) - 32;
    if (!whole) {
        // A narrower window over the region's columns, its start moved by
        // whole steps of eight so that the pyramid's pixels stay where the
        // whole window has them.
        const int q = m_s - 4;
        // Same mapping as PrepareColumns: stepX carries q = m_s - 4 extra fraction bits, and >>
        // m_s turns a position into its source column.
        const int64_t X0 = std::llround((static_cast<double>(params->sx) + (sw / dw - 1.0) / 2.0) * m_P);
        const int64_t stepX = (std::llround(sw * m_P) << q) / dw;
        const int64_t first = (X0 + ((int64_t(m_rx) * stepX) >> q)) >> m_s;
        const int64_t last = (X0 + ((int64_t(m_rx + m_rw - 1) * stepX) >> q)) >> m_s;
        const int64_t steps = std::max<int64_t>(0, (first - kWindowReach - m_x0) / 8);
        m_x0 += 8 * steps;
        // Width out to the region's last column plus the reach, rounded up past that to a multiple
        // of eight, and never beyond the whole window's right edge.
        const int64_t wanted = (last + kWindowReach - m_x0 + 8) & ~int64_t(7);
        m_W = static_cast<int>(std::clamp<int64_t>(wanted, 8, wholeW - 8 * steps));
    }
    m_src.Allocate(m_W, m_R);
    m_min.Allocate(m_W, m_R);
    m_max.Allocate(m_W, m_R);
    m_edge.Allocate(m_W, m_R);
    if (params->antiAlias)
        m_aa.Allocate(m_W, m_R);
    // Later stages read m_interp, which is the anti-aliased copy when there is one.
    m_interp = params->antiAlias ? &m_aa : &m_src;
    if (params->detail != 0) {
        m_pyr[0].Allocate(m_W / 2, m_R / 2);
        m_pyr[1].Allocate(m_W / 4, m_R / 4);
        m_pyr[2].Allocate(m_W / 8, m_R / 8);
    }

    const int P = m_P;
    // One row of taps per phase k / P. B-spline and Lagrange taps sit at offsets -1 ... 2 from the
    // integer pixel, and Lanczos taps at -2 ... 3.
    m_bspline.resize(static_cast<size_t>(P) * 4);
    m_lagrange4.resize(static_cast<size_t>(P) * 4);
    m_lanczos.resize(static_cast<size_t>(P) * 6);
    for (int k = 0; k < P; ++k) {
        const double phi = static_cast<double>(k) / P;
        for (int j = 0; j < 4; ++j) {
            m_bspline[static_cast<size_t>(k) * 4 + j] = Fixed(BSpline(std::fabs(j - 1 - phi)));
            const float t = std::fabs(static_cast<float>(j - 1) - static_cast<float>(phi));
            m_lagrange4[static_cast<size_t>(k) * 4 + j] =
                static_cast<int32_t>(std::lround(static_cast<double>(Lagrange(t)) * kOne));
        }
        int64_t sum = 0;
        int32_t* lz = &m_lanczos[static_cast<size_t>(k) * 6];
        for (int j = 0; j < 6; ++j) {
            const double t = std::fabs(j - 2 - phi);
            lz[j] = t < 3.0 ? Fixed(Sinc(t) * Sinc(t / 3.0)) : 0;
            sum += lz[j];
        }
        // Rescales the six Lanczos taps to sum to about 1 << 14: (1 << 30) / sum, then shifted
        // down 16. A zero sum leaves them all 0.
        const int64_t scale = sum != 0 ? (int64_t(1) << 30) / sum : 0;
        for (int j = 0; j < 6; ++j)
            lz[j] = static_cast<int32_t>((lz[j] * scale) >> 16);
    }
    // P + 1 entries rising from 0 at k = 0, through 0.5 at P / 2, to 1 at k = P, in fixed point.
    m_raisedSine.resize(static_cast<size_t>(P) + 1);
    for (int k = 0; k <= P; ++k)
        m_raisedSine[static_cast<size_t>(k)] =
            Fixed((std::sin((k - P / 2) * M_PI / P) + 1.0) / 2.0);
    // Each 5x5 weight is kOne less distance times sensitivity, floored at 0. Example: sensitivity
    // 0.5 gives the centre kOne, direct neighbours half of that, diagonals about 0.29 of it, and
    // pixels two or more away 0, which ComputeEnvelope skips.
    const int64_t S = std::lround(static_cast<double>(params->sensitivity) * kOne);
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j)
            m_envelopeWeights[(i + 2) * 5 + (j + 2)] = static_cast<int32_t>(std::max<int64_t>(
                0, kOne - static_cast<int64_t>(std::sqrt(static_cast<double>(i * i + j * j)) *
                                               static_cast<double>(S))));
    m_A = std::lround(static_cast<double>(params->strengthA) * kOne);
    m_B = std::lround(static_cast<double>(params->strengthB) * kOne);

    // Source rows are read relative to m_y0, 32 rows above the rectangle, and the requested source
    // window is floor(64 + sh) rows tall.
    m_y0 = static_cast<int64_t>(std::floor(params->sy)) - 32;
    params->SetSourceWindow(static_cast<int>(m_x0), static_cast<int>(m_y0), m_W,
                            static_cast<int>(std::floor(64.0 + sh)));
    // Puts the window's top at -R - 64, so MoveWindow loads for any sample row from -96 on, and
    // WindowRowAt starts its replay from the same place.
    m_firstRow = -m_R - 64;

    // Horizontal reductions take the Lagrange path and everything else the envelope path;
    // LoadWindow fills m_min and m_max only for the envelope.
    m_lagrange = sw > dw;
    m_envelope = !m_lagrange;
    if (params->detail != 0)
        m_gradients = BuildGradientTable(params->seed);
    if (params->antiAlias)
        m_bank = BuildTemplateBank();
    SetVectorSampling(true);
}

// Per channel, edge strength is the larger of two measures. One is a gradient: A times the
// straight differences plus 0.7 A times the diagonal ones. The other is an absolute Laplacian
// weighted by B and 0.7 B. Each row reads rows y-1 ... y+1 and skips columns 0 and W-1. The cap
// 0x3FC000 equals 255 << 14, so the shift always yields a byte.
void LattixEngine::ComputeEdges(int first, int last)
{
    const int64_t A = m_A, B = m_B;
    const int64_t A7 = static_cast<int64_t>(0.7 * static_cast<double>(A));
    const int32_t B7 = static_cast<int32_t>(0.7 * static_cast<double>(B));
    for (int y = first; y <= last; ++y) {
        const uint8_t* up = m_src.Row(y - 1);
        const uint8_t* mid = m_src.Row(y);
        const uint8_t* down = m_src.Row(y + 1);
        uint8_t* out = m_edge.Row(y);
        for (int x = 1; x < m_W - 1; ++x) {
            for (int c = 0; c < m_channels; ++c) {
                const int l = (x - 1) * 4 + c, m = x * 4 + c, r = (x + 1) * 4 + c;
                const int N = up[m], S = down[m], W = mid[l], E = mid[r], C = mid[m];
                const int NW = up[l], NE = up[r], SW = down[l], SE = down[r];
                const int64_t d1 = A * (std::abs(N - S) + std::abs(W - E)) +
                                   A7 * (std::abs(NW - SE) + std::abs(NE - SW));
                const int32_t d2 = std::abs(static_cast<int32_t>(B) * (N + S + W + E - 4 * C) +
                                            B7 * (NW + NE + SW + SE - 4 * C));
                out[m] = static_cast<uint8_t>(std::min<int64_t>(std::max<int64_t>(d1, d2), 0x3FC000) >> 14);
            }
        }
    }
}

// Searches template levels from 5 down. A template that fits inside the window has its pixels
// quantised to 0, 128 or 255, with thresholds halfway between the mean and the minimum or maximum.
// It matches only if the weighted quantised sum is exactly 1275 + 510 level, and the match with
// the largest weighted raw response wins. The first level with any match decides the outcome. A
// response above target / 16 (239 at level 5, where the target is 3825) returns the 3x3 smoothing
// divided by 512; otherwise the pixel comes back unchanged.
int LattixEngine::AntiAliasPixel(int x, int y, int c, bool& found) const
{
    found = false;
    for (int level = 5; level >= 0; --level) {
        const int target = 1275 + 510 * level;
        const StairTemplate* best = nullptr;
        int64_t bestResponse = -1;
        for (const StairTemplate& t : m_bank.levels[level]) {
            const int left = x - t.originX, top = y - t.originY;
            if (left < 0 || top < 0 || left + t.width > m_W || top + t.height > m_R)
                continue;
            int lo = 255, hi = 0, sum = 0;
            for (int ty = 0; ty < t.height; ++ty) {
                const uint8_t* row = m_src.Row(top + ty);
                for (int tx = 0; tx < t.width; ++tx) {
                    const int v = row[(left + tx) * 4 + c];
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                    sum += v;
                }
            }
            const int mean = sum / (t.width * t.height);
            const int low = (lo + mean) / 2, high = (hi + mean) / 2;
            int64_t mapped = 0, response = 0;
            for (int ty = 0; ty < t.height; ++ty) {
                const uint8_t* row = m_src.Row(top + ty);
                for (int tx = 0; tx < t.width; ++tx) {
                    const int v = row[(left + tx) * 4 + c];
                    const int w = t.cells[static_cast<size_t>(ty) * t.width + tx];
                    mapped += w * (v < low ? 0 : v > high ? 255 : 128);
                    response += w * v;
                }
            }
            if (std::llabs(mapped) != target)
                continue;
            response = std::llabs(response);
            if (response > bestResponse) {
                bestResponse = response;
                best = &t;
            }
        }
        if (!best)
            continue;
        if (bestResponse > (target >> 4)) {
            int64_t smooth = 0;
            for (int ky = 0; ky < 3; ++ky)
                for (int kx = 0; kx < 3; ++kx)
                    smooth += best->kernel[ky * 3 + kx] * m_src.Row(y - 1 + ky)[(x - 1 + kx) * 4 + c];
            found = true;
            return Clamp255(smooth / 512);
        }
        break;
    }
    return m_src.Row(y)[x * 4 + c];
}

// Only channels in use, with edge strength above 16 and away from the side columns, are
// anti-aliased; the rest copy the source. A staircase that is found raises the edge value to 255.
// Each call writes only row y of m_aa and m_edge and reads m_src, so rows can be split across
// workers.
void LattixEngine::ComputeAntiAlias(int y)
{
    const uint8_t* src = m_src.Row(y);
    uint8_t* out = m_aa.Row(y);
    uint8_t* edge = m_edge.Row(y);
    for (int x = 0; x < m_W; ++x) {
        for (int c = 0; c < 4; ++c) {
            const int i = x * 4 + c;
            if (c >= m_channels || edge[i] <= 16 || x < 1 || x >= m_W - 1) {
                out[i] = src[i];
                continue;
            }
            bool found = false;
            out[i] = static_cast<uint8_t>(AntiAliasPixel(x, y, c, found));
            if (found)
                edge[i] = 255;
        }
    }
}

// Each neighbour in the 5x5 is pulled towards the centre by its weight, as centre + w (neighbour -
// centre) in fixed point. The lowest and highest results, the centre included, become m_min and
// m_max after a shift of 14. Reads rows y-2 ... y+2 and skips two columns at each side.
void LattixEngine::ComputeEnvelope(int first, int last)
{
    const Image& img = *m_interp;
    for (int y = first; y <= last; ++y) {
        uint8_t* mn = m_min.Row(y);
        uint8_t* mx = m_max.Row(y);
        for (int x = 2; x < m_W - 2; ++x) {
            for (int c = 0; c < m_channels; ++c) {
                const int64_t centre = img.Row(y)[x * 4 + c];
                int64_t lo = centre * kOne, hi = lo;
                for (int i = -2; i <= 2; ++i) {
                    const uint8_t* row = img.Row(y + i);
                    for (int j = -2; j <= 2; ++j) {
                        const int32_t w = m_envelopeWeights[(i + 2) * 5 + (j + 2)];
                        if (w == 0)
                            continue;
                        const int64_t v = centre * kOne + w * (row[(x + j) * 4 + c] - centre);
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                    }
                }
                mn[x * 4 + c] = static_cast<uint8_t>(lo >> 14);
                mx[x * 4 + c] = static_cast<uint8_t>(hi >> 14);
            }
        }
    }
}

// Three levels, each half the size of the one before, built in two passes on the calling thread
// over the whole window. The first pass stores 2x2 box averages, starting from m_interp.
void LattixEngine::ComputePyramid()
{
    const Image* finer = m_interp;
    for (Image& level : m_pyr) {
        for (int y = 0; y < level.h; ++y) {
            const uint8_t* a = finer->Row(2 * y);
            const uint8_t* b = finer->Row(2 * y + 1);
            uint8_t* out = level.Row(y);
            for (int x = 0; x < level.w; ++x)
                for (int c = 0; c < 4; ++c) {
                    const int l = 2 * x * 4 + c, r = (2 * x + 1) * 4 + c;
                    out[x * 4 + c] = static_cast<uint8_t>((a[l] + a[r] + b[l] + b[r]) >> 2);
                }
        }
        finer = &level;
    }
    // Texture amounts, coarsest first, so each level still reads the
    // averages of the finer one.
    for (int k = 2; k >= 0; --k) {
        Image& level = m_pyr[k];
        const Image& fine = k == 0 ? *m_interp : m_pyr[k - 1];
        for (int y = 0; y < level.h; ++y) {
            const uint8_t* a = fine.Row(2 * y);
            const uint8_t* b = fine.Row(2 * y + 1);
            uint8_t* out = level.Row(y);
            for (int x = 0; x < level.w; ++x)
                for (int c = 0; c < 4; ++c) {
                    const int avg = out[x * 4 + c];
                    const int l = 2 * x * 4 + c, r = (2 * x + 1) * 4 + c;
                    int t = std::abs(a[l] - avg) + std::abs(a[r] - avg) + std::abs(b[l] - avg) +
                            std::abs(b[r] - avg);
                    // The texture value is the four finer pixels' distances from their average,
                    // quadrupled below 64 and zeroed otherwise, so it fits a byte. Example: 10,
                    // 20, 30 and 40 average 25, their distances sum to 40, and 160 is stored.
                    t = t < 64 ? 4 * t : 0;
                    out[x * 4 + c] = static_cast<uint8_t>(t);
                }
        }
    }
}

// The window holds rows m_firstRow ... m_firstRow + R - 1. It moves only when sample row h comes
// within 32 rows of the bottom, and then puts h 32 rows below the top. With R 80 and top 100, h
// 147 stays, while h 148 moves the top to 116.
bool LattixEngine::MoveWindow(int64_t h, RowWorkers& workers)
{
    if (h + 32 < m_firstRow + m_R)
        return true;
    return LoadWindow(h - 32, workers);
}

// Source row under destination row i, using the same fixed-point mapping as the columns. Example
// with P 128 (q 3), sy 0, sh 100 and dh 200: Y0 is -32 and stepY is 512, so row 0 maps to -1, row
// 1 to 0 and row 3 to 1.
int64_t LattixEngine::SourceRowOf(int i) const
{
    const LattixParams& p = *m_params;
    const int q = m_s - 4;
    const int64_t Y0 = std::llround((static_cast<double>(p.sy) +
                                     (static_cast<double>(p.sh) / p.dh - 1.0) / 2.0) * m_P);
    const int64_t stepY = (std::llround(static_cast<double>(p.sh) * m_P) << q) / p.dh;
    return (Y0 + ((i * stepY) >> q)) >> m_s;
}

// Replays MoveWindow's rule for destination rows 0 ... i from the constructor's starting top, at a
// cost of one SourceRowOf per row.
int64_t LattixEngine::WindowRowAt(int i) const
{
    int64_t first = -m_R - 64;
    for (int k = 0; k <= i; ++k) {
        const int64_t h = SourceRowOf(k);
        if (h + 32 >= first + m_R)
            first = h - 32;
    }
    return first;
}

// Loads the window with its top at source row a. A move down by less than R shifts every per-row
// image up and reads only the last d rows; any other move, including an upward one, reads all R.
// Returns false when a read fails or an abort is seen during anti-aliasing.
bool LattixEngine::LoadWindow(int64_t a, RowWorkers& workers)
{
    const int64_t d = a - m_firstRow;
    if (d > 0 && d < m_R) {
        const int shift = static_cast<int>(d);
        m_src.MoveUp(shift);
        m_min.MoveUp(shift);
        m_max.MoveUp(shift);
        m_edge.MoveUp(shift);
        if (!m_aa.px.empty())
            m_aa.MoveUp(shift);
    }
    m_firstRow = a;
    // f is the first window row that receives new source data.
    const int f = d > 0 && d < m_R ? m_R - static_cast<int>(d) : 0;
    m_rowBuffer.resize(static_cast<size_t>(m_W));
    for (int j = f; j < m_R; ++j) {
        // Each read fetches one W-pixel row at four bytes per pixel, with the row number taken
        // relative to m_y0.
        if (!m_params->ReadSourceRow(static_cast<int>(a + j - m_y0), m_rowBuffer.data()))
            return false;
        std::copy_n(reinterpret_cast<const uint8_t*>(m_rowBuffer.data()), static_cast<size_t>(m_W) * 4,
                    m_src.Row(j));
    }
    // Each stage reads only rows the stage before has finished; within a
    // stage rows are independent, so bands of them go to the workers.
    const int e0 = std::max(2, f - 2);
    ForBands(workers, e0, m_R - 3, [&](int a, int b) { ComputeEdges(a, b); });
    if (!m_aa.px.empty()) {
        // Only the calling thread (the first band's) asks whether to stop.
        ForBands(workers, e0, m_R - 3, [&](int a, int b) {
            for (int y = a; y <= b && !m_stop; ++y) {
                if (a == e0 && m_params->IsAborted())
                    m_stop = true;
                else
                    ComputeAntiAlias(y);
            }
        });
        if (m_stop)
            return false;
    }
    // The envelope starts two rows higher still, because it reads two rows on each side, and those
    // rows may have just changed.
    if (m_envelope)
        ForBands(workers, std::max(2, e0 - 2), m_R - 5, [&](int a, int b) { ComputeEnvelope(a, b); });
    // The pyramid is not shifted with the other images, so it is rebuilt over the whole window.
    if (m_params->detail != 0)
        ComputePyramid();
    return true;
}

namespace {

// Groups positions by phase, x mod P, where P is a power of two. phase lists each distinct phase
// once in first-seen order, and slot[j] is the index of position j's phase in it. Example with P
// 128: 130, 258 and 387 give phases 2 and 3 and slots 0, 0, 1.
void CollectPhases(const std::vector<int64_t>& x, int P, std::vector<int32_t>& phase, std::vector<int32_t>& slot)
{
    std::vector<int32_t> slotOfPhase(static_cast<size_t>(P), -1);
    phase.clear();
    slot.resize(x.size());
    for (size_t j = 0; j < x.size(); ++j) {
        const int32_t ph = static_cast<int32_t>(x[j] & (P - 1));
        int32_t& s = slotOfPhase[static_cast<size_t>(ph)];
        if (s < 0) {
            s = static_cast<int32_t>(phase.size());
            phase.push_back(ph);
        }
        slot[j] = s;
    }
}

} // namespace

// Computes each region column's source position in 1/P pixel units. When detail is on, it also
// computes the matching positions on each pyramid level.
void LattixEngine::PrepareColumns()
{
    const LattixParams& p = *m_params;
    const int q = m_s - 4;
    const int64_t X0 = std::llround((static_cast<double>(p.sx) +
                                     (static_cast<double>(p.sw) / p.dw - 1.0) / 2.0) * m_P);
    const int64_t FW = std::llround(static_cast<double>(p.sw) * m_P);
    const int64_t stepX = (FW << q) / p.dw;
    m_columnX.resize(static_cast<size_t>(m_rw));
    for (int j = 0; j < m_rw; ++j)
        m_columnX[static_cast<size_t>(j)] = X0 + ((int64_t(m_rx + j) * stepX) >> q);
    CollectPhases(m_columnX, m_P, m_mainSlots.phase, m_mainSlots.slot);
    if (p.detail == 0)
        return;
    for (int k = 0; k < 3; ++k) {
        std::vector<int64_t>& levelX = m_levelX[k];
        levelX.resize(m_columnX.size());
        for (size_t j = 0; j < m_columnX.size(); ++j)
            levelX[j] = (m_columnX[j] - m_x0 * m_P) * m_pyr[k].w / m_W;
        CollectPhases(levelX, m_P, m_levelSlots[k].phase, m_levelSlots[k].slot);
    }
}

// Does nothing for an empty destination or region. On entry rowsDone tells how many region rows an
// earlier call wrote; on return it counts every row WriteDestRow has accepted so far.
void LattixEngine::Run(int threads)
{
    LattixParams& p = *m_params;
    if (p.dw <= 0 || p.dh <= 0)
        return;
    if (m_rw <= 0 || m_rh <= 0)
        return;
    PrepareColumns();
    auto sourceRow = [&](int i) { return SourceRowOf(i); };

    if (p.progress) {
        // Progress counts pixels, m_rw per row.
        p.progress->done = static_cast<int64_t>(m_rw) * p.rowsDone;
        p.progress->total = static_cast<int64_t>(m_rw) * m_rh;
    }
    RowWorkers workers(RowWorkers::Resolve(threads));
    // Up to eight rows per worker are computed per batch. block holds them as one uint32 per
    // pixel, and weights gives each worker its own scratch.
    const int blockLimit = 8 * workers.GetCount();
    std::vector<uint32_t> block(static_cast<size_t>(blockLimit) * m_rw);
    std::vector<RowWeights> weights(static_cast<size_t>(workers.GetCount()));
    const int endRow = m_ry + m_rh;
    int i = m_ry + std::max(0, p.rowsDone);
    // A run that starts below the top places its window where a run from
    // the top would have it by then.
    if (i < endRow && !LoadWindow(WindowRowAt(i), workers)) {
        // A failed first load leaves rowsDone where it was.
        p.rowsDone = i - m_ry;
        return;
    }
    while (i < endRow) {
        if (p.IsAborted() || !MoveWindow(sourceRow(i), workers))
            break;
        // Rows that need no further window move are computed together.
        int end = i + 1;
        // Same test as MoveWindow's stay condition, so no row in the batch would move the window.
        while (end < endRow && end - i < blockLimit && sourceRow(end) + 32 < m_firstRow + m_R)
            ++end;
        const int count = end - i;
        const int first = i;
        workers.Run([&](int worker) {
            // Rows are dealt round-robin to the workers, and each worker writes only its own rows
            // of block.
            for (int r = worker; r < count; r += workers.GetCount())
                ComputeRow(first + r, block.data() + static_cast<size_t>(r) * m_rw,
                           weights[static_cast<size_t>(worker)]);
        });
        bool stop = false;
        for (int r = 0; r < count; ++r) {
            // Abort is checked between written rows, not before the first, which the loop head has
            // just checked. Rows that were computed but not written are dropped.
            if (r > 0 && p.IsAborted()) {
                stop = true;
                break;
            }
            if (p.progress)
                p.progress->done += m_rw;
            if (!p.WriteDestRow(i, block.data() + static_cast<size_t>(r) * m_rw)) {
                stop = true;
                break;
            }
            ++i;
        }
        if (stop)
            break;
    }
    p.rowsDone = i - m_ry;
}

} // namespace lattix
