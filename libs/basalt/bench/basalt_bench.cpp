// Speed of the base library's hot image paths: line conversion between
// pixel formats (plain and through an ICC profile) and stretching and area
// resampling of a 12-megapixel image.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdint>
#include <random>
#include <vector>

#include "basalt/colorengine.h"
#include "basalt/geometry.h"
#include "basalt/image.h"
#include "basalt/pixelconvert.h"
#include "basalt/pixelformat.h"

namespace basalt {
namespace {

// ConvertLine times one such row of 4000 pixels per iteration.
constexpr int kLine = 4000;  // one row of the 12-megapixel image
constexpr int kWidth = 4000, kHeight = 3000;

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    // A fixed seed gives every run the same input bytes.
    std::mt19937 rng(seed);
    for (uint8_t& b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

// An Adobe-RGB-like profile: Adobe primaries, D65 white, gamma 563/256.
std::vector<uint8_t> MakeWideGamutProfile()
{
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    // One gamma curve is shared by all three channels.
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    cmsUInt32Number size = 0;
    // The first call with a null buffer only reports the size. The second writes the profile into
    // a buffer of that size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> data(size);
    cmsSaveProfileToMem(profile, data.data(), &size);
    cmsCloseProfile(profile);
    return data;
}

void ConvertLine(benchmark::State& state, int from, int to, bool withProfile)
{
    const PixelFormat source(from), dest(to);
    const std::vector<uint8_t> src = RandomBytes(size_t(kLine) * source.GetBytesPerPixel(), 1);
    std::vector<uint8_t> dst(size_t(kLine) * dest.GetBytesPerPixel());
    std::vector<uint8_t> profile;
    if (withProfile) {
        profile = MakeWideGamutProfile();
        // This installs the process-wide profile. It is cleared after the loop so that later
        // benchmarks run without it.
        SetIccProfile(profile.data(), profile.size());
    }
    for (auto _ : state) {
        ConvertPixelLine(source, src.data(), dst.data(), dest, true, kLine, true, withProfile);
        // DoNotOptimize and ClobberMemory keep the compiler from dropping the unused conversion
        // result.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    if (withProfile)
        SetIccProfile(nullptr, 0);
    // Items are pixels, so the report shows pixels per second.
    state.SetItemsProcessed(state.iterations() * kLine);
}

BENCHMARK_CAPTURE(ConvertLine, Rgb24ToArgb64, PixelFormatRgb24, PixelFormatArgb64, false);
BENCHMARK_CAPTURE(ConvertLine, Argb64ToRgb24, PixelFormatArgb64, PixelFormatRgb24, false);
BENCHMARK_CAPTURE(ConvertLine, Argb32ToArgb64, PixelFormatArgb32, PixelFormatArgb64, false);
BENCHMARK_CAPTURE(ConvertLine, Argb64ToArgb32, PixelFormatArgb64, PixelFormatArgb32, false);
BENCHMARK_CAPTURE(ConvertLine, IccRgb24ToRgb24, PixelFormatRgb24, PixelFormatRgb24, true);
BENCHMARK_CAPTURE(ConvertLine, IccArgb32ToArgb32, PixelFormatArgb32, PixelFormatArgb32, true);
BENCHMARK_CAPTURE(ConvertLine, IccRgb48ToRgb48, PixelFormatRgb48, PixelFormatRgb48, true);

// Each image is built and filled on first use, then shared by every later benchmark. Only
// PixelFormatArgb64 selects the 64-bit image; any other id gets the 32-bit one.
IxaImage& Source(int formatId)
{
    static IxaImage argb32, argb64;
    IxaImage& image = formatId == PixelFormatArgb64 ? argb64 : argb32;
    if (!image.HasPixels()) {
        image.CreateWithFormat(kWidth, kHeight, PixelFormat(formatId));
        std::mt19937 rng(2);
        for (int y = 0; y < kHeight; ++y)
            for (size_t i = 0; i < image.GetBytesPerLine(); ++i)
                image.GetRow(y)[i] = static_cast<uint8_t>(rng());
    }
    return image;
}

void Stretch(benchmark::State& state, int formatId, int dw, int dh, uint32_t kernel)
{
    const IxaImage& s = Source(formatId);
    IxaImage d(dw, dh, PixelFormat(formatId));
    d.Fill(0);  // fault the pages in before timing
    for (auto _ : state) {
        // Kernel 0 is the nearest-neighbour case in the captures below.
        s.StretchWholeTo(d, 0, 0, dw, dh, kernel);
        benchmark::ClobberMemory();
    }
    // Stretching counts destination pixels.
    state.SetItemsProcessed(state.iterations() * int64_t(dw) * dh);
}

// 6000 x 4500 enlarges the 4000 x 3000 source by 1.5; 2000 x 1500 halves it.
BENCHMARK_CAPTURE(Stretch, Argb32Nearest6000x4500, PixelFormatArgb32, 6000, 4500, 0u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stretch, Argb32Linear6000x4500, PixelFormatArgb32, 6000, 4500, uint32_t(IxaDrawKernelLinear))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stretch, Argb32Cubic6000x4500, PixelFormatArgb32, 6000, 4500, uint32_t(IxaDrawKernelCubic))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stretch, Argb32BSpline6000x4500, PixelFormatArgb32, 6000, 4500, uint32_t(IxaDrawKernelBSpline))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stretch, Argb32Linear2000x1500, PixelFormatArgb32, 2000, 1500, uint32_t(IxaDrawKernelLinear))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stretch, Argb64Linear6000x4500, PixelFormatArgb64, 6000, 4500, uint32_t(IxaDrawKernelLinear))
    ->Unit(benchmark::kMillisecond);

void AreaResample(benchmark::State& state, int formatId, int dw, int dh)
{
    const IxaImage& s = Source(formatId);
    IxaImage d(dw, dh, PixelFormat(formatId));
    d.Fill(0);
    for (auto _ : state) {
        s.ResampleWholeTo(d, 0, 0, dw, dh, 0);
        benchmark::ClobberMemory();
    }
    // Area resampling counts source pixels, the full 12 megapixels, whatever the target size.
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

// 2000 x 1500 takes the 2 x 2 block path, 1600 x 1200 the general path.
BENCHMARK_CAPTURE(AreaResample, Argb32To2000x1500, PixelFormatArgb32, 2000, 1500)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AreaResample, Argb32To1600x1200, PixelFormatArgb32, 1600, 1200)->Unit(benchmark::kMillisecond);
// An enlargement through the area resampler.
BENCHMARK_CAPTURE(AreaResample, Argb32To6000x4500, PixelFormatArgb32, 6000, 4500)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AreaResample, Argb64To2000x1500, PixelFormatArgb64, 2000, 1500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace basalt

// Supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
