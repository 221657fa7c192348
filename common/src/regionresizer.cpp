/*
 * Resamples only the part of a job's output that covers a caller's image, placed at an origin in
 * output coordinates, and writes rows straight into that image. RenderRegion sets the target, then
 * Start runs Prepare and the base's pipeline. Prepare widens the target rectangle by kMargin on
 * each side and clips it to the output. m_finishedRows follows the highest output row handed out,
 * and is set to all rows on success.
 */
#include "common/regionresizer.h"

#include <algorithm>

#include "basalt/image.h"
#include "common/filterdoc.h"
#include "common/tximage.h"
#include "imagecodec/scanline.h"

RegionResizer::RegionResizer(bool withTimer) : ResizeBase(false, withTimer) {}

bool RegionResizer::RenderRegion(FilterDoc* job, basalt::IxaImage& target, basalt::Point origin)
{
    SetTarget(&target, origin);
    Start(job, static_cast<void*>(nullptr));
    // The base is built unthreaded here, so Start runs the whole body before returning and the
    // result is final.
    return GetResult();
}

void RegionResizer::SetTarget(basalt::IxaImage* target, basalt::Point origin)
{
    m_targetImage = target;
    m_targetOrigin = origin;
    m_rows = target ? uint32_t(std::max(0, target->GetHeight())) : 0;
    m_finishedRows.store(0);
}

bool RegionResizer::Prepare()
{
    if (!m_job || !m_targetImage)
        return false;
    int croppedWidth = 0, croppedHeight = 0;
    m_job->GetImage().GetCroppedSize(croppedWidth, croppedHeight);
    unsigned width = 0, height = 0;
    m_job->GetOutputPixelDimensions(width, height);
    if (croppedWidth <= 0 || croppedHeight <= 0 || width == 0 || height == 0)
        return false;
    m_sourceRect = basalt::RectF(0, 0, float(croppedWidth), float(croppedHeight));
    m_destRect = basalt::Rect{0, 0, int(width), int(height)};
    basalt::Rect region(m_targetOrigin.x, m_targetOrigin.y, m_targetImage->GetWidth(), m_targetImage->GetHeight());
    region.Inflate(kMargin, kMargin, kMargin, kMargin);
    region.Intersect(m_destRect);
    m_region = region;
    return region.width > 0 && region.height > 0;
}

basalt::PixelFormat RegionResizer::GetOutputPixelFormat()
{
    return m_targetImage ? m_targetImage->GetFormat() : ResizeBase::GetOutputPixelFormat();
}

codec::ScanLine* RegionResizer::GetOutputScanLine(int32_t row)
{
    // Only ever raised, so it records the highest row requested so far.
    if (row >= 0 && uint32_t(row) > m_finishedRows.load())
        m_finishedRows.store(uint32_t(row));
    codec::ScanLine* line = ResizeBase::GetOutputScanLine(row);
    if (line && m_targetImage && row >= 0 && row < m_targetImage->GetHeight())
        line->AttachData(m_targetImage->GetRow(row));
    return line;
}

void RegionResizer::DoProcessCleanUp()
{
    // Every row handed out was written once the output is closed.
    if (!m_abort.load() && m_result.load())
        m_finishedRows.store(m_rows);
}
