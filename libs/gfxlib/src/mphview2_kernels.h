#pragma once
// Kernels and fixed-point tap sets of the edge-adaptive scaler. A weight is
// floor(128 k(d) + 0.5); in every set one tap takes 128 minus the others,
// so that a constant stays exactly constant.

#include <cmath>
#include <cstdint>

namespace gfx::xl {

constexpr int32_t kTapOne = 128;
constexpr int32_t kProductOne = kTapOne * kTapOne;

inline int32_t FixedWeight(double k)
{
    return static_cast<int32_t>(std::floor(kTapOne * k + 0.5));
}

// The Mitchell-Netravali cubic with B = 1 - 2C: C = 0 is the cubic
// B-spline, C = 0.5 Catmull-Rom.
inline double CubicKernel(double d, double c)
{
    d = std::fabs(d);
    if (d < 1.0)
        return ((2.0 * c + 0.5) * d - (3.0 * c + 1.0)) * d * d + (2.0 / 3.0) * (c + 1.0);
    if (d < 2.0)
        return (((-4.0 * c - 1.0) / 6.0 * d + (3.0 * c + 1.0)) * d - (4.0 * c + 2.0)) * d + (4.0 / 3.0) * (c + 1.0);
    return 0.0;
}

// The quadratic B-spline.
template <class T>
inline T QuadraticSpline(T d)
{
    d = std::fabs(d);
    if (d < T(0.5))
        return T(0.75) - d * d;
    if (d < T(1.5))
        return T(0.5) * (T(1.5) - d) * (T(1.5) - d);
    return T(0);
}

// Four cubic taps at floor(p) - 1 ... floor(p) + 2 for t = p - floor(p);
// the last takes the remainder.
inline void CubicTaps(double t, double c, int32_t taps[4])
{
    taps[0] = FixedWeight(CubicKernel(1.0 + t, c));
    taps[1] = FixedWeight(CubicKernel(t, c));
    taps[2] = FixedWeight(CubicKernel(1.0 - t, c));
    taps[3] = kTapOne - taps[0] - taps[1] - taps[2];
}

// Three quadratic taps at c - 1 ... c + 1 for the offset o = p - c
// (|o| <= 0.5); the last takes the remainder.
inline void QuadraticTaps(double o, int32_t taps[3])
{
    taps[0] = FixedWeight(QuadraticSpline(1.0 + o));
    taps[1] = FixedWeight(QuadraticSpline(o));
    taps[2] = kTapOne - taps[0] - taps[1];
}

// The enhancement's contrast curve: strength 1 is the raised-cosine step
// 0.5 - 0.5 cos(pi a); a fraction blends towards it; more repeats it.
float ContrastCurve(float a, float strength);

}  // namespace gfx::xl
