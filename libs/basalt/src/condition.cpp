#include "basalt/condition.h"

#include <chrono>

#include "lockmutex.h"

namespace basalt {

namespace {

using Clock = std::chrono::steady_clock;

// Waits once on the condition with the mutex held exactly once by the caller.
// Returns false when the time-out has passed.
bool WaitOnce(LockMutex& m, bool timed, Clock::time_point deadline)
{
    // The toolkit releases and retakes the mutex inside the wait: the
    // ownership record follows it.
    m.depth = 0;
    m.owner.store(std::thread::id(), std::memory_order_relaxed);
    bool inTime = true;
    if (!timed) {
        m.condition->Wait();
    } else {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            inTime = false;
        else
            inTime = m.condition->WaitTimeout(static_cast<unsigned long>(left)) == wxCOND_NO_ERROR;
    }
    m.owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    m.depth = 1;
    return inTime;
}

} // namespace

bool IxaThreadCondition::WaitUntil(uint32_t milliseconds, bool (*ready)(void*), void* context)
{
    const bool timed = milliseconds != 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    Lock();
    LockMutex* m = m_mutex;
    if (!m) {
        bool done = ready(context);
        Unlock();
        return done;
    }
    if (!m->condition)
        m->condition = std::make_unique<wxCondition>(m->mutex);

    // A recursive mutex is released by the wait only when held once, so
    // the outer levels of the caller are given up around the wait.
    const int outer = m->depth - 1;
    for (int i = 0; i < outer; ++i)
        m->mutex.Unlock();
    m->depth = 1;

    bool done = ready(context);
    while (!done) {
        bool inTime = WaitOnce(*m, timed, deadline);
        done = ready(context);
        if (!inTime)
            break;
        if (timed && !done && Clock::now() >= deadline)
            break;
    }

    for (int i = 0; i < outer; ++i)
        m->mutex.Lock();
    m->depth = outer + 1;
    Unlock();
    return done;
}

void IxaThreadCondition::Broadcast(bool takeLock)
{
    Lock();
    if (m_mutex && m_mutex->condition)
        m_mutex->condition->Broadcast();
    if (!takeLock)
        Unlock();
}

} // namespace basalt
