#pragma once
// A sorted list of the pixel ranges of one row that have been written so
// far. Entries never overlap and touching ranges are merged, so a row is
// complete when one range covers it. Entries are recycled through a
// process-wide pool: rows are filled and emptied thousands of times a run.

#include <cstdint>

namespace gfx {

// The half-open pixel range [start, end).
struct SpanListEntry {
    SpanListEntry* next = nullptr;
    int32_t end = 0;
    int32_t start = 0;
};

class SpanList {
public:
    explicit SpanList(int32_t length = 0) : m_length(length) {}
    ~SpanList() { Clear(); }
    SpanList(const SpanList&) = delete;
    SpanList& operator=(const SpanList&) = delete;

    // Adds [start, start + count); an empty or negative count adds nothing.
    // A range that overlaps what is there already is merged with it.
    void Add(int32_t start, int32_t count);
    // Exactly one range, [0, length).
    bool IsComplete() const;
    // Returns every entry to the pool.
    void Clear();

    int32_t GetLength() const { return m_length; }
    void SetLength(int32_t length) { m_length = length; }
    const SpanListEntry* GetFirst() const { return m_first; }

    // Deletes every pooled entry.
    static void FreeNodePool();
    // Entries waiting in the pool (for tests).
    static int64_t PooledNodeCount();

private:
    SpanListEntry* m_first = nullptr;
    int32_t m_length = 0;
};

}  // namespace gfx
