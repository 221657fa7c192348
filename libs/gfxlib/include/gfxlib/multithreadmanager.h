#pragma once
// MultiThreadGfxFilterManager runs one filter over a destination rectangle,
// on the calling thread or on worker threads. It cuts the rectangle into
// parts (a Partitioner), gives each worker its own filter instance, hands
// out the parts, gathers the workers' rows in order through a collecting
// accessor, polls its owner for abort and folds the workers' progress into
// one report. The owner supplies host, filters and callbacks.

#include <atomic>
#include <cstdint>
#include <memory>

#include "basalt/condition.h"
#include "basalt/geometry.h"
#include "basalt/thread.h"
#include "basalt/threadlock.h"

namespace gfx {

class FilterDefinition;
class GfxFilter;
class GfxFilterHost;
class ImageAccessor;
class MultiHelperCollectingAccessor;
class MultiThreadGfxFilterHost;
class MultiThreadGfxFilterManager;
class Partitioner;

// One part handed to a worker.
struct FilterWorkItem {
    int32_t partIndex = 0;
    basalt::Rect rect;
};

// A worker: its own filter instance, rendering parts into the run's
// collecting accessor until none is left or the run is aborted.
class GfxFilterThread : public basalt::IxaThread {
public:
    GfxFilterThread(int32_t index, GfxFilter* filter, GfxFilterHost* host, ImageAccessor* dest,
                    MultiThreadGfxFilterManager* manager);

    void Run() override;

    GfxFilter* GetFilter() const { return m_filter; }
    int32_t GetIndex() const { return m_index; }
    uint32_t GetMilliseconds() const { return m_milliseconds; }
    int32_t GetPixels() const { return m_pixels; }

private:
    GfxFilter* m_filter;
    GfxFilterHost* m_host;
    MultiThreadGfxFilterManager* m_manager;
    ImageAccessor* m_dest;
    int32_t m_index;
    uint32_t m_milliseconds = 0;
    int32_t m_pixels = 0;
};

// The progress of every part of one multi-threaded run. Workers store,
// the calling thread folds; each value is an atomic of its own.
class MultiThreadProgress {
public:
    MultiThreadProgress(int32_t parts, MultiHelperCollectingAccessor* collector, MultiThreadGfxFilterManager* manager,
                        bool synchronous, const basalt::Rect& rect, bool fromOutput);

    // The part is handed out; its rows start at y.
    void Start(int32_t part, int32_t y);
    // row counts from the part's top.
    void Report(int32_t part, int32_t row, double fraction);
    void Finished(int32_t part);
    // Reports the folded progress to the manager's owner.
    void Fold();
    bool IsSynchronous() const { return m_synchronous; }

private:
    struct Part {
        std::atomic<double> best{0.0};
        std::atomic<int32_t> top{0};
        std::atomic<int32_t> furthest{0};
        std::atomic<bool> active{false};
    };

    std::unique_ptr<Part[]> m_parts;
    int32_t m_partCount;
    MultiHelperCollectingAccessor* m_collector;
    MultiThreadGfxFilterManager* m_manager;
    bool m_synchronous;
    basalt::Rect m_rect;
    bool m_fromOutput;
    int32_t m_lastRow = 0;
};

class MultiThreadGfxFilterManager {
public:
    MultiThreadGfxFilterManager();
    virtual ~MultiThreadGfxFilterManager();
    MultiThreadGfxFilterManager(const MultiThreadGfxFilterManager&) = delete;
    MultiThreadGfxFilterManager& operator=(const MultiThreadGfxFilterManager&) = delete;

    virtual MultiThreadGfxFilterHost* GetHost() = 0;
    // threadIndex -1: the single-threaded filter.
    virtual GfxFilter* CreateFilter(GfxFilterHost* host, int32_t filterIndex, int32_t threadIndex) = 0;
    virtual const FilterDefinition* GetFilterDefinition(int32_t filterIndex) = 0;
    virtual void ReleaseFilter(int32_t filterIndex, GfxFilter* filter) = 0;
    // Asked on the calling thread only (on the filter's thread when single-threaded).
    virtual bool CheckAbort() = 0;
    virtual void OnProgress(int32_t row, double fraction) = 0;
    virtual void Run(int32_t filterIndex, ImageAccessor& dest, const basalt::Rect& rect);

    // Negative: one thread per processor; 0 or 1: every run single-threaded.
    void SetThreadCount(int32_t n);
    int32_t GetThreadCount() const { return m_threadCount; }
    void SetLineBudget(int32_t bytes) { m_lineBudget = bytes; }
    int32_t GetLineBudget() const { return m_lineBudget; }
    void SetSynchronous(bool synchronous) { m_synchronous = synchronous; }
    bool IsSynchronous() const { return m_synchronous; }
    void SetWorkerPriority(int32_t level) { m_workerPriority = level; }
    int32_t GetWorkerPriority() const { return m_workerPriority; }
    void SetProgressFromOutput(bool fromOutput) { m_progressFromOutput = fromOutput; }

    // What the multi-threaded host forwards to.
    bool IsAborted();
    void ReportProgress(int32_t progressIndex, int32_t row, double fraction);
    void FilterFinished(int32_t progressIndex);

    // Under the job lock; null when no part is left.
    FilterWorkItem* NextWorkItem(int32_t workerIndex);
    void MarkThreadDone(int32_t workerIndex);

    // The band of rows the collecting accessor holds for dest and rect.
    int32_t ComputeBand(const ImageAccessor& dest, const basalt::Rect& rect) const;
    // The tallest block a filter that may be cut into blocks gets.
    static constexpr int32_t kMaxBlockRows = 64;
    // The partitioner for a filter with that definition (null: none) over
    // rect; its total rectangle is set.
    Partitioner* ChoosePartitioner(const FilterDefinition* definition, const basalt::Rect& rect, int32_t band);

private:
    void RunSingleThreaded(int32_t filterIndex, ImageAccessor& dest, const basalt::Rect& rect);
    void RunMultiThreaded(int32_t filterIndex, MultiHelperCollectingAccessor& collector, const basalt::Rect& rect);
    void PollWorkers(MultiHelperCollectingAccessor& collector);
    bool AllWorkersDone() const;
    int32_t StartPriority() const;

    bool m_progressFromOutput = false;
    basalt::IxaThreadLock m_jobLock{"mtgfm::j"};
    Partitioner* m_partitioner = nullptr;
    MultiThreadProgress* m_progress = nullptr;
    int32_t m_threadCount;
    int32_t m_lineBudget = 0x2000000;
    bool m_synchronous = false;
    std::atomic<bool> m_aborted{false};
    std::unique_ptr<std::atomic<bool>[]> m_done;
    int32_t m_doneCount = 0;
    int32_t m_workerPriority = 5;
    // Workers signal on it when they end, so that the run ends with them.
    basalt::IxaThreadCondition m_doneSignal{"mtgfm::d"};
};

}  // namespace gfx
