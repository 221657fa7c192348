#pragma once
// A lock that threads can also wait on until some state, guarded by this
// same lock, becomes true.

#include <cstdint>

#include "basalt/threadlock.h"

namespace basalt {

class IxaThreadCondition : public IxaThreadLock {
public:
    explicit IxaThreadCondition(const char* name = "unnamed condition") : IxaThreadLock(name) {}

    // Waits until ready() answers true. ready() is always asked with the lock
    // held, and the lock is given up only inside the wait itself, so a change
    // made under the lock and broadcast before this call is never missed.
    // The caller may hold the lock (at any depth) or not; on return it holds
    // it exactly as before. milliseconds 0 waits without time-out. Returns
    // ready()'s last answer (false after a time-out). Before threading is
    // enabled no other thread can change the state: ready() is asked once.
    template <class Ready>
    bool Wait(uint32_t milliseconds, Ready ready)
    {
        return WaitUntil(milliseconds, [](void* r) { return bool((*static_cast<Ready*>(r))()); }, &ready);
    }

    // Wakes every waiter. With takeLock the lock is taken first and left held
    // for the caller to release.
    void Broadcast(bool takeLock = false);

private:
    bool WaitUntil(uint32_t milliseconds, bool (*ready)(void*), void* context);
};

} // namespace basalt
