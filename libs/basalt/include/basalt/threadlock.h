#pragma once
// A named recursive lock. Locks are usually static objects built before any
// thread exists, so a lock holds no operating-system mutex until threading
// starts; until then locking costs nothing and excludes nothing. This header
// stays free of the toolkit: code without the toolkit locks through it, and
// builds without the toolkit link their own implementation of it.

#include <cstdint>

namespace basalt {

// Implementation-defined mutex state behind a lock.
struct LockMutex;

class IxaThreadLock {
public:
    explicit IxaThreadLock(const char* name = "unnamed lock");
    virtual ~IxaThreadLock();
    IxaThreadLock(const IxaThreadLock&) = delete;
    IxaThreadLock& operator=(const IxaThreadLock&) = delete;

    // True when the lock was taken without waiting. The line and file are
    // diagnostic only.
    bool Lock(int line = -1, const char* file = "unknown");
    void Unlock();

    uint32_t ContendedCount() const { return m_contended; }
    uint32_t UncontendedCount() const { return m_uncontended; }
    bool CountersNearWrap() const { return m_countersNearWrap; }

protected:
    uint32_t m_contended = 0;
    uint32_t m_uncontended = 0;
    bool m_countersNearWrap = false;
    LockMutex* m_mutex = nullptr;
    IxaThreadLock* m_next = nullptr;
    IxaThreadLock* m_previous = nullptr;
    bool m_listed = false;

    friend struct LockRegistry;
};

// Holds a lock for the lifetime of the guard.
class IxaLockGuard {
public:
    explicit IxaLockGuard(IxaThreadLock& lock, int line = -1, const char* file = "unknown") : m_lock(lock)
    {
        m_lock.Lock(line, file);
    }
    ~IxaLockGuard() { m_lock.Unlock(); }
    IxaLockGuard(const IxaLockGuard&) = delete;
    IxaLockGuard& operator=(const IxaLockGuard&) = delete;

private:
    IxaThreadLock& m_lock;
};

// Turns threading on: every lock built so far gets its mutex, later locks get
// one at construction. Idempotent; called by every thread start.
void EnableThreading();
bool IsThreadingEnabled();

} // namespace basalt
