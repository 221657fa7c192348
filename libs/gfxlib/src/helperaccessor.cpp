// The stand-in accessors of multi-threaded runs: the common base and the
// per-worker read accessor.

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "basalt/pixelconvert.h"
#include "basalt/threadlock.h"
#include "gfxlib/sharedaccessor.h"

namespace gfx {

using basalt::PixelFormat;

namespace {

basalt::IxaThreadLock& ReadLock()
{
    // A single lock shared by every read accessor serialises reads that fall back to the shared
    // target.
    static basalt::IxaThreadLock lock("mhra");
    return lock;
}

// Built during static initialisation, before any thread exists.
[[maybe_unused]] const basalt::IxaThreadLock& s_readLockAtStart = ReadLock();

}  // namespace

MultiHelperAccessor::MultiHelperAccessor(ImageAccessor* target, MultiThreadGfxFilterManager* manager)
    : m_target(target), m_manager(manager)
{
    if (target) {
        // Each helper keeps its own copy of the target's format, alpha and edge settings, so
        // workers can differ from each other and from the target.
        m_format = target->GetPixelFormat();
        m_copyAlpha = target->GetCopyAlpha();
        m_hEdgeMode = target->GetHorizontalEdgeMode();
        m_vEdgeMode = target->GetVerticalEdgeMode();
    }
}

int32_t MultiHelperAccessor::GetWidth() const
{
    return m_target ? m_target->GetWidth() : 0;
}

int32_t MultiHelperAccessor::GetHeight() const
{
    return m_target ? m_target->GetHeight() : 0;
}

int32_t MultiHelperAccessor::GetFormatMatch(const PixelFormat& format) const
{
    return m_target ? m_target->GetFormatMatch(format) : 0;
}

void MultiHelperReadAccessor::ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, GfxFilter* filter)
{
    if (!m_target || count <= 0 || !dst)
        return;
    if (ReadImageDirect(x, y, count, dst))
        return;
    basalt::IxaThreadLock& lock = ReadLock();
    lock.Lock();
    // The target is shared between workers, and its format and copy-alpha settings are state.
    // Setting them and reading must happen under one lock, or another worker could change the
    // format between the two steps.
    m_target->SetPixelFormat(m_format);
    m_target->SetCopyAlpha(m_copyAlpha);
    m_target->ReadPixels(x, y, count, dst, filter);
    lock.Unlock();
}

void MultiHelperReadAccessor::WritePixels(int32_t, int32_t, int32_t, const void*, GfxFilter*) {}

// The read of IxaImageAccessor, with this accessor's format in place of
// the target's. Only for exactly that class: a derived one may read
// differently.
bool MultiHelperReadAccessor::ReadImageDirect(int32_t x, int32_t y, int32_t count, void* dst)
{
    // An exact type match is required: a class derived from IxaImageAccessor fails this test and
    // goes through the locked path.
    if (typeid(*m_target) != typeid(IxaImageAccessor))
        return false;
    const auto* source = static_cast<const IxaImageAccessor*>(m_target);
    const basalt::IxaImage* image = source->GetImage();
    const basalt::Rect window = source->GetWindow();
    const int64_t b = m_format.GetBytesPerPixel();
    auto* out = static_cast<uint8_t*>(dst);
    const int64_t ix = static_cast<int64_t>(x) - window.x;
    const int64_t iy = static_cast<int64_t>(y) - window.y;
    // Rows outside the image, or an image with no pixels, fill the whole request with zeros.
    if (!image || !image->HasPixels() || iy < 0 || iy >= image->GetHeight()) {
        std::memset(out, 0, static_cast<size_t>(count * b));
        return true;
    }
    // Pixels outside the image read as zero.
    const int64_t skip = std::clamp<int64_t>(-ix, 0, count);
    // For example, with count 10, ix -3 and image width 5, skip is 3 and inside is clamp(5 - 0, 0,
    // 7) = 5. The buffer is zeroed first, so pixels 0 to 2 and 8 to 9 stay zero, and 5 pixels are
    // copied into positions 3 to 7.
    const int64_t inside = std::clamp<int64_t>(image->GetWidth() - (ix + skip), 0, count - skip);
    if (inside < count)
        std::memset(out, 0, static_cast<size_t>(count * b));
    if (inside <= 0)
        return true;
    const PixelFormat& imageFormat = image->GetFormat();
    const uint8_t* src = image->GetRow(static_cast<int>(iy)) + (ix + skip) * imageFormat.GetBytesPerPixel();
    out += skip * b;
    // Equal formats are copied byte for byte; otherwise each pixel is converted from the image's
    // format to this accessor's format.
    if (m_format == imageFormat)
        std::memcpy(out, src, static_cast<size_t>(inside * b));
    else
        basalt::ConvertPalettedLine(src, out, imageFormat, m_format, m_copyAlpha, static_cast<int>(inside), nullptr,
                                    0);
    return true;
}

}  // namespace gfx
