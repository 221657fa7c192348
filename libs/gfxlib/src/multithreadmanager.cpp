// The multi-threaded filter manager: choosing the band and the partitioner,
// single- and multi-threaded runs, work items, abort and progress.

#include "gfxlib/multithreadmanager.h"

#include <algorithm>
#include <vector>

#include "gfxlib/filter.h"
#include "gfxlib/filterdescriptor.h"
#include "gfxlib/imageaccessor.h"
#include "gfxlib/multithreadhost.h"
#include "gfxlib/partitioner.h"
#include "gfxlib/sharedaccessor.h"

namespace gfx {

using basalt::Rect;

namespace {

// The polling loop's tick: abort and progress are looked at this often.
constexpr uint32_t kPollMs = 100;

}  // namespace

MultiThreadGfxFilterManager::MultiThreadGfxFilterManager() : m_threadCount(basalt::IxaThread::GetCPUCount()) {}

MultiThreadGfxFilterManager::~MultiThreadGfxFilterManager() = default;

void MultiThreadGfxFilterManager::SetThreadCount(int32_t n)
{
    m_threadCount = n < 0 ? basalt::IxaThread::GetCPUCount() : n;
}

int32_t MultiThreadGfxFilterManager::ComputeBand(const ImageAccessor& dest, const Rect& rect) const
{
    if (m_synchronous)
        return rect.height;
    const int64_t rowBytes =
        (static_cast<int64_t>(rect.width) * dest.GetPixelFormat().GetBitsPerPixel() + 7) / 8;
    int64_t band = rowBytes > 0 ? m_lineBudget / rowBytes : rect.height;
    band = std::min<int64_t>(std::max<int64_t>(band, 1), rect.height);
    return static_cast<int32_t>(band);
}

Partitioner* MultiThreadGfxFilterManager::ChoosePartitioner(const FilterDefinition* definition, const Rect& rect,
                                                            int32_t band)
{
    const int32_t flags = definition ? definition->GetFlags() : 0;
    const int32_t h5 = rect.height / 5;
    Partitioner* partitioner = nullptr;
    if (flags & FilterFlagCustomPartition) {
        // The custom partitioner reads the run's geometry from the total
        // rectangle, so it gets it before anything else.
        partitioner = CreateCustomPartitioner(definition->GetId(), this, m_threadCount, band);
    } else if ((flags & FilterFlagOverPartition) && (band >= h5 || band > 63)) {
        // A rectangle under five rows high has no fifth: one-row blocks.
        // Short blocks keep every worker busy where some parts of the
        // picture cost more than others, and let the first rows reach the
        // encoder early instead of holding most of the output in the band.
        const int32_t g = std::max(1, std::min({band, h5, kMaxBlockRows}));
        const int32_t columns = band / g <= 1 ? 2 * m_threadCount : m_threadCount;
        partitioner = new PartitionerBlocks(g, columns);
    }
    if (!partitioner)
        partitioner = new PartitionerHorizontalSplit(m_threadCount, 50, 2500);
    partitioner->SetTotalRect(rect);
    return partitioner;
}

void MultiThreadGfxFilterManager::Run(int32_t filterIndex, ImageAccessor& dest, const Rect& rect)
{
    if (rect.width <= 0 || rect.height <= 0)
        return;
    const int32_t threadCount = m_threadCount;
    const FilterDefinition* definition = GetFilterDefinition(filterIndex);
    const int32_t flags = definition ? definition->GetFlags() : 0;
    if ((flags & FilterFlagNoThreading) && m_threadCount > 0)
        m_threadCount = 1;
    if (m_threadCount <= 1) {
        m_threadCount = 0;
        RunSingleThreaded(filterIndex, dest, rect);
    } else {
        const int32_t band = ComputeBand(dest, rect);
        MultiHelperCollectingAccessor collector(&dest, this, rect, band);
        m_partitioner = ChoosePartitioner(definition, rect, band);
        RunMultiThreaded(filterIndex, collector, rect);
        delete m_partitioner;
        m_partitioner = nullptr;
    }
    m_threadCount = threadCount;
}

void MultiThreadGfxFilterManager::RunSingleThreaded(int32_t filterIndex, ImageAccessor& dest, const Rect& rect)
{
    MultiThreadGfxFilterHost* host = GetHost();
    GfxFilter* filter = host ? CreateFilter(host, filterIndex, -1) : nullptr;
    if (!filter)
        return;
    filter->ProcessRegion(dest, rect);
    ReleaseFilter(filterIndex, filter);
}

int32_t MultiThreadGfxFilterManager::StartPriority() const
{
    const basalt::IxaThread* caller = basalt::IxaThread::GetCurrent();
    const int32_t callerLevel = caller ? caller->GetPriority() : 3;
    return std::min(m_workerPriority, callerLevel);
}

void MultiThreadGfxFilterManager::RunMultiThreaded(int32_t filterIndex, MultiHelperCollectingAccessor& collector,
                                                   const Rect& rect)
{
    const int32_t parts = m_partitioner->Begin();
    if (parts < 1)
        return;
    if (parts < m_threadCount)
        m_threadCount = parts;
    const int32_t workers = m_threadCount;
    m_done.reset(new std::atomic<bool>[static_cast<size_t>(workers)]);
    m_doneCount = workers;
    MultiThreadProgress progress(parts, &collector, this, m_synchronous, rect, m_progressFromOutput);
    m_progress = &progress;

    MultiThreadGfxFilterHost* host = GetHost();
    if (host)
        host->CreateThreadAccessors(workers);
    std::vector<GfxFilterThread*> threads;
    for (int32_t i = 0; i < workers; ++i) {
        GfxFilter* filter = host ? CreateFilter(host, filterIndex, i) : nullptr;
        threads.push_back(new GfxFilterThread(i, filter, host, &collector, this));
        m_done[static_cast<size_t>(i)].store(false);
    }
    if (m_synchronous) {
        threads[0]->Run();
        // The others never run: nothing is left for them.
        for (int32_t i = 1; i < workers; ++i)
            m_done[static_cast<size_t>(i)].store(true);
    } else {
        const int32_t level = StartPriority();
        for (int32_t i = 0; i < workers; ++i) {
            if (threads[static_cast<size_t>(i)]->Start(level) == 0)
                continue;
            // Strips are rendered side by side: with a worker missing, the
            // others would wait for its rows for ever. The run stops instead.
            m_aborted.store(true);
            collector.WakeWriters();
            m_done[static_cast<size_t>(i)].store(true);
        }
        PollWorkers(collector);
    }
    for (int32_t i = 0; i < workers; ++i) {
        GfxFilterThread* thread = threads[static_cast<size_t>(i)];
        m_partitioner->ReportThreadStats(i, thread->GetMilliseconds(), thread->GetPixels());
        GfxFilter* filter = thread->GetFilter();
        basalt::DeleteThread(thread);
        if (filter)
            ReleaseFilter(filterIndex, filter);
    }
    if (host)
        host->FreeThreadAccessors();
    m_progress = nullptr;
    m_done.reset();
    m_doneCount = 0;
}

bool MultiThreadGfxFilterManager::AllWorkersDone() const
{
    for (int32_t i = 0; i < m_doneCount; ++i) {
        if (!m_done[static_cast<size_t>(i)].load())
            return false;
    }
    return true;
}

// Waits on the done signal instead of sleeping, so that the run ends as
// soon as its last worker does; abort and progress still get their tick.
void MultiThreadGfxFilterManager::PollWorkers(MultiHelperCollectingAccessor& collector)
{
    while (!AllWorkersDone()) {
        if (!m_aborted.load() && CheckAbort()) {
            m_aborted.store(true);
            collector.WakeWriters();
        }
        m_progress->Fold();
        m_doneSignal.Wait(kPollMs, [this] { return AllWorkersDone(); });
    }
}

FilterWorkItem* MultiThreadGfxFilterManager::NextWorkItem(int32_t workerIndex)
{
    FilterWorkItem* item = nullptr;
    m_jobLock.Lock();
    if (m_partitioner && m_partitioner->Next(workerIndex)) {
        item = new FilterWorkItem;
        item->rect = m_partitioner->GetCurrentRect();
        item->partIndex = m_partitioner->GetCurrentIndex();
    }
    m_jobLock.Unlock();
    if (item && m_progress)
        m_progress->Start(item->partIndex, item->rect.y);
    return item;
}

void MultiThreadGfxFilterManager::MarkThreadDone(int32_t workerIndex)
{
    if (workerIndex >= 0 && workerIndex < m_doneCount)
        m_done[static_cast<size_t>(workerIndex)].store(true);
    m_doneSignal.Broadcast();
}

bool MultiThreadGfxFilterManager::IsAborted()
{
    // Only a run on the calling thread may ask the owner; workers read the
    // flag that the polling loop latches.
    if ((m_threadCount == 0 || m_synchronous) && !m_aborted.load() && CheckAbort())
        m_aborted.store(true);
    return m_aborted.load();
}

void MultiThreadGfxFilterManager::ReportProgress(int32_t progressIndex, int32_t row, double fraction)
{
    if (m_threadCount == 0 || !m_progress) {
        OnProgress(row, fraction);
        return;
    }
    m_progress->Report(progressIndex, row, fraction);
}

void MultiThreadGfxFilterManager::FilterFinished(int32_t progressIndex)
{
    if (m_threadCount != 0 && m_progress)
        m_progress->Finished(progressIndex);
}

}  // namespace gfx
