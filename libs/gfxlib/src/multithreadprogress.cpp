// Progress of the parts of a multi-threaded run, folded into one report.

#include "gfxlib/multithreadmanager.h"
#include "gfxlib/sharedaccessor.h"

namespace gfx {

namespace {

// Raises the atomic to the candidate only if the candidate is larger. On failure,
// compare_exchange_weak reloads current, so the loop re-tests against the latest value and stops
// once current is at least the candidate.
template <class T>
void StoreMax(std::atomic<T>& value, T candidate)
{
    T current = value.load(std::memory_order_relaxed);
    while (candidate > current && !value.compare_exchange_weak(current, candidate, std::memory_order_relaxed)) {
    }
}

}  // namespace

// The part count is clamped to at least one, so the division in Fold never divides by zero, even
// for a run with no parts.
MultiThreadProgress::MultiThreadProgress(int32_t parts, MultiHelperCollectingAccessor* collector,
                                         MultiThreadGfxFilterManager* manager, bool synchronous,
                                         const basalt::Rect& rect, bool fromOutput)
    : m_parts(new Part[static_cast<size_t>(parts < 1 ? 1 : parts)]),
      m_partCount(parts < 1 ? 1 : parts),
      m_collector(collector),
      m_manager(manager),
      m_synchronous(synchronous),
      m_rect(rect),
      m_fromOutput(fromOutput)
{
}

void MultiThreadProgress::Start(int32_t part, int32_t y)
{
    // Records the top row of the part's rectangle. Report adds the filter's row offsets to it.
    if (part >= 0 && part < m_partCount)
        m_parts[static_cast<size_t>(part)].top.store(y, std::memory_order_relaxed);
}

void MultiThreadProgress::Report(int32_t part, int32_t row, double fraction)
{
    if (part < 0 || part >= m_partCount)
        return;
    Part& p = m_parts[static_cast<size_t>(part)];
    const int64_t partY = p.top.load(std::memory_order_relaxed);
    StoreMax(p.best, fraction);
    p.active.store(true, std::memory_order_relaxed);
    // Absolute furthest row: a part starting at y 200 that reports row 15 stores 215, if that is
    // higher than before.
    StoreMax(p.furthest, static_cast<int32_t>(partY + row));
    // A synchronous run has no polling loop, so each report is folded at once.
    if (m_synchronous)
        Fold();
}

void MultiThreadProgress::Finished(int32_t part)
{
    if (part >= 0 && part < m_partCount)
        m_parts[static_cast<size_t>(part)].active.store(false, std::memory_order_relaxed);
}

void MultiThreadProgress::Fold()
{
    if (m_fromOutput && m_collector) {
        int32_t next = 0;
        int32_t first = 0;
        int32_t end = 0;
        m_collector->GetDelivery(next, first, end);
        // Progress counts delivered rows. For example, first 0, end 400 and next 100 give 0.25. An
        // empty range counts as complete.
        const double fraction = end > first ? static_cast<double>(next - first) / (end - first) : 1.0;
        m_manager->OnProgress(next, fraction);
        return;
    }
    double sum = 0.0;
    bool anyActive = false;
    int32_t lowest = 0;
    for (int32_t i = 0; i < m_partCount; ++i) {
        const Part& p = m_parts[static_cast<size_t>(i)];
        // The fraction averages best over every part, including parts not yet started, which add
        // zero.
        sum += p.best.load(std::memory_order_relaxed);
        if (!p.active.load(std::memory_order_relaxed))
            continue;
        const int32_t furthest = p.furthest.load(std::memory_order_relaxed);
        // The row shown is the lowest furthest row among active parts, so it never runs ahead of
        // the slowest one.
        if (!anyActive || furthest < lowest)
            lowest = furthest;
        anyActive = true;
    }
    // With no active part, the last row stays as it was.
    if (anyActive) {
        const int64_t row = static_cast<int64_t>(lowest) - m_rect.y;
        m_lastRow = row < 0 ? 0 : static_cast<int32_t>(row);
    }
    m_manager->OnProgress(m_lastRow, sum / m_partCount);
}

}  // namespace gfx
