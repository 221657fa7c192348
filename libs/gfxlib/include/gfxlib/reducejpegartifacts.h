#pragma once
// ReduceJpegArtifacts (0xA00A): smooths block and ringing artifacts with a
// 3 x 3 blur, keeping edges by the edge-directed rules of the edge-adaptive
// scaler applied at whole-pixel positions.

#include <cstdint>

#include "basalt/pixelformat.h"
#include "gfxlib/filter.h"

namespace gfx {

class ReduceJpegArtifacts : public GfxFilter {
public:
    static const char* const kDescriptor;

    ReduceJpegArtifacts(GfxFilterHost* host, int32_t threadIndex);
    ~ReduceJpegArtifacts() override;

    void Init() override;
    void Prepare() override;
    void Finish() override;
    void ProcessLine(int32_t x, int32_t y, int32_t count, ImageAccessor& output) override;
    // Grows the rectangle by 3 on every side.
    void GetInputRect(basalt::Rect& rect, int32_t input) override;

private:
    ImageAccessor* m_input = nullptr;
    basalt::PixelFormat m_inputFormat;
    basalt::PixelFormat m_format;  // with 16 bits per channel
    int32_t m_colorModel = 0;
    int32_t m_samplesPerPixel = 0;
    int32_t m_channels = 0;
    int32_t m_colorChannels = 0;
    double m_amount = 0.0;
};

}  // namespace gfx
