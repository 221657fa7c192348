#pragma once
// The edge-adaptive scaler of the processing library as a resize method.

#include "common/filter.h"

class FilterLattixXLMT : public Filter {
public:
    void InitSettingsAndPresets() override;
    uint32_t GetCode() const override;
    float GetProgress() const override;
    Filter* NewInstance() const override { return new FilterLattixXLMT; }
    void Resample(gfx::ImageAccessor* source, const basalt::RectF& sourceRect,
                  gfx::ImageAccessor* destination, const basalt::Rect& destRect, ResizeBase* run,
                  bool useCache, int32_t cacheKey) override;
    wxString GetDisplayName() const override;
    wxString GetKey() const override;
};
