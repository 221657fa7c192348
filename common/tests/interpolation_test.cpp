// The classic kernel resampler: exactness at 1:1, agreement with a
// double-precision reference, clamping, row order, thread independence and
// independence of concurrent runs.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/filtergeneralinterpolation.h"
#include "common/kernelresampler.h"
#include "common/methodtables.h"
#include "common/previewcache.h"
#include "common/resizeabort.h"
#include "common/rowworkers.h"
#include "common/unsharpmask.h"
#include "support/memoryaccessor.h"
#include "support/testphoto.h"

namespace {

using Factory = std::function<std::unique_ptr<FilterGeneralInterpolation>()>;

// Each call of the returned factory makes a new filter, so settings and progress from one test
// never carry into another.
template <typename T>
Factory Make()
{
    return [] { return std::make_unique<T>(); };
}

// exactAtOneToOne marks kernels whose 1:1 output must equal the source byte for byte; the other
// kernels are expected to blur.
struct MethodCase {
    const char* name;
    Factory make;
    bool exactAtOneToOne;
};

const std::vector<MethodCase>& Methods()
{
    // Built once and shared by every test; only the factories are shared, never filter instances.
    static const std::vector<MethodCase> methods = {
        {"Nearest", Make<FilterNearest>(), true},
        {"Bilinear", Make<FilterBilinear>(), true},
        {"Hermite", Make<FilterHermite>(), true},
        {"Bell", Make<FilterBell>(), false},
        {"Mitchell", Make<FilterMitchell>(), false},
        {"CatmullRom", Make<FilterCatmullRom>(), true},
        {"BSpline", Make<FilterBSpline>(), false},
        {"Bicubic", Make<FilterBicubic>(), true},
        {"Lanczos", Make<FilterLanczos>(), true},
    };
    return methods;
}

// Gives the method its three rows: unsharp masking on or off.
void SetUnsharp(Filter& method, bool on, float intensity, float radius)
{
    // Old rows are deleted first so repeated calls replace the settings instead of stacking them.
    // Row 0 is the switch; rows 1 and 2 carry intensity and radius.
    method.DeleteValues();
    method.AddValue(new txMethodSettingValue(&kKernelSettingRows[0], on ? 1 : 0, on ? 1.0f : 0.0f));
    method.AddValue(new txMethodSettingValue(&kKernelSettingRows[1], 1, intensity));
    method.AddValue(new txMethodSettingValue(&kKernelSettingRows[2], 1, radius));
}

std::unique_ptr<MemoryAccessor> Resize(Filter& method, MemoryAccessor& source,
                                       const basalt::RectF& from, int dw, int dh)
{
    // Writes the whole destination, with no stop query, no caching and key 0.
    auto out = std::make_unique<MemoryAccessor>(dw, dh);
    method.Resample(&source, from, out.get(), {0, 0, dw, dh}, nullptr, false, 0);
    return out;
}

TEST(KernelResample, OneToOneReproducesTheSourceForInterpolatingKernels)
{
    auto photo = LoadTestPhoto(40, 32);
    for (const MethodCase& m : Methods()) {
        auto method = m.make();
        auto out = Resize(*method, *photo, {0, 0, 40, 32}, 40, 32);
        int differing = 0;
        double roughIn = 0, roughOut = 0;
        // Border pixels are skipped so the four neighbours used by the discrete Laplacian stay
        // inside the image. Its summed magnitude measures roughness.
        for (int y = 1; y < 31; ++y)
            for (int x = 1; x < 39; ++x)
                for (int c = 0; c < 3; ++c) {
                    differing += out->Get(x, y, c) != photo->Get(x, y, c);
                    roughIn += std::abs(4 * photo->Get(x, y, c) - photo->Get(x - 1, y, c) -
                                        photo->Get(x + 1, y, c) - photo->Get(x, y - 1, c) -
                                        photo->Get(x, y + 1, c));
                    roughOut += std::abs(4 * out->Get(x, y, c) - out->Get(x - 1, y, c) -
                                         out->Get(x + 1, y, c) - out->Get(x, y - 1, c) -
                                         out->Get(x, y + 1, c));
                }
        if (m.exactAtOneToOne) {
            EXPECT_EQ(out->Data(), photo->Data()) << m.name;
        } else {
            // Smoothing kernels blur even at 1:1.
            EXPECT_GT(differing, 1000) << m.name;
            EXPECT_LT(roughOut, 0.9 * roughIn) << m.name;
        }
    }
}

TEST(KernelResample, NearestNeighbourTakesTheLeftAndUpperPixelAtHalf)
{
    MemoryAccessor source(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c)
                source.Set(x, y, c, 1000 * (y * 8 + x) + c);
    FilterNearest nn;
    // At 2:1, step = 131072 and p0 = 32768, so output x is centred at source 2x + 0.5, halfway
    // between two pixels. The lower index must win.
    auto out = Resize(nn, source, {0, 0, 8, 4}, 4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(out->Get(x, y, 1), source.Get(2 * x, 2 * y, 1)) << x << "," << y;
}

// The double-precision weights of output pixel i of a span at the source
// pixels first, first + 1, ...: the kernel around the sample's 16.16
// position, stretched by the step when the span is reduced, normalised.
std::vector<double> ExactWeights(const FilterGeneralInterpolation& m, double start, double length, int count,
                                 int i, int64_t first, size_t taps)
{
    // step is the source distance per output pixel in 16.16 fixed point, truncated. For 24 pixels
    // to 14, 24 x 65536 / 14 = 112347.43 gives 112347.
    const int64_t step = static_cast<int64_t>(length * 65536.0 / count);
    // Moves the first centre by half a step less half a pixel. At 2:1 this adds 32768, putting
    // output 0 at 0.5 between source pixels 0 and 1.
    const int64_t p0 = static_cast<int64_t>(std::floor(start * 65536.0) + (step - 65536) * 0.5);
    const double centre = static_cast<double>(p0 + i * step) / 65536.0;
    // Only a reduction (step above 65536) widens the kernel, and only for methods that stretch.
    // Enlargements keep stretch 1.
    const double stretch = m.StretchesForReductions() ? std::max(1.0, step / 65536.0) : 1.0;
    std::vector<double> w(taps);
    double sum = 0;
    for (size_t k = 0; k < taps; ++k)
        sum += w[k] = m.Kernel((static_cast<double>(first) + static_cast<double>(k) - centre) / stretch);
    // Weights with a sum below 0.0001 are left as they are instead of being divided by almost
    // zero.
    if (sum >= 0.0001)
        for (double& v : w)
            v /= sum;
    return w;
}

// A double-precision resampler: one 2-D sum over the same pixels with the
// exact weights, rounded and clamped.
int ReferenceSample(const std::vector<double>& wx, int64_t fx, const std::vector<double>& wy, int64_t fy,
                    MemoryAccessor& src, int c)
{
    double sum = 0;
    for (size_t i = 0; i < wy.size(); ++i)
        for (size_t k = 0; k < wx.size(); ++k) {
            // Taps past the edge reuse the nearest edge pixel.
            const int x = static_cast<int>(std::clamp<int64_t>(fx + static_cast<int64_t>(k), 0, src.GetWidth() - 1));
            const int y = static_cast<int>(std::clamp<int64_t>(fy + static_cast<int64_t>(i), 0, src.GetHeight() - 1));
            sum += wy[i] * wx[k] * src.Get(x, y, c);
        }
    // The sum is rounded, then clamped to the 16-bit sample range, so kernel overshoot cannot
    // wrap.
    return static_cast<int>(std::clamp(std::lround(sum), 0L, 65535L));
}

// The most the 13-bit taps and the two roundings can move a sample.
double RoundingBound(const std::vector<double>& wx, const std::vector<int32_t>& qx, const std::vector<double>& wy,
                     const std::vector<int32_t>& qy)
{
    // Quantized taps are read as q / 8192, with 8192 standing for 1.0. ex and ey are the L1 tap
    // errors per axis; sx and sy are the L1 sizes of exact x and quantized y weights.
    double ex = 0, ey = 0, sx = 0, sy = 0;
    for (size_t k = 0; k < wx.size(); ++k) {
        ex += std::fabs(qx[k] / 8192.0 - wx[k]);
        sx += std::fabs(wx[k]);
    }
    for (size_t k = 0; k < wy.size(); ++k) {
        ey += std::fabs(qy[k] / 8192.0 - wy[k]);
        sy += std::fabs(qy[k] / 8192.0);
    }
    // The first term scales the x-tap error on full-range samples, plus a half-step rounding, by
    // the y weights' size. The second scales the y-tap error by the x weights' size, and 1 covers
    // the final rounding.
    return sy * (0.5 + 65535.0 * ex) + 65535.0 * ey * sx + 1.0;
}

TEST(KernelResample, AgreesWithDoublePrecisionReferenceWithinRounding)
{
    bool real = false;
    // real reports whether a photo was loaded or a synthetic picture was made; only a notice is
    // printed.
    auto photo = LoadTestPhoto(24, 20, &real);
    if (!real)
        std::printf("photo not installed: using a synthetic picture\n");
    struct Geometry {
        basalt::RectF from;
        int dw, dh;
    };
    const Geometry geometries[] = {
        {{0, 0, 24, 20}, 61, 50},        // enlargement by 2.5
        {{0, 0, 24, 20}, 14, 12},        // reduction: stretched kernels
        {{0, 0, 24, 20}, 6, 5},          // reduction to a quarter
        {{0, 0, 24, 20}, 53, 9},         // wider, lower
        {{1.3f, 2.7f, 17.5f, 13.25f}, 40, 29},  // fractional origin and size
    };
    for (const MethodCase& m : Methods()) {
        auto method = m.make();
        // The resampler is built from the method's own kernel, tap count and stretch flag. Its
        // MapSpan supplies the first source pixel and 13-bit taps for each output column and row,
        // which the reference and the bound use.
        const KernelResampler r([&](double x) { return method->Kernel(x); }, method->GetTapCount(),
                                method->StretchesForReductions());
        for (const Geometry& g : geometries) {
            auto out = Resize(*method, *photo, g.from, g.dw, g.dh);
            const auto cols = r.MapSpan(g.from.x, g.from.width, g.dw);
            const auto rows = r.MapSpan(g.from.y, g.from.height, g.dh);
            double total = 0;
            int samples = 0;
            for (int y = 0; y < g.dh; ++y) {
                const auto& row = rows[static_cast<size_t>(y)];
                const auto wy = ExactWeights(*method, g.from.y, g.from.height, g.dh, y, row.first, row.weights.size());
                for (int x = 0; x < g.dw; ++x) {
                    const auto& col = cols[static_cast<size_t>(x)];
                    const auto wx = ExactWeights(*method, g.from.x, g.from.width, g.dw, x, col.first, col.weights.size());
                    const double bound = RoundingBound(wx, col.weights, wy, row.weights);
                    for (int c = 0; c < 3; ++c) {
                        const int ref = ReferenceSample(wx, col.first, wy, row.first, *photo, c);
                        const int diff = std::abs(out->Get(x, y, c) - ref);
                        // ASSERT stops the test at the first sample outside the bound, so one
                        // broken geometry does not flood the log.
                        ASSERT_LE(diff, bound) << m.name << " at " << x << "," << y;
                        total += diff;
                        ++samples;
                    }
                }
            }
            // Typical errors are far below the bound.
            EXPECT_LT(total / samples, 1.5) << m.name;
        }
    }
}

// A reduction weighs every source pixel under the stretched kernel: the
// taps reach taps/2 x stretch pixels to each side, and none is left out.
TEST(KernelResample, ReductionsCoverTheStretchedKernel)
{
    FilterLanczos lanczos;
    const KernelResampler r([&](double x) { return lanczos.Kernel(x); }, 6);
    // Scales 1.0 and 0.5 (no reduction) keep the 6 base taps. Scale 4 needs 6 x 4 = 24, plus one
    // because the centre is fractional, giving 25.
    EXPECT_EQ(r.GetTapCount(1.0), 6);
    EXPECT_EQ(r.GetTapCount(0.5), 6);
    EXPECT_EQ(r.GetTapCount(4.0), 25);
    const auto taps = r.MapSpan(0, 400, 100);
    for (size_t i = 0; i < taps.size(); ++i) {
        // 400 to 100 gives step 4, and p0 adds (4 - 1) / 2 = 1.5, so output i is centred at 4i +
        // 1.5. Three stretched lobes reach 12 pixels to each side.
        const double centre = 4.0 * static_cast<double>(i) + 1.5;
        ASSERT_EQ(taps[i].weights.size(), 25u);
        EXPECT_GE(static_cast<double>(taps[i].first), centre - 12.0) << i;
        EXPECT_LE(static_cast<double>(taps[i].first), centre - 11.0) << i;
        int32_t sum = 0;
        for (int32_t w : taps[i].weights)
            sum += w;
        // The quantized taps of every output pixel must add up to exactly 8192, so flat areas keep
        // their value.
        EXPECT_EQ(sum, 8192) << i;
    }
    // Point sampling keeps two taps.
    const KernelResampler point([](double x) { return x >= -0.5 && x < 0.5 ? 1.0 : 0.0; }, 2, false);
    EXPECT_EQ(point.MapSpan(0, 400, 100).front().weights.size(), 2u);
}

TEST(KernelResample, OvershootIsClampedToTheSampleRange)
{
    MemoryAccessor edge(12, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x)
            for (int c = 0; c < 3; ++c)
                edge.Set(x, y, c, x < 6 ? 0 : 65535);
    for (auto make : {Make<FilterLanczos>(), Make<FilterCatmullRom>(), Make<FilterBicubic>()}) {
        auto method = make();
        auto out = Resize(*method, edge, {0, 0, 12, 4}, 53, 4);
        int zeros = 0, fulls = 0;
        for (int x = 0; x < 53; ++x) {
            // Only row 1, channel 0 is counted; exact 0 and 65535 values show where the clamp cut
            // the ringing off.
            zeros += out->Get(x, 1, 0) == 0;
            fulls += out->Get(x, 1, 0) == 65535;
        }
        // Ringing on both sides of the edge is cut off at the range's ends.
        EXPECT_GT(zeros, 10) << method->GetKey();
        EXPECT_GT(fulls, 10) << method->GetKey();
    }
}

TEST(KernelResample, OutputDoesNotDependOnThreadCountAndRowsComeInOrder)
{
    auto photo = LoadTestPhoto(64, 48);
    struct Span {
        basalt::RectF from;
        basalt::Rect dest;
    };
    const Span spans[] = {
        {{0.5f, 0.25f, 63, 47}, {5, 7, 150, 121}},  // enlargement
        {{0.5f, 0.25f, 63, 47}, {5, 7, 20, 17}},    // reduction
        {{0, 0, 64, 48}, {0, 0, 160, 19}},          // wider, lower
    };
    for (const MethodCase& m : Methods()) {
        auto method = m.make();
        const KernelResampler r([&](double x) { return method->Kernel(x); }, method->GetTapCount(),
                                method->StretchesForReductions());
        for (const Span& span : spans) {
            std::vector<uint8_t> first;
            for (int threads : {1, 2, 8}) {
                MemoryAccessor out(200, 200);
                std::vector<int> order;
                // Run hands each finished row to the callback and returns the number of rows
                // delivered. The callback returns true to go on.
                const int rows = r.Run(photo.get(), 3, span.from, span.dest, 0, threads,
                                       [&](int y, const uint16_t* row) {
                                           order.push_back(y);
                                           out.WritePixels(span.dest.x, y, span.dest.width, row, nullptr);
                                           return true;
                                       },
                                       nullptr);
                EXPECT_EQ(rows, span.dest.height);
                ASSERT_EQ(static_cast<int>(order.size()), span.dest.height);
                for (int i = 0; i < span.dest.height; ++i)
                    EXPECT_EQ(order[static_cast<size_t>(i)], span.dest.y + i);
                // The single-thread bytes are the reference for the 2- and 8-thread runs of the
                // same method and span.
                if (threads == 1)
                    first = out.Data();
                else
                    EXPECT_EQ(out.Data(), first) << m.name << " on " << threads << " threads";
            }
        }
    }
}

// The whole method, unsharp masking included, gives the same bytes on any
// number of threads.
TEST(KernelResample, MethodOutputDoesNotDependOnThreadCount)
{
    auto photo = LoadTestPhoto(96, 80);
    for (const MethodCase& m : Methods())
        for (bool unsharp : {false, true}) {
            std::vector<uint8_t> first;
            for (int threads : {1, 2, 8}) {
                // The count is global, so the method is made after setting it and the count is put
                // back to 0 after the loop, so later tests do not run with 8 workers.
                RowWorkers::SetDefaultCount(threads);
                auto method = m.make();
                SetUnsharp(*method, unsharp, 1.0f, 2.5f);
                auto out = Resize(*method, *photo, {0, 0, 96, 80}, 203, 171);
                if (threads == 1)
                    first = out->Data();
                else
                    EXPECT_EQ(out->Data(), first) << m.name << (unsharp ? " sharpened" : "") << " on " << threads;
            }
        }
    RowWorkers::SetDefaultCount(0);
}

TEST(KernelResample, ConcurrentRunsDoNotDisturbEachOther)
{
    // A preview and a save may resample at the same time: every run keeps
    // its own source rows.
    auto a = LoadTestPhoto(48, 40);
    MemoryAccessor b(30, 70);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 30; ++x)
            for (int c = 0; c < 3; ++c)
                b.Set(x, y, c, (x * 2111 + y * 977 + c * 5003) % 65536);
    FilterLanczos first;
    FilterBicubic second;
    // Expected bytes are made serially first. Each thread then repeats its own filter on its own
    // source six times, counting any mismatch in the atomic.
    const auto expectA = Resize(first, *a, {0, 0, 48, 40}, 97, 83)->Data();
    const auto expectB = Resize(second, b, {0, 0, 30, 70}, 41, 101)->Data();
    std::atomic<int> mismatches{0};
    std::thread t1([&] {
        FilterLanczos m;
        for (int i = 0; i < 6; ++i)
            mismatches += Resize(m, *a, {0, 0, 48, 40}, 97, 83)->Data() != expectA;
    });
    std::thread t2([&] {
        FilterBicubic m;
        for (int i = 0; i < 6; ++i)
            mismatches += Resize(m, b, {0, 0, 30, 70}, 41, 101)->Data() != expectB;
    });
    t1.join();
    t2.join();
    EXPECT_EQ(mismatches, 0);
}

// Switching unsharp masking on must give the same bytes as running the plain result through
// UnsharpMaskPostProcess with three quarters of each setting: intensity 1.0 becomes 0.75 and
// radius 2.5 becomes 1.875.
TEST(KernelResample, UnsharpMaskingGetsThreeQuartersOfTheSettings)
{
    auto photo = LoadTestPhoto(32, 24);
    FilterCatmullRom plain;
    SetUnsharp(plain, false, 1.0f, 2.5f);
    auto unsharpened = Resize(plain, *photo, {0, 0, 32, 24}, 45, 37);

    FilterCatmullRom sharp;
    SetUnsharp(sharp, true, 1.0f, 2.5f);
    auto sharpened = Resize(sharp, *photo, {0, 0, 32, 24}, 45, 37);

    MemoryAccessor expected(45, 37);
    UnsharpMaskPostProcess usm(&expected);
    usm.SetIntensity(0.75);
    usm.SetRadius(1.875);
    usm.Prepare({0, 0, 45, 37}, expected.GetPixelFormat());
    // Radius 1.875 gives half size 2 and size 2 x 2 + 1 = 5.
    EXPECT_EQ(usm.GetHalfSize(), 2);
    EXPECT_EQ(usm.GetSize(), 5);
    std::vector<uint16_t> row(45 * 3);
    for (int y = 0; y < 37; ++y) {
        // Rows are fed in order, one at a time, and Finish is called last so the trailing rows are
        // written too.
        unsharpened->ReadPixels(0, y, 45, row.data(), nullptr);
        usm.ProcessLine(y, 45, row.data());
    }
    usm.Finish();
    EXPECT_EQ(sharpened->Data(), expected.Data());
    EXPECT_NE(sharpened->Data(), unsharpened->Data());
}

TEST(KernelResample, ProgressCountsPixels)
{
    FilterBilinear method;
    // Progress starts at 0 on a new method and reaches exactly 1.0 after a full run.
    EXPECT_EQ(method.GetProgress(), 0.0f);
    auto photo = LoadTestPhoto(16, 16);
    Resize(method, *photo, {0, 0, 16, 16}, 33, 29);
    EXPECT_EQ(method.GetProgress(), 1.0f);
}

struct AbortAfter {
    int remaining;
};

// The run pointer is in fact the test's AbortAfter counter. The check comes before the decrement,
// so remaining 10 gives false ten times (10 down to 1) and true on the eleventh query.
bool CountDown(ResizeBase* run)
{
    auto* a = reinterpret_cast<AbortAfter*>(run);
    return a->remaining-- <= 0;
}

// Also in a later block, handed out while the workers already compute the
// next one.
TEST(KernelResample, StopRequestEndsTheRunBetweenRows)
{
    const struct {
        int height;
        int stopAfter;
    } cases[] = {{40, 10}, {400, 100}};
    // The query is global and stays installed for both cases; it is removed at the end so later
    // runs never stop.
    SetResizeAbortQuery(CountDown);
    for (const auto& c : cases) {
        auto photo = LoadTestPhoto(16, 16);
        FilterLanczos method;
        AbortAfter stop{c.stopAfter};
        MemoryAccessor out(40, c.height);
        method.Resample(photo.get(), {0, 0, 16, 16}, &out, {0, 0, 40, c.height},
                        reinterpret_cast<ResizeBase*>(&stop), false, 0);
        // Only the rows finished before the stop are written, and progress equals their share: 10
        // / 40 = 0.25 and 100 / 400 = 0.25.
        EXPECT_EQ(out.WrittenRows().size(), static_cast<size_t>(c.stopAfter)) << c.height;
        EXPECT_NEAR(method.GetProgress(), float(c.stopAfter) / float(c.height), 1e-6) << c.height;
    }
    SetResizeAbortQuery(nullptr);
}

} // namespace

