// The accessor base: edge mapping, per-filter scan-line caches and the
// buffered write.

#include "gfxlib/imageaccessor.h"

#include <algorithm>
#include <cstring>

#include "basalt/memory.h"
#include "basalt/threadlock.h"

namespace gfx {

using basalt::PixelFormat;
using basalt::Rect;

namespace {

constexpr int64_t kCacheKeepLimit = 0x40000;  // caches up to 256 KiB are always reused
constexpr int64_t kWriteKeepLimit = 0x10000;  // write buffers up to 64 KiB likewise

int64_t RoundUpKiB(int64_t n)
{
    // Rounds up to a multiple of 1024. For example, 1500 becomes 2048, and an exact multiple stays
    // unchanged.
    return (n + 1023) & ~int64_t(1023);
}

// A block is kept when it is large enough and not far too large.
bool KeepBlock(int64_t have, int64_t need, int64_t keepLimit)
{
    // For example, with the 256 KiB cache limit, a 300 KiB block for a 10 KiB need is replaced,
    // because it is over the limit and over 8 times the need. A 200 KiB block is kept for any need
    // it covers.
    return have >= need && (have <= keepLimit || have <= 8 * need);
}

class CacheGuard {
public:
    explicit CacheGuard(basalt::IxaThreadLock* lock) : m_lock(lock) { m_lock->Lock(); }
    ~CacheGuard() { m_lock->Unlock(); }
    CacheGuard(const CacheGuard&) = delete;
    CacheGuard& operator=(const CacheGuard&) = delete;

private:
    basalt::IxaThreadLock* m_lock;
};

}  // namespace

int32_t MapEdgeCoordinate(int32_t a, int32_t n, int32_t mode)
{
    if (n <= 0)
        return 0;
    switch (mode) {
    case EdgeClamp:
        // Examples for n 5: clamp maps -3 to 0 and 7 to 4. Wrap maps -1 to 4.
        return a < 0 ? 0 : (a > n - 1 ? n - 1 : a);
    case EdgeWrap:
        return ((a % n) + n) % n;
    case EdgeMirror: {
        // Mirroring repeats with period 2n - 2, so edge pixels are not doubled. For n 5 the period
        // is 8: -1 gives d 7 and maps to 1, and 5 maps to 3. For n 1 the period is 0, and every
        // coordinate maps to 0.
        const int64_t p = 2 * static_cast<int64_t>(n) - 2;
        const int64_t d = p == 0 ? 0 : ((a % p) + p) % p;
        return static_cast<int32_t>(d < n ? d : p - d);
    }
    default:
        return 0;
    }
}

ImageAccessor::ScanLineCache::~ScanLineCache()
{
    basalt::MemFree(block);
}

ImageAccessor::ImageAccessor()
    : m_format(basalt::PixelFormatArgb32), m_cacheLock(new basalt::IxaThreadLock("ImageAccessor::cacheLock"))
{
}

ImageAccessor::~ImageAccessor()
{
    basalt::MemFree(m_writeBuffer);
    // Caches are deleted before the lock they are guarded by.
    DeleteCaches(nullptr);
    delete m_cacheLock;
}

void ImageAccessor::LockCaches() const
{
    m_cacheLock->Lock();
}

void ImageAccessor::UnlockCaches() const
{
    m_cacheLock->Unlock();
}

int32_t ImageAccessor::GetUserCount() const
{
    CacheGuard guard(m_cacheLock);
    return m_userCount;
}

ImageAccessor::ScanLineCache* ImageAccessor::FindCache(const GfxFilter* filter) const
{
    for (uint64_t i = 0; i < m_caches.Count(); ++i) {
        if (m_caches[i]->filter == filter)
            return m_caches[i];
    }
    return nullptr;
}

void ImageAccessor::DeleteCaches(const GfxFilter* filter)
{
    CacheGuard guard(m_cacheLock);
    if (!filter) {
        m_caches.DeleteAll();
        m_caches.Clear();
        return;
    }
    // Walking backwards keeps the indices still to visit valid after DeleteAt removes an entry.
    for (uint64_t i = m_caches.Count(); i-- > 0;) {
        if (m_caches[i]->filter == filter)
            m_caches.DeleteAt(i);
    }
}

void ImageAccessor::AddUser(const Rect&, GfxFilter*)
{
    CacheGuard guard(m_cacheLock);
    ++m_userCount;
}

void ImageAccessor::RemoveUser(GfxFilter* filter)
{
    CacheGuard guard(m_cacheLock);
    if (m_userCount > 0)
        --m_userCount;
    // Only the leaving filter's cache is dropped. When the last user leaves, every remaining cache
    // is freed as well.
    DeleteCaches(filter);
    if (m_userCount == 0)
        DeleteCaches(nullptr);
}

int32_t ImageAccessor::GetFormatMatch(const PixelFormat&) const
{
    return 0;
}

// ---- buffered write ----

uint8_t* ImageAccessor::BeginWrite(int32_t x, int32_t y, int32_t count, GfxFilter*)
{
    const int64_t need = static_cast<int64_t>(count < 0 ? 0 : count) * m_format.GetBytesPerPixel();
    // The write buffer is reused when it is large enough and not oversized; otherwise it is freed
    // and replaced. Requests above INT32_MAX bytes, or a failed allocation, return nullptr with no
    // buffer held.
    if (!KeepBlock(m_writeCapacity, need, kWriteKeepLimit)) {
        basalt::MemFree(m_writeBuffer);
        m_writeBuffer = nullptr;
        m_writeCapacity = 0;
        const int64_t size = RoundUpKiB(need);
        if (size > INT32_MAX)
            return nullptr;
        m_writeBuffer = static_cast<uint8_t*>(basalt::MemAlloc(static_cast<uint64_t>(size)));
        if (!m_writeBuffer)
            return nullptr;
        m_writeCapacity = static_cast<int32_t>(size);
    }
    // The position and count are remembered so that EndWrite can flush the buffer to this spot.
    m_writeCount = count;
    m_writeX = x;
    m_writeY = y;
    return m_writeBuffer;
}

void ImageAccessor::EndWrite(GfxFilter* filter)
{
    // Both coordinates at kNoCachedPosition mean nothing is pending. Resetting them after the
    // flush makes a second EndWrite do nothing.
    if (m_writeX == kNoCachedPosition && m_writeY == kNoCachedPosition)
        return;
    if (m_writeBuffer && m_writeCount > 0)
        WritePixels(m_writeX, m_writeY, m_writeCount, m_writeBuffer, filter);
    m_writeX = kNoCachedPosition;
    m_writeY = kNoCachedPosition;
}

// ---- reading with edges ----

void ImageAccessor::ReadRow(int32_t x, int32_t y, int32_t count, void* buffer, GfxFilter* filter)
{
    if (count <= 0 || !buffer)
        return;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const int64_t b = m_format.GetBytesPerPixel();
    auto* out = static_cast<uint8_t*>(buffer);
    if (width <= 0 || height <= 0) {
        std::memset(out, 0, static_cast<size_t>(count * b));
        return;
    }
    // Rows outside the image are mapped by the vertical edge mode; columns are handled piecewise
    // below.
    const int32_t row = (y < 0 || y >= height) ? MapEdgeCoordinate(y, height, m_vEdgeMode) : y;
    const int64_t end = static_cast<int64_t>(x) + count;
    // The request is split into an out-of-range left part, an in-range middle and an out-of-range
    // right part. For example, with width 10, x -2 and count 15, end is 13, left is 2, right is 3,
    // and middle is 10, read from column 0.
    const int64_t left = end <= 0 ? count : (x < 0 ? -static_cast<int64_t>(x) : 0);
    const int64_t right = x >= width ? count : std::max<int64_t>(end - width, 0);
    const int64_t middle = count - left - right;
    const int32_t m = std::max(x, 0);
    if (middle > 0)
        ReadPixels(m, row, static_cast<int32_t>(middle), out + left * b, filter);

    auto edgePixel = [&](int64_t index) {
        const auto column = static_cast<int32_t>(x + index);
        const int32_t mapped = MapEdgeCoordinate(column, width, m_hEdgeMode);
        uint8_t* dst = out + index * b;
        // An edge pixel that maps into the middle span is copied from the buffer already filled.
        // Otherwise it is read one pixel at a time.
        if (middle > 0 && mapped >= m && mapped < m + middle)
            std::memcpy(dst, out + (left + mapped - m) * b, static_cast<size_t>(b));
        else
            ReadPixels(mapped, row, 1, dst, filter);
    };
    for (int64_t j = 0; j < left; ++j)
        edgePixel(j);
    for (int64_t j = 0; j < right; ++j)
        edgePixel(left + middle + j);
}

// ---- scan-line caches ----

bool ImageAccessor::ReserveCache(ScanLineCache& cache, int32_t width, int32_t rows)
{
    const int64_t pitch = static_cast<int64_t>(width) * m_format.GetBytesPerPixel();
    // The block holds a table of row pointers followed by the rows themselves, each pitch bytes
    // wide. For example, 3 rows of 100 ARGB pixels need 3 * (400 + pointer size) bytes.
    const int64_t need = static_cast<int64_t>(rows) * (pitch + static_cast<int64_t>(sizeof(uint8_t*)));
    bool fresh = false;
    if (!cache.block || !KeepBlock(cache.blockSize, need, kCacheKeepLimit)) {
        basalt::MemFree(cache.block);
        cache.blockSize = RoundUpKiB(need);
        cache.block = static_cast<uint8_t*>(basalt::MemAlloc(static_cast<uint64_t>(cache.blockSize)));
        if (!cache.block) {
            cache.blockSize = 0;
            cache.x = cache.y = kNoCachedPosition;
            return false;
        }
        fresh = true;
    }
    // Rows cached in another format, or laid out too narrow for this one,
    // cannot be reused.
    if (fresh || cache.width < width || cache.rows != rows || cache.format != m_format || cache.pitch < pitch) {
        // Resetting the position after rebuilding the pointer table forces FillCache to read every
        // row.
        auto** pointers = reinterpret_cast<uint8_t**>(cache.block);
        uint8_t* first = cache.block + static_cast<int64_t>(rows) * static_cast<int64_t>(sizeof(uint8_t*));
        for (int32_t r = 0; r < rows; ++r)
            pointers[r] = first + r * pitch;
        cache.pitch = pitch;
        cache.format = m_format;
        cache.rows = rows;
        cache.x = cache.y = kNoCachedPosition;
    }
    return true;
}

uint8_t** ImageAccessor::FillCache(ScanLineCache& cache, const Rect& rect, GfxFilter* filter)
{
    auto** rows = reinterpret_cast<uint8_t**>(cache.block);
    const int32_t h = rect.height;
    int32_t first = 0;
    int32_t last = h;  // rows [first, last) are read
    // Rows are reused only when x is unchanged and the cache holds a position. Reuse rotates the
    // pointer table, not pixel data.
    if (cache.x == rect.x && cache.y != kNoCachedPosition) {
        const int64_t moved = static_cast<int64_t>(rect.y) - cache.y;
        if (moved == 0) {
            last = 0;
        } else if (moved > 0 && moved < cache.rows) {
            std::rotate(rows, rows + moved, rows + h);
            first = h - static_cast<int32_t>(moved);
        } else if (moved < 0 && -moved < h) {
            // Scrolling up by 2 rotates right by 2 and reads only rows 0 and 1. A jump of the full
            // height or more reads every row.
            std::rotate(rows, rows + h + moved, rows + h);
            last = static_cast<int32_t>(-moved);
        }
    }
    for (int32_t r = first; r < last; ++r)
        ReadRow(rect.x, rect.y + r, rect.width, rows[r], filter);
    cache.x = rect.x;
    cache.y = rect.y;
    cache.width = rect.width;
    cache.rows = h;
    return rows;
}

uint8_t** ImageAccessor::GetLines(const Rect& rect, GfxFilter* filter)
{
    if (rect.width <= 0 || rect.height <= 0)
        return nullptr;
    ScanLineCache* cache;
    {
        // Only the lookup or creation of the per-filter cache is locked. Reserving and filling
        // happen outside the lock, so each filter's cache must be used by one thread at a time.
        CacheGuard guard(m_cacheLock);
        cache = FindCache(filter);
        if (!cache) {
            cache = new ScanLineCache;
            cache->owner = this;
            cache->filter = filter;
            m_caches.Add(cache);
        }
    }
    if (!ReserveCache(*cache, rect.width, rect.height))
        return nullptr;
    cache->used = true;
    // The returned rows belong to this filter's cache and are overwritten by its next GetLines
    // call.
    return FillCache(*cache, rect, filter);
}

uint8_t* ImageAccessor::GetLine(int32_t x, int32_t y, int32_t width, GfxFilter* filter)
{
    uint8_t** rows = GetLines(Rect(x, y, width, 1), filter);
    return rows ? rows[0] : nullptr;
}

}  // namespace gfx
