/*
 * Wraps a txFilterManager as a multithreaded library filter host. Construction registers the host
 * with the manager and destruction clears it, and abort, progress and finish calls pass straight
 * through to the manager. Every input request gets the one accessor given at construction, and
 * every output request gets null.
 */
#include "common/enginefilterhost.h"

#include "basalt/image.h"
#include "common/txfiltermanager.h"
#include "imagecodec/imageloader.h"

FilterHost::FilterHost(txFilterManager* manager, gfx::ImageAccessor* input)
    : gfx::MultiThreadGfxFilterHost(manager), m_owner(manager), m_input(input)
{
    m_owner->SetHost(this);
    SetLineDelivery(false);
}

FilterHost::~FilterHost()
{
    m_owner->SetHost(nullptr);
}

bool FilterHost::IsAborted()
{
    return m_owner->IsAborted();
}

void FilterHost::ReportProgress(int32_t progressIndex, int32_t row, float fraction)
{
    m_owner->ReportProgress(progressIndex, row, fraction);
}

void FilterHost::FilterFinished(int32_t progressIndex)
{
    m_owner->FilterFinished(progressIndex);
}

basalt::IxaImage* FilterHost::DecodeImage(const void* data, int32_t size)
{
    // Null data or a size of zero or less returns null before the cast to uint64_t could turn a
    // negative size into a huge one.
    if (data == nullptr || size <= 0) {
        return nullptr;
    }
    return codec::LoadImageFromMemory(data, static_cast<uint64_t>(size), basalt::PixelFormat());
}

gfx::ImageAccessor* FilterHost::GetInput(int32_t, int32_t)
{
    return m_input;
}

gfx::ImageAccessor* FilterHost::GetOutput(int32_t, int32_t)
{
    return nullptr;
}
