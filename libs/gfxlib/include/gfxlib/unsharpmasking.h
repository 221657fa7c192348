#pragma once
// UnsharpMasking (0xA009): blurs and sharpens with one combined kernel (a
// blur plus intensity times the difference between the image and its
// Gaussian) and limits the halo to the local range.

#include <cstdint>
#include <vector>

#include "basalt/pixelformat.h"
#include "gfxlib/filter.h"

namespace gfx {

class UnsharpMasking : public GfxFilter {
public:
    static const char* const kDescriptor;

    UnsharpMasking(GfxFilterHost* host, int32_t threadIndex);
    ~UnsharpMasking() override;

    void Init() override;
    void Prepare() override;
    void Finish() override;
    void ProcessLine(int32_t x, int32_t y, int32_t count, ImageAccessor& output) override;
    // Grows the rectangle by the rows and columns the kernel and the range
    // window read, then moves it by the offsets.
    void GetInputRect(basalt::Rect& rect, int32_t input) override;

    // t x t cells, 4096 = 1.0; empty in pass-through.
    const std::vector<int32_t>& GetKernel() const { return m_kernel; }
    int32_t GetRadius() const { return m_radius; }
    bool IsPassThrough() const { return m_passThrough; }

private:
    void CopyLine(int32_t x, int32_t y, int32_t count, ImageAccessor& output);
    // The row when every sample of a pixel is sharpened: one pass per cell
    // of the kernel and of the range window along the whole row.
    void SharpenWholeRow(uint8_t** rows, int32_t margin, int32_t count, uint16_t* out);

    int32_t m_bytesPerPixel = 0;
    int32_t m_channels = 0;
    int32_t m_bitsPerChannel = 0;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
    bool m_noSharpen = true;
    bool m_noBlur = true;
    bool m_passThrough = true;
    int32_t m_radius = 0;
    int32_t m_size = 0;
    std::vector<int32_t> m_kernel;
    // A row's sums and local range, kept from row to row.
    std::vector<int64_t> m_sums;
    std::vector<uint16_t> m_low;   // per column of the range window
    std::vector<uint16_t> m_high;
    ImageAccessor* m_input = nullptr;
    basalt::PixelFormat m_format;
};

}  // namespace gfx
