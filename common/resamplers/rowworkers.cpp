/*
 * A pool that runs one job on a fixed number of workers. The caller acts as worker 0, while count
 * - 1 threads wait for a new generation number, run the job with their index and count down
 * m_pending. Start, then the caller's own share, then Wait must happen in that order, as Run does
 * them, and the job must outlive Wait.
 */
#include "common/rowworkers.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int> g_defaultCount{0};

} // namespace

RowWorkers::RowWorkers(int count) : m_count(std::max(1, count))
{
    for (int i = 1; i < m_count; ++i)
        m_threads.emplace_back([this, i] { Loop(i); });
}

RowWorkers::~RowWorkers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_start.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

int RowWorkers::Resolve(int threads)
{
    return threads > 0 ? threads : GetDefaultCount();
}

void RowWorkers::SetDefaultCount(int threads)
{
    g_defaultCount.store(std::max(0, threads));
}

int RowWorkers::GetDefaultCount()
{
    const int n = g_defaultCount.load();
    if (n > 0)
        return n;
    // An unset or zero default means one worker per hardware thread, with at least one when that
    // count is unknown.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void RowWorkers::Run(const std::function<void(int)>& job)
{
    Start(job);
    job(0);
    Wait();
}

void RowWorkers::Start(const std::function<void(int)>& job)
{
    if (m_count <= 1)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job = &job;
        m_pending = m_count - 1;
        ++m_generation;
    }
    m_start.notify_all();
}

void RowWorkers::Wait()
{
    if (m_count <= 1)
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_pending == 0; });
    m_job = nullptr;
}

void RowWorkers::Loop(int index)
{
    uint64_t seen = 0;
    for (;;) {
        const std::function<void(int)>* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Comparing against the last generation seen means each worker runs each job once,
            // even when it wakes late or spuriously.
            m_start.wait(lock, [&] { return m_quit || m_generation != seen; });
            if (m_quit)
                return;
            seen = m_generation;
            job = m_job;
        }
        (*job)(index);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (--m_pending == 0)
                m_done.notify_one();
        }
    }
}
