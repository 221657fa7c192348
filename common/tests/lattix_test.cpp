// The Lattix method: phase count, settings, flat images, the choice of
// interpolator, a double-precision reference, progress and stop requests.

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <tuple>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "common/filterlattix.h"
#include "common/lattixengine.h"
#include "common/methodtables.h"
#include "common/resizeabort.h"
#include "common/rowworkers.h"
#include "support/memoryaccessor.h"
#include "support/testphoto.h"

namespace {

// The values Apply hands to the method, in row order; a test changes only the fields it needs.
// With de left at 0, DeriveStrengths gives detail 0.
struct Settings {
    bool unsharp = false;
    float in = 1, ra = 2.5f, de = 0, st = 50, se = 40, aa = 0;
};

// Replaces the method's settings with eight values built from s. The fourth row always gets 1. The
// first row gets state 0 when unsharp is false, and every other row gets state 1, so a plain
// Settings{} runs with that first row off.
void Apply(FilterLattix& method, const Settings& s)
{
    method.DeleteValues();
    const float values[8] = {s.unsharp ? 1.0f : 0.0f, s.in, s.ra, 1, s.de, s.st, s.se, s.aa};
    for (int i = 0; i < 8; ++i)
        method.AddValue(new txMethodSettingValue(&kLattixSettingRows[i], i == 0 && !s.unsharp ? 0 : 1,
                                                 values[i]));
}

// Runs one whole resample of the from rectangle of source into a new dw x dh image of the source's
// pixel format. It passes no run to ask about stopping (null) and no preview cache.
std::unique_ptr<MemoryAccessor> Resize(FilterLattix& method, MemoryAccessor& source,
                                       const basalt::RectF& from, int dw, int dh)
{
    auto out = std::make_unique<MemoryAccessor>(dw, dh, source.GetPixelFormat().formatId);
    method.Resample(&source, from, out.get(), {0, 0, dw, dh}, nullptr, false, 0);
    return out;
}

// Parameters that only describe the geometry.
class GeometryParams : public lattix::LattixParams {
public:
    // Only sw, sh, dw and dh are set; every other LattixParams field keeps its default.
    GeometryParams(float w, float h, int outW, int outH)
    {
        sw = w;
        sh = h;
        dw = outW;
        dh = outH;
    }
    // The tests using these params only ask the engine for figures, so the row callbacks do
    // nothing and report success.
    void SetSourceWindow(int, int, int, int) override {}
    bool ReadSourceRow(int, uint32_t*) override { return true; }
    bool WriteDestRow(int, const uint32_t*) override { return true; }
};

// In these rows, p0 is 64 times the larger enlargement factor (64 at 1:1 and on reductions). p is
// the next power of two above p0, capped at 16384, and s is its exponent. For example, 100 x 80 to
// 100 x 400 is 5x in height, so p0 = 320, p = 512 and s = 9.
TEST(Lattix, PhaseCountFollowsTheScale)
{
    struct Case {
        float sw, sh;
        int dw, dh, p0, p, s;
    };
    const Case cases[] = {
        {100, 80, 200, 160, 128, 256, 8},   // 2x: the documented example
        {100, 80, 100, 80, 64, 128, 7},     // 1:1
        {100, 80, 50, 40, 64, 128, 7},      // reduction
        {100, 80, 100, 400, 320, 512, 9},   // taller only: the height decides
        {10, 10, 300, 300, 1920, 2048, 11},
        {1, 1, 1000, 1000, 64000, 16384, 14},  // capped at 14 bits
    };
    for (const Case& c : cases) {
        GeometryParams params(c.sw, c.sh, c.dw, c.dh);
        lattix::LattixEngine engine(&params);
        EXPECT_EQ(engine.GetPhaseCountBase(), c.p0) << c.dw;
        EXPECT_EQ(engine.GetPhaseCount(), c.p) << c.dw;
        EXPECT_EQ(engine.GetPhaseShift(), c.s) << c.dw;
        // Every phase row of the interpolation tables sums to about 1.
        for (const auto* table : {&engine.BSplineTable(), &engine.LagrangeTable()})
            for (int k = 0; k < c.p; k += 7) {
                // Each phase has four weights stored one phase after another, so phase k starts at
                // 4k; 16384 stands for 1 in this fixed point, and every seventh phase is checked.
                int sum = 0;
                for (int j = 0; j < 4; ++j)
                    sum += (*table)[static_cast<size_t>(k) * 4 + j];
                EXPECT_NEAR(sum, 16384, 2);
            }
    }
}

// In these rows W is the source width plus 64, rounded up to a multiple of 8 (100 + 64 = 164
// becomes 168). R is the smaller of height + 64 and 0x40000 / (4 W), raised to at least 76 and
// rounded up to a multiple of 8.
TEST(Lattix, WindowSizeStaysWithinItsLimits)
{
    struct Case {
        float sw, sh;
        int W, R;
    };
    const Case cases[] = {
        {100, 80, 168, 144},   // 80 + 64 rows
        {20, 5, 88, 80},       // at least 76 rows, rounded to 80
        {4000, 3000, 4064, 80},  // about 256 KiB an image: 16 rows, raised to 76
        {300, 900, 368, 184},  // 0x40000 / (4 x 368) = 178, rounded up to 184
    };
    for (const Case& c : cases) {
        GeometryParams params(c.sw, c.sh, 10, 10);
        lattix::LattixEngine engine(&params);
        EXPECT_EQ(engine.GetWindowWidth(), c.W) << c.sw;
        EXPECT_EQ(engine.GetWindowRows(), c.R) << c.sw;
    }
}

TEST(Lattix, SettingsDeriveDetailAndStrengths)
{
    EXPECT_EQ(lattix::DeriveStrengths(5, 50, 40).detail, 2);
    EXPECT_EQ(lattix::DeriveStrengths(0, 50, 40).detail, 0);
    EXPECT_EQ(lattix::DeriveStrengths(30, 50, 40).detail, 12);
    const lattix::Strengths s = lattix::DeriveStrengths(5, 50, 40);
    EXPECT_NEAR(s.strengthB, 0.375, 1e-6);
    EXPECT_NEAR(s.strengthA, (0.375 + std::sqrt(0.375)) / 2, 1e-6);
    EXPECT_NEAR(s.sensitivity, 0.48 * 0.48, 1e-6);
}

// Level l holds the templates for i = l + 2, and (i + 1) / 2 rounds i / 2 up: level 0 (i = 2) has
// 8 templates and level 5 (i = 7) has 32. Each kernel must sum to 512 within 2, with its origin
// inside the template.
TEST(Lattix, TemplateBankHasEightTemplatesPerHalfRun)
{
    const lattix::TemplateBank bank = lattix::BuildTemplateBank();
    for (int level = 0; level < 6; ++level) {
        const int i = level + 2;
        EXPECT_EQ(bank.levels[level].size(), static_cast<size_t>(8 * ((i + 1) / 2)));
        for (const lattix::StairTemplate& t : bank.levels[level]) {
            int kernelSum = 0;
            for (int v : t.kernel)
                kernelSum += v;
            EXPECT_NEAR(kernelSum, 512, 2);
            EXPECT_TRUE(t.originX >= 0 && t.originX < t.width && t.originY >= 0 && t.originY < t.height);
        }
    }
}

// Entries come in x, y pairs, kGradientCount of them, each of length 16384 within 2. Seeding rand
// between builds shows the table depends only on its own seed argument: seed 1 repeats the table
// exactly, and seed 2 gives another.
TEST(Lattix, GradientTablesAreUnitVectorsAndFollowTheSeed)
{
    const std::vector<int32_t> a = lattix::BuildGradientTable(1);
    ASSERT_EQ(a.size(), 2u * lattix::kGradientCount);
    for (size_t i = 0; i < a.size(); i += 2)
        EXPECT_NEAR(std::hypot(a[i], a[i + 1]), 16384.0, 2.0);
    std::srand(99);  // the C library's generator has no say
    EXPECT_EQ(lattix::BuildGradientTable(1), a);
    EXPECT_NE(lattix::BuildGradientTable(2), a);
}

// Every output sample, alpha included, must equal the source level exactly. level * 257 spreads an
// 8-bit level over 16 bits (255 * 257 = 65535), giving black, a middle grey and white. The cases
// cover an enlargement, an enlargement with every setting changed, and a reduction from an offset
// window.
TEST(Lattix, ConstantImageStaysConstant)
{
    struct Case {
        Settings settings;
        basalt::RectF from;
        int dw, dh;
    };
    Settings generic;
    generic.unsharp = true;
    generic.de = 5;
    Settings text;
    text.unsharp = true;
    text.in = 3;
    text.ra = 3.5f;
    text.st = 100;
    text.se = 100;
    text.aa = 1;
    const Case cases[] = {
        {generic, {0, 0, 20, 16}, 40, 32},
        {text, {0, 0, 20, 16}, 51, 37},
        {generic, {2.5f, 1.25f, 15, 12}, 9, 7},  // reduction
    };
    for (const Case& c : cases)
        for (int level : {0, 100, 255}) {
            MemoryAccessor source(20, 16, basalt::PixelFormatArgb64);
            source.Fill(level * 257);
            FilterLattix method;
            Apply(method, c.settings);
            auto out = Resize(method, source, c.from, c.dw, c.dh);
            for (int y = 0; y < c.dh; ++y)
                for (int x = 0; x < c.dw; ++x)
                    for (int ch = 0; ch < 4; ++ch)
                        ASSERT_EQ(out->Get(x, y, ch), level * 257) << x << "," << y;
        }
}

// Source samples as the engine sees them: the high byte, edges repeated.
struct Bytes {
    // At clamps any coordinate outside the image to the border pixel, and >> 8 keeps the high byte
    // of the 16-bit sample, so the reference works on 0..255.
    const MemoryAccessor& image;
    int At(int x, int y, int c) const
    {
        return image.Get(std::clamp(x, 0, image.GetWidth() - 1), std::clamp(y, 0, image.GetHeight() - 1), c) >> 8;
    }
};

// A piecewise cubic that is 1 at 0 and 0 at every other integer. At t = 0.5 the four taps weigh
// 0.5625, 0.5625, -0.0625 and -0.0625, which sum to 1; the negative lobes sharpen.
double LagrangeWeight(double t)
{
    t = std::fabs(t);
    if (t < 1)
        return 0.5 * t * t * t - t * t - 0.5 * t + 1;
    if (t < 2)
        return ((2 - t) * (2 - t) * (2 - t) - (2 - t)) / 6;
    return 0;
}

// Cubic B-spline: never negative, 2/3 at 0 and 1/6 at ±1. A sample that falls on a pixel still
// mixes in its neighbours (2/3 + 1/6 + 1/6 = 1), which smooths without overshoot.
double BSplineWeight(double t)
{
    t = std::fabs(t);
    if (t < 1)
        return 0.5 * t * t * t - t * t + 2.0 / 3;
    if (t < 2)
        return (2 - t) * (2 - t) * (2 - t) / 6;
    return 0;
}

// A three-lobe windowed sinc that is zero from |t| = 3. The small-argument branch returns the
// limit sinc(0) = 1 and keeps 0 / 0 out.
double LanczosWeight(double t)
{
    t = std::fabs(t);
    auto sinc = [](double u) { return u < 1e-4 ? 1.0 : std::sin(M_PI * u) / (M_PI * u); };
    return t < 3 ? sinc(t) * sinc(t / 3) : 0;
}

// A separable sample of f around (x, y) with a kernel of `taps` taps.
template <typename F>
double Sample(double x, double y, int taps, double (*kernel)(double), const F& f)
{
    // The window starts taps / 2 - 1 pixels left of floor(x). For x = 3.4 and 4 taps it covers
    // 2..5, at distances 1.4, 0.4, -0.6 and -1.6; 6 taps would cover 1..6.
    const int x0 = static_cast<int>(std::floor(x)) - (taps / 2 - 1);
    const int y0 = static_cast<int>(std::floor(y)) - (taps / 2 - 1);
    double sum = 0, norm = 0;
    for (int i = 0; i < taps; ++i)
        for (int k = 0; k < taps; ++k) {
            const double w = kernel(x - (x0 + k)) * kernel(y - (y0 + i));
            sum += w * f(x0 + k, y0 + i);
            norm += w;
        }
    // Dividing by the weight total keeps flat input flat even where the taps do not sum exactly to
    // 1, as with the truncated sinc.
    return sum / norm;
}

// The first loop shows that only the width decides. 20 to 15 picks Lagrange although the height
// grows from 16 to 40, and 20 to 30 does not although the height shrinks to 12.
TEST(Lattix, ReductionInWidthUsesTheCubicLagrangeInterpolator)
{
    for (auto [dw, dh, lagrange] : {std::tuple{15, 40, true}, std::tuple{30, 12, false},
                                    std::tuple{40, 30, false}}) {
        GeometryParams params(20, 16, dw, dh);
        lattix::LattixEngine engine(&params);
        EXPECT_EQ(engine.UsesLagrange(), lagrange) << dw;
    }
    // The photo is reduced in both directions, and each sample is compared with a plain 4-tap
    // Lagrange sample at the same source position.
    auto photo = LoadTestPhoto(20, 16);
    FilterLattix method;
    Apply(method, Settings{});
    auto out = Resize(method, *photo, {0, 0, 20, 16}, 13, 11);
    const Bytes src{*photo};
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x) {
            // Centre-aligned mapping: output pixel x spans scale source pixels from x * scale, so
            // its centre lies at (scale - 1) / 2 + x * scale. With scale 20 / 13 ≈ 1.538, pixel 0
            // maps to 0.269.
            const double sx = (20.0 / 13 - 1) / 2 + x * 20.0 / 13;
            const double sy = (16.0 / 11 - 1) / 2 + y * 16.0 / 11;
            for (int c = 0; c < 3; ++c) {
                const double ref = std::clamp(
                    Sample(sx, sy, 4, LagrangeWeight, [&](int a, int b) { return src.At(a, b, c); }), 0.0, 255.0);
                // Integer division by 257 brings the 16-bit output down to 8 bits; two levels of
                // slack allow for the fixed-point tables.
                EXPECT_NEAR(out->Get(x, y, c) / 257, ref, 2.0) << x << "," << y;
            }
        }
}

