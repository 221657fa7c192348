#pragma once
// The toolkit mutex behind an IxaThreadLock, shared by the lock and the
// condition built on it. The owner and depth let a condition wait release a
// recursively held lock completely and take it back to the same depth.

#include <atomic>
#include <memory>
#include <thread>

#include <wx/thread.h>

namespace basalt {

struct LockMutex {
    wxMutex mutex{wxMUTEX_RECURSIVE};
    std::atomic<std::thread::id> owner{};
    int depth = 0;  // written only by the owner while it holds the mutex
    // Made by the first wait of an IxaThreadCondition, under the mutex; it
    // dies with the mutex it waits on.
    std::unique_ptr<wxCondition> condition;

    bool HeldByCaller() const { return owner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }
};

// Destroys the mutexes of the locks built before threading started; called
// when threading shuts down.
void DisableThreading();

} // namespace basalt
