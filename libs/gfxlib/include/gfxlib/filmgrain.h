#pragma once
// FilmGrain (0xA003): adds monochrome noise from a fixed table. The
// pattern depends only on the pixel position, so any partition of the
// image gives the same result.

#include <cstdint>
#include <vector>

#include "basalt/pixelformat.h"
#include "gfxlib/filter.h"

namespace gfx {

class FilmGrain : public GfxFilter {
public:
    static const char* const kDescriptor;
    static constexpr int32_t kTableSize = 16384;

    FilmGrain(GfxFilterHost* host, int32_t threadIndex);
    ~FilmGrain() override;

    void Init() override;
    void Prepare() override;
    void Finish() override;
    void ProcessLine(int32_t x, int32_t y, int32_t count, ImageAccessor& output) override;
    // Moves the rectangle by the offsets.
    void GetInputRect(basalt::Rect& rect, int32_t input) override;

    const std::vector<int32_t>& GetTable() const { return m_table; }
    bool IsActive() const { return m_active; }

private:
    std::vector<int32_t> m_table;
    bool m_active = false;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
    ImageAccessor* m_input = nullptr;
    basalt::PixelFormat m_format;
};

}  // namespace gfx
