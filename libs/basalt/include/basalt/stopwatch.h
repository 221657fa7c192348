#pragma once
// Elapsed time in milliseconds, on the toolkit's stopwatch.

class wxStopWatch;

namespace basalt {

class ElapsedTimer {
public:
    ElapsedTimer();  // running from 0
    ~ElapsedTimer();
    ElapsedTimer(const ElapsedTimer&) = delete;
    ElapsedTimer& operator=(const ElapsedTimer&) = delete;

    void Start(long milliseconds = 0);  // restarts from the given time
    long TimeMs() const;
    void Pause();  // pauses nest as the toolkit counts them

private:
    wxStopWatch* m_watch;
};

} // namespace basalt
