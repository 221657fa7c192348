/*
 * Builds the fixed tables of the Lattix engine: a seeded table of unit gradient vectors, a bank of
 * stair-step templates with 3 x 3 kernels, and the float strengths derived from three settings.
 * Each template level is made of a few base shapes, their left-right mirrors, and three quarter
 * turns of all of them. The builders keep no state, and the same seed always gives the same
 * gradients.
 */
#include <algorithm>
#include <cmath>

#include "basalt/prng.h"
#include "common/lattixengine.h"

namespace lattix {

std::vector<int32_t> BuildGradientTable(uint32_t seed)
{
    basalt::Prng prng(seed);
    std::vector<int32_t> table(static_cast<size_t>(kGradientCount) * 2);
    for (int i = 0; i < kGradientCount;) {
        // u and v run over -1 to 0.9998 in steps of 1/5000. Points outside the unit disk are drawn
        // again, which keeps the directions evenly spread, and each kept point is scaled to length
        // 16384.
        const double u = prng.NextBelow(10000) / 5000.0 - 1.0;
        const double v = prng.NextBelow(10000) / 5000.0 - 1.0;
        const double e = u * u + v * v;
        // A zero vector has no direction: draw again.
        if (e > 1.0 || e == 0.0)
            continue;
        const double len = std::sqrt(e);
        table[static_cast<size_t>(i) * 2] = static_cast<int32_t>(std::lround(u / len * 16384.0));
        table[static_cast<size_t>(i) * 2 + 1] = static_cast<int32_t>(std::lround(v / len * 16384.0));
        ++i;
    }
    return table;
}

namespace {

StairTemplate Mirror(const StairTemplate& t)
{
    StairTemplate m = t;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            m.cells[static_cast<size_t>(y) * t.width + (t.width - 1 - x)] =
                t.cells[static_cast<size_t>(y) * t.width + x];
    m.originX = t.width - 1 - t.originX;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            m.kernel[y * 3 + (2 - x)] = t.kernel[y * 3 + x];
    return m;
}

// A quarter turn: the cell in column x, row y of a w-wide template moves to
// column y, row w-1-x.
StairTemplate Rotate(const StairTemplate& t)
{
    StairTemplate r;
    r.width = t.height;
    r.height = t.width;
    r.cells.assign(t.cells.size(), 0);
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            r.cells[static_cast<size_t>(t.width - 1 - x) * r.width + y] =
                t.cells[static_cast<size_t>(y) * t.width + x];
    r.originX = t.originY;
    r.originY = t.width - 1 - t.originX;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            r.kernel[(2 - x) * 3 + y] = t.kernel[y * 3 + x];
    return r;
}

} // namespace

TemplateBank BuildTemplateBank()
{
    TemplateBank bank;
    for (int i = 2; i <= 7; ++i) {
        std::vector<StairTemplate>& level = bank.levels[i - 2];
        // Each level has m base shapes, with m = (i + 1) / 2. With their mirrors and three turns,
        // a level holds 8m templates, for example 8 for i = 2.
        const int m = (i + 1) / 2;
        std::vector<StairTemplate> turn;
        for (int b = 1; b <= m; ++b) {
            StairTemplate t;
            t.width = i + 1;
            t.height = 3;
            t.cells.assign(static_cast<size_t>(3) * (i + 1), 0);
            for (int x = 0; x <= i; ++x) {
                t.cells[static_cast<size_t>(x)] = x < i ? -2 : 0;
                t.cells[static_cast<size_t>(i + 1 + x)] = x < i ? 1 : -1;
                t.cells[static_cast<size_t>(2 * (i + 1) + x)] = 1;
            }
            t.originX = i - b;
            t.originY = 1;
            // e and f fall as b grows, and once b passes i / 2, e is held at 0 and f is halved. g
            // is capped at 256, so kernel[1] = 2(256 - g) is never negative. For i = 2 and b = 1:
            // e = 0, f = 0.5 and g = 172.8, so kernel[1] = 166 and kernel[4] = kernel[7] = 172.
            double e = 0.5 - static_cast<double>(b) / i;
            double f = 0.5 - static_cast<double>(b - 1) / i;
            if (e < 0) {
                e = 0;
                f /= 2;
            }
            const double g = std::min(256.0, (1.0 - (e + f) / 2.0) * 0.9 * 256.0);
            t.kernel[1] = static_cast<int32_t>(2.0 * (256.0 - g));
            t.kernel[4] = static_cast<int32_t>(g);
            t.kernel[7] = static_cast<int32_t>(g);
            turn.push_back(t);
        }
        for (int b = 0; b < m; ++b)
            turn.push_back(Mirror(turn[static_cast<size_t>(b)]));
        level = turn;
        for (int q = 0; q < 3; ++q) {
            for (StairTemplate& t : turn)
                t = Rotate(t);
            level.insert(level.end(), turn.begin(), turn.end());
        }
    }
    return bank;
}

Strengths DeriveStrengths(double de, double st, double se)
{
    Strengths out;
    out.detail = static_cast<int>(de * 0.4);
    const double s = st / 100.0;
    // f = (s + s^2) / 2, so st = 50 gives f = 0.375 and strengthA of about (0.375 + 0.612) / 2 =
    // 0.49. The same curve applied to 1 - se/100, then squared, gives sensitivity, which is 0.14
    // at se = 50.
    const double f = s + (s * s - s) / 2.0;
    out.strengthB = static_cast<float>(f);
    out.strengthA = static_cast<float>((f + std::sqrt(std::max(0.0, f))) / 2.0);
    const double g = 1.0 - se / 100.0;
    const double g2 = g + (g * g - g) / 2.0;
    out.sensitivity = static_cast<float>(g2 * g2);
    return out;
}

} // namespace lattix