// The Lattix interpolator in double precision: edge strength, local
// envelope, Lanczos/B-spline blend and raised-sine steepening.
double LattixReference(const Bytes& src, double x, double y, int c, const lattix::Strengths& s)
{
    // Edge strength at pixel (a, b). d1 sums the absolute differences across the pixel vertically
    // and horizontally (weight A) and along both diagonals (0.7 A). d2 is the absolute, B-weighted
    // sum of the axial and diagonal second differences. The larger of the two counts, capped at
    // 255.
    auto edge = [&](int a, int b) {
        auto at = [&](int dx, int dy) { return static_cast<double>(src.At(a + dx, b + dy, c)); };
        const double A = s.strengthA, B = s.strengthB;
        const double d1 = A * (std::fabs(at(0, -1) - at(0, 1)) + std::fabs(at(-1, 0) - at(1, 0))) +
                          0.7 * A * (std::fabs(at(-1, -1) - at(1, 1)) + std::fabs(at(1, -1) - at(-1, 1)));
        const double d2 = std::fabs(B * (at(0, -1) + at(0, 1) + at(-1, 0) + at(1, 0) - 4 * at(0, 0)) +
                                    0.7 * B * (at(-1, -1) + at(1, -1) + at(-1, 1) + at(1, 1) - 4 * at(0, 0)));
        return std::min(std::max(d1, d2), 255.0);
    };
    // Each neighbour in the 5 x 5 block is pulled towards the centre by w = 1 - distance *
    // sensitivity, never below 0, and the envelope is the highest or lowest result. With
    // sensitivity 0.2304, a corner at distance 2.83 keeps about 35 % of its difference.
    auto envelope = [&](int a, int b, bool upper) {
        const double centre = src.At(a, b, c);
        double lo = centre, hi = centre;
        for (int i = -2; i <= 2; ++i)
            for (int j = -2; j <= 2; ++j) {
                const double w = std::max(0.0, 1.0 - std::sqrt(i * i + j * j) * s.sensitivity);
                const double v = centre + w * (src.At(a + j, b + i, c) - centre);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        return upper ? hi : lo;
    };
    // The bounds and the edge strength are spread between pixels with the same non-negative
    // B-spline, so they change smoothly with the sample position.
    const double M = Sample(x, y, 4, BSplineWeight, [&](int a, int b) { return envelope(a, b, true); });
    const double m = Sample(x, y, 4, BSplineWeight, [&](int a, int b) { return envelope(a, b, false); });
    const double e = Sample(x, y, 4, BSplineWeight, edge);
    const double L = Sample(x, y, 6, LanczosWeight, [&](int a, int b) { return src.At(a, b, c); });
    const double Bs = Sample(x, y, 4, BSplineWeight, [&](int a, int b) { return src.At(a, b, c); });
    // e / 256 blends the sharp Lanczos value towards the smooth B-spline one: e = 0 gives L, and
    // the cap e = 255 gives almost Bs.
    double v = L + (Bs - L) * e / 256;
    double lo = m, hi = M;
    // Interpolated bounds can cross. They then meet at their middle, and because lo < hi then
    // fails, steepening is skipped.
    if (lo > hi)
        lo = hi = (lo + hi) / 2;
    // Only a value inside the envelope is steepened; any other value goes on unchanged to the
    // final clamp.
    if (lo < hi && lo <= v && v <= hi) {
        // rs keeps 0, 0.5 and 1 where they are and steepens the slope around the middle.
        auto rs = [](double u) { return (std::sin((u - 0.5) * M_PI) + 1) / 2; };
        double u = (v - lo) / (hi - lo);
        // n is how many times rs is applied. It is about 0.2 at e = 0 (32768 * 1638 / 16384²) and
        // about 3.28 at e = 255. The loop applies rs for each whole unit, and the remaining
        // fraction blends in one more application.
        double n = (64 * e + 32768) * (64 * e + 1638) / (16384.0 * 16384.0);
        while (n > 1) {
            u = rs(u);
            n -= 1;
        }
        u += (rs(u) - u) * n;
        v = lo + (hi - lo) * u;
    }
    return std::clamp(v, 0.0, 255.0);
}

// de stays 0, so the engine adds no artificial detail that the reference lacks. Both an exact 2x
// and a non-integer enlargement are checked.
TEST(Lattix, AgreesWithDoublePrecisionReferenceWithinRounding)
{
    auto photo = LoadTestPhoto(24, 18);
    const Bytes src{*photo};
    Settings settings;
    settings.st = 65;
    settings.se = 60;
    const lattix::Strengths strengths = lattix::DeriveStrengths(0, settings.st, settings.se);
    for (auto [dw, dh] : {std::pair{48, 36}, std::pair{61, 45}}) {
        FilterLattix method;
        Apply(method, settings);
        auto out = Resize(method, *photo, {0, 0, 24, 18}, dw, dh);
        double total = 0;
        int count = 0, worst = 0;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                const double sx = (24.0 / dw - 1) / 2 + x * 24.0 / dw;
                const double sy = (18.0 / dh - 1) / 2 + y * 18.0 / dh;
                for (int c = 0; c < 3; ++c) {
                    const double ref = LattixReference(src, sx, sy, c, strengths);
                    const double diff = std::fabs(out->Get(x, y, c) / 257 - ref);
                    // The cast truncates, so worst counts whole levels: a difference of 3.9 still
                    // passes the limit of 3.
                    worst = std::max(worst, static_cast<int>(diff));
                    total += diff;
                    ++count;
                }
            }
        // Table phases and 14-bit steps, amplified at most a few times by
        // the steepening curve.
        std::printf("%d x %d: largest difference %d, mean %.3f (8-bit levels)\n", dw, dh, worst,
                    total / count);
        EXPECT_LE(worst, 3) << dw;
        EXPECT_LT(total / count, 1.0) << dw;
    }
}

