// The combined filter: building the sub-filter graph and running its final
// stage; upstream stages start and end through their output accessors.

#include "gfxlib/combinedfilter.h"

namespace gfx {

using basalt::PixelFormat;

// SubFilterInfo owns all three objects it points to; deleting it tears down one sub-filter
// completely.
CombinedGfxFilter::SubFilterInfo::~SubFilterInfo()
{
    // The filter goes before its host: a filter may still release shared
    // images through the host while it is destroyed.
    delete filter;
    delete output;
    delete host;
}

CombinedGfxFilter::CombinedGfxFilter(GfxFilterHost* host, int32_t threadIndex) : GfxFilter(host, threadIndex)
{
    m_combined = true;
}

CombinedGfxFilter::~CombinedGfxFilter()
{
    // Each record owns its filter, output accessor and host (see the SubFilterInfo destructor), so
    // these lists are the only owners of the sub-filter graph and its connections.
    m_subFilters.DeleteAll();
    m_connections.DeleteAll();
}

// Empty here; Prepare calls it after every output has its size and format and before the final
// stage begins.
void CombinedGfxFilter::BuildSubFilters() {}

// The host is made first so that the factory can hand it to the filter; the new sub-filter stays
// unused, and so outside FoldProgress, until a connection marks it.
GfxFilter* CombinedGfxFilter::AddSubFilter(const char* descriptor, GfxFilterFactory factory, float weight)
{
    auto* host = new SubFilterHost(descriptor, this);
    GfxFilter* filter = factory(host, m_threadIndex);
    host->SetSubFilter(filter);
    auto* info = new SubFilterInfo;
    info->filter = filter;
    info->host = host;
    info->output = new SubFilterImageAccessor(filter);
    info->weight = weight;
    info->used = false;
    m_subFilters.Add(info);
    return filter;
}

// A filter that is not a sub-filter, such as the combined filter itself, gives index -1 and is
// ignored.
void CombinedGfxFilter::MarkUsed(const GfxFilter* filter)
{
    const int32_t index = FindSubFilter(filter);
    if (index >= 0)
        m_subFilters[index]->used = true;
}

// Counts are rebuilt from scratch on every change, so a duplicated connection counts twice; a
// filter feeding two inputs gets 2 expected consumers on its output.
void CombinedGfxFilter::RecountConsumers()
{
    for (uint64_t s = 0; s < m_subFilters.Count(); ++s) {
        int32_t consumers = 0;
        for (uint64_t c = 0; c < m_connections.Count(); ++c) {
            if (m_connections[c]->source == m_subFilters[s]->filter)
                ++consumers;
        }
        m_subFilters[s]->output->m_expectedConsumers = consumers;
    }
}

// A destination of this routes the source to the combined filter's own output, which FinalStage
// looks up later.
void CombinedGfxFilter::Connect(GfxFilter* source, GfxFilter* destination, int32_t destinationInput)
{
    MarkUsed(source);
    if (destination != this)
        MarkUsed(destination);
    auto* connection = new ConnectionInfo;
    connection->source = source;
    connection->destination = destination;
    connection->destinationInput = destinationInput;
    m_connections.Add(connection);
    RecountConsumers();
}

// Feeds the combined filter's input number input into a sub-filter; the source pointer is left at
// the ConnectionInfo default.
void CombinedGfxFilter::ConnectInput(int32_t input, GfxFilter* destination, int32_t destinationInput)
{
    MarkUsed(destination);
    auto* connection = new ConnectionInfo;
    connection->sourceInput = input;
    connection->destination = destination;
    connection->destinationInput = destinationInput;
    m_connections.Add(connection);
    RecountConsumers();
}

// Clearing the used flags keeps FoldProgress from counting sub-filters until they are connected
// again, and the recount sets every consumer count to 0.
void CombinedGfxFilter::ClearConnections()
{
    m_connections.DeleteAll();
    m_connections.Clear();
    for (uint64_t s = 0; s < m_subFilters.Count(); ++s)
        m_subFilters[s]->used = false;
    RecountConsumers();
}

// Clearing m_autoSize keeps Prepare from overwriting this size with the destination size; an
// unknown sub-filter is ignored.
void CombinedGfxFilter::SetSubFilterImageSize(GfxFilter* subFilter, int32_t width, int32_t height)
{
    SubFilterImageAccessor* output = GetSubFilterOutput(subFilter);
    if (!output)
        return;
    output->m_autoSize = false;
    output->SetSize(width, height);
}

int32_t CombinedGfxFilter::FindSubFilter(const GfxFilter* subFilter) const
{
    for (uint64_t s = 0; s < m_subFilters.Count(); ++s) {
        if (m_subFilters[s]->filter == subFilter)
            return static_cast<int32_t>(s);
    }
    return -1;
}

// An input of -1 matches any input; the first match in the order of adding wins.
int32_t CombinedGfxFilter::FindConnection(const GfxFilter* destination, int32_t input) const
{
    for (uint64_t c = 0; c < m_connections.Count(); ++c) {
        const ConnectionInfo* connection = m_connections[c];
        if (connection->destination == destination && (input == -1 || connection->destinationInput == input))
            return static_cast<int32_t>(c);
    }
    return -1;
}

// Any index out of range, including the -1 of a failed search, gives null, so lookups can be
// chained.
const CombinedGfxFilter::ConnectionInfo* CombinedGfxFilter::GetConnection(int32_t index) const
{
    return (index >= 0 && static_cast<uint64_t>(index) < m_connections.Count()) ? m_connections[index] : nullptr;
}

SubFilterImageAccessor* CombinedGfxFilter::GetSubFilterOutput(const GfxFilter* subFilter) const
{
    const int32_t index = FindSubFilter(subFilter);
    return index < 0 ? nullptr : m_subFilters[index]->output;
}

SubFilterHost* CombinedGfxFilter::HostOf(const GfxFilter* filter) const
{
    const int32_t index = FindSubFilter(filter);
    return index < 0 ? nullptr : m_subFilters[index]->host;
}

// The sub-filter that produces the combined filter's own output.
GfxFilter* CombinedGfxFilter::FinalStage() const
{
    // With several connections into this, the first one added decides the final stage.
    const ConnectionInfo* connection = GetConnection(FindConnection(this, -1));
    return connection ? connection->source : nullptr;
}

// Sizes and formats are set on every output before the final stage begins, because upstream stages
// start through those output accessors.
void CombinedGfxFilter::Prepare()
{
    for (uint64_t s = 0; s < m_subFilters.Count(); ++s) {
        SubFilterInfo* info = m_subFilters[s];
        info->host->ResetProgress();
        info->output->m_destImageWidth = m_destImageWidth;
        info->output->m_destImageHeight = m_destImageHeight;
    }
    for (uint64_t s = 0; s < m_subFilters.Count(); ++s) {
        SubFilterImageAccessor* output = m_subFilters[s]->output;
        if (output->m_autoSize)
            output->SetSize(m_destImageWidth, m_destImageHeight);
        if (output->m_autoFormat) {
            output->SetPixelFormat(m_destFormat);
            output->GetWriteAccessor()->SetPixelFormat(m_destFormat);
            output->m_intermediateFormat = m_destFormat;
        }
    }
    BuildSubFilters();
    if (GfxFilter* final = FinalStage())
        final->Begin(m_destRect, m_destImageWidth, m_destImageHeight, m_destFormat);
}

// Only the final stage is ended directly; upstream stages end through their output accessors.
void CombinedGfxFilter::Finish()
{
    if (GfxFilter* final = FinalStage())
        final->End();
}

void CombinedGfxFilter::ProcessLine(int32_t x, int32_t y, int32_t width, ImageAccessor& dest)
{
    GfxFilter* final = FinalStage();
    if (!final)
        return;
    final->ProcessLine(x, y, width, dest);
    // Progress is measured from the top of the destination rectangle: y 150 with destRect.y 100
    // and height 200 gives row 50 and fraction 0.25; a height of 0 reports nothing.
    const int32_t row = y - m_destRect.y;
    if (m_destRect.height > 0) {
        final->GetHost()->ReportProgress(final->GetProgressIndex(), row,
                                         static_cast<float>(row) / static_cast<float>(m_destRect.height));
    }
}

// A weighted mean over used sub-filters: weights 1 and 3 with fractions 1.0 and 0.5 give (1 + 1.5)
// / 4 = 0.625. With no used weight nothing is reported, and the row comes from the final stage's
// host, or 0 without one.
void CombinedGfxFilter::FoldProgress()
{
    double weights = 0.0;
    double done = 0.0;
    for (uint64_t s = 0; s < m_subFilters.Count(); ++s) {
        const SubFilterInfo* info = m_subFilters[s];
        if (!info->used)
            continue;
        weights += info->weight;
        done += static_cast<double>(info->weight) * info->host->GetBestFraction();
    }
    if (weights < 0.00001)
        return;
    const SubFilterHost* finalHost = HostOf(FinalStage());
    m_host->ReportProgress(m_progressIndex, finalHost ? finalHost->GetBestRow() : 0,
                           static_cast<float>(done / weights));
}

}  // namespace gfx
