// The edge-adaptive scaler at 2x and 4x through the multi-threaded manager
// on all processor threads (and on one, for comparison). Megapixels of
// output per second of wall-clock time. The program's main lives in
// gfxlib_bench.cpp.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "basalt/image.h"
#include "basalt/prng.h"
#include "benchsupport.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/mphview2.h"

namespace {

using namespace gfx;

constexpr int kSourceWidth = 1500;
constexpr int kSourceHeight = 1000;

// Photograph-like: smooth gradients, fine noise, and discs and bars whose
// edges take the enhancement path.
basalt::IxaImage& XlSource()
{
    static std::unique_ptr<basalt::IxaImage> image = [] {
        std::unique_ptr<basalt::IxaImage> made(
            basalt::IxaImage::New(kSourceWidth, kSourceHeight, basalt::PixelFormat(basalt::PixelFormatArgb64)));
        basalt::Prng prng(7);
        for (int y = 0; y < kSourceHeight; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(made->GetRow(y));
            for (int x = 0; x < kSourceWidth; ++x) {
                const int cx = x % 120 - 60;
                const int cy = y % 120 - 60;
                const bool disc = cx * cx + cy * cy < 40 * 40;
                const bool bar = (x / 37 + y / 53) % 5 == 0;
                const int lift = (disc ? 22000 : 0) + (bar ? 12000 : 0);
                row[4 * x + 0] = static_cast<uint16_t>(x * 12 + lift + prng.NextBelow(1200));
                row[4 * x + 1] = static_cast<uint16_t>(y * 20 + lift / 2 + prng.NextBelow(1200));
                row[4 * x + 2] = static_cast<uint16_t>((x + y) * 7 + lift + prng.NextBelow(1200));
                row[4 * x + 3] = 65535;
            }
        }
        return made;
    }();
    return *image;
}

// range(0): the factor; range(1): threads, 0 for all processor threads.
void BM_MphView2(benchmark::State& state)
{
    const int factor = static_cast<int>(state.range(0));
    const int destWidth = kSourceWidth * factor;
    const int destHeight = kSourceHeight * factor;
    bench::MemoryRunImages images(XlSource(), destWidth, destHeight);
    // Touched once beforehand: the first run would otherwise pay for
    // mapping the destination's pages.
    for (int y = 0; y < destHeight; ++y)
        std::memset(images.dest->GetRow(y), 0, images.dest->GetBytesPerLine());
    bench::MemoryRunManager manager(MphView2::kDescriptor, CreateGfxFilter<MphView2>, &images.input);
    FilterParams& p = manager.Params();
    SetScalerGeometry(p, 0, 0, destWidth, destHeight, 0.0, 0.0, kSourceWidth, kSourceHeight);
    p.SetDoubleByName("sharpness", 1.0);
    p.SetDoubleByName("edgeBoost", 0.5);
    p.SetDoubleByName("detailBoost", 0.5);
    bench::RunEachIteration(state, manager, images, bench::ThreadsOf(state, 1));
    bench::CountMegapixels(state, static_cast<double>(destWidth) * destHeight);
}

BENCHMARK(BM_MphView2)
    ->ArgNames({"factor", "threads"})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({2, 1})
    ->Args({4, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
