// The process-wide pool of the collecting accessors' row buffers.

#include "basalt/memory.h"
#include "freelistpool.h"
#include "gfxlib/sharedaccessor.h"

namespace gfx {

namespace {

struct ScanLinePool : FreeListPool<MultiHelperScanLine> {
    ScanLinePool() : FreeListPool("mhsl::f")
    {
        // The span-entry pool must outlive this one.
        SpanList::PooledNodeCount();
    }
};

ScanLinePool& Pool()
{
    static ScanLinePool pool;
    return pool;
}

// Built during static initialisation, before any thread exists.
[[maybe_unused]] const ScanLinePool& s_poolAtStart = Pool();

}  // namespace

MultiHelperScanLine::~MultiHelperScanLine()
{
    basalt::MemFree(storage);
}

// A negative width or byte count counts as 0. Storage is kept when it is already large enough and
// replaced otherwise, always with at least one byte, so it is never null on success. If allocation
// fails, the line is deleted instead of going back to the pool, and null is returned.
MultiHelperScanLine* AcquireScanLine(int32_t firstColumn, int32_t width, int32_t bytesPerPixel)
{
    const int64_t need = static_cast<int64_t>(width < 0 ? 0 : width) * (bytesPerPixel < 0 ? 0 : bytesPerPixel);
    MultiHelperScanLine* line = Pool().Take();
    line->next = nullptr;
    line->spans.Clear();
    if (line->capacity < need || !line->storage) {
        basalt::MemFree(line->storage);
        line->capacity = 0;
        line->storage = static_cast<uint8_t*>(basalt::MemAlloc(static_cast<uint64_t>(need > 0 ? need : 1)));
        if (!line->storage) {
            delete line;
            return nullptr;
        }
        line->capacity = need;
    }
    line->spans.SetLength(width);
    line->firstColumn = firstColumn;
    line->width = width;
    line->bytesPerPixel = bytesPerPixel;
    return line;
}

void ReleaseScanLine(MultiHelperScanLine* line)
{
    if (!line)
        return;
    // The spans are cleared but the storage stays attached, so a later AcquireScanLine can reuse
    // it without allocating.
    line->spans.Clear();
    Pool().Give(line);
}

void FreeScanLinePool()
{
    Pool().Drain();
}

int64_t PooledScanLineCount()
{
    return Pool().Count();
}

}  // namespace gfx
