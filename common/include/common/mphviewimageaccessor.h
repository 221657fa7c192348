#pragma once
// Presents an engine accessor to a library filter in the same colour model
// with 16 bits per channel. Written rows can pick up the fine noise of the
// unsharp-mask post-process, or go through that post-process instead of
// straight to the engine accessor.

#include <cstdint>

#include "basalt/memory.h"
#include "basalt/pixelformat.h"
#include "gfxlib/imageaccessor.h"

class UnsharpMaskPostProcess;

class MphViewImageAccessor : public gfx::ImageAccessor {
public:
    // inner is not owned.
    explicit MphViewImageAccessor(gfx::ImageAccessor* inner);
    ~MphViewImageAccessor() override;

    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    void ReadPixels(int32_t x, int32_t y, int32_t count, void* data, gfx::GfxFilter* user) override;
    void WritePixels(int32_t x, int32_t y, int32_t count, const void* data, gfx::GfxFilter* user) override;
    // Called with the row number after every written row.
    virtual void RowWritten(int32_t y);

    // Not owned; null writes rows to the inner accessor.
    void SetPostProcess(UnsharpMaskPostProcess* postProcess) { m_postProcess = postProcess; }
    UnsharpMaskPostProcess* GetPostProcess() const { return m_postProcess; }
    // The post-process's noise pattern with this amplitude (in units of the
    // working format) on every written row.
    void SetNoise(bool on, int32_t amplitude)
    {
        m_noise = on;
        m_noiseAmplitude = amplitude;
    }
    bool GetNoise() const { return m_noise; }
    int32_t GetNoiseAmplitude() const { return m_noiseAmplitude; }
    gfx::ImageAccessor* GetInner() const { return m_inner; }

private:
    // Sizes buf for count pixels of bytesPerPixel; null when that fails.
    static uint8_t* Reserve(basalt::ByteBuffer& buf, int32_t count, int64_t bytesPerPixel);
    const uint8_t* AddNoise(int32_t x, int32_t y, int32_t count, const uint8_t* data);

    gfx::ImageAccessor* m_inner;
    basalt::PixelFormat m_innerFormat;
    basalt::ByteBuffer m_conversion;
    basalt::ByteBuffer m_noiseBuffer;
    UnsharpMaskPostProcess* m_postProcess = nullptr;
    bool m_noise = false;
    int32_t m_noiseAmplitude = 0;
};
