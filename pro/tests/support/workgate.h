#pragma once
// A gate that a test's worker thread holds at until the test lets it go.
// A state a window test must see while work is under way (a page mid-run,
// a run to cancel) would be over in a moment on a fast machine and could
// be missed between two polls; held here, the work waits until the test
// has done its step, whatever the machine's speed or load. The test opens
// the gate for good or lets one pass through at a time. The wait is
// bounded, longer than the dialog driver's bound for a step, so a step
// that never comes fails by its own name first; a worker that gave up
// waiting is remembered, for the test to fail on.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <wx/thread.h>

namespace protest {

class WorkGate {
public:
    // Twice the driver's bound for a step: the step before the opener and
    // the opener itself may each take that long on a loaded machine.
    static constexpr std::chrono::milliseconds kBound{60000};

    // Worker side: waits until the gate is open or a pass is granted;
    // false when the bound ran out first. Work on the main thread passes
    // at once: held there, it would stop the very steps that open the gate.
    bool Pass()
    {
        if (wxThread::IsMain())
            return true;
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_arrived;
        const bool through =
            m_changed.wait_for(lock, kBound, [this] { return m_open || m_passes > 0; });
        if (!through) {
            m_gaveUp = true;
            return false;
        }
        if (!m_open)
            --m_passes;
        return true;
    }

    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    // Lets one worker through when one waits and no pass is pending.
    void LetOneThrough()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_open || m_passes > 0 || m_arrived <= m_let)
                return;
            ++m_passes;
            ++m_let;
        }
        m_changed.notify_all();
    }
    // How many times a worker came to the gate.
    int Arrived() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrived;
    }
    bool GaveUp() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_gaveUp;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_gaveUp = false;
    int m_arrived = 0;
    int m_let = 0;
    int m_passes = 0;
};

} // namespace protest
