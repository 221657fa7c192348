#pragma once
// An edge-adaptive enlargement method working on 8-bit samples.

#include "common/filter.h"
#include "common/lattixengine.h"

class FilterLattix : public Filter {
public:
    void InitSettingsAndPresets() override;
    uint32_t GetCode() const override;
    // Of the running resample (with anti-aliasing its set-up counts as the
    // first 8 %); 0 when idle.
    float GetProgress() const override;
    // Fraction of destination rows written by the running resample; 0 when idle.
    float GetCompletedPart() const override;
    Filter* NewInstance() const override { return new FilterLattix; }
    void Resample(gfx::ImageAccessor* source, const basalt::RectF& sourceRect,
                  gfx::ImageAccessor* destination, const basalt::Rect& destRect, ResizeBase* run,
                  bool useCache, int32_t cacheKey) override;
    wxString GetDisplayName() const override;
    wxString GetKey() const override;

private:
    // Kept in the object, not in the run's parameters, so the progress timer
    // can read it at any time, also after the run has freed its parameters.
    lattix::Progress m_progress;
};
