#pragma once
// What the library's benchmarks share: the photograph-like source and the
// enlargement set-up around it, thread counts, the timed loop and the rate
// counter.

#include <benchmark/benchmark.h>

#include <memory>

#include "basalt/image.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/multithreadmanager.h"
#include "memoryrun.h"

namespace gfx::bench {

// A photograph-like 16-bit ARGB image: gradients, edges and noise.
std::unique_ptr<basalt::IxaImage> PhotoLikeImage(int width, int height);

// A photograph-like source to enlarge by a whole factor to about the same
// output size (1600 x 1200) whatever the factor, and its destination.
struct Enlargement {
    explicit Enlargement(int factor);

    // The scaling from the whole source to the whole destination.
    void SetGeometry(FilterParams& params) const;
    double DestPixels() const { return static_cast<double>(destWidth) * destHeight; }

    int sourceWidth;
    int sourceHeight;
    int destWidth;
    int destHeight;
    std::unique_ptr<basalt::IxaImage> source;
    MemoryRunImages images;
};

// The thread count in the benchmark's argument at argIndex; 0 stands for
// all processor threads.
int ThreadsOf(const benchmark::State& state, int argIndex);

// Renders the whole destination once per iteration on the given number of
// threads, and records that number.
void RunEachIteration(benchmark::State& state, MultiThreadGfxFilterManager& manager, MemoryRunImages& images,
                      int threads);

// Megapixels per second of wall-clock time, for so many pixels a run.
void CountMegapixels(benchmark::State& state, double pixelsPerRun);

}  // namespace gfx::bench
