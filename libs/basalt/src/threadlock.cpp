#include "basalt/threadlock.h"

#include <atomic>

#include "lockmutex.h"

namespace basalt {

namespace {

constexpr uint32_t kNearWrap = 4294967196u;  // 100 below 2^32

std::atomic<bool> g_threadingEnabled{false};
IxaThreadLock* g_listProtection = nullptr;

} // namespace

// Locks built before threading starts wait in this list for their mutex.
// It is constant-initialised, so static locks of any translation unit may
// join it before main.
struct LockRegistry {
    static inline IxaThreadLock* head = nullptr;
    static inline IxaThreadLock* tail = nullptr;

    static void Append(IxaThreadLock* lock)
    {
        lock->m_previous = tail;
        if (tail)
            tail->m_next = lock;
        else
            head = lock;
        tail = lock;
        lock->m_listed = true;
    }

    static void Unlink(IxaThreadLock* lock)
    {
        IxaThreadLock* guard = g_listProtection;
        if (guard && guard != lock)
            guard->Lock();
        if (head == lock)
            head = lock->m_next;
        if (tail == lock)
            tail = lock->m_previous;
        if (lock->m_previous)
            lock->m_previous->m_next = lock->m_next;
        if (lock->m_next)
            lock->m_next->m_previous = lock->m_previous;
        lock->m_next = lock->m_previous = nullptr;
        lock->m_listed = false;
        if (guard && guard != lock)
            guard->Unlock();
    }

    static void CreateMutexes()
    {
        for (IxaThreadLock* lock = head; lock; lock = lock->m_next)
            if (!lock->m_mutex)
                lock->m_mutex = new LockMutex;
    }

    static void DestroyMutexes()
    {
        for (IxaThreadLock* lock = head; lock; lock = lock->m_next) {
            delete lock->m_mutex;
            lock->m_mutex = nullptr;
        }
    }
};

IxaThreadLock::IxaThreadLock(const char* /*name*/)
{
    if (g_threadingEnabled.load())
        m_mutex = new LockMutex;
    else
        LockRegistry::Append(this);
}

IxaThreadLock::~IxaThreadLock()
{
    if (m_listed)
        LockRegistry::Unlink(this);
    delete m_mutex;
    m_mutex = nullptr;
}

bool IxaThreadLock::Lock(int /*line*/, const char* /*file*/)
{
    if (!m_mutex)
        return true;
    bool free = m_mutex->mutex.TryLock() == wxMUTEX_NO_ERROR;
    if (!free)
        m_mutex->mutex.Lock();
    // The counters are only touched with the mutex held.
    if (free)
        ++m_uncontended;
    else
        ++m_contended;
    if (m_contended >= kNearWrap || m_uncontended >= kNearWrap)
        m_countersNearWrap = true;
    if (m_mutex->depth++ == 0)
        m_mutex->owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    return free;
}

void IxaThreadLock::Unlock()
{
    // A lock taken before threading started has no mutex to give back; an
    // unlock by a thread that does not hold the lock changes nothing.
    if (!m_mutex || !m_mutex->HeldByCaller())
        return;
    if (--m_mutex->depth == 0)
        m_mutex->owner.store(std::thread::id(), std::memory_order_relaxed);
    m_mutex->mutex.Unlock();
}

void EnableThreading()
{
    if (g_threadingEnabled.load())
        return;
    g_threadingEnabled.store(true);
    g_listProtection = new IxaThreadLock("IxaThreadLock::listProtection");
    LockRegistry::CreateMutexes();
}

bool IsThreadingEnabled() { return g_threadingEnabled.load(); }

void DisableThreading()
{
    if (!g_threadingEnabled.load())
        return;
    g_threadingEnabled.store(false);
    LockRegistry::DestroyMutexes();
    IxaThreadLock* guard = g_listProtection;
    g_listProtection = nullptr;
    delete guard;
}

} // namespace basalt
