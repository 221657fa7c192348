/*
 * Keeps an ordered, growable array of untyped pointers in memory from MemAlloc, with a count of
 * used slots and a capacity. Growth goes through Reserve, and inserts and removals shift the later
 * items. The Delete calls first take pointers out of the list and then pass each one once to
 * DeleteItem, which here does nothing with it. Positional calls expect an index inside the list.
 */
#include "basalt/ptrlist.h"

namespace basalt {

PtrList::~PtrList() { MemFree(m_items); }

PtrList::PtrList(PtrList&& other) noexcept
    : m_count(other.m_count), m_items(other.m_items), m_capacity(other.m_capacity) {
    // The source is left empty with no array, so its destructor frees nothing that now belongs
    // here.
    other.m_count = other.m_capacity = 0;
    other.m_items = nullptr;
}

PtrList& PtrList::operator=(PtrList&& other) noexcept {
    if (this != &other) {
        // The old array is freed before the other's is taken over. The self check keeps a list
        // from freeing its own array.
        MemFree(m_items);
        m_count = other.m_count;
        m_items = other.m_items;
        m_capacity = other.m_capacity;
        other.m_count = other.m_capacity = 0;
        other.m_items = nullptr;
    }
    return *this;
}

void PtrList::Reserve(uint64_t n) {
    if (m_capacity >= n)
        return;
    // Capacity rounds up to a multiple of 256: n = 1 gives 256 and n = 300 gives 512.
    const uint64_t capacity = (n + 255) & ~uint64_t(255);
    auto** items = static_cast<void**>(MemAlloc(capacity * sizeof(void*)));
    for (uint64_t i = 0; i < m_count; ++i)
        items[i] = m_items[i];
    MemFree(m_items);
    m_items = items;
    m_capacity = capacity;
}

uint64_t PtrList::Add(void* p) {
    if (m_count >= m_capacity)
        Reserve(m_count + 1);
    m_items[m_count++] = p;
    // Returns the new count, which is the 1-based position of p.
    return m_count;
}

void PtrList::Insert(uint64_t index, void* p) {
    if (m_count >= m_capacity)
        Reserve(m_count + 1);
    // index may run from 0 to the count; an index equal to the count appends.
    for (uint64_t i = m_count; i > index; --i)
        m_items[i] = m_items[i - 1];
    m_items[index] = p;
    ++m_count;
}

void PtrList::AddAll(const PtrList& other) {
    // Reading the count once lets a list append itself.
    const uint64_t n = other.m_count;
    Reserve(m_count + n);
    for (uint64_t i = 0; i < n; ++i)
        m_items[m_count++] = other.m_items[i];
}

int64_t PtrList::Find(const void* p, uint64_t start) const {
    for (uint64_t i = start; i < m_count; ++i)
        if (m_items[i] == p)
            return static_cast<int64_t>(i);
    return -1;
}

void PtrList::Move(uint64_t from, uint64_t to) {
    // The target is clamped to the last index before removal, so moving past the end puts the item
    // last: with 5 items, Move(0, 10) ends at index 4.
    const uint64_t last = m_count - 1;
    void* p = m_items[from];
    RemoveAt(from);
    Insert(to < last ? to : last, p);
}

void PtrList::RemoveAt(uint64_t index) {
    --m_count;
    for (uint64_t i = index; i < m_count; ++i)
        m_items[i] = m_items[i + 1];
}

void PtrList::Remove(const void* p) {
    const int64_t i = Find(p);
    if (i >= 0)
        RemoveAt(static_cast<uint64_t>(i));
}

void PtrList::RemoveAllOf(const void* p) {
    uint64_t kept = 0;
    // One pass compacts the kept items and keeps their order.
    for (uint64_t i = 0; i < m_count; ++i)
        if (m_items[i] != p)
            m_items[kept++] = m_items[i];
    m_count = kept;
}

// Removes at most the whole list.
void PtrList::RemoveLast(uint64_t n) { m_count -= n < m_count ? n : m_count; }

void PtrList::Clear() { m_count = 0; }

void PtrList::DeleteAt(uint64_t index) {
    DeleteItem(m_items[index]);
    RemoveAt(index);
}

void PtrList::DeleteLast(uint64_t n) {
    if (n > m_count)
        n = m_count;
    for (; n > 0; --n)
        DeleteAt(m_count - 1);
}

void PtrList::Delete(void* p) {
    Remove(p);
    // DeleteItem runs even when p was not in the list.
    DeleteItem(p);
}

void PtrList::DeleteAllOf(void* p) {
    RemoveAllOf(p);
    // Every copy is taken out, but p is deleted once.
    DeleteItem(p);
}

void PtrList::DeleteAll() {
    // Each round removes all copies of the first item, so duplicates are deleted only once.
    while (m_count > 0)
        DeleteAllOf(m_items[0]);
}

void PtrList::DeleteItem(void*) {}

}  // namespace basalt
