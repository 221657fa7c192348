// The navigator's work images: the overview with its navigation box, the
// preview image and the transparency pattern behind both.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "guicontrols/imgnav.h"

using basalt::IxaImage;
using basalt::Rect;
using basalt::RectF;

namespace {

// Grey levels of the two checkerboard squares. FillCheckerboard tests bit 3 of x and y, so each
// square is 8 pixels on a side.
constexpr uint8_t kDarkSquare = 0xB8;
constexpr uint8_t kLightSquare = 0xF0;
// FillRect draws the outer colour one pixel larger on every side and then the inner colour over
// it. Only a one-pixel ring of the outer colour stays around the box.
constexpr uint32_t kBoxOuter = 0xFF000000;
constexpr uint32_t kBoxInner = 0xFFFFFFFF;
// A very small visible region still gets a box at least this many pixels wide and high.
constexpr int kMinBoxSide = 5;

// True within 1e-6 of an integer: 3.0000004 passes, 3.5 does not.
bool IsWhole(float v)
{
    return std::fabs(v - std::round(v)) < 1e-6;
}

bool IsEmpty(const Rect& r)
{
    return r.width <= 0 || r.height <= 0;
}

}  // namespace

// Clips rect to the image first. For rect (-4,0,20,10) on a 16-wide image, x0 is 0 and x1 is 16.
// Formats other than 3 or 4 bytes per pixel, and images without pixels, are left untouched.
void IxaImageNavigator::FillCheckerboard(IxaImage& image, const Rect& rect)
{
    const unsigned bytes = image.GetFormat().GetBytesPerPixel();
    if ((bytes != 3 && bytes != 4) || !image.HasPixels())
        return;
    const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    const int x1 = std::min(rect.x + rect.width, image.GetWidth());
    const int y1 = std::min(rect.y + rect.height, image.GetHeight());
    if (x1 <= x0 || y1 <= y0)
        return;
    // One pattern row per row phase; rows are copied out of it.
    std::vector<uint8_t> rows[2];
    // Phase 0 starts dark: x 0..7 is dark and 8..15 is light. Phase 1 is the same row inverted.
    for (int phase = 0; phase < 2; ++phase) {
        rows[phase].resize(size_t(x1 - x0) * bytes);
        for (int x = x0; x < x1; ++x) {
            const uint8_t grey = ((x & 8) ^ (phase * 8)) == 0 ? kDarkSquare : kLightSquare;
            uint8_t* p = rows[phase].data() + size_t(x - x0) * bytes;
            // All three colour bytes get the same grey. A fourth byte, when present, is set
            // opaque.
            std::memset(p, grey, 3);
            if (bytes == 4)
                p[3] = 0xFF;
        }
    }
    for (int y = y0; y < y1; ++y) {
        uint8_t* out = image.GetRow(y) + size_t(x0) * bytes;
        // Rows with bit 3 of y set use the inverted row, so the squares alternate every 8 rows.
        const std::vector<uint8_t>& row = rows[(y & 8) ? 1 : 0];
        std::memcpy(out, row.data(), row.size());
        if (bytes != 4)
            continue;
        // Formats with alpha darken the pattern towards the bottom.
        const uint8_t k = uint8_t(int64_t(y) * 48 / image.GetHeight());
        for (int x = 0; x < x1 - x0; ++x)
            for (int c = 0; c < 3; ++c)
                out[x * 4 + c] = uint8_t(out[x * 4 + c] - k);
    }
}

// A region with the window's size and a whole-number origin is copied 1:1. Region
// (10.0,20.0,64,48) into a 64x48 window becomes DrawRegion of Rect(10,20,64,48). Any other region
// is scaled. Source alpha is used only when transparency is asked for and the display format has
// alpha.
void IxaImageNavigator::DrawSourceRegion(const qvNavSourceImage& source, const RectF& region, IxaImage& target,
                                         const Rect& window, bool transparency) const
{
    const uint32_t flags = transparency && GetDisplayFormat().HasAlpha() ? basalt::IxaDrawSourceAlpha : 0;
    if (std::fabs(region.width - window.width) < 1e-6 && std::fabs(region.height - window.height) < 1e-6 &&
        IsWhole(region.x) && IsWhole(region.y)) {
        const Rect whole(int(std::lround(region.x)), int(std::lround(region.y)), window.width, window.height);
        source.DrawRegion(whole, target, window.x, window.y, flags);
        return;
    }
    source.DrawScaledRegion(region, target, window.x, window.y, window.width, window.height, flags);
}

