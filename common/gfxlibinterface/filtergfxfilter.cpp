/*
 * Runs a library resize for one destination region through a txFilterManager that exists only
 * during the run, and reports that run's progress. Resample checks the rectangles and asks the
 * preview cache how many leading rows of the region are already done, then renders only the rest.
 * With a cache in use, the destination is wrapped so that only rows which the manager reports and
 * which really arrived are stored back. A lock guards the manager pointer, because progress may be
 * queried while the manager is created or deleted.
 */
#include "common/filtergfxfilter.h"

#include <algorithm>

#include "common/previewcache.h"
#include "common/txfilterhost.h"
#include "common/txfiltermanager.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/imageaccessor.h"

namespace {

// Passes everything through to the destination and counts the rows that
// reached it in order from the first rendered one. A run that stops early
// may have folded progress past rows still held by the library or by a
// post-process; only rows that really arrived may go into the preview cache.
class ArrivedRowsAccessor : public gfx::ImageAccessor {
public:
    ArrivedRowsAccessor(gfx::ImageAccessor* target, int32_t firstRow, int32_t rightEdge)
        : m_target(target), m_nextRow(firstRow), m_firstRow(firstRow), m_rightEdge(rightEdge)
    {
        // Copies the target's format, edge modes and alpha setting, so the library sees the same
        // settings as it would when writing to the target directly.
        SetPixelFormat(target->GetPixelFormat());
        SetEdgeModes(target->GetHorizontalEdgeMode(), target->GetVerticalEdgeMode());
        SetCopyAlpha(target->GetCopyAlpha());
    }

    int32_t GetWidth() const override { return m_target->GetWidth(); }
    int32_t GetHeight() const override { return m_target->GetHeight(); }
    int32_t GetFormatMatch(const basalt::PixelFormat& format) const override
    {
        return m_target->GetFormatMatch(format);
    }
    void ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, gfx::GfxFilter* filter) override
    {
        m_target->ReadPixels(x, y, count, dst, filter);
    }
    void WritePixels(int32_t x, int32_t y, int32_t count, const void* src, gfx::GfxFilter* filter) override
    {
        m_target->WritePixels(x, y, count, src, filter);
        // A row counts only when it is the next expected row and the write's end reaches the right
        // edge. For example, with firstRow 10 and rightEdge 200, a write at y 10, x 0, count 200
        // moves the next row to 11, while a write for row 12 changes nothing.
        if (y == m_nextRow && x + count >= m_rightEdge) {
            ++m_nextRow;
        }
    }

    int32_t GetArrivedRows() const { return m_nextRow - m_firstRow; }

private:
    gfx::ImageAccessor* m_target;
    int32_t m_nextRow;
    int32_t m_firstRow;
    int32_t m_rightEdge;
};

}  // namespace

FilterGfxFilter::FilterGfxFilter()
{
    basalt::EnableThreading();
}

FilterGfxFilter::~FilterGfxFilter()
{
    DeleteManager();
}

float FilterGfxFilter::GetProgress() const
{
    basalt::IxaLockGuard hold(m_managerLock, __LINE__, __FILE__);
    if (m_manager == nullptr) {
        return 0.0f;
    }
    double fraction = 0.0;
    m_manager->GetProgress(&fraction, nullptr);
    return static_cast<float>(fraction);
}

float FilterGfxFilter::GetCompletedPart() const
{
    basalt::IxaLockGuard hold(m_managerLock, __LINE__, __FILE__);
    if (m_manager == nullptr || m_destHeight <= 0) {
        return 0.0f;
    }
    int32_t row = 0;
    m_manager->GetProgress(nullptr, &row);
    // Rows taken from the cache are added to the rows the manager reports, so the fraction covers
    // the whole region; for example, 40 cached plus 20 reported out of 100 gives 0.6.
    return static_cast<float>(m_cachedRows + row) / static_cast<float>(m_destHeight);
}

