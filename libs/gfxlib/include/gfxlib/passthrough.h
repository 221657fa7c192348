#pragma once
// DummyFilter (0xA004): copies its input to its output. A filter graph
// uses it to feed a stage that cannot take the graph's input itself.

#include <cstdint>

#include "gfxlib/filter.h"

namespace gfx {

class DummyFilter : public GfxFilter {
public:
    static const char* const kDescriptor;

    DummyFilter(GfxFilterHost* host, int32_t threadIndex);
    ~DummyFilter() override;

    void ProcessLine(int32_t x, int32_t y, int32_t count, ImageAccessor& output) override;
};

}  // namespace gfx
