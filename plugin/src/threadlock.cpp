// The plug-in's own lock implementation: the base library's core sources lock
// through IxaThreadLock, and the plug-in links no toolkit, so every lock
// simply owns a standard recursive mutex from its construction on.
#include "basalt/threadlock.h"

#include <mutex>

namespace basalt {

struct LockMutex {
    std::recursive_mutex mutex;
};

IxaThreadLock::IxaThreadLock(const char* /*name*/) : m_mutex(new LockMutex) {}

IxaThreadLock::~IxaThreadLock()
{
    delete m_mutex;
}

bool IxaThreadLock::Lock(int /*line*/, const char* /*file*/)
{
    if (m_mutex->mutex.try_lock()) {
        ++m_uncontended;
        return true;
    }
    m_mutex->mutex.lock();
    ++m_contended;
    return false;
}

void IxaThreadLock::Unlock()
{
    m_mutex->mutex.unlock();
}

void EnableThreading() {}

bool IsThreadingEnabled()
{
    return true;
}

}  // namespace basalt