void FilterGfxFilter::CreateManager(txFilterRegistryRef* registryRef, ResizeBase* run)
{
    basalt::IxaLockGuard hold(m_managerLock, __LINE__, __FILE__);
    m_registryRef = registryRef;
    // The manager keeps the registry reference by pointer, so that reference must outlive it;
    // Resample keeps its reference on the stack until after DeleteManager.
    m_manager = new txFilterManager(registryRef, run);
    m_manager->SetThreadCount(txFilterRegistry::GetWorkerThreadCount());
    m_manager->SetLineBudget(kLineBudget);
}

void FilterGfxFilter::DeleteManager()
{
    basalt::IxaLockGuard hold(m_managerLock, __LINE__, __FILE__);
    delete m_manager;
    m_manager = nullptr;
    m_registryRef = nullptr;
}

void FilterGfxFilter::Resample(gfx::ImageAccessor* source, const basalt::RectF& sourceRect,
                               gfx::ImageAccessor* destination, const basalt::Rect& destRect, ResizeBase* run,
                               bool useCache, int32_t cacheKey)
{
    // Cleared first, so every early return reports that this call made no manager.
    m_lastRunCreatedManager = false;
    if (source == nullptr || destination == nullptr || destRect.width <= 0 || destRect.height <= 0 ||
        !(sourceRect.width > 0) || !(sourceRect.height > 0)) {
        return;
    }
    const basalt::Rect region = GetOutputRegion(destRect);
    if (region.width <= 0 || region.height <= 0) {
        return;
    }
    PreviewCache* cache = useCache ? Filter::GetPreviewCache() : nullptr;
    int32_t cached = 0;
    if (cache != nullptr) {
        // Clamped to 0 ... region height, so a cache answer outside the region can't give a
        // negative or oversized start row.
        cached = std::clamp(cache->Lookup(destination, {region.x, region.y}, cacheKey), 0, region.height);
    }
    m_cachedRows = cached;
    m_destHeight = region.height;
    if (cached >= region.height) {
        return;
    }
    // The run normally holds the registry already; this reference keeps it
    // alive for a method driven without a run as well.
    txFilterRegistryRef registryRef;
    CreateManager(&registryRef, run);
    m_lastRunCreatedManager = true;
    if (cache == nullptr) {
        RunGfx(source, sourceRect, destination, destRect, cached, region.height);
    } else {
        // Counting starts at the first row that is not in the cache; the right edge is one past
        // the region's last column.
        ArrivedRowsAccessor tracked(destination, region.y + cached, region.x + region.width);
        RunGfx(source, sourceRect, &tracked, destRect, cached, region.height);
        int32_t rows = 0;
        m_manager->GetProgress(nullptr, &rows);
        // Stores the smallest of the rows reported, the rows left in the region and the rows that
        // arrived. For example, with 30 cached of 100, the manager at 50 and 45 arrived, 45 rows
        // are added and a height of 75 is stored.
        rows = std::min({rows, region.height - cached, tracked.GetArrivedRows()});
        if (rows > 0) {
            cache->Store(destination, {region.x, region.y, region.width, cached + rows}, cacheKey);
        }
    }
    DeleteManager();
}

basalt::Rect FilterGfxFilter::RowsToRender(const basalt::Rect& destRect, int32_t firstRow, int32_t endRow) const
{
    const basalt::Rect region = GetOutputRegion(destRect);
    // Turns region-relative rows into destination rows; for example, a region starting at y 20
    // with rows 5 to 15 gives y 25 and height 10.
    return {region.x, region.y + firstRow, region.width, endRow - firstRow};
}

void FilterGfxFilter::WriteRectangles(gfx::FilterParams& params, const basalt::RectF& sourceRect,
                                      const basalt::Rect& destRect)
{
    params.SetDoubleByName("sourceX", sourceRect.x);
    params.SetDoubleByName("sourceY", sourceRect.y);
    params.SetDoubleByName("sourceWidth", sourceRect.width);
    params.SetDoubleByName("sourceHeight", sourceRect.height);
    params.SetIntByName("destX", destRect.x);
    params.SetIntByName("destY", destRect.y);
    params.SetIntByName("destWidth", destRect.width);
    params.SetIntByName("destHeight", destRect.height);
}