// The artificial detail of "Generic" comes from the job: a preview and
// the saved file, or two runs on any number of threads, give the same bytes.
TEST(Lattix, GenericGivesTheSameBytesEveryRun)
{
    auto photo = LoadTestPhoto(30, 22);
    Settings generic;
    generic.unsharp = true;
    generic.de = 5;
    std::vector<std::vector<uint8_t>> results;
    // Four passes, two of them on 8 threads, each with a different seed for rand, so neither the
    // split into rows nor the C library's generator may change the bytes.
    for (int threads : {1, 2, 8, 8}) {
        RowWorkers::SetDefaultCount(threads);
        std::srand(static_cast<unsigned>(threads * 31 + results.size()));
        FilterLattix method;
        Apply(method, generic);
        results.push_back(Resize(method, *photo, {0.5f, 0, 29, 22}, 83, 61)->Data());
    }
    // Set back to 0 so later tests do not run with the count this loop left.
    RowWorkers::SetDefaultCount(0);
    for (size_t i = 1; i < results.size(); ++i)
        EXPECT_EQ(results[i], results[0]) << i;
    // The detail is there at all.
    FilterLattix plain;
    // The same settings with de 0 must give other bytes; otherwise equal results above would prove
    // nothing about the detail.
    generic.de = 0;
    Apply(plain, generic);
    EXPECT_NE(Resize(plain, *photo, {0.5f, 0, 29, 22}, 83, 61)->Data(), results[0]);
}

