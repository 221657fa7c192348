/*
 * An in-memory file whose position Seek keeps within [0, size], so a write never leaves a gap and
 * a read never runs past the data. Release frees the block only when the file owns it, then
 * deletes the object. Files must therefore be allocated with new, as the Create functions do.
 */
#include "basalt/file.h"

#include <limits>

#include "basalt/memory.h"
#include "fileoffset.h"

namespace basalt {

MemFile* MemFile::CreateOver(void* data, int64_t length)
{
    MemFile* file = new MemFile(2);
    file->m_data = static_cast<uint8_t*>(data);
    file->m_size = file->m_capacity = length < 0 ? 0 : length;
    return file;
}

MemFile* MemFile::CreateEmpty() { return new MemFile(0); }

uint32_t MemFile::Read(void* destination, uint32_t count)
{
    const int64_t left = m_size - m_position;
    const uint32_t n = left < int64_t(count) ? uint32_t(left) : count;
    MemCopy(destination, m_data + m_position, n);
    m_position += n;
    return n;
}

// The capacity doubles from 4096; the file owns its block from the first
// growth on, also when it started over the caller's memory.
bool MemFile::Grow(int64_t size)
{
    if (m_capacity >= size) {
        m_size = size;
        return true;
    }
    // Example: a size of 10000 gives 4096, 8192, then 16384; the halving check stops the doubling
    // before it overflows.
    int64_t capacity = 4096;
    while (capacity < size) {
        if (capacity > std::numeric_limits<int64_t>::max() / 2)
            return false;
        capacity *= 2;
    }
    auto* block = static_cast<uint8_t*>(MemAlloc(uint64_t(capacity)));
    if (!block)
        return false;
    MemCopy(block, m_data, uint64_t(m_size));
    if (m_owned)
        MemFree(m_data);
    m_data = block;
    m_capacity = capacity;
    m_size = size;
    m_owned = true;
    return true;
}

uint32_t MemFile::Write(const void* source, uint32_t count)
{
    const int64_t end = m_position + int64_t(count);
    // When growing fails nothing is copied, the position stays and 0 is returned.
    if (end > m_size && !Grow(end))
        return 0;
    MemCopy(m_data + m_position, source, count);
    m_position = end;
    return count;
}

bool MemFile::Truncate()
{
    // Capacity is kept, so writing again up to it needs no new block.
    m_size = m_position;
    return true;
}

int64_t MemFile::Seek(int64_t offset, int32_t origin)
{
    int64_t target = m_position;
    if (origin == 0)
        target = offset;
    else if (origin == 1)
        target = AddOffsets(m_position, offset);
    else if (origin == 2)
        target = AddOffsets(m_size, offset);
    m_position = target < 0 ? 0 : target > m_size ? m_size : target;
    return m_position;
}

void MemFile::Release()
{
    if (m_owned)
        MemFree(m_data);
    m_data = nullptr;
    delete this;
}

} // namespace basalt
