#pragma once
// The separable resampler behind the nine classic kernels. Weights come
// from the method's kernel in double precision, once per output column and
// once per output row, and are applied as 13-bit fixed-point taps (8192 =
// 1.0) in two passes over 16-bit samples: source rows are filtered
// horizontally once into 32-bit rows, then combined vertically. When an
// axis is reduced the kernel is stretched by the reduction (a quarter of
// the size: four times as wide, four times the taps), so that every source
// pixel counts and detail finer than the output averages out instead of
// aliasing; a resampler made for point sampling keeps its taps. Everything
// a run needs (filtered rows, output rows) belongs to the run, so any number
// of runs may go on at once. Rows are filtered and combined on several
// threads; they are handed out in order on the calling thread and do not
// depend on the thread count.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "basalt/geometry.h"

namespace gfx {
class ImageAccessor;
}

class KernelResampler {
public:
    static constexpr int kShift = 13;  // 8192 = 1.0

    using KernelFunction = std::function<double(double)>;
    // Receives each finished row (absolute destination row, dw x samples per
    // pixel samples); false stops the run.
    using RowSink = std::function<bool(int y, const uint16_t* row)>;
    // Asked on the calling thread before every output row is handed out.
    using AbortQuery = std::function<bool()>;

    // Weights of one output column or row: the first source pixel and the
    // span's fixed-point weights (the same number for every output pixel of
    // a span).
    struct Taps {
        int64_t first = 0;
        std::vector<int32_t> weights;
    };

    // taps: the kernel's support in source pixels at scale 1. stretches:
    // whether reductions widen the kernel.
    KernelResampler(KernelFunction kernel, int taps, bool stretches = true);

    // The T weights of a fraction, normalised to a sum of 1 when the sum is
    // at least 0.0001.
    std::vector<double> Weights(double fraction) const;
    // The weights of the source pixels first, first + 1, ... for a sample at
    // source position centre with the kernel stretched by stretch (>= 1),
    // normalised the same way.
    std::vector<double> StretchedWeights(int64_t first, int count, double centre, double stretch) const;
    // Taps of a span whose step is stretch source pixels per output pixel.
    int GetTapCount(double stretch) const;
    // The same in fixed point: rounded, and when normalised summing to
    // exactly 8192 (the largest weight takes the remainder).
    std::vector<int32_t> FixedWeights(double fraction) const;

    // Positions of the output columns (or rows) of a destination span of
    // `count` pixels over a source span starting at `start` of `length`
    // pixels, in 16.16 fixed point as the engine maps them. A reduction
    // stretches the kernel.
    std::vector<Taps> MapSpan(double start, double length, int count) const;
    // The same for the n output positions from first on only.
    std::vector<Taps> MapSpan(double start, double length, int count, int first, int n) const;

    // Resamples rows firstRow ... dh-1 of the destination rectangle (rows
    // before firstRow are already there). samplesPerPixel 16-bit words per
    // pixel. Returns the number of rows handed out counted from the
    // rectangle's top (firstRow + rows handed to the sink).
    int Run(gfx::ImageAccessor* source, int samplesPerPixel, const basalt::RectF& sourceRect,
            const basalt::Rect& destRect, int firstRow, int threads, const RowSink& sink,
            const AbortQuery& aborted) const;
    // The same for the part region of the destination rectangle only, each
    // pixel as the whole rectangle has it: rows of region.width pixels,
    // firstRow and the result counted from the region's top.
    int Run(gfx::ImageAccessor* source, int samplesPerPixel, const basalt::RectF& sourceRect,
            const basalt::Rect& destRect, const basalt::Rect& region, int firstRow, int threads,
            const RowSink& sink, const AbortQuery& aborted) const;

    int GetTapCount() const { return m_taps; }
    int GetOffset() const { return -((m_taps - 1) / 2); }

    // Threads used by runs that do not say: 0 = all processor cores.
    static void SetDefaultThreadCount(int threads);
    static int GetDefaultThreadCount();

private:
    std::vector<int32_t> ToFixed(const std::vector<double>& w) const;

    KernelFunction m_kernel;
    int m_taps;
    bool m_stretches;
};
