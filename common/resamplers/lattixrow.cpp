// One destination row of the Lattix engine: the row's 2-D weights per phase
// slot, then every pixel from the window's images, all four channels in one
// pass of each sampler.

#include <cmath>

#include "common/lattixengine.h"
#include "lattixsample.h"

namespace lattix {

namespace {

// The taps rows of an image that a sample starting at row reads; samples
// never read outside the image.
template <int Taps>
void SampleRows(const uint8_t* base, int w, int h, int row, const uint8_t** rows)
{
    // Clamping the first row into 0 to h - Taps keeps all Taps rows inside the image. Near an edge
    // the window shifts inward instead of repeating edge rows, and h must be at least Taps.
    row = std::clamp(row, 0, h - Taps);
    for (int i = 0; i < Taps; ++i)
        rows[i] = base + static_cast<size_t>(row + i) * w * 4;
}

} // namespace

// x and y carry 14 fraction bits. The integer parts pick a lattice cell, hashed with two
// multipliers, and the fractions weight the dot products of the four corner gradients with the
// offsets from each corner. The far-corner weights use the raised-sine values Fx and Fy in place
// of the plain fractions. For example, x = 3 x 16384 + 8192 gives cell column 3 and fx = 8192.
int LattixEngine::GradientNoise(int64_t x, int64_t y) const
{
    const uint32_t cell = static_cast<uint32_t>(x >> 14) * 14629u + static_cast<uint32_t>(y >> 14) * 14633u;
    auto corner = [&](uint32_t offset) {
        // The hash wraps as an unsigned value, so read as signed it can be negative; a negative
        // remainder is moved into the range 0 to kGradientCount - 1.
        int32_t idx = static_cast<int32_t>(cell + offset) % kGradientCount;
        if (idx < 0)
            idx += kGradientCount;
        return &m_gradients[static_cast<size_t>(idx) * 2];
    };
    const int64_t fx = x & 0x3FFF, fy = y & 0x3FFF;
    const int64_t Fx = m_raisedSine[static_cast<size_t>(fx >> (14 - m_s))];
    const int64_t Fy = m_raisedSine[static_cast<size_t>(fy >> (14 - m_s))];
    auto dot = [](const int32_t* g, int64_t ax, int64_t ay) {
        return ((g[0] * ax) >> 14) + ((g[1] * ay) >> 14);
    };
    const int64_t n00 = dot(corner(0), fx, fy);
    // Adding 14629 steps one cell right and 14633 steps one cell down, matching the multipliers
    // for x and y, so neighbouring cells share corner gradients.
    const int64_t n10 = dot(corner(14629), fx - kOne, fy);
    const int64_t n01 = dot(corner(14633), fx, fy - kOne);
    const int64_t n11 = dot(corner(29262), fx - kOne, fy - kOne);
    const int64_t w00 = ((kOne - fx) * (kOne - fy)) >> 14;
    const int64_t w10 = (Fx * (kOne - fy)) >> 14;
    const int64_t w01 = ((kOne - fx) * Fy) >> 14;
    const int64_t w11 = (Fx * Fy) >> 14;
    return static_cast<int>(((n00 * w00) >> 14) + ((n10 * w10) >> 14) + ((n01 * w01) >> 14) +
                            ((n11 * w11) >> 14));
}

// Each slot gets taps x taps x 4 weights: the vertical phase, taken from the low bits of Y,
// crossed with the slot's horizontal phase. Masking with m_P - 1 needs m_P to be a power of two.
// With 4 taps that is 64 entries per slot, and with 6 taps it is 144.
void LattixEngine::RowWeightsFor(const PhaseSlots& slots, const int32_t* table, int taps, int64_t Y,
                                  std::vector<int16_t>& w2d) const
{
    const int32_t* wy = table + static_cast<size_t>(Y & (m_P - 1)) * taps;
    const size_t area = static_cast<size_t>(taps) * taps * 4;
    w2d.resize(slots.phase.size() * area);
    for (size_t s = 0; s < slots.phase.size(); ++s)
        SpreadWeights(wy, table + static_cast<size_t>(slots.phase[s]) * taps, taps, &w2d[s * area]);
}

template <class Sampler>
void LattixEngine::ComputeRowWith(int i, uint32_t* out, RowWeights& weights) const
{
    const LattixParams& p = *m_params;
    const int q = m_s - 4;
    // Y0 is the source position of the centre of destination row 0, in 1/m_P units. Adding (sh/dh
    // - 1)/2 aligns the pixel centres.
    const int64_t Y0 = std::llround((static_cast<double>(p.sy) +
                                     (static_cast<double>(p.sh) / p.dh - 1.0) / 2.0) * m_P);
    const int64_t FH = std::llround(static_cast<double>(p.sh) * m_P);
    // The step FH / dh keeps q extra fraction bits before it is multiplied by i, so rounding error
    // does not grow with i. With q = 2, FH = 6400 and dh = 200, the step is 128, and row 3 adds
    // 384 >> 2 = 96.
    const int64_t Y = Y0 + ((i * ((FH << q) / p.dh)) >> q);
    const int rowBase = static_cast<int>((Y >> m_s) - m_firstRow);
    // These are whole destination pixels per source pixel, truncated, and they are used only to
    // scale the noise coordinates.
    const int mulX = static_cast<int>(static_cast<double>(p.dw) / p.sw);
    const int mulY = static_cast<int>(static_cast<double>(p.dh) / p.sh);

    const uint8_t *interp4[4], *interp6[6], *mx[4], *mn[4], *edge[4];
    SampleRows<4>(m_interp->px.data(), m_W, m_R, rowBase - 1, interp4);
    RowWeightsFor(m_mainSlots, m_lagrange ? m_lagrange4.data() : m_bspline.data(), 4, Y, weights.main);
    // Without Lagrange, the main weights are B-spline weights, which the max, min and edge images
    // share. The 6-tap Lanczos pass starts two rows above.
    if (!m_lagrange) {
        RowWeightsFor(m_mainSlots, m_lanczos.data(), 6, Y, weights.lanczos);
        SampleRows<6>(m_interp->px.data(), m_W, m_R, rowBase - 2, interp6);
        SampleRows<4>(m_max.px.data(), m_W, m_R, rowBase - 1, mx);
        SampleRows<4>(m_min.px.data(), m_W, m_R, rowBase - 1, mn);
        SampleRows<4>(m_edge.px.data(), m_W, m_R, rowBase - 1, edge);
    }
    const uint8_t* levelRows[3][4];
    if (p.detail != 0) {
        const int64_t Yw = Y - m_firstRow * m_P;
        for (int k = 0; k < 3; ++k) {
            const Image& level = m_pyr[k];
            // The window-relative position is rescaled to the level's height.
            const int64_t Yk = Yw * level.h / m_R;
            RowWeightsFor(m_levelSlots[k], m_bspline.data(), 4, Yk, weights.level[k]);
            SampleRows<4>(level.px.data(), level.w, level.h, static_cast<int>((Yk >> m_s) - 1), levelRows[k]);
        }
    }

    for (int j = 0; j < m_rw; ++j) {
        const int64_t X = m_columnX[static_cast<size_t>(j)];
        const int colBase = static_cast<int>((X >> m_s) - m_x0);
        const int slot = m_mainSlots.slot[static_cast<size_t>(j)];
        const int16_t* wb = &weights.main[static_cast<size_t>(slot) * 64];
        const int col4 = std::clamp(colBase - 1, 0, m_W - 4);
        int v[4] = {0, 0, 0, 0};
        if (m_lagrange) {
            Sampler::template Sample<4>(interp4, col4, wb, v);
            for (int c = m_channels; c < 4; ++c)
                v[c] = 0;
        } else {
            int M[4], m[4], e[4], L[4], Bs[4];
            Sampler::template Sample<4>(mx, col4, wb, M);
            Sampler::template Sample<4>(mn, col4, wb, m);
            Sampler::template Sample<4>(edge, col4, wb, e);
            Sampler::template Sample<6>(interp6, std::clamp(colBase - 2, 0, m_W - 6),
                                        &weights.lanczos[static_cast<size_t>(slot) * 144], L);
            Sampler::template Sample<4>(interp4, col4, wb, Bs);
            for (int c = 0; c < m_channels; ++c) {
                // The edge value e blends the Lanczos result toward the B-spline one: L = 100, Bs
                // = 120 and e = 128 give (25600 + 2560) >> 8 = 110.
                int64_t value = (L[c] * 256 + (Bs[c] - L[c]) * e[c]) >> 8;
                int lo = m[c], hi = M[c];
                // An inverted range collapses to its midpoint, so the shaping below is skipped.
                if (lo > hi)
                    lo = hi = (lo + hi) >> 1;
                if (lo < hi && lo <= value && value <= hi) {
                    // u is the value's place within lo to hi, in 14-bit units. n grows with e and
                    // sets how many raised-sine passes u gets: e = 0 gives n = 3276, about 0.2 of
                    // a pass, and e = 255 gives 53803, which is three whole passes and then
                    // 4651/16384 of a fourth.
                    int64_t u = ((value - lo) << 14) / (hi - lo);
                    int64_t n = ((64 * e[c] + 32768) * (64 * e[c] + 1638)) >> 14;
                    while (n > kOne) {
                        u = m_raisedSine[static_cast<size_t>(u >> (14 - m_s))];
                        n -= kOne;
                    }
                    u = u + (((m_raisedSine[static_cast<size_t>(u >> (14 - m_s))] - u) * n) >> 14);
                    // The shaped position is mapped back into lo to hi, while values outside that
                    // range are left as they were.
                    value = Clamp255(lo + (static_cast<int32_t>((hi - lo) * u) >> 14));
                }
                v[c] = static_cast<int>(value);
            }
        }
        if (p.detail != 0) {
            int64_t acc = 0;
            for (int k = 0; k < 3; ++k) {
                const Image& level = m_pyr[k];
                const int64_t Xk = m_levelX[k][static_cast<size_t>(j)];
                const int16_t* wt =
                    &weights.level[k][static_cast<size_t>(m_levelSlots[k].slot[static_cast<size_t>(j)]) * 64];
                int t[4];
                Sampler::template Sample<4>(levelRows[k], std::clamp(static_cast<int>((Xk >> m_s) - 1), 0, level.w - 4),
                                            wt, t);
                int64_t w = 0;
                for (int c = 0; c < m_channels; ++c)
                    w += t[c] * 64;
                w /= 4;
                // The column and row are converted to 14 fraction bits, scaled by mulX or mulY,
                // and halved once per level k.
                const int64_t n = GradientNoise((mulX * X << (14 - m_s)) >> k, (mulY * Y << (14 - m_s)) >> k);
                acc += (2 * n * w) >> 14;
            }
            for (int c = 0; c < m_channels; ++c)
                v[c] = Clamp255((static_cast<int64_t>(v[c]) * kOne + p.detail * acc) >> 14);
        }
        out[j] = static_cast<uint32_t>(v[0]) | (static_cast<uint32_t>(v[1]) << 8) |
                 (static_cast<uint32_t>(v[2]) << 16) | (static_cast<uint32_t>(v[3]) << 24);
    }
}

// Everything the row calls is compiled into it for AVX2.
void LattixEngine::ComputeRowAvx2(int i, uint32_t* out, RowWeights& weights) const
{
    ComputeRowWith<Avx2Sampler>(i, out, weights);
}

void LattixEngine::ComputeRow(int i, uint32_t* out, RowWeights& weights) const
{
    // m_vector picks the AVX2 build of the row; otherwise the plain build runs.
    if (m_vector)
        ComputeRowAvx2(i, out, weights);
    else
        ComputeRowWith<PlainSampler>(i, out, weights);
}

} // namespace lattix
