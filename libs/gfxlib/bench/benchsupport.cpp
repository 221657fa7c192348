/*
 * Builds what the benchmarks share: a seeded synthetic source image, an enlargement sized around
 * 1600 x 1200, thread counts taken from arguments, the timed render loop and a megapixel rate
 * counter.
 */
#include "benchsupport.h"

#include <cstdint>

#include "basalt/prng.h"
#include "basalt/thread.h"
#include "gfxlib/filter.h"

namespace gfx::bench {

std::unique_ptr<basalt::IxaImage> PhotoLikeImage(int width, int height)
{
    std::unique_ptr<basalt::IxaImage> image(
        basalt::IxaImage::New(width, height, basalt::PixelFormat(basalt::PixelFormatArgb64)));
    // The fixed seed makes every run render the same pixels.
    basalt::Prng prng(9);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(image->GetRow(y));
        for (int x = 0; x < width; ++x) {
            // Cells of 37 by 23 pixels alternate. At x 40, y 0 the sum 1 + 0 is odd, so 20000 is
            // added.
            const uint16_t edge = ((x / 37 + y / 23) & 1) ? 20000 : 0;
            row[4 * x + 0] = static_cast<uint16_t>(x * 30 + edge + prng.NextBelow(1024));
            row[4 * x + 1] = static_cast<uint16_t>(y * 40 + edge + prng.NextBelow(1024));
            row[4 * x + 2] = static_cast<uint16_t>((x + y) * 15 + prng.NextBelow(1024));
            row[4 * x + 3] = 65535;
        }
    }
    return image;
}

// Integer division keeps the output at most 1600 x 1200; factor 3 gives a 533 x 400 source and a
// 1599 x 1200 destination. The initializers read earlier members, so the fields' declaration order
// must stay as it is.
Enlargement::Enlargement(int factor)
    : sourceWidth(1600 / factor),
      sourceHeight(1200 / factor),
      destWidth(sourceWidth * factor),
      destHeight(sourceHeight * factor),
      source(PhotoLikeImage(sourceWidth, sourceHeight)),
      images(*source, destWidth, destHeight)
{
}

void Enlargement::SetGeometry(FilterParams& params) const
{
    SetScalerGeometry(params, 0, 0, destWidth, destHeight, 0, 0, sourceWidth, sourceHeight);
}

int ThreadsOf(const benchmark::State& state, int argIndex)
{
    const int64_t threads = state.range(argIndex);
    return threads == 0 ? basalt::IxaThread::GetCPUCount() : static_cast<int>(threads);
}

void RunEachIteration(benchmark::State& state, MultiThreadGfxFilterManager& manager, MemoryRunImages& images,
                      int threads)
{
    const basalt::Rect rect = images.DestRect();
    manager.SetThreadCount(threads);
    for (auto _ : state) {
        manager.Run(0, images.output, rect);
        // Reading one pixel that was written keeps the compiler from discarding the render.
        benchmark::DoNotOptimize(images.dest->GetRow(rect.height / 2)[0]);
    }
    state.counters["threads"] = threads;
}

void CountMegapixels(benchmark::State& state, double pixelsPerRun)
{
    // kIsRate divides by elapsed time. For example, 10 runs of 1.92 million pixels over 2 s give
    // 9.6.
    state.counters["MPixel/s"] = benchmark::Counter(pixelsPerRun * static_cast<double>(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}

}  // namespace gfx::bench
