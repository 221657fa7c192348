#pragma once
// How a multi-threaded run cuts its destination rectangle into parts that
// worker threads take one at a time. The manager sets the total rectangle,
// calls Begin once, then the workers ask Next under the manager's job lock.

#include <cstdint>

#include "basalt/geometry.h"

namespace gfx {

class MultiThreadGfxFilterManager;

class Partitioner {
public:
    Partitioner() = default;
    virtual ~Partitioner();
    Partitioner(const Partitioner&) = delete;
    Partitioner& operator=(const Partitioner&) = delete;

    // Fixes the parts and rewinds; returns their number.
    virtual int32_t Begin() = 0;
    // Advances to the next part for that worker; false when none is left.
    virtual bool Next(int32_t workerIndex) = 0;
    virtual basalt::Rect GetCurrentRect() = 0;
    virtual int32_t GetCurrentIndex() = 0;
    virtual basalt::Rect GetPartRect(int32_t index) = 0;
    virtual bool IsValid();
    // After a multi-threaded run, once per worker.
    virtual void ReportThreadStats(int32_t workerIndex, uint32_t milliseconds, int32_t pixels);

    void SetTotalRect(const basalt::Rect& rect) { m_total = rect; }
    const basalt::Rect& GetTotalRect() const { return m_total; }

protected:
    basalt::Rect m_total{0, 0, 0, 0};
};

// Vertical strips side by side, each the full height, as many as the
// maximum allows without a strip narrower than the minimum width or smaller
// than the minimum area.
class PartitionerHorizontalSplit : public Partitioner {
public:
    PartitionerHorizontalSplit(int32_t maxParts, int32_t minWidth, int32_t minArea);

    int32_t Begin() override;
    bool Next(int32_t workerIndex) override;
    basalt::Rect GetCurrentRect() override;
    int32_t GetCurrentIndex() override;
    basalt::Rect GetPartRect(int32_t index) override;

private:
    bool m_started = false;
    int32_t m_current = -1;
    int32_t m_partCount = 0;
    int32_t m_maxParts;
    int32_t m_minWidth;
    int32_t m_minArea;
};

// Bands of a fixed height, each cut into a number of columns; parts run
// band by band, so that rows are finished in order while all workers stay
// busy.
class PartitionerBlocks : public Partitioner {
public:
    PartitionerBlocks(int32_t bandHeight, int32_t columns);

    int32_t Begin() override;
    bool Next(int32_t workerIndex) override;
    basalt::Rect GetCurrentRect() override;
    int32_t GetCurrentIndex() override;
    basalt::Rect GetPartRect(int32_t index) override;

    int32_t GetBandCount() const { return m_bands; }
    int32_t GetColumnCount() const { return m_columns; }

protected:
    int32_t BandHeight() const { return m_bandHeight; }
    void SetColumnsPerBand(int32_t columns) { m_columnsPerBand = columns < 1 ? 1 : columns; }

private:
    int32_t m_bandHeight;
    int32_t m_columnsPerBand;
    int32_t m_columns = 0;
    int32_t m_bands = 0;
    int32_t m_current = -1;
    bool m_started = false;
};

// Bands of a fixed height, each cut into as few columns as still give every
// thread about partsPerThread parts (at least one column, at most one per
// thread). For chains of stages, where every part recomputes the rows
// around it that the later stages read: tall bands keep that margin small,
// and many parts keep the threads evenly busy where the picture's cost
// varies.
class PartitionerBalancedBlocks : public PartitionerBlocks {
public:
    PartitionerBalancedBlocks(int32_t bandHeight, int32_t threads, int32_t partsPerThread);

    int32_t Begin() override;

private:
    int32_t m_threads;
    int32_t m_partsPerThread;
};

// Partitioners that a filter brings along, registered by filter id.
// A factory gets (filter id, manager, thread count, band lines).
using CustomPartitionerFactory = Partitioner* (*)(int32_t filterId, MultiThreadGfxFilterManager* manager,
                                                  int32_t threadCount, int32_t bandLines);

// Registration happens at start-up, before threads exist.
void RegisterCustomPartitioner(int32_t filterId, CustomPartitionerFactory factory);
// The partitioner of the first entry for that id; null for an unknown id or
// when the new partitioner is not valid.
Partitioner* CreateCustomPartitioner(int32_t filterId, MultiThreadGfxFilterManager* manager, int32_t threadCount,
                                     int32_t bandLines);

}  // namespace gfx
