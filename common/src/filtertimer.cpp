#include "common/filtertimer.h"

#include "common/resizebase.h"

FilterTimer::FilterTimer(ResizeBase* run) : m_run(run)
{
    Start(kIntervalMs, wxTIMER_CONTINUOUS);
}

FilterTimer::~FilterTimer()
{
    Stop();
}

void FilterTimer::Enable()
{
    m_lock.Lock(__LINE__, __FILE__);
    m_enabled = true;
    m_lock.Unlock();
}

void FilterTimer::Detach()
{
    m_lock.Lock(__LINE__, __FILE__);
    m_run = nullptr;
    m_enabled = false;
    m_lock.Unlock();
}

bool FilterTimer::IsEnabled()
{
    m_lock.Lock(__LINE__, __FILE__);
    const bool enabled = m_enabled;
    m_lock.Unlock();
    return enabled;
}

bool FilterTimer::IsAttached()
{
    m_lock.Lock(__LINE__, __FILE__);
    const bool attached = m_run != nullptr;
    m_lock.Unlock();
    return attached;
}

void FilterTimer::Notify()
{
    m_lock.Lock(__LINE__, __FILE__);
    ResizeBase* run = m_enabled ? m_run : nullptr;
    if (!run || run->IsPaused()) {
        m_lock.Unlock();
        return;
    }
    // Disabled while the run reports, so a nested tick (an owner that yields
    // in its progress handler) does not report again. The lock is not held
    // across the report: the owner may abort the run from its handler, and
    // the run's thread needs the lock to detach the timer before it can end.
    m_enabled = false;
    m_lock.Unlock();

    run->UpdateProgress();

    m_lock.Lock(__LINE__, __FILE__);
    if (m_run == run)
        m_enabled = true;
    m_lock.Unlock();
}
