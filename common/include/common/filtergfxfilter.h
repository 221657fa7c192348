#pragma once
// The base of the resize methods that run inside the processing library.
// Resample sets up one processing run (the preview cache, a manager on the
// process-wide worker-thread count, the registry held for the run) and
// leaves the filter, its adapters and its parameters to RunGfx.

#include <cstdint>

#include "basalt/threadlock.h"
#include "common/filter.h"

namespace gfx {
class FilterParams;
}
class txFilterManager;
class txFilterRegistryRef;

class FilterGfxFilter : public Filter {
public:
    // The library may keep this many bytes of finished rows in flight.
    static constexpr int32_t kLineBudget = 0x10000000;

    // Turns the toolkit-free locks on: the progress timer reads the
    // running manager from another thread than the run's.
    FilterGfxFilter();
    ~FilterGfxFilter() override;

    float GetProgress() const override;
    float GetCompletedPart() const override;
    void Resample(gfx::ImageAccessor* source, const basalt::RectF& sourceRect, gfx::ImageAccessor* destination,
                  const basalt::Rect& destRect, ResizeBase* run, bool useCache, int32_t cacheKey) override;
    // Renders rows firstRow to endRow - 1 of the output region within
    // destRect (RowsToRender) with the running manager (GetManager).
    virtual void RunGfx(gfx::ImageAccessor* source, const basalt::RectF& sourceRect,
                        gfx::ImageAccessor* destination, const basalt::Rect& destRect, int32_t firstRow,
                        int32_t endRow) = 0;

    // Whether the last Resample created a manager.
    bool DidLastRunCreateManager() const { return m_lastRunCreatedManager; }

protected:
    // The running manager; null outside Resample.
    txFilterManager* GetManager() const { return m_manager; }
    // The geometry every library scaler reads: the source rectangle's floats
    // and the destination rectangle.
    static void WriteRectangles(gfx::FilterParams& params, const basalt::RectF& sourceRect,
                                const basalt::Rect& destRect);
    // The output pixels of rows firstRow ... endRow - 1 of the region.
    basalt::Rect RowsToRender(const basalt::Rect& destRect, int32_t firstRow, int32_t endRow) const;

private:
    void CreateManager(txFilterRegistryRef* registryRef, ResizeBase* run);
    void DeleteManager();

    txFilterManager* m_manager = nullptr;
    txFilterRegistryRef* m_registryRef = nullptr;
    int32_t m_destHeight = 0;
    int32_t m_cachedRows = 0;
    bool m_lastRunCreatedManager = false;
    mutable basalt::IxaThreadLock m_managerLock{"fgf:m"};
};
