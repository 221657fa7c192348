#include "basalt/thread.h"

#include <wx/thread.h>
#include <wx/utils.h>

#include "basalt/threadlock.h"
#include "lockmutex.h"

namespace basalt {

namespace {

constexpr unsigned kToolkitPriority[6] = {0, 10, 25, 50, 75, 100};

IxaThreadLock s_registerLock("m_registerLock");

} // namespace

// The toolkit thread of one IxaThread. Every live one is in a global list so
// that GetCurrent can tell a thread of ours from any other.
class ThreadImpl : public wxThread {
public:
    explicit ThreadImpl(IxaThread* owner) : wxThread(wxTHREAD_JOINABLE), m_owner(owner)
    {
        s_registerLock.Lock(__LINE__, __FILE__);
        m_next = s_head;
        if (s_head)
            s_head->m_previous = this;
        s_head = this;
        s_registerLock.Unlock();
    }

    ~ThreadImpl() override
    {
        s_registerLock.Lock(__LINE__, __FILE__);
        if (s_head == this)
            s_head = m_next;
        if (m_previous)
            m_previous->m_next = m_next;
        if (m_next)
            m_next->m_previous = m_previous;
        s_registerLock.Unlock();
    }

    static IxaThread* OwnerOf(const wxThread* current)
    {
        IxaThread* owner = nullptr;
        s_registerLock.Lock(__LINE__, __FILE__);
        for (ThreadImpl* impl = s_head; impl; impl = impl->m_next)
            if (impl == current) {
                owner = impl->m_owner;
                break;
            }
        s_registerLock.Unlock();
        return owner;
    }

protected:
    ExitCode Entry() override
    {
        m_owner->Run();
        return nullptr;
    }

private:
    IxaThread* m_owner;
    ThreadImpl* m_next = nullptr;
    ThreadImpl* m_previous = nullptr;
    static inline ThreadImpl* s_head = nullptr;
};

IxaThread::~IxaThread()
{
    StopAndJoin();
    delete m_impl;
    m_impl = nullptr;
}

void IxaThread::StopAndJoin()
{
    m_alive.store(false);
    m_stop.store(true);
    if (!m_impl || !m_created)
        return;
    // Delete raises the toolkit's stop request, wakes a paused or never
    // started thread and joins a running one; Wait joins one that had
    // already ended. Both are no-ops once the thread is joined.
    m_impl->Delete();
    m_impl->Wait();
    m_created = false;
}

int IxaThread::Start(int level)
{
    m_priority = level;
    EnableThreading();
    if (m_impl)
        return wxTHREAD_RUNNING;
    m_impl = new ThreadImpl(this);
    m_created = m_impl->Create() == wxTHREAD_NO_ERROR;
    SetPriority(level);
    const int error = m_impl->Run();  // creates the thread itself when Create failed
    if (error == wxTHREAD_NO_ERROR)
        m_created = true;
    return error;
}

void IxaThread::SetPriority(int level)
{
    if (level < 0 || level > 5 || !m_impl || m_impl->IsRunning())
        return;
    m_impl->SetPriority(kToolkitPriority[level]);
}

bool IxaThread::TestDestroy()
{
    return m_stop.load() || (m_impl && m_impl->TestDestroy());
}

int IxaThread::Pause() { return m_impl ? m_impl->Pause() : wxTHREAD_NOT_RUNNING; }

int IxaThread::Resume() { return m_impl ? m_impl->Resume() : wxTHREAD_NOT_RUNNING; }

bool IxaThread::IsPaused() const { return m_impl && m_impl->IsPaused(); }

bool IxaThread::IsRunning() const { return m_impl && m_impl->IsRunning(); }

IxaThread* IxaThread::GetCurrent()
{
    wxThread* current = wxThread::This();
    return current ? ThreadImpl::OwnerOf(current) : nullptr;
}

int IxaThread::GetCPUCount()
{
    int count = wxThread::GetCPUCount();
    return count < 1 ? 1 : count;
}

void IxaThread::Sleep(uint32_t milliseconds) { wxMilliSleep(milliseconds); }

bool IxaThread::IsMainThread() { return wxThread::IsMain(); }

void IxaThread::ShutdownThreading() { DisableThreading(); }

void DeleteThread(IxaThread* thread)
{
    if (!thread)
        return;
    thread->StopAndJoin();
    delete thread;
}

} // namespace basalt
