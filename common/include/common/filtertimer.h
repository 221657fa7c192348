#pragma once
// The progress timer of a threaded resize run: every 250 ms on the main
// thread it asks the run for progress, which the run's owner shows. The
// run's thread detaches it when the resampling ends, so no progress is
// reported after that; while the run is paused it reports nothing.

#include <wx/timer.h>

#include "basalt/threadlock.h"

class ResizeBase;

class FilterTimer : public wxTimer {
public:
    static constexpr int kIntervalMs = 250;

    // Made on the main thread; starts firing at once, disabled.
    explicit FilterTimer(ResizeBase* run);
    ~FilterTimer() override;
    FilterTimer(const FilterTimer&) = delete;
    FilterTimer& operator=(const FilterTimer&) = delete;

    void Enable();
    // From any thread: forgets the run and disables the timer for good.
    void Detach();
    bool IsEnabled();
    bool IsAttached();

    void Notify() override;

private:
    basalt::IxaThreadLock m_lock{"ft"};
    ResizeBase* m_run;
    bool m_enabled = false;
};
