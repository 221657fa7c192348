// The window arithmetic of the neural enlargement: normalisation, mirrored
// and transposed variants, and the mapping of network outputs back to
// luminance. The training tool uses the same functions, so that the network
// learns exactly what the filter asks of it.

#include <algorithm>

#include "gfxlib/neuralenlarge.h"

namespace gfx {

namespace {

constexpr double kInvPi = 0.3183098861837907;
constexpr double kOneMinusInvPi = 0.6816901138162093;

}  // namespace

WindowNormalisation NormaliseWindow(const double* window, double* normalised)
{
    double mn = window[0];
    double mx = window[0];
    for (int i = 1; i < kWindowValues; ++i) {
        mn = std::min(mn, window[i]);
        mx = std::max(mx, window[i]);
    }
    WindowNormalisation n;
    n.min = mn;
    n.range = mx - mn;
    if (n.range < kInvPi) {
        n.scale = kInvPi;
        n.offset = std::max(0.0, mn - (kInvPi - n.range) * (n.range / 2 + mn));
        if (n.offset + kInvPi > 1.0)
            n.offset = kOneMinusInvPi;
    } else {
        n.offset = mn;
        n.scale = n.range;
    }
    if (normalised) {
        // A flat window has no range to stretch: every value sits at the offset.
        const double k = n.range > 0.0 ? n.scale / n.range : 0.0;
        for (int i = 0; i < kWindowValues; ++i)
            normalised[i] = (window[i] - mn) * k + n.offset;
    }
    return n;
}

void WindowVariant(const double* window, int variant, bool transposed, double* out)
{
    const bool mirrorX = (variant & 1) != 0;
    const bool mirrorY = (variant & 2) != 0;
    for (int r = 0; r < kWindowSize; ++r) {
        for (int c = 0; c < kWindowSize; ++c) {
            const int sr = mirrorY ? kWindowSize - 1 - r : r;
            const int sc = mirrorX ? kWindowSize - 1 - c : c;
            const int to = transposed ? c * kWindowSize + r : r * kWindowSize + c;
            out[to] = window[sr * kWindowSize + sc];
        }
    }
}

double MapBlockValue(const WindowNormalisation& n, double value)
{
    const double v = n.min + (value - n.offset) * n.range / n.scale;
    return std::clamp(v, 0.0, 1.0);
}

}  // namespace gfx