// The engine alone on a packed synthetic picture: smooth shading, hard
// edges and fine texture on four channels, edges repeated outside like the
// method's reader does.
class PackedParams : public lattix::LattixParams {
public:
    // Fills the picture once, with byte c of each word holding channel c. Each channel is a sine
    // shading around 128, plus diagonal bands along x + 2y that are 9 wide (one band in three
    // raised by 60, the rest lowered by 40, shifted per channel), plus noise of -8..7. Values are
    // clamped to 0..255.
    PackedParams(int w, int h, int outW, int outH) : m_w(w), m_h(h), m_pixels(static_cast<size_t>(w) * h)
    {
        sw = static_cast<float>(w);
        sh = static_cast<float>(h);
        dw = outW;
        dh = outH;
        uint32_t state = 12345;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t word = 0;
                for (int c = 0; c < 4; ++c) {
                    // A fixed-seed linear congruential step; its top four bits give the noise, so
                    // every run builds the same picture.
                    state = state * 1664525u + 1013904223u;
                    const double shade = 128 + 90 * std::sin(x * 0.31 + c) * std::cos(y * 0.17 - c);
                    const int edge = ((x + 2 * y) / 9 + c) % 3 == 0 ? 60 : -40;
                    const int v = static_cast<int>(shade) + edge + static_cast<int>(state >> 28) - 8;
                    word |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << (8 * c);
                }
                m_pixels[static_cast<size_t>(y) * w + x] = word;
            }
        output.assign(static_cast<size_t>(outW) * outH, 0);
    }
    // Only the window's origin and width are kept; ReadSourceRow reads relative to them.
    void SetSourceWindow(int x, int y, int width, int) override
    {
        m_x = x;
        m_y = y;
        m_width = width;
    }
    // row counts from the window's top. Rows and columns outside the picture repeat the nearest
    // edge pixel, and bytes above the channel count are cleared (3 channels keep the low 24 bits).
    // The >= 4 branch avoids shifting a 32-bit 1 by 32.
    bool ReadSourceRow(int row, uint32_t* pixels) override
    {
        const uint32_t* line = &m_pixels[static_cast<size_t>(std::clamp(row + m_y, 0, m_h - 1)) * m_w];
        const uint32_t mask = channels >= 4 ? 0xFFFFFFFFu : (1u << (8 * channels)) - 1;
        for (int i = 0; i < m_width; ++i)
            pixels[i] = line[std::clamp(i + m_x, 0, m_w - 1)] & mask;
        return true;
    }
    // Copies one finished row of dw words into output, starting at row * dw.
    bool WriteDestRow(int row, const uint32_t* pixels) override
    {
        std::copy_n(pixels, dw, output.begin() + static_cast<ptrdiff_t>(row) * dw);
        return true;
    }
    std::vector<uint32_t> output;