namespace {

TEST(KernelResample, PreviewCacheServesAndStoresRows)
{
    // Registering a filter is how the shared preview cache is obtained here; UnregisterAll at the
    // end removes it again.
    Filter::Register(new FilterBilinear, nullptr);
    PreviewCache* cache = Filter::GetPreviewCache();
    ASSERT_NE(cache, nullptr);
    auto photo = LoadTestPhoto(16, 12);
    struct Case {
        bool unsharp;
        int stopAfter;  // rows; -1 = never
        int stored;     // rows the cache holds afterwards
    };
    const Case cases[] = {
        {false, -1, 30},  // complete: stored
        {true, -1, 30},
        {false, 11, 11},  // stopped without unsharp masking: the rows done
        {true, 11, 0},    // stopped with it: nothing
    };
    // Each case uses its own key (1001 to 1004), so a cached entry never answers for another case.
    int32_t key = 1000;
    for (const Case& c : cases) {
        ++key;
        FilterBilinear method;
        SetUnsharp(method, c.unsharp, 1.0f, 2.5f);
        AbortAfter stop{c.stopAfter};
        SetResizeAbortQuery(CountDown);
        MemoryAccessor first(40, 30);
        method.Resample(photo.get(), {0, 0, 16, 12}, &first, {0, 0, 40, 30},
                        c.stopAfter >= 0 ? reinterpret_cast<ResizeBase*>(&stop) : nullptr, true, key);
        SetResizeAbortQuery(nullptr);
        MemoryAccessor probe(40, 30);
        // Lookup returns the number of rows the cache holds for the key: all 30 after a full run,
        // and after a stop only the finished rows, or none with sharpening.
        EXPECT_EQ(cache->Lookup(&probe, {0, 0}, key), c.stored) << c.unsharp << " " << c.stopAfter;
        if (c.stored != 30)
            continue;
        // Held for every row: the second request reads no source row.
        MemoryAccessor counting(16, 12);
        MemoryAccessor second(40, 30);
        method.Resample(&counting, {0, 0, 16, 12}, &second, {0, 0, 40, 30}, nullptr, true, key);
        // A source that counts its reads must be read zero times, proving every row came from the
        // cache. The bytes must also match the first run.
        EXPECT_EQ(counting.ReadCount(), 0);
        EXPECT_EQ(second.Data(), first.Data());
    }
    Filter::UnregisterAll();
}

} // namespace
