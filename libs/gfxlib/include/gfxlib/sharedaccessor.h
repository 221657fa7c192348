#pragma once
// Accessors that let several worker threads share one input and one
// destination without locking every row. Each worker reads through its own
// MultiHelperReadAccessor, whose scan-line caches are private to it; all
// workers write into one MultiHelperCollectingAccessor, which gathers the
// row segments into whole rows and hands them to the real destination one
// at a time, strictly in row order.

#include <cstdint>
#include <vector>

#include "basalt/condition.h"
#include "basalt/geometry.h"
#include "basalt/pixelformat.h"
#include "gfxlib/imageaccessor.h"
#include "gfxlib/spanlist.h"

namespace gfx {

class MultiThreadGfxFilterManager;

// An accessor that stands in for a target accessor (not owned).
class MultiHelperAccessor : public ImageAccessor {
public:
    // Takes the target's working format, copy-alpha flag and edge modes, so
    // that workers see the input as a single-threaded run does.
    MultiHelperAccessor(ImageAccessor* target, MultiThreadGfxFilterManager* manager);

    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    int32_t GetFormatMatch(const basalt::PixelFormat& format) const override;

    ImageAccessor* GetTarget() const { return m_target; }
    MultiThreadGfxFilterManager* GetManager() const { return m_manager; }

protected:
    ImageAccessor* m_target;
    MultiThreadGfxFilterManager* m_manager;
};

// One worker's view of a shared input.
class MultiHelperReadAccessor : public MultiHelperAccessor {
public:
    using MultiHelperAccessor::MultiHelperAccessor;

    // Reads through the target under the process-wide lock "mhra", because
    // the target's working format is set for each read. A plain in-memory
    // image is read straight from its pixels, which changes nothing shared
    // and needs no lock.
    void ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, GfxFilter* filter) override;
    void WritePixels(int32_t x, int32_t y, int32_t count, const void* src, GfxFilter* filter) override;

private:
    bool ReadImageDirect(int32_t x, int32_t y, int32_t count, void* dst);
};

// One row buffer of a collecting accessor.
struct MultiHelperScanLine {
    SpanList spans;              // the pixels written so far
    int32_t firstColumn = 0;     // column of pixel 0
    int32_t bytesPerPixel = 0;
    int32_t width = 0;
    basalt::PixelFormat format;  // the format its pixels are written in
    uint8_t* storage = nullptr;  // width x bytesPerPixel bytes at least
    int64_t capacity = 0;
    MultiHelperScanLine* next = nullptr;  // link of the pool

    MultiHelperScanLine() = default;
    ~MultiHelperScanLine();
    MultiHelperScanLine(const MultiHelperScanLine&) = delete;
    MultiHelperScanLine& operator=(const MultiHelperScanLine&) = delete;
};

// The process-wide pool of row buffers ("mhsl::f"). Acquire gives a
// buffer with an empty span list, or null when its storage cannot be
// allocated.
MultiHelperScanLine* AcquireScanLine(int32_t firstColumn, int32_t width, int32_t bytesPerPixel);
void ReleaseScanLine(MultiHelperScanLine* line);
void FreeScanLinePool();
int64_t PooledScanLineCount();  // for tests

// Gathers the rows of rectangle R written by all workers and delivers each
// complete row to the target, in order, exactly once. At most band rows
// beyond the next row to deliver are held; a writer of a row further down
// waits for room.
class MultiHelperCollectingAccessor : public MultiHelperAccessor {
public:
    MultiHelperCollectingAccessor(ImageAccessor* target, MultiThreadGfxFilterManager* manager,
                                  const basalt::Rect& rect, int32_t band);
    ~MultiHelperCollectingAccessor() override;

    // Room for count pixels of row y from column x, in the working format.
    // A writer whose row lies a band or more below the next row to deliver
    // waits, until a quarter of the band is free.
    // Writes that no row of R can take (outside R, a row already delivered
    // or complete, a pixel size other than the row's) and writes made after
    // an abort get a private sink whose pixels are dropped.
    uint8_t* BeginWrite(int32_t x, int32_t y, int32_t count, GfxFilter* filter) override;
    void EndWrite(GfxFilter* filter) override;
    void ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, GfxFilter* filter) override;
    void WritePixels(int32_t x, int32_t y, int32_t count, const void* src, GfxFilter* filter) override;

    // (rows delivered up to, first row of R, end row of R), for progress.
    void GetDelivery(int32_t& next, int32_t& first, int32_t& end);
    // Wakes writers waiting for room, so that they notice an abort.
    void WakeWriters();
    // Waits for room that ended by the safety time-out rather than by a
    // wake-up: none, unless a wake-up went missing.
    int32_t GetTimedOutWaits();

    int32_t GetBand() const { return m_band; }
    const basalt::Rect& GetRect() const { return m_rect; }

private:
    struct OpenWrite {
        bool used = false;
        GfxFilter* filter = nullptr;
        int32_t x = 0;
        int32_t y = 0;
        int32_t count = 0;
        bool spare = false;
        uint8_t* spareBuffer = nullptr;  // owned, kept for reuse
        int64_t spareCapacity = 0;
    };

    MultiHelperScanLine*& Slot(int32_t k) { return m_slots[static_cast<size_t>((m_head + k) % m_band)]; }
    bool Aborted() const;
    bool HasRoom(int32_t y) const { return static_cast<int64_t>(y) < static_cast<int64_t>(m_nextRow) + m_band; }
    OpenWrite& TakeOpenWrite();
    uint8_t* SpareBuffer(OpenWrite& write, int64_t bytes);
    // With the lock held: the top row is complete and nobody delivers.
    bool CanDeliver();
    // With the lock held: delivers every complete row at the top, unless
    // another thread is delivering already (it then delivers these too).
    void Deliver();

    int32_t m_band;
    int32_t m_nextRow;       // the first row not yet handed to the target
    int32_t m_deliveredRow;  // the first row not yet written into the target
    basalt::IxaThreadCondition m_lock{"mhca"};  // the lock writers also wait on
    std::vector<MultiHelperScanLine*> m_slots;  // slot k holds row m_nextRow + k
    int32_t m_head = 0;
    basalt::Rect m_rect;
    std::vector<OpenWrite> m_openWrites;
    bool m_delivering = false;
    int64_t m_wakeAt = INT64_MAX;  // the next row that lets a waiting writer go on
    int32_t m_timedOutWaits = 0;
    int32_t m_openCount = 0;  // writes begun and not yet ended
};

}  // namespace gfx