private:
    int m_w, m_h, m_x = 0, m_y = 0, m_width = 0;
    std::vector<uint32_t> m_pixels;
};

// 64-bit FNV-1a over every byte, taking the low byte of each word first, so the hash does not
// depend on the host's byte order.
uint64_t Fnv1a(const std::vector<uint32_t>& words)
{
    uint64_t h = 14695981039346656037ull;
    for (uint32_t w : words)
        for (int b = 0; b < 4; ++b) {
            h ^= (w >> (8 * b)) & 0xFF;
            h *= 1099511628211ull;
        }
    return h;
}

// One engine run: source and output size, channel count, horizontal start sx, the three
// DeriveStrengths inputs, anti-aliasing, and the expected hash of the output.
struct EngineCase {
    const char* name;
    int sw, sh, dw, dh, channels;
    float sx;
    double de, st, se;
    bool antiAlias;
    uint64_t hash;
};

// Output of the engine as captured before weights were cached per phase and
// channels sampled together (and, with detail, after its gradients got a
// seed): a faster engine must give the same bytes.
const EngineCase kEngineCases[] = {
    {"enlarge 2.5x, three channels", 37, 29, 92, 72, 3, 0.0f, 0, 65, 60, false, 0xf602eb622766beb9ull},
    {"enlarge 4x, anti-aliased, four channels", 37, 29, 148, 116, 4, 0.0f, 0, 50, 40, true, 0x032a8c0003077cbeull},
    {"reduce to 60 %", 61, 47, 37, 28, 3, 0.0f, 0, 50, 40, false, 0x438972df90cd21a5ull},
    {"enlarge 3x, one channel, shifted", 37, 29, 108, 87, 1, 0.5f, 0, 100, 100, true, 0x89ce848fb89414caull},
    {"enlarge 3.3x with detail", 37, 29, 122, 96, 3, 0.0f, 30, 50, 40, false, 0xfa0542b17da0f071ull},
    // Taller than the window: it moves down the picture several times.
    {"tall, enlarge 2x with detail", 17, 200, 34, 400, 3, 0.0f, 5, 50, 40, false, 0x9946f22b0e6940f3ull},
    {"tall, reduce to 70 % with detail", 23, 300, 16, 210, 4, 0.0f, 5, 50, 40, false, 0xdfcf4611dd819757ull},
};

