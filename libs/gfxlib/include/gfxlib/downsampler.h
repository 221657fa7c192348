#pragma once
// DownSampler (0xA001): reduces an image by area averaging, each source
// pixel weighted by the exact fraction of it that an output pixel covers.

#include <cstdint>
#include <vector>

#include "basalt/pixelformat.h"
#include "gfxlib/scalerfilter.h"

namespace gfx {

class DownSampler : public GfxScalerFilter {
public:
    static const char* const kDescriptor;

    DownSampler(GfxFilterHost* host, int32_t threadIndex);
    ~DownSampler() override;

    void Init() override;
    void Prepare() override;
    void Finish() override;
    void ProcessLine(int32_t x, int32_t y, int32_t count, ImageAccessor& output) override;
    // The mapped source rectangle widened to whole pixels.
    void GetInputRect(basalt::Rect& rect, int32_t input) override;

private:
    // Adds weight w of source pixel p (samples src) to output pixel k.
    void AddPixel(int32_t k, const uint16_t* src, int64_t p, int64_t w);
    void AddRow(int32_t count, const uint16_t* row, int64_t rowWidth, int64_t a, bool oneToOne);
    void WriteRow(int32_t x, int32_t y, int32_t count, ImageAccessor& output);

    ImageAccessor* m_input = nullptr;
    basalt::PixelFormat m_format;
    int32_t m_samples = 0;  // 16-bit samples per pixel
    double m_stepX = 0.0;
    double m_stepY = 0.0;
    double m_offX = 0.0;
    double m_offY = 0.0;
    bool m_valid = false;
    // Per output pixel of a row segment: the weighted sums of its samples
    // and the sum of the weights, in 64 bits: a large reduction overflows
    // 32 bits.
    std::vector<uint64_t> m_sums;
    std::vector<uint64_t> m_weights;
    std::vector<int64_t> m_edges;  // count + 1 pixel edges of a segment
};

}  // namespace gfx
