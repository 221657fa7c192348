#pragma once
// A process-wide free list of nodes linked through their `next` member: the
// row buffers and the span entries are reused instead of allocated anew for
// every row. Nodes taken out belong to the caller until given back; the
// pool deletes what it still holds when it is drained or destroyed.
#include <cstdint>

#include "basalt/threadlock.h"

namespace gfx {

template <class Node>
class FreeListPool {
public:
    explicit FreeListPool(const char* lockName) : m_lock(lockName) {}
    ~FreeListPool() { Drain(); }
    FreeListPool(const FreeListPool&) = delete;
    FreeListPool& operator=(const FreeListPool&) = delete;

    // A pooled node, or a new one when the pool is empty.
    Node* Take()
    {
        m_lock.Lock();
        Node* node = m_free;
        if (node) {
            m_free = node->next;
            --m_count;
        }
        m_lock.Unlock();
        return node ? node : new Node;
    }

    // Puts the chain first ... last of n nodes back.
    void Give(Node* first, Node* last, int64_t n)
    {
        m_lock.Lock();
        last->next = m_free;
        m_free = first;
        m_count += n;
        m_lock.Unlock();
    }

    void Give(Node* node) { Give(node, node, 1); }

    void Drain()
    {
        m_lock.Lock();
        Node* node = m_free;
        m_free = nullptr;
        m_count = 0;
        m_lock.Unlock();
        while (node) {
            Node* next = node->next;
            delete node;
            node = next;
        }
    }

    int64_t Count()
    {
        m_lock.Lock();
        const int64_t n = m_count;
        m_lock.Unlock();
        return n;
    }

private:
    basalt::IxaThreadLock m_lock;
    Node* m_free = nullptr;
    int64_t m_count = 0;
};

}  // namespace gfx
