// The accessors between the stages of a combined filter: a consumer's read
// of a row makes the producing stage render that row into the consumer's
// buffer.

#include <algorithm>
#include <cstring>

#include "basalt/pixelconvert.h"
#include "gfxlib/combinedfilter.h"

namespace gfx {

using basalt::PixelFormat;
using basalt::Rect;

SubFilterImageAccessor::SubFilterImageAccessor(GfxFilter* producer)
    : m_writeAccessor(new SubFilterWriteImageAccessor(this)), m_producer(producer)
{
}

SubFilterImageAccessor::~SubFilterImageAccessor()
{
    delete m_writeAccessor;
}

void SubFilterImageAccessor::AddUser(const Rect& rect, GfxFilter* filter)
{
    if (m_registeredConsumers == 0)
        m_requested = rect;
    else
        m_requested.Union(rect);
    ++m_registeredConsumers;
    ImageAccessor::AddUser(rect, filter);
    // The producer starts once every consumer has said what it will read.
    if (m_registeredConsumers == m_expectedConsumers && !m_producerBegun) {
        m_producerBegun = true;
        ImageAccessor::AddUser(m_requested, m_producer);
        m_producer->Begin(m_requested, m_destImageWidth, m_destImageHeight, m_format);
    }
}

void SubFilterImageAccessor::RemoveUser(GfxFilter* filter)
{
    --m_registeredConsumers;
    ImageAccessor::RemoveUser(filter);
    // A producer that never began (not every consumer registered) is not ended.
    if (m_registeredConsumers == 0 && m_producerBegun) {
        m_producerBegun = false;
        m_producer->End();
        ImageAccessor::RemoveUser(m_producer);
    }
}

void SubFilterImageAccessor::ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, GfxFilter*)
{
    m_writeAccessor->SetTarget(dst, count);
    m_producer->ProcessLine(x, y, count, *m_writeAccessor);
    m_writeAccessor->SetTarget(nullptr, 0);
    const Rect& rect = m_producer->GetDestRect();
    const int32_t row = y - rect.y;
    if (rect.height > 0) {
        m_producer->GetHost()->ReportProgress(m_producer->GetProgressIndex(), row,
                                              static_cast<float>(row) / static_cast<float>(rect.height));
    }
}

void SubFilterImageAccessor::WritePixels(int32_t, int32_t, int32_t, const void*, GfxFilter*) {}

int32_t SubFilterImageAccessor::GetFormatMatch(const PixelFormat&) const
{
    return 0;
}

int32_t SubFilterWriteImageAccessor::GetWidth() const
{
    return m_owner->GetWidth();
}

int32_t SubFilterWriteImageAccessor::GetHeight() const
{
    return m_owner->GetHeight();
}

void SubFilterWriteImageAccessor::ReadPixels(int32_t, int32_t, int32_t, void*, GfxFilter*) {}

void SubFilterWriteImageAccessor::WritePixels(int32_t, int32_t, int32_t count, const void* src, GfxFilter*)
{
    // Never more than the reader asked for: its buffer holds that many.
    count = std::min(count, m_targetCount);
    if (m_target && src && count > 0) {
        m_copyAlpha = m_owner->GetCopyAlpha();
        const PixelFormat& ownerFormat = m_owner->GetPixelFormat();
        if (ownerFormat == m_format)
            std::memcpy(m_target, src, static_cast<size_t>(count) * m_format.GetBytesPerPixel());
        else
            basalt::ConvertPixelLine(m_format, src, m_target, ownerFormat, m_copyAlpha, count);
    }
    m_target = nullptr;
    m_targetCount = 0;
}

int32_t SubFilterWriteImageAccessor::GetFormatMatch(const PixelFormat& format) const
{
    return m_owner->GetPixelFormat().GetCompatibility(format);
}

}  // namespace gfx
