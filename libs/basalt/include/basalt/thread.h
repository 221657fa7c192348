#pragma once
// Worker threads. Every worker of the system derives from IxaThread and
// implements Run; the object outlives its body and joins it when destroyed.

#include <atomic>
#include <cstdint>

namespace basalt {

class ThreadImpl;

class IxaThread {
public:
    IxaThread() = default;
    virtual ~IxaThread();
    IxaThread(const IxaThread&) = delete;
    IxaThread& operator=(const IxaThread&) = delete;

    // The body, run on the new thread.
    virtual void Run() = 0;

    // Starts the body at a priority level 0 ... 5 (3 is normal; other values
    // keep the toolkit's default). Returns the toolkit's error code of the
    // run, 0 when the thread runs.
    int Start(int level = 3);
    // Applies a level before the thread runs; levels outside 0 ... 5 change
    // nothing.
    void SetPriority(int level);
    int GetPriority() const { return m_priority; }

    // Asked by the body on its own thread: true when it should return.
    bool TestDestroy();
    int Pause();
    int Resume();
    bool IsPaused() const;
    bool IsRunning() const;
    bool IsAlive() const { return m_alive.load(); }

    // The running IxaThread of the calling thread; null on the main thread
    // and on threads not started through this class.
    static IxaThread* GetCurrent();
    static int GetCPUCount();
    static void Sleep(uint32_t milliseconds);
    static bool IsMainThread();
    // Called once when the application exits: the locks built before the
    // first thread give up their mutexes and become no-ops again.
    static void ShutdownThreading();

private:
    // Asks the body to stop and waits until it has returned.
    void StopAndJoin();
    friend void DeleteThread(IxaThread* thread);

    int m_priority = 3;
    std::atomic<bool> m_alive{true};
    std::atomic<bool> m_stop{false};
    ThreadImpl* m_impl = nullptr;
    bool m_created = false;  // the toolkit thread exists and must be joined
};

// Deletes a thread object (null is ignored). The body is stopped and joined
// before any destructor runs, so a derived object is never destroyed under
// its running body.
void DeleteThread(IxaThread* thread);

} // namespace basalt
