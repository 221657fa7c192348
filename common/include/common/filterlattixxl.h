#pragma once
// The edge-adaptive scaler of the processing library as a resize method.

#include <memory>

#include "common/filtergfxfilter.h"

class MphViewImageAccessor;
class UnsharpMaskPostProcess;

class FilterLattixXLMT : public FilterGfxFilter {
public:
    // The registry entry of the scaler.
    static constexpr int32_t kRegistryEntry = 1;

    void InitSettingsAndPresets() override;
    uint32_t GetCode() const override;
    Filter* NewInstance() const override { return new FilterLattixXLMT; }
    wxString GetDisplayName() const override;
    wxString GetKey() const override;
    void RunGfx(gfx::ImageAccessor* source, const basalt::RectF& sourceRect, gfx::ImageAccessor* destination,
                const basalt::Rect& destRect, int32_t firstRow, int32_t endRow) override;

    // The scaler's parameters from the settings and the rectangles.
    void WriteParams(gfx::FilterParams& params, const basalt::RectF& sourceRect, const basalt::Rect& destRect) const;
    // Arranges how rows reach the destination: through an unsharp-mask
    // post-process (returned; prepared for the rows rect) when unsharp
    // masking is on, else straight, with the artificial detail as noise.
    std::unique_ptr<UnsharpMaskPostProcess> SetUpDestination(MphViewImageAccessor& adapter,
                                                             const basalt::Rect& rows) const;
};
