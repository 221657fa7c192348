// Span lists and their process-wide entry pool.

#include "gfxlib/spanlist.h"

#include "freelistpool.h"

namespace gfx {

namespace {

FreeListPool<SpanListEntry>& Pool()
{
    static FreeListPool<SpanListEntry> pool("sle::f");
    return pool;
}

// Built during static initialisation, before any thread exists.
[[maybe_unused]] const FreeListPool<SpanListEntry>& s_poolAtStart = Pool();

SpanListEntry* TakeEntry(int32_t start, int32_t end, SpanListEntry* next)
{
    SpanListEntry* entry = Pool().Take();
    entry->start = start;
    entry->end = end;
    entry->next = next;
    return entry;
}

}  // namespace

void SpanList::Add(int32_t start, int32_t count)
{
    if (count <= 0)
        return;
    int32_t s = start;
    int32_t e = static_cast<int32_t>(static_cast<int64_t>(start) + count > INT32_MAX ? INT32_MAX : start + count);
    // Skip the entries that end before the new range begins.
    SpanListEntry** link = &m_first;
    while (*link && (*link)->end < s)
        link = &(*link)->next;
    if (!*link || (*link)->start > e) {
        *link = TakeEntry(s, e, *link);
        return;
    }
    // *link touches or overlaps [s, e): it absorbs the new range and every
    // following entry that the grown range reaches.
    SpanListEntry* merged = *link;
    if (merged->start > s)
        merged->start = s;
    if (merged->end < e)
        merged->end = e;
    SpanListEntry* first = merged->next;
    SpanListEntry* last = nullptr;
    int64_t n = 0;
    for (SpanListEntry* entry = first; entry && entry->start <= merged->end; entry = entry->next) {
        if (entry->end > merged->end)
            merged->end = entry->end;
        last = entry;
        ++n;
    }
    if (last) {
        merged->next = last->next;
        Pool().Give(first, last, n);
    }
}

bool SpanList::IsComplete() const
{
    return m_first && !m_first->next && m_first->start == 0 && m_first->end == m_length;
}

void SpanList::Clear()
{
    if (!m_first)
        return;
    SpanListEntry* last = m_first;
    int64_t n = 1;
    while (last->next) {
        last = last->next;
        ++n;
    }
    Pool().Give(m_first, last, n);
    m_first = nullptr;
}

void SpanList::FreeNodePool()
{
    Pool().Drain();
}

int64_t SpanList::PooledNodeCount()
{
    return Pool().Count();
}

}  // namespace gfx
