// The edge-adaptive scaler's enhancement of one colour sample whose local
// range passed the low threshold: gradient, Lanczos and edge-directed
// values, the contrast curve, the detail boost and the soft clamp.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "basalt/pixelformat.h"
#include "edgeenhance.h"
#include "gfxlib/mphview2.h"
#include "mphview2_kernels.h"

namespace gfx {

namespace xl {

float ContrastCurve(float a, float strength)
{
    // Strength 0 (no edge found) leaves a as it is: a + 0 x (step - a) = a
    // for the finite steps of the curve, so the sine is not worth taking.
    if (strength == 0.0f)
        return a;
    // Each whole unit of strength above 1 applies one full step and the fraction left is blended
    // by the last step; strength 2.5 gives two full steps and then a half blend, while exactly 2
    // gives two full steps.
    while (strength > 1.0f) {
        a = ContrastCurve(a, 1.0f);
        strength -= 1.0f;
    }
    // sin((a + 0.5) pi) equals cos(pi a), so this is the raised-cosine step, which keeps 0, 0.5
    // and 1 fixed.
    const double step = -0.5 * std::sin((a + 0.5) * std::numbers::pi) + 0.5;
    return static_cast<float>(a + strength * (step - a));
}

}  // namespace xl

namespace {

// Sums of two 128-scale weights times a sample are in units of 16384; this brings them back to
// sample units.
constexpr float kProductScale = 1.0f / static_cast<float>(xl::kProductOne);
constexpr int32_t kDetailDivisor = 783;
constexpr float kEdgeBoostScale = 2.6f;

}  // namespace

// Returns 1 unless both the skin filter and the RGB model are on and the channel sum is inside the
// accepted range.
float MphView2::SkinFactor(const uint16_t* pixel) const
{
    if (!m_skinFilter || !m_rgbModel)
        return 1.0f;
    const int32_t blue = pixel[m_blueSlot];
    const int32_t green = pixel[m_greenSlot];
    const int32_t red = pixel[m_redSlot];
    const int32_t sum = blue + green + red;
    if (sum < 33410 || sum > 192750)
        return 1.0f;
    const float s = static_cast<float>(sum);
    const float u = (red / s - 0.42f) / 0.05f;
    const float v = (blue / s - 0.26f) / 0.05f;
    // Since 1.94 < 2 the quadratic form is positive definite, so k is never negative.
    const float k = (u * u + 1.94f * u * v + v * v) * 0.5f / 0.05909997224807739f;
    // QuadraticSpline peaks at 0.75 when k is 0, so the factor runs from 3 there down to 1 once k
    // reaches 1.5.
    return 1.0f + 2.0f * xl::QuadraticSpline(k) / 0.75f;
}

uint16_t MphView2::EnhanceSample(const SampleSite& site)
{
    const ColumnTaps& col = *site.column;
    const size_t n = static_cast<size_t>(m_samples);
    const size_t ch = static_cast<size_t>(site.channel);

    // Rows r - 2 ... r + 2 and columns c - 2 ... c + 2.
    int32_t window[25];
    // Samples are interleaved n to a pixel, so this is channel ch of column centre - 2, and the
    // next column is n further on.
    const size_t left = static_cast<size_t>(col.centre - 2) * n + ch;
#pragma GCC unroll 5
    for (int a = 0; a < 5; ++a) {
        const uint16_t* line = m_lines[a + 1];
#pragma GCC unroll 5
        for (int b = 0; b < 5; ++b)
            window[a * 5 + b] = line[left + static_cast<size_t>(b) * n];
    }

    // The weights are at most 128 x 128 and sum to 16384: every sum fits
    // 32 bits.
    int32_t gxAbs = 0, gyAbs = 0, gxSigned = 0, gySigned = 0;
#pragma GCC unroll 3
    // Only the inner 3 x 3 is visited, so every central difference stays inside the 5 x 5 window.
    for (int a = 1; a <= 3; ++a) {
#pragma GCC unroll 3
        for (int b = 1; b <= 3; ++b) {
            const int32_t w = site.weights[(a - 1) * 3 + (b - 1)];
            const int32_t* s = window + a * 5 + b;
            const int32_t dx = s[1] - s[-1];
            const int32_t dy = s[5] - s[-5];
            gxSigned += w * dx;
            gySigned += w * dy;
            // Absolute sums measure total change while signed sums cancel across a thin line; dx
            // of +100 and -100 give 200 and 0.
            gxAbs += w * std::abs(dx);
            gyAbs += w * std::abs(dy);
        }
    }
    const float gx = static_cast<float>(gxAbs) * kProductScale;
    const float gy = static_cast<float>(gyAbs) * kProductScale;
    const float g = std::sqrt(gx * gx + gy * gy);
    const float low = site.low;
    const auto lo = static_cast<float>(site.lo);
    const auto hi = static_cast<float>(site.hi);
    const auto cubic = static_cast<float>(site.cubic);

    float v = cubic;
    // Below the low threshold the cubic value is kept unchanged.
    if (g > low) {
        if (!m_lanczosRowReady)
            FillLanczosRow();
        const int32_t* lanczos = m_lanczosRow.data() + static_cast<size_t>(col.centre - 3) * n + ch;
        int64_t sum = 0;
        for (int t = 0; t < 7; ++t)
            sum += static_cast<int64_t>(col.lanczos[t]) * lanczos[static_cast<size_t>(t) * n];
        float vl = static_cast<float>(sum) * kProductScale;

        float alpha = 0.0f;
        float vd = 0.0f;
        float gSigned = 0.0f;
        if (g > m_edgeThreshold) {
            const float sx = static_cast<float>(gxSigned) * kProductScale;
            const float sy = static_cast<float>(gySigned) * kProductScale;
            gSigned = std::sqrt(sx * sx + sy * sy);
            const enhance::EdgeSettings<float> edge{m_edgeThreshold, m_edgeRamp, m_sharpness, 0.000001f};
            vd = enhance::EdgeDirected(window, col.offset, m_row.offset, sx, sy, gSigned, edge, alpha);
        }
        // Between low and m_high the Lanczos value fades into the cubic; with low 10, high 30 and
        // g 20, t is 0.5.
        if (g < m_high) {
            const float t = std::min(1.0f, (g - low) / (m_high - low));
            vl = t * vl + (1.0f - t) * cubic;
        }
        if (alpha > 0.0f) {
            // Squaring the signed-to-absolute ratio weakens the edge-directed share where the
            // gradients disagree.
            const float ratio = gSigned / g;
            alpha *= ratio * ratio;
            if (alpha >= 1.0f) {
                alpha = 1.0f;
                v = vd;
            } else {
                v = (1.0f - alpha) * vl + alpha * vd;
            }
        } else {
            v = vl;
        }

        // Values outside the local range are pulled back, and values inside get the contrast curve
        // on their position within it.
        if (v > hi || v < lo) {
            v = enhance::PullIntoRange(v, lo, hi, g);
        } else {
            const float beta = kEdgeBoostScale * m_edgeBoost;
            // With edge boost 1, beta is 2.6, and alpha 0.5 gives strength 1.3: one full step and
            // a 0.3 blend.
            const float strength = std::min(beta, std::max(0.0f, alpha * beta));
            const float range = hi - lo;
            v = lo + range * xl::ContrastCurve((v - lo) / range, strength);
        }
    }

    // Rounds half up and clamps to 16 bits before the detail step.
    int64_t q = std::clamp<int64_t>(static_cast<int64_t>(std::floor(v + 0.5f)), 0, 65535);
    if (!m_splineRowReady)
        FillSplineRow();
    const int32_t* spline = m_splineRow.data() + static_cast<size_t>(col.first) * n + ch;
    int64_t bs = 0;
    for (int t = 0; t < 4; ++t)
        bs += static_cast<int64_t>(col.spline[t]) * spline[static_cast<size_t>(t) * n];
    // bs >> 7 is the spline-smoothed value at 128 scale, so the difference is 128 times the local
    // detail; q 1000 against smoothed 990 gives 1280, and 1280 / 783 truncates to 1.
    q += (m_detailAmount * ((128 * q - (bs >> 7)) / kDetailDivisor)) >> 7;
    // The soft clamp pulls the boosted value toward the site range, and the hard clamp below keeps
    // it within 16 bits.
    q = enhance::SoftClamp(q, site.lo, site.hi);
    return static_cast<uint16_t>(std::clamp<int64_t>(q, 0, 65535));
}

}  // namespace gfx
