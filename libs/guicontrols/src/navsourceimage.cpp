/*
 * Wraps the image held in m_image so a navigator can use it as a source. Each size, format and
 * drawing call is passed straight to that image, and an empty default is returned when there is no
 * image. Clone builds a new wrapper from the same m_image. The two format helpers build their
 * PixelFormat once and hand out the same reference afterwards.
 */
#include "guicontrols/navsourceimage.h"

using basalt::IxaImage;
using basalt::PixelFormat;

// The function-local static is built on the first call and lives until the program ends, so
// callers may keep the returned reference.
const PixelFormat& NavigatorFormatBgr24()
{
    static const PixelFormat format(basalt::PixelFormatBgr24);
    return format;
}

const PixelFormat& NavigatorFormatArgb32()
{
    static const PixelFormat format(basalt::PixelFormatArgb32);
    return format;
}

qvNavSourceImage* qvNavSourceImage::Clone() const
{
    return new qvNavSourceImage(m_image);
}

bool qvNavSourceImage::HasImage() const
{
    // An image of width 0 counts as no image here, while GetWidth and GetHeight still report its
    // real sizes.
    return m_image && m_image->GetWidth() != 0;
}

int qvNavSourceImage::GetWidth() const
{
    return m_image ? m_image->GetWidth() : 0;
}

int qvNavSourceImage::GetHeight() const
{
    return m_image ? m_image->GetHeight() : 0;
}

// The requested format is ignored: the result is the image's own format, or a default-constructed
// PixelFormat when there is no image.
PixelFormat qvNavSourceImage::GetFormat(const PixelFormat&) const
{
    return m_image ? m_image->GetFormat() : PixelFormat();
}

void qvNavSourceImage::DrawRegion(const basalt::Rect& source, IxaImage& target, int x, int y, uint32_t flags) const
{
    if (m_image)
        m_image->BlitTo(source, target, x, y, flags);
}

void qvNavSourceImage::DrawScaledRegion(const basalt::RectF& source, IxaImage& target, int x, int y, int width,
                                        int height, uint32_t flags) const
{
    if (m_image)
        m_image->StretchTo(source, target, x, y, width, height, flags);
}

void qvNavSourceImage::DrawRegionInto(IxaImage& target, int x, int y, int width, int height, uint32_t flags) const
{
    if (m_image)
        m_image->ResampleWholeTo(target, x, y, width, height, flags);
}

// There is nothing to prepare, so this always reports the source as ready.
bool qvNavSourceImage::PrepareForDisplay()
{
    return true;
}
