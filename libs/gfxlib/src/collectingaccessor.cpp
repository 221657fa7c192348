// The collecting accessor: row segments from all workers in, whole rows out
// in order.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <wx/log.h>

#include "basalt/memory.h"
#include "gfxlib/multithreadmanager.h"
#include "gfxlib/sharedaccessor.h"

namespace gfx {

using basalt::Rect;

namespace {

// Writers waiting for room are woken by deliveries and by an abort; the
// time-out is a safety net only.
constexpr uint32_t kRoomWaitMs = 1000;
// The toolkit's trace mask for writers that had to wait for room.
const char* const kWaitTraceMask = "gfxlib";

}  // namespace

MultiHelperCollectingAccessor::MultiHelperCollectingAccessor(ImageAccessor* target,
                                                             MultiThreadGfxFilterManager* manager, const Rect& rect,
                                                             int32_t band)
    : MultiHelperAccessor(target, manager),
      m_band(band < 1 ? 1 : band),
      m_nextRow(rect.y),
      m_deliveredRow(rect.y),
      m_slots(static_cast<size_t>(m_band), nullptr),
      m_rect(rect),
      m_openWrites(8)
{
}

MultiHelperCollectingAccessor::~MultiHelperCollectingAccessor()
{
    for (OpenWrite& write : m_openWrites)
        basalt::MemFree(write.spareBuffer);
    for (MultiHelperScanLine* line : m_slots)
        ReleaseScanLine(line);
    FreeScanLinePool();
}

bool MultiHelperCollectingAccessor::Aborted() const
{
    return m_manager && m_manager->IsAborted();
}

MultiHelperCollectingAccessor::OpenWrite& MultiHelperCollectingAccessor::TakeOpenWrite()
{
    for (OpenWrite& write : m_openWrites) {
        if (!write.used)
            return write;
    }
    const size_t n = m_openWrites.size();
    m_openWrites.resize(n * 2);
    return m_openWrites[n];
}

uint8_t* MultiHelperCollectingAccessor::SpareBuffer(OpenWrite& write, int64_t bytes)
{
    if (write.spareCapacity < bytes || !write.spareBuffer) {
        basalt::MemFree(write.spareBuffer);
        write.spareCapacity = 0;
        write.spareBuffer = static_cast<uint8_t*>(basalt::MemAlloc(static_cast<uint64_t>(bytes > 0 ? bytes : 1)));
        if (write.spareBuffer)
            write.spareCapacity = bytes;
    }
    return write.spareBuffer;
}

uint8_t* MultiHelperCollectingAccessor::BeginWrite(int32_t x, int32_t y, int32_t count, GfxFilter* filter)
{
    const int32_t bytesPerPixel = static_cast<int32_t>(m_format.GetBytesPerPixel());
    const basalt::PixelFormat format = m_format;
    const int64_t left = static_cast<int64_t>(x) - m_rect.x;
    const bool inRect = count >= 0 && y >= m_rect.y &&
                        static_cast<int64_t>(y) < static_cast<int64_t>(m_rect.y) + m_rect.height && left >= 0 &&
                        left + count <= m_rect.width;

    m_lock.Lock();
    bool spare = !inRect || y < m_nextRow;
    if (!spare && !HasRoom(y)) {
        // Once it has to wait, a writer waits until a quarter of the band is
        // free again: waking for every delivered row would cost more than
        // rendering the row.
        const int64_t wakeAt = static_cast<int64_t>(y) - m_band + 1 + m_band / 4;
        while (static_cast<int64_t>(m_nextRow) < wakeAt) {
            if (Aborted()) {
                spare = true;
                break;
            }
            // Asked under the lock each time the writer wakes; while it must
            // go on waiting it leaves word when to wake it.
            const bool woken = m_lock.Wait(kRoomWaitMs, [&] {
                if (static_cast<int64_t>(m_nextRow) >= wakeAt || Aborted())
                    return true;
                m_wakeAt = std::min(m_wakeAt, wakeAt);
                return false;
            });
            if (!woken)
                ++m_timedOutWaits;
            // Frequent on wide outputs: only for whoever enables the trace.
            wxLogTrace(kWaitTraceMask, "%p done waiting to open scanline %d section [%d,%d>",
                       static_cast<void*>(filter), y, x, x + count);
        }
    }
    MultiHelperScanLine* line = nullptr;
    if (!spare) {
        MultiHelperScanLine*& slot = Slot(y - m_nextRow);
        if (!slot)
            slot = AcquireScanLine(m_rect.x, m_rect.width, bytesPerPixel);
        if (slot && !slot->spans.IsComplete() && slot->bytesPerPixel == bytesPerPixel) {
            line = slot;
            line->format = format;
        } else {
            spare = true;
        }
    }
    OpenWrite& write = TakeOpenWrite();
    write.used = true;
    ++m_openCount;
    write.filter = filter;
    write.x = x;
    write.y = y;
    write.count = count;
    write.spare = spare;
    uint8_t* buffer;
    if (spare) {
        buffer = SpareBuffer(write, static_cast<int64_t>(count < 0 ? 0 : count) * bytesPerPixel);
        if (!buffer) {
            write.used = false;
            --m_openCount;
        }
        // Others waiting for room look at the abort flag again.
        m_lock.Broadcast();
    } else {
        buffer = line->storage + left * bytesPerPixel;
    }
    m_lock.Unlock();
    return buffer;
}

void MultiHelperCollectingAccessor::EndWrite(GfxFilter* filter)
{
    m_lock.Lock();
    for (OpenWrite& write : m_openWrites) {
        if (!write.used || write.filter != filter)
            continue;
        write.used = false;
        --m_openCount;
        bool completedTop = false;
        if (!write.spare) {
            // The row of this write is not complete yet, so it is still held.
            MultiHelperScanLine* line = Slot(write.y - m_nextRow);
            line->spans.Add(write.x - m_rect.x, write.count);
            completedTop = write.y == m_nextRow && line->spans.IsComplete();
        }
        // The worker that completes the top row is the slowest one; when
        // others are writing, the first of them to finish delivers instead,
        // so that the copying does not hold back the whole band.
        if (CanDeliver() && !(completedTop && m_openCount > 0))
            Deliver();
        break;
    }
    m_lock.Unlock();
}

// Rows are written into the target outside the lock, so that workers go on
// filling other rows meanwhile; one thread at a time delivers, and the rows
// it delivers stay in their slots until they are written, which keeps the
// room check honest.
bool MultiHelperCollectingAccessor::CanDeliver()
{
    const MultiHelperScanLine* top = m_delivering ? nullptr : Slot(0);
    return top && top->spans.IsComplete();
}

void MultiHelperCollectingAccessor::Deliver()
{
    if (m_delivering)
        return;
    m_delivering = true;
    std::vector<MultiHelperScanLine*> rows;
    for (;;) {
        rows.clear();
        for (int32_t k = 0; k < m_band; ++k) {
            MultiHelperScanLine* line = Slot(k);
            if (!line || !line->spans.IsComplete())
                break;
            rows.push_back(line);
        }
        if (rows.empty())
            break;
        const int32_t first = m_nextRow;
        m_lock.Unlock();
        for (size_t i = 0; i < rows.size(); ++i) {
            m_target->SetPixelFormat(rows[i]->format);
            m_target->SetCopyAlpha(m_copyAlpha);
            m_target->WritePixels(m_rect.x, first + static_cast<int32_t>(i), m_rect.width, rows[i]->storage, nullptr);
        }
        m_lock.Lock();
        for (size_t i = 0; i < rows.size(); ++i) {
            ReleaseScanLine(Slot(0));
            Slot(0) = nullptr;
            m_head = (m_head + 1) % m_band;
            ++m_nextRow;
        }
        m_deliveredRow = m_nextRow;
        if (m_nextRow >= m_wakeAt) {
            m_wakeAt = INT64_MAX;  // whoever still has to wait says so again
            m_lock.Broadcast();
        }
    }
    m_delivering = false;
}

void MultiHelperCollectingAccessor::ReadPixels(int32_t, int32_t, int32_t, void*, GfxFilter*) {}

void MultiHelperCollectingAccessor::WritePixels(int32_t x, int32_t y, int32_t count, const void* src,
                                                GfxFilter* filter)
{
    uint8_t* buffer = BeginWrite(x, y, count, filter);
    if (!buffer)
        return;
    if (count > 0 && src)
        std::memcpy(buffer, src, static_cast<size_t>(count) * m_format.GetBytesPerPixel());
    EndWrite(filter);
}

void MultiHelperCollectingAccessor::GetDelivery(int32_t& next, int32_t& first, int32_t& end)
{
    m_lock.Lock();
    next = m_deliveredRow;
    m_lock.Unlock();
    first = m_rect.y;
    end = m_rect.y + m_rect.height;
}

int32_t MultiHelperCollectingAccessor::GetTimedOutWaits()
{
    m_lock.Lock();
    const int32_t n = m_timedOutWaits;
    m_lock.Unlock();
    return n;
}

void MultiHelperCollectingAccessor::WakeWriters()
{
    m_lock.Lock();
    m_wakeAt = INT64_MAX;
    m_lock.Broadcast();
    m_lock.Unlock();
}

}  // namespace gfx
