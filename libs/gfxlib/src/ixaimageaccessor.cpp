// The accessor over an in-memory image.

#include <algorithm>
#include <cstring>

#include "basalt/pixelconvert.h"
#include "basalt/threadlock.h"
#include "gfxlib/imageaccessor.h"

namespace gfx {

using basalt::IxaImage;
using basalt::PixelFormat;
using basalt::Rect;

namespace {

// The part of a segment of count pixels from image column x that lies in
// a row of width pixels: skip pixels before it, then inside pixels.
struct RowClip {
    // Pixels of the segment that fall left of column 0; the caller starts writing or reading this
    // many pixels into its buffer.
    int32_t skip;
    int32_t inside;
};

// Works in 64 bits so that -x and x + skip cannot overflow. Example: x = -3, count = 10, width = 5
// gives skip 3 and inside min(5 - 0, 7) = 5; x = 4, count = 3 gives skip 0 and inside 1; a segment
// wholly left (x = -20) or wholly right (x = 7) of the row gets inside 0.
RowClip ClipToRow(int32_t x, int32_t count, int32_t width)
{
    const int64_t skip = std::clamp<int64_t>(-static_cast<int64_t>(x), 0, count);
    const int64_t inside = std::clamp<int64_t>(static_cast<int64_t>(width) - (x + skip), 0, count - skip);
    return {static_cast<int32_t>(skip), static_cast<int32_t>(inside)};
}

}  // namespace

// Everything the accessor holds is set by Attach, so construction and a later re-attach start from
// the same state.
IxaImageAccessor::IxaImageAccessor(IxaImage* image, int32_t mode)
{
    Attach(image, mode);
}

IxaImageAccessor::~IxaImageAccessor()
{
    // Frees only the per-filter pointer tables made by GetSourceLines; the rows they point into
    // belong to the image.
    m_sourceLines.DeleteAll();
}

void IxaImageAccessor::Attach(IxaImage* image, int32_t mode)
{
    // The window starts as the whole image at origin 0, so accessor and image coordinates coincide
    // until SetWindow moves it. With a null image the size is 0 and m_format keeps its previous
    // value.
    m_image = image;
    m_mode = mode;
    m_windowX = m_windowY = 0;
    m_windowWidth = image ? image->GetWidth() : 0;
    m_windowHeight = image ? image->GetHeight() : 0;
    m_directWrite = false;
    if (image)
        m_format = image->GetFormat();
    DeleteCaches(nullptr);
}

// Accessor pixel (x, y) maps to image pixel (x - m_windowX, y - m_windowY) in every read and write
// here; the width and height bound only GetSourceLines' direct path. Cached source lines are left
// as they are.
void IxaImageAccessor::SetWindow(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_windowX = x;
    m_windowY = y;
    m_windowWidth = width;
    m_windowHeight = height;
}

void IxaImageAccessor::RemoveUser(GfxFilter* filter)
{
    LockCaches();
    // Walks backwards so DeleteAt does not shift entries still to be visited. A table used since
    // the last call survives with its mark cleared, and one not used since is freed, so a table
    // outlives its filter's last use by at most one call.
    for (uint64_t i = m_sourceLines.Count(); i-- > 0;) {
        SourceScanLines* lines = m_sourceLines[i];
        if (lines->used)
            lines->used = false;
        else
            m_sourceLines.DeleteAt(i);
    }
    UnlockCaches();
    ImageAccessor::RemoveUser(filter);
}

// Pixels x ... x + count - 1 of image row y exist.
bool IxaImageAccessor::InsideImage(int32_t x, int32_t y, int32_t count) const
{
    // Widens to 64 bits so x + count cannot overflow; a count of 0 at a valid position counts as
    // inside.
    return m_image && m_image->HasPixels() && y >= 0 && y < m_image->GetHeight() && x >= 0 && count >= 0 &&
           static_cast<int64_t>(x) + count <= m_image->GetWidth();
}

uint8_t* IxaImageAccessor::BeginWrite(int32_t x, int32_t y, int32_t count, GfxFilter* filter)
{
    const int32_t ix = x - m_windowX;
    const int32_t iy = y - m_windowY;
    // Direct writes are in the image's own format: only when that is the
    // working format and the whole segment lies inside the image.
    if (!m_directWrite && InsideImage(ix, iy, count) && m_format == m_image->GetFormat()) {
        m_directWrite = true;
        // The pointer is into the image's own row, so the caller's writes land without a copy and
        // EndWrite has nothing to flush.
        return m_image->GetRow(iy) + static_cast<int64_t>(ix) * m_format.GetBytesPerPixel();
    }
    return ImageAccessor::BeginWrite(x, y, count, filter);
}

void IxaImageAccessor::EndWrite(GfxFilter* filter)
{
    // A direct segment only clears the flag, so BeginWrite and EndWrite must pair one to one.
    if (m_directWrite) {
        m_directWrite = false;
        return;
    }
    ImageAccessor::EndWrite(filter);
}

void IxaImageAccessor::ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, GfxFilter*)
{
    // A null destination or a count of 0 or less writes nothing at all.
    if (count <= 0 || !dst)
        return;
    const int64_t b = m_format.GetBytesPerPixel();
    auto* out = static_cast<uint8_t*>(dst);
    int32_t ix = x - m_windowX;
    const int32_t iy = y - m_windowY;
    // A row outside the image, or an image without pixels, reads as all zero in the working
    // format's pixel size.
    if (!m_image || !m_image->HasPixels() || iy < 0 || iy >= m_image->GetHeight()) {
        std::memset(out, 0, static_cast<size_t>(count * b));
        return;
    }
    // Pixels outside the image (a window larger than it) read as zero.
    const RowClip clip = ClipToRow(ix, count, m_image->GetWidth());
    // The whole buffer is zeroed, not just its outside parts, before the inside pixels are copied
    // over it.
    if (clip.inside < count)
        std::memset(out, 0, static_cast<size_t>(count * b));
    if (clip.inside <= 0)
        return;
    // Example: ix = -3, count = 10 and width 5 copy image columns 0 to 4 into output pixels 3 to
    // 7.
    out += clip.skip * b;
    ix += clip.skip;
    const int32_t inside = clip.inside;
    const PixelFormat& imageFormat = m_image->GetFormat();
    // The source step uses the image's bytes per pixel, which differ from m_format's when
    // conversion is needed.
    const uint8_t* src = m_image->GetRow(iy) + static_cast<int64_t>(ix) * imageFormat.GetBytesPerPixel();
    // Equal formats copy bytes; otherwise ConvertPalettedLine turns the image format into the
    // working format, passing m_copyAlpha.
    if (m_format == imageFormat)
        std::memcpy(out, src, static_cast<size_t>(inside * b));
    else
        basalt::ConvertPalettedLine(src, out, imageFormat, m_format, m_copyAlpha, inside, nullptr, 0);
}

