// The enhancement of one colour sample that the edge-adaptive scaler (in
// single precision) and the JPEG-artifact reduction (in double precision)
// share: quadratic B-spline values of a 5 x 5 window, the value smoothed
// along an edge and sharpened across it, the pull of an overshoot back
// towards the local range, and the soft clamp. Private to the library.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gfx::enhance {

constexpr double kCurvatureScale = 98688.0;  // 384 levels of 8 bits
constexpr double kAlphaScale = 37008.0;      // 144 levels
constexpr double kGammaKnee = 16448.0;       // 64 levels
constexpr double kGammaFall = 16192.0;
constexpr int64_t kSoftClamp = 6425;  // of 65536: about a tenth

// Weights of the quadratic B-spline at k - 1, k, k + 1 for a point at
// k + d, |d| <= 0.5.
template <typename Real>
inline void SplineWeights(Real d, Real w[3])
{
    const Real a = Real(0.5) - d;
    const Real b = Real(0.5) + d;
    w[0] = Real(0.5) * a * a;
    w[1] = Real(0.75) - d * d;
    w[2] = Real(0.5) * b * b;
}

// Value at (column px, row py) of the 5 x 5 window by 3 x 3 quadratic
// B-spline taps around the nearest pixel (half away from zero; points lie
// at positive coordinates); taps beyond the window are clamped into it,
// their weights kept.
template <typename Real>
Real SplineAt(const int32_t* window, Real px, Real py)
{
    const int32_t cx = static_cast<int32_t>(px + Real(0.5));
    const int32_t cy = static_cast<int32_t>(py + Real(0.5));
    Real wx[3];
    Real wy[3];
    SplineWeights(px - static_cast<Real>(cx), wx);
    SplineWeights(py - static_cast<Real>(cy), wy);
    int32_t ix[3];
    int32_t iy[3];
    for (int t = 0; t < 3; ++t) {
        ix[t] = std::clamp(cx - 1 + t, 0, 4);
        iy[t] = std::clamp(cy - 1 + t, 0, 4);
    }
    Real sum = 0;
    for (int u = 0; u < 3; ++u) {
        const int32_t* line = window + iy[u] * 5;
        sum += wy[u] * (wx[0] * line[ix[0]] + wx[1] * line[ix[1]] + wx[2] * line[ix[2]]);
    }
    return sum;
}

// How an edge is found and weighed.
template <typename Real>
struct EdgeSettings {
    Real threshold;  // signed gradient needed
    Real ramp;       // above the threshold, alpha grows over this range
    Real sharpness;  // 0 ... 1.5, adds to the centre weight
    Real epsilon;    // a gradient component below this is taken as 0
};

// The value smoothed along the edge and sharpened across it at (2 + fx,
// 2 + fy) in the window, and its weight alpha (0 when the signed gradient
// (gx, gy), of length gradient, is too weak).
template <typename Real>
Real EdgeDirected(const int32_t* window, Real fx, Real fy, Real gx, Real gy, Real gradient,
                  const EdgeSettings<Real>& s, Real& alpha)
{
    alpha = 0;
    const Real e = s.threshold;
    if (!(std::fabs(gx) + std::fabs(gy) > e) || !(gradient > e))
        return 0;
    Real ex;
    Real ey;
    if (std::fabs(gy) < s.epsilon) {
        ex = gx > 0 ? 1 : -1;
        ey = 0;
    } else if (std::fabs(gx) < s.epsilon) {
        ex = 0;
        ey = 1;
    } else {
        ex = std::fabs(gx) / gradient;
        ey = std::fabs(gy) / gradient;
        if ((gx >= 0 && gy > 0) || (gx < 0 && gy <= 0))
            ex = -ex;
    }
    // l steps along the edge (ey, ex), n across it (-ex, ey).
    Real v[3][3];
    for (int l = -1; l <= 1; ++l) {
        for (int n = -1; n <= 1; ++n)
            v[l + 1][n + 1] = SplineAt(window, Real(2) + fx + ey * l - ex * n, Real(2) + fy + ex * l + ey * n);
    }
    const Real kappa =
        std::min(Real(1), std::fabs(Real(2) * v[1][1] - v[0][1] - v[2][1]) / static_cast<Real>(kCurvatureScale));
    alpha = std::min(Real(1), gradient / static_cast<Real>(kAlphaScale) + kappa);
    if (gradient < e + s.ramp)
        alpha = alpha * (gradient - e) / s.ramp;
    const Real wl = kappa + Real(1) / Real(3);
    const Real wn = (Real(1) - wl) / Real(2);
    const Real wc = kappa + s.sharpness / Real(3) + Real(0.8) + alpha;
    const Real wo = (Real(1) - wc) / Real(2);
    return wc * (wl * v[1][1] + wn * (v[0][1] + v[2][1])) +
           wo * (wl * (v[1][0] + v[1][2]) + wn * (v[0][0] + v[2][0] + v[0][2] + v[2][2]));
}

// A value beyond the local range [lo, hi] pulled towards it, the more the
// stronger the gradient g.
template <typename Real>
Real PullIntoRange(Real v, Real lo, Real hi, Real g)
{
    if (!(v > hi || v < lo))
        return v;
    const Real bound = v > hi ? hi : lo;
    const Real knee = static_cast<Real>(kGammaKnee);
    Real gamma = g < knee ? Real(0.8) * g / knee
                          : Real(0.8) - Real(0.2) * (g - knee) / static_cast<Real>(kGammaFall);
    gamma = std::min(Real(1), gamma);
    return bound * gamma + (Real(1) - gamma) * v;
}

// A sample beyond [lo, hi] keeps about a tenth of its excess.
inline int64_t SoftClamp(int64_t q, int64_t lo, int64_t hi)
{
    if (q < lo)
        return lo - (((lo - q) * kSoftClamp) >> 16);
    if (q > hi)
        return hi + (((q - hi) * kSoftClamp) >> 16);
    return q;
}

}  // namespace gfx::enhance