// Recreates both overview images at the navigation window size and draws the source into the
// overview rectangle over the checkerboard. It uses a direct copy when the rectangle matches the
// source size and DrawRegionInto otherwise. The boxed image gets its pixels later, in
// DrawNavigationBox.
void IxaImageNavigator::DrawNavigationThumbnail(const Rect& overview)
{
    m_overviewImage.Create(int(m_navWidth), int(m_navHeight));
    m_boxedOverviewImage.Create(int(m_navWidth), int(m_navHeight));
    FillCheckerboard(m_overviewImage, Rect(0, 0, int(m_navWidth), int(m_navHeight)));
    BeginUpdate();
    if (m_navWidth && m_navHeight && !IsEmpty(overview) && m_sourceWidth && m_sourceHeight && HasSourceImage()) {
        if (overview.width == int(m_sourceWidth) && overview.height == int(m_sourceHeight))
            m_source->DrawRegion(Rect(0, 0, int(m_sourceWidth), int(m_sourceHeight)), m_overviewImage, overview.x,
                                 overview.y, basalt::IxaDrawSourceAlpha);
        else
            m_source->DrawRegionInto(m_overviewImage, overview.x, overview.y, overview.width, overview.height,
                                     basalt::IxaDrawSourceAlpha);
    }
    EndUpdate();
}

void IxaImageNavigator::DrawNavigationBox(const Rect& box)
{
    if (!HasSourceImage()) {
        PresentNavigationImage(&m_overviewImage);
        return;
    }
    // Each call starts from a fresh copy of the thumbnail, so an earlier box does not stay behind.
    if (m_overviewImage.HasPixels())
        for (int y = 0; y < m_overviewImage.GetHeight(); ++y)
            std::memcpy(m_boxedOverviewImage.GetRow(y), m_overviewImage.GetRow(y), m_overviewImage.GetBytesPerLine());
    const int w = std::max(box.width, kMinBoxSide), h = std::max(box.height, kMinBoxSide);
    m_boxedOverviewImage.FillRect(box.x - 1, box.y - 1, w + 2, h + 2, kBoxOuter, 0);
    m_boxedOverviewImage.FillRect(box.x, box.y, w, h, kBoxInner, 0);
    PresentNavigationImage(&m_boxedOverviewImage);
}

// Resizing the preview clears m_lastRenderedRegion. The next RenderView then sees a changed region
// and redraws fully.
void IxaImageNavigator::UpdatePreviewImage(const RectF& source, const Rect& window, bool drawSource)
{
    if (m_previewImage.GetWidth() != int(m_previewWidth) || m_previewImage.GetHeight() != int(m_previewHeight)) {
        m_previewImage.Create(int(m_previewWidth), int(m_previewHeight));
        m_lastRenderedRegion = RectF(0, 0, 0, 0);
    }
    BeginUpdate();
    const int pw = m_previewImage.GetWidth(), ph = m_previewImage.GetHeight();
    if (!IsEmpty(window) && HasSourceImage()) {
        // With alpha, the whole preview is patterned so it shows through the source. Otherwise
        // only the four bands around the window get the pattern: top, left, right, bottom.
        if (m_checkerboard && GetDisplayFormat().HasAlpha()) {
            FillCheckerboard(m_previewImage, Rect(0, 0, pw, ph));
        } else {
            const int bottom = window.y + window.height, right = window.x + window.width;
            FillCheckerboard(m_previewImage, Rect(0, 0, pw, window.y));
            FillCheckerboard(m_previewImage, Rect(0, window.y, window.x, window.height));
            FillCheckerboard(m_previewImage, Rect(right, window.y, pw - right, window.height));
            FillCheckerboard(m_previewImage, Rect(0, bottom, pw, ph - bottom));
        }
        // Without drawSource, the window area in the banded case keeps its previous pixels.
        if (drawSource)
            DrawSourceRegion(*m_source, source, m_previewImage, window, true);
    } else {
        FillCheckerboard(m_previewImage, Rect(0, 0, pw, ph));
    }
    EndUpdate();
    if (m_previewImage.HasPixels())
        PresentPreviewImage(&m_previewImage);
}

// Wraps source in an adapter and renders it into target at origin.
void IxaImageNavigator::RenderImageRegion(IxaImage& source, IxaImage& target, basalt::Point origin)
{
    qvNavSourceImage adapter(&source);
    RenderRegion(adapter, target, origin);
}
