// The host of one sub-filter: inputs come from other sub-filters' outputs
// or from the combined filter's own inputs; everything shared goes to the
// parent's host under the parent's thread index.

#include "gfxlib/combinedfilter.h"

namespace gfx {

// The host keeps only the parent pointer and asks the parent for its host on every call, so each
// forwarded query reaches whatever host the parent has at that moment.
SubFilterHost::SubFilterHost(const char* descriptor, CombinedGfxFilter* parent)
    : GfxFilterHost(descriptor), m_parent(parent)
{
}

GfxFilterHost* SubFilterHost::ParentHost() const
{
    return m_parent->GetHost();
}

int32_t SubFilterHost::ParentThreadIndex() const
{
    return m_parent->GetThreadIndex();
}

ImageAccessor* SubFilterHost::GetInputAccessor(int32_t input, int32_t threadIndex)
{
    return GetInput(input, threadIndex);
}

bool SubFilterHost::QueryOption(int32_t a, int32_t b, int32_t c)
{
    return ParentHost()->QueryOption(a, b, c);
}

void SubFilterHost::GetHostInfo(GfxHostInfo& out)
{
    ParentHost()->GetHostInfo(out);
}

// Name, width and height pass through unchanged; only the thread index is replaced.
ImageAccessor* SubFilterHost::GetResourceImage(const char* name, int32_t width, int32_t height, int32_t)
{
    return ParentHost()->GetResourceImage(name, width, height, ParentThreadIndex());
}

ImageAccessor* SubFilterHost::AcquireSharedImage(const void* data, int32_t width, int32_t height, int32_t size,
                                                 int32_t)
{
    return ParentHost()->AcquireSharedImage(data, width, height, size, ParentThreadIndex());
}

void SubFilterHost::ReleaseSharedImage(ImageAccessor* accessor, int32_t)
{
    ParentHost()->ReleaseSharedImage(accessor, ParentThreadIndex());
}

bool SubFilterHost::IsAborted()
{
    return ParentHost()->IsAborted();
}

// Keeps the furthest fraction seen. A lower report is dropped, while an equal or higher one
// replaces the stored row and fraction and asks the parent to fold progress again.
void SubFilterHost::ReportProgress(int32_t, int32_t row, float fraction)
{
    if (fraction < m_bestFraction)
        return;
    m_bestFraction = fraction;
    m_bestRow = row;
    m_parent->FoldProgress();
}

// Finds the connection feeding this sub-filter's input; with none there is no input. A connection
// with a source sub-filter yields that sub-filter's output, and one without maps to the parent's
// own input number sourceInput. The thread index argument is not used.
ImageAccessor* SubFilterHost::GetInput(int32_t input, int32_t)
{
    const CombinedGfxFilter::ConnectionInfo* connection =
        m_parent->GetConnection(m_parent->FindConnection(m_subFilter, input));
    if (!connection)
        return nullptr;
    if (connection->source)
        return m_parent->GetSubFilterOutput(connection->source);
    return ParentHost()->GetInputAccessor(connection->sourceInput, ParentThreadIndex());
}

// The same accessor comes back whatever output or thread is asked for.
ImageAccessor* SubFilterHost::GetOutput(int32_t, int32_t)
{
    return m_output;
}

}  // namespace gfx