void IxaImageAccessor::WritePixels(int32_t x, int32_t y, int32_t count, const void* src, GfxFilter*)
{
    // Unlike ReadPixels, a failed or out-of-image write leaves everything untouched.
    if (count <= 0 || !src || !m_image || !m_image->HasPixels())
        return;
    const int64_t b = m_format.GetBytesPerPixel();
    const auto* in = static_cast<const uint8_t*>(src);
    int32_t ix = x - m_windowX;
    const int32_t iy = y - m_windowY;
    if (iy < 0 || iy >= m_image->GetHeight())
        return;
    // Pixels outside the image are dropped.
    const RowClip clip = ClipToRow(ix, count, m_image->GetWidth());
    if (clip.inside <= 0)
        return;
    in += clip.skip * b;
    ix += clip.skip;
    const int32_t inside = clip.inside;
    const PixelFormat& imageFormat = m_image->GetFormat();
    uint8_t* dst = m_image->GetRow(iy) + static_cast<int64_t>(ix) * imageFormat.GetBytesPerPixel();
    // memmove, so a source that overlaps the image row is still copied correctly.
    if (m_format == imageFormat)
        std::memmove(dst, in, static_cast<size_t>(inside * b));
    else
        basalt::ConvertPalettedLine(in, dst, m_format, imageFormat, m_copyAlpha, inside, nullptr, 0);
}

int32_t IxaImageAccessor::GetFormatMatch(const PixelFormat& format) const
{
    // Without an image no format matches, which is reported as 0.
    return m_image ? m_image->GetFormat().GetCompatibility(format) : 0;
}

uint8_t** IxaImageAccessor::GetSourceLines(const Rect& rect, GfxFilter* filter)
{
    // The 64-bit sums keep rect.x + rect.width from overflowing before the comparison.
    const bool inWindow = rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 &&
                          static_cast<int64_t>(rect.x) + rect.width < m_windowWidth &&
                          static_cast<int64_t>(rect.y) + rect.height < m_windowHeight;
    const int32_t ix = rect.x - m_windowX;
    const int32_t iy = rect.y - m_windowY;
    // Pointers into the image are only right when the image holds the
    // rows in the working format.
    if (!inWindow || !InsideImage(ix, iy, rect.width) || !InsideImage(ix, iy + rect.height - 1, rect.width) ||
        m_format != m_image->GetFormat())
        return GetLines(rect, filter);
    LockCaches();
    SourceScanLines* lines = nullptr;
    // One table per filter, found by linear search under the cache lock; a new one joins the list
    // that RemoveUser and the destructor free.
    for (uint64_t i = 0; i < m_sourceLines.Count() && !lines; ++i) {
        if (m_sourceLines[i]->filter == filter)
            lines = m_sourceLines[i];
    }
    if (!lines) {
        lines = new SourceScanLines;
        lines->filter = filter;
        m_sourceLines.Add(lines);
    }
    UnlockCaches();
    // The array is rebuilt on every call, so the returned pointer holds only until the same filter
    // asks again or RemoveUser frees the table.
    lines->used = true;
    lines->rows.Clear();
    lines->rows.Reserve(static_cast<uint64_t>(rect.height));
    // Each entry points at column ix of an image row, so entry r is window row rect.y + r.
    const int64_t offset = static_cast<int64_t>(ix) * m_format.GetBytesPerPixel();
    for (int32_t r = 0; r < rect.height; ++r)
        lines->rows.Add(m_image->GetRow(iy + r) + offset);
    return reinterpret_cast<uint8_t**>(lines->rows.Items());
}

}  // namespace gfx
