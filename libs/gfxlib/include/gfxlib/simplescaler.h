#pragma once
// SimpleScaler (0xD008, "Nearest neighbour scaling"): nearest-neighbour
// scaling with diagnostic switches that tint each instance's rows, posterise,
// or slow the run down; it exercises the manager's block partitions.

#include <cstdint>

#include "gfxlib/scalerfilter.h"

namespace gfx {

class SimpleScaler : public GfxScalerFilter {
public:
    static const char* const kDescriptor;

    SimpleScaler(GfxFilterHost* host, int32_t threadIndex);
    ~SimpleScaler() override;

    // Draws the instance's random number (tint and delay).
    void Init() override;
    void ProcessLine(int32_t x, int32_t y, int32_t count, ImageAccessor& output) override;
    void GetInputRect(basalt::Rect& rect, int32_t input) override;

    uint32_t GetRandom() const { return m_random; }

private:
    uint32_t m_random = 0;
};

}  // namespace gfx
