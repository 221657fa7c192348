/*
 * Adapts the job's txImage to the navigator's source-image interface. Sizes are the cropped size
 * the job image reports, and each draw is forwarded to the job image once HasImage finds it
 * present and valid. DrawRegionInto builds the overview picture: enlargements are drawn directly,
 * and reductions go through an intermediate image that ResampleWholeTo then brings down into the
 * target. Clone makes a new source pointing at the same txImage, so both read one job image.
 */
#include "txnavsourceimage.h"

#include <algorithm>

#include "common/tximage.h"

using basalt::IxaImage;
using basalt::PixelFormat;

qvNavSourceImage* txNavSourceImage::Clone() const
{
    // The clone holds the same pointer; it does not copy any pixels.
    return new txNavSourceImage(m_jobImage);
}

bool txNavSourceImage::HasImage() const
{
    return m_jobImage && m_jobImage->IsOk();
}

int txNavSourceImage::GetWidth() const
{
    // Both start at zero, so a source without a job image reports a 0 by 0 size.
    int width = 0, height = 0;
    if (m_jobImage)
        m_jobImage->GetCroppedSize(width, height);
    return width;
}

int txNavSourceImage::GetHeight() const
{
    int width = 0, height = 0;
    if (m_jobImage)
        m_jobImage->GetCroppedSize(width, height);
    return height;
}

PixelFormat txNavSourceImage::GetFormat(const PixelFormat& requested) const
{
    return m_jobImage ? m_jobImage->GetDisplayFormat(requested) : requested;
}

void txNavSourceImage::DrawRegion(const basalt::Rect& source, IxaImage& target, int x, int y, uint32_t flags) const
{
    if (HasImage())
        m_jobImage->CopyRegion(source, target, x, y, flags);
}

void txNavSourceImage::DrawScaledRegion(const basalt::RectF& source, IxaImage& target, int x, int y, int width,
                                        int height, uint32_t flags) const
{
    if (HasImage())
        m_jobImage->DrawScaledRegion(source, target, x, y, width, height, flags);
}

void txNavSourceImage::DrawRegionInto(IxaImage& target, int x, int y, int width, int height, uint32_t flags) const
{
    if (!HasImage())
        return;
    const int w = GetWidth(), h = GetHeight();
    const basalt::RectF whole(0, 0, float(w), float(h));
    // When the target is at least as large as the cropped photo in both directions, a single
    // scaled draw enlarges it.
    if (width >= w && height >= h) {
        m_jobImage->DrawScaledRegion(whole, target, x, y, width, height, flags);
        return;
    }
    // A reduction averages the area of each target pixel; a large photo is
    // brought down to a bounded intermediate first.
    const bool small = w <= kOverviewWidth && h <= kOverviewHeight;
    // Each side is capped on its own. A 4000x3000 photo gets a 1200x800 intermediate, while a
    // 1000x700 photo is copied unscaled at 1000x700. A 1000x900 photo is not small, so its
    // intermediate is 1000x800.
    IxaImage between(small ? w : std::min(w, kOverviewWidth), small ? h : std::min(h, kOverviewHeight),
                     m_jobImage->GetDisplayFormat(target.GetFormat()));
    // If the intermediate could not be allocated, the target is left untouched.
    if (!between.HasPixels())
        return;
    if (small)
        m_jobImage->CopyRegion(basalt::Rect(0, 0, w, h), between, 0, 0, 0);
    else
        m_jobImage->DrawScaledRegion(whole, between, 0, 0, between.GetWidth(), between.GetHeight(), 0);
    // The flags go only to this final resample; the intermediate itself is drawn with no flags.
    between.ResampleWholeTo(target, x, y, width, height, flags);
}

bool txNavSourceImage::PrepareForDisplay()
{
    // Prepared in the format the navigator draws in, so the job image keeps
    // one working format for the views and the preview runs.
    return HasImage() &&
           m_jobImage->PrepareForDisplay(m_jobImage->GetDisplayFormat(NavigatorFormatBgr24()), true);
}
