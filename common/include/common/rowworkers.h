#pragma once
// A run's own worker threads: a job runs on every worker at once (the
// calling thread is worker 0) and Run returns when all have finished, or
// on the other workers alone while the calling thread does something else.
// The threads live as long as the object, so a run pays for them once.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class RowWorkers {
public:
    explicit RowWorkers(int count);
    ~RowWorkers();
    RowWorkers(const RowWorkers&) = delete;
    RowWorkers& operator=(const RowWorkers&) = delete;

    int GetCount() const { return m_count; }
    void Run(const std::function<void(int worker)>& job);
    // The job on workers 1 ... count - 1 only, while the calling thread goes
    // on with other work; Wait returns when they have finished. The job
    // must live until then. With one worker there is nobody to start.
    void Start(const std::function<void(int worker)>& job);
    void Wait();

    // 0 or less: the default count.
    static int Resolve(int threads);
    // Threads a resample uses when its caller does not say: 0 = all
    // processor cores.
    static void SetDefaultCount(int threads);
    static int GetDefaultCount();

private:
    void Loop(int index);

    int m_count;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_start;
    std::condition_variable m_done;
    const std::function<void(int)>* m_job = nullptr;
    int m_pending = 0;
    uint64_t m_generation = 0;
    bool m_quit = false;
};
