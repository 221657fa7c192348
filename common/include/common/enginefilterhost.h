#pragma once
// The multi-threaded filter host of one engine processing run: its input is
// an engine accessor (usually through an adapter), it has no output of its
// own, and it decodes images held in memory with the engine's codecs.

#include <cstdint>

#include "gfxlib/multithreadhost.h"

namespace gfx {
class ImageAccessor;
}
class txFilterManager;

class FilterHost : public gfx::MultiThreadGfxFilterHost {
public:
    // Registers itself as the manager's host; rows go to the filter one at
    // a time, never as a whole image.
    FilterHost(txFilterManager* manager, gfx::ImageAccessor* input);
    ~FilterHost() override;

    bool IsAborted() override;
    void ReportProgress(int32_t progressIndex, int32_t row, float fraction) override;
    void FilterFinished(int32_t progressIndex) override;
    // In the file's own pixel format; null when it cannot be decoded.
    basalt::IxaImage* DecodeImage(const void* data, int32_t size) override;
    gfx::ImageAccessor* GetInput(int32_t input, int32_t threadIndex) override;
    gfx::ImageAccessor* GetOutput(int32_t output, int32_t threadIndex) override;

private:
    txFilterManager* m_owner;
    gfx::ImageAccessor* m_input;
};