// The window starts sx pixels in and narrows by the same amount, so it still ends at the picture's
// right edge: with sx 0.5, a 37-pixel picture gives a 36.5-pixel window. The seed is fixed at 7 so
// cases with detail give the same hash every run, and vector false forces the plain sampler.
std::vector<uint32_t> RunEngine(const EngineCase& c, int threads, bool vector = true)
{
    PackedParams params(c.sw, c.sh, c.dw, c.dh);
    params.channels = c.channels;
    params.sx = c.sx;
    params.sw -= c.sx;
    const lattix::Strengths s = lattix::DeriveStrengths(c.de, c.st, c.se);
    params.detail = s.detail;
    params.strengthA = s.strengthA;
    params.strengthB = s.strengthB;
    params.sensitivity = s.sensitivity;
    params.antiAlias = c.antiAlias;
    params.seed = 7;
    lattix::LattixEngine engine(&params);
    engine.SetVectorSampling(vector);
    engine.Run(threads);
    return params.output;
}

TEST(Lattix, EngineGivesTheCapturedBytesOnAnyThreadCount)
{
    for (const EngineCase& c : kEngineCases) {
        const std::vector<uint32_t> one = RunEngine(c, 1);
        // On a mismatch the new hash is printed in hex, the form the table uses.
        EXPECT_EQ(Fnv1a(one), c.hash) << c.name << std::hex << ": " << Fnv1a(one);
        EXPECT_EQ(RunEngine(c, 2), one) << c.name;
        EXPECT_EQ(RunEngine(c, 8), one) << c.name;
        // The plain sampler, whatever the processor.
        EXPECT_EQ(RunEngine(c, 3, false), one) << c.name;
    }
}

