#pragma once
// The processing library's neural-network filter graph as a resize method.

#include "common/filtergfxfilter.h"

class FilterLattixMax : public FilterGfxFilter {
public:
    // The registry entry of the graph.
    static constexpr int32_t kRegistryEntry = 4;
    // From this enlargement on the network may run on the OpenCL device.
    static constexpr float kOpenCLMinimalScale = 1.5f;

    void InitSettingsAndPresets() override;
    uint32_t GetCode() const override;
    Filter* NewInstance() const override { return new FilterLattixMax; }
    wxString GetDisplayName() const override;
    wxString GetKey() const override;
    void RunGfx(gfx::ImageAccessor* source, const basalt::RectF& sourceRect, gfx::ImageAccessor* destination,
                const basalt::Rect& destRect, int32_t firstRow, int32_t endRow) override;

    // The graph's parameters from the settings, the rectangles and the
    // current OpenCL device's benchmark record.
    void WriteParams(gfx::FilterParams& params, const basalt::RectF& sourceRect, const basalt::Rect& destRect) const;
};
