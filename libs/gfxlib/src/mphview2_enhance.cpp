// The edge-adaptive scaler's enhancement of one colour sample whose local
// range passed the low threshold: gradient, Lanczos and edge-directed
// values, the contrast curve, the detail boost and the soft clamp.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "basalt/pixelformat.h"
#include "gfxlib/mphview2.h"
#include "mphview2_kernels.h"

namespace gfx {

namespace xl {

float ContrastCurve(float a, float strength)
{
    while (strength > 1.0f) {
        a = ContrastCurve(a, 1.0f);
        strength -= 1.0f;
    }
    const double step = -0.5 * std::sin((a + 0.5) * std::numbers::pi) + 0.5;
    return static_cast<float>(a + strength * (step - a));
}

}  // namespace xl

namespace {

constexpr float kProductScale = 1.0f / static_cast<float>(xl::kProductOne);
constexpr float kCurvatureScale = 98688.0f;  // 384 levels of 8 bits
constexpr float kAlphaScale = 37008.0f;      // 144 levels
constexpr float kGammaKnee = 16448.0f;       // 64 levels
constexpr float kGammaFall = 16192.0f;
constexpr int32_t kDetailDivisor = 783;
constexpr int32_t kSoftClamp = 6425;  // of 65536: about a tenth

// Weights of the quadratic B-spline at k - 1, k, k + 1 for a point at
// k + d, |d| <= 0.5.
inline void SplineWeights(float d, float w[3])
{
    const float a = 0.5f - d;
    const float b = 0.5f + d;
    w[0] = 0.5f * a * a;
    w[1] = 0.75f - d * d;
    w[2] = 0.5f * b * b;
}

// Value at (column px, row py) of the 5 x 5 window by 3 x 3 quadratic
// B-spline taps around the nearest pixel (half away from zero; points lie
// at positive coordinates); taps beyond the window are clamped into it,
// their weights kept.
float SplineAt(const int32_t* window, float px, float py)
{
    const int32_t cx = static_cast<int32_t>(px + 0.5f);
    const int32_t cy = static_cast<int32_t>(py + 0.5f);
    float wx[3];
    float wy[3];
    SplineWeights(px - static_cast<float>(cx), wx);
    SplineWeights(py - static_cast<float>(cy), wy);
    int32_t ix[3];
    int32_t iy[3];
    for (int t = 0; t < 3; ++t) {
        ix[t] = std::clamp(cx - 1 + t, 0, 4);
        iy[t] = std::clamp(cy - 1 + t, 0, 4);
    }
    float sum = 0.0f;
    for (int u = 0; u < 3; ++u) {
        const int32_t* line = window + iy[u] * 5;
        sum += wy[u] * (wx[0] * line[ix[0]] + wx[1] * line[ix[1]] + wx[2] * line[ix[2]]);
    }
    return sum;
}

}  // namespace

float MphView2::SkinFactor(const uint16_t* pixel) const
{
    if (!m_skinFilter || !m_rgbModel)
        return 1.0f;
    int32_t blue = pixel[0];
    const int32_t green = pixel[1];
    int32_t red = pixel[2];
    if (m_colorModel == basalt::ColorModelBgr)
        std::swap(blue, red);
    const int32_t sum = blue + green + red;
    if (sum < 33410 || sum > 192750)
        return 1.0f;
    const float s = static_cast<float>(sum);
    const float u = (red / s - 0.42f) / 0.05f;
    const float v = (blue / s - 0.26f) / 0.05f;
    const float k = (u * u + 1.94f * u * v + v * v) * 0.5f / 0.05909997224807739f;
    return 1.0f + 2.0f * xl::QuadraticSpline(k) / 0.75f;
}

// The value smoothed along the edge and sharpened across it, and its
// weight alpha (0 when the signed gradient is too weak).
float MphView2::EdgeDirected(const int32_t* window, float fx, float gx, float gy, float gradient,
                              float& alpha) const
{
    alpha = 0.0f;
    const float e = m_edgeThreshold;
    if (!(std::fabs(gx) + std::fabs(gy) > e) || !(gradient > e))
        return 0.0f;
    float ex;
    float ey;
    if (std::fabs(gy) < 0.000001f) {
        ex = gx > 0.0f ? 1.0f : -1.0f;
        ey = 0.0f;
    } else if (std::fabs(gx) < 0.000001f) {
        ex = 0.0f;
        ey = 1.0f;
    } else {
        ex = std::fabs(gx) / gradient;
        ey = std::fabs(gy) / gradient;
        if ((gx >= 0.0f && gy > 0.0f) || (gx < 0.0f && gy <= 0.0f))
            ex = -ex;
    }
    const float fy = m_row.offset;
    // l steps along the edge (ey, ex), n across it (-ex, ey).
    float v[3][3];
    for (int l = -1; l <= 1; ++l) {
        for (int n = -1; n <= 1; ++n)
            v[l + 1][n + 1] = SplineAt(window, 2.0f + fx + ey * l - ex * n, 2.0f + fy + ex * l + ey * n);
    }
    const float kappa = std::min(1.0f, std::fabs(2.0f * v[1][1] - v[0][1] - v[2][1]) / kCurvatureScale);
    alpha = std::min(1.0f, gradient / kAlphaScale + kappa);
    if (gradient < e + m_edgeRamp)
        alpha = alpha * (gradient - e) / m_edgeRamp;
    const float wl = kappa + 1.0f / 3.0f;
    const float wn = (1.0f - wl) / 2.0f;
    const float wc = kappa + m_sharpness / 3.0f + 0.8f + alpha;
    const float wo = (1.0f - wc) / 2.0f;
    return wc * (wl * v[1][1] + wn * (v[0][1] + v[2][1])) +
           wo * (wl * (v[1][0] + v[1][2]) + wn * (v[0][0] + v[2][0] + v[0][2] + v[2][2]));
}

uint16_t MphView2::EnhanceSample(const SampleSite& site)
{
    const ColumnTaps& col = *site.column;
    const size_t n = static_cast<size_t>(m_samples);
    const size_t ch = static_cast<size_t>(site.channel);

    // Rows r - 2 ... r + 2 and columns c - 2 ... c + 2.
    int32_t window[25];
    const size_t left = static_cast<size_t>(col.centre - 2) * n + ch;
    for (int a = 0; a < 5; ++a) {
        const uint16_t* line = m_lines[a + 1];
        for (int b = 0; b < 5; ++b)
            window[a * 5 + b] = line[left + static_cast<size_t>(b) * n];
    }

    // The weights are at most 128 x 128 and sum to 16384: every sum fits
    // 32 bits.
    int32_t gxAbs = 0, gyAbs = 0, gxSigned = 0, gySigned = 0;
    for (int a = 1; a <= 3; ++a) {
        for (int b = 1; b <= 3; ++b) {
            const int32_t w = m_row.b2[a - 1] * col.b2[b - 1];
            const int32_t* s = window + a * 5 + b;
            const int32_t dx = s[1] - s[-1];
            const int32_t dy = s[5] - s[-5];
            gxSigned += w * dx;
            gySigned += w * dy;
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
            vd = EdgeDirected(window, col.offset, sx, sy, gSigned, alpha);
        }
        if (g < m_high) {
            const float t = std::min(1.0f, (g - low) / (m_high - low));
            vl = t * vl + (1.0f - t) * cubic;
        }
        if (alpha > 0.0f) {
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

        if (v > hi || v < lo) {
            const float bound = v > hi ? hi : lo;
            float gamma = g < kGammaKnee ? 0.8f * g / kGammaKnee : 0.8f - 0.2f * (g - kGammaKnee) / kGammaFall;
            gamma = std::min(1.0f, gamma);
            v = bound * gamma + (1.0f - gamma) * v;
        } else {
            const float beta = 2.6f * m_edgeBoost;
            const float strength = std::min(beta, std::max(0.0f, alpha * beta));
            const float range = hi - lo;
            v = lo + range * xl::ContrastCurve((v - lo) / range, strength);
        }
    }

    int64_t q = std::clamp<int64_t>(static_cast<int64_t>(std::floor(v + 0.5f)), 0, 65535);
    if (!m_splineRowReady)
        FillSplineRow();
    const int32_t* spline = m_splineRow.data() + static_cast<size_t>(col.first) * n + ch;
    int64_t bs = 0;
    for (int t = 0; t < 4; ++t)
        bs += static_cast<int64_t>(col.spline[t]) * spline[static_cast<size_t>(t) * n];
    q += (m_detailAmount * ((128 * q - (bs >> 7)) / kDetailDivisor)) >> 7;
    if (q < site.lo)
        q = site.lo - (((site.lo - q) * kSoftClamp) >> 16);
    else if (q > site.hi)
        q = site.hi + (((q - site.hi) * kSoftClamp) >> 16);
    return static_cast<uint16_t>(std::clamp<int64_t>(q, 0, 65535));
}

}  // namespace gfx