struct AbortAfter {
    int remaining;
};

// The abort query receives whatever Resample was given as the run, here an AbortAfter. CountDown
// answers false while remaining is positive, so with 120 the first 120 asks carry on and the 121st
// stops the run.
bool CountDown(ResizeBase* run)
{
    return reinterpret_cast<AbortAfter*>(run)->remaining-- <= 0;
}

TEST(Lattix, ProgressIsReadableAtAnyTimeAndStopsEndTheRun)
{
    FilterLattix method;
    Settings settings;
    settings.aa = 1;
    Apply(method, settings);
    EXPECT_EQ(method.GetProgress(), 0.0f);
    auto photo = LoadTestPhoto(16, 12);
    // A progress timer reads while runs start and end.
    std::atomic<bool> done{false};
    std::atomic<bool> sawStart{false};
    // A second thread reads progress without pause while five runs start and finish on the same
    // method. Every reading must be 0 (idle) or lie between 0.08 and 1.
    std::thread timer([&] {
        while (!done) {
            const float p = method.GetProgress();
            EXPECT_TRUE(p == 0.0f || (p >= 0.08f && p <= 1.0f)) << p;
            sawStart = sawStart || p >= 0.08f;
        }
    });
    for (int i = 0; i < 5; ++i) {
        MemoryAccessor full(40, 30);
        method.Resample(photo.get(), {0, 0, 16, 12}, &full, {0, 0, 40, 30}, nullptr, false, 0);
    }
    done = true;
    timer.join();
    // The query is global, so it is removed again right after the stopped run.
    SetResizeAbortQuery(CountDown);
    AbortAfter stop{120};
    MemoryAccessor out(40, 30);
    method.Resample(photo.get(), {0, 0, 16, 12}, &out, {0, 0, 40, 30},
                    reinterpret_cast<ResizeBase*>(&stop), false, 0);
    SetResizeAbortQuery(nullptr);
    // Stopped after 120 asks, the run must have written some of the 30 rows, but not all of them.
    EXPECT_GT(out.WrittenRows().size(), 0u);
    EXPECT_LT(out.WrittenRows().size(), 30u);
    // The run is over and its parameters are gone: progress reads idle.
    EXPECT_EQ(method.GetProgress(), 0.0f);
    EXPECT_EQ(method.GetCompletedPart(), 0.0f);
}

} // namespace
