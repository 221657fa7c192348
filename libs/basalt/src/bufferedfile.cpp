/*
 * Puts a read cache in front of another IxaFile. Reads are served from one in-memory window of the
 * file, which is refilled around the requested position and leans backwards when reads have been
 * moving backwards. Writes go straight through to the wrapped file. The wrapped file is sought
 * only when its tracked position differs from the caller's.
 */
#include "basalt/file.h"

#include <algorithm>

#include "basalt/memory.h"
#include "fileoffset.h"

namespace basalt {

BufferedFile::BufferedFile(IxaFile* inner) : IxaFile(inner->GetOpenMode()), m_inner(inner)
{
    m_innerPosition = inner->Tell();
    m_length = m_openMode == 0 ? 0 : inner->Length();
}

void BufferedFile::SeekInner(int64_t position)
{
    if (m_innerPosition != position)
        m_innerPosition = m_inner->Seek(position, 0);
}

uint32_t BufferedFile::ReadDirect(uint8_t* destination, uint32_t count)
{
    SeekInner(m_position);
    const uint32_t got = m_inner->Read(destination, count);
    m_innerPosition += got;
    m_position += got;
    return got;
}

uint32_t BufferedFile::Read(void* destination, uint32_t n)
{
    auto* out = static_cast<uint8_t*>(destination);
    int64_t count = std::min<int64_t>(n, m_length - m_position);
    if (count <= 0)
        return 0;
    const int64_t windowEnd = m_windowStart + m_windowFill;

    uint32_t served = 0;
    if (m_windowStart <= m_position) {
        if (m_position + count <= windowEnd) {
            MemCopy(out, m_cache + (m_position - m_windowStart), uint64_t(count));
            m_position += count;
            return uint32_t(count);
        }
        // Example: with the window at 1000..5096, a read of 200 bytes at 5000 takes the 96 cached
        // bytes here and continues for 104 bytes from 5096.
        if (m_position < windowEnd) {
            const int64_t head = windowEnd - m_position;
            MemCopy(out, m_cache + (m_position - m_windowStart), uint64_t(head));
            m_position += head;
            served = uint32_t(head);
            out += head;
            count -= head;
        }
    }

    // A backward step: the request ends inside the window but starts before
    // it. The cached tail is copied, only the missing head is read.
    if (m_windowStart < m_position + count && m_position + count <= windowEnd) {
        const int64_t head = m_windowStart - m_position;
        const int64_t tail = count - head;
        MemCopy(out + head, m_cache, uint64_t(tail));
        // For 200 bytes at 900 with the window starting at 1000, 100 bytes come from the cache and
        // this call reads 900..1000; it may move the window, so the tail is copied before it.
        const uint32_t got = Read(out, uint32_t(head));
        if (got < head)
            return served + got;  // the bytes after a short head are not contiguous
        m_position += tail;
        return served + got + uint32_t(tail);
    }

    if (!m_cache) {
        m_cache = static_cast<uint8_t*>(MemAlloc(kCacheSize));
        if (!m_cache)
            return 0;
        m_cacheCapacity = kCacheSize;
    }
    // Large requests bypass the cache so that they are not copied twice.
    if (count > int64_t(m_cacheCapacity) * 3 / 4)
        return served + ReadDirect(out, uint32_t(count));
    // After a full refill the request lies inside the new window and the recursive call serves it
    // from the cache; a short refill falls back to a direct read.
    if (Refill(m_position))
        return served + Read(out, uint32_t(count));
    return served + ReadDirect(out, uint32_t(count));
}

// Places a window of min(capacity, length) bytes around the position,
// leaning backwards as far as 80 percent of the window when recent reads
// went backwards.
bool BufferedFile::Refill(int64_t position)
{
    // m_direction is a moving average of read direction between -1 and 1: one backward refill
    // starting from 0 gives -0.7, so with a capacity of 1000 the reach is 800 and the window
    // starts 560 bytes before the position.
    const float step = position < m_windowStart ? -1.0f : position > m_windowStart ? 1.0f : 0.0f;
    m_direction = m_direction + (step - m_direction) * 0.7f;
    const int64_t reach = int64_t(m_cacheCapacity) * 8 / 10;
    int64_t back = int64_t(-m_direction * float(reach));
    back = std::clamp<int64_t>(back, 0, reach);
    back = std::min(back, position);

    const int64_t fill = std::min<int64_t>(m_cacheCapacity, m_length);
    int64_t start = position - back;
    // The window is pulled back so that it never runs past the end of the file.
    if (start + fill > m_length)
        start = m_length - fill;
    m_windowStart = start;
    m_windowFill = uint32_t(fill);
    if (fill == 0)
        return true;
    SeekInner(start);
    const uint32_t got = m_inner->Read(m_cache, uint32_t(fill));
    m_innerPosition += got;
    if (got < fill) {
        m_windowFill = got;
        return false;
    }
    return true;
}

uint32_t BufferedFile::Write(const void* source, uint32_t n)
{
    const int64_t windowEnd = m_windowStart + m_windowFill;
    // Bytes this write replaces must not be served from the cache, so the window is cut to end at
    // the write position, or emptied when the write starts at or before the window.
    if (m_position < windowEnd && m_windowStart < m_position + int64_t(n))
        m_windowFill = m_position > m_windowStart ? uint32_t(m_position - m_windowStart) : 0;
    SeekInner(m_position);
    const uint32_t written = m_inner->Write(source, n);
    m_position += written;
    m_innerPosition += written;
    m_length = std::max(m_length, m_innerPosition);
    return written;
}

int64_t BufferedFile::Seek(int64_t offset, int32_t origin)
{
    int64_t target = 0;
    if (origin == 0)
        target = offset;
    else if (origin == 1)
        target = AddOffsets(m_position, offset);
    else if (origin == 2)
        target = AddOffsets(m_length, offset);
    // An unknown origin gives target 0; every result is clamped to 0 ... length, so seeking beyond
    // the end stops at the end.
    m_position = std::clamp<int64_t>(target, 0, m_length);
    return m_position;
}

void BufferedFile::DiscardCache()
{
    MemFree(m_cache);
    m_cache = nullptr;
    m_cacheCapacity = 0;
    m_windowStart = 0;
    m_windowFill = 0;
    m_direction = 0;
    m_position = 0;
}

void* BufferedFile::DoMap()
{
    SeekInner(0);
    DiscardCache();
    return m_inner->Map();
}

void BufferedFile::DoUnmap() { m_inner->Unmap(); }

void BufferedFile::Release()
{
    DiscardCache();
    CloseIxaFile(m_inner);
    delete this;
}

} // namespace basalt
