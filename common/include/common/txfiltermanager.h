#pragma once
// The engine's manager of one processing run: it answers the library
// manager's callbacks from the engine's side (filters from the registry,
// abort from the resize run) and keeps the last folded progress for the
// run's progress timer.

#include <atomic>
#include <cstdint>

#include "basalt/threadlock.h"
#include "gfxlib/multithreadmanager.h"

class FilterHost;
class ResizeBase;
class txFilterRegistryRef;

class txFilterManager : public gfx::MultiThreadGfxFilterManager {
public:
    // Neither is owned; run may be null (nothing then stops the run).
    txFilterManager(txFilterRegistryRef* registryRef, ResizeBase* run);
    ~txFilterManager() override;

    gfx::MultiThreadGfxFilterHost* GetHost() override;
    gfx::GfxFilter* CreateFilter(gfx::GfxFilterHost* host, int32_t filterIndex, int32_t threadIndex) override;
    const gfx::FilterDefinition* GetFilterDefinition(int32_t filterIndex) override;
    void ReleaseFilter(int32_t filterIndex, gfx::GfxFilter* filter) override;
    bool CheckAbort() override;
    void OnProgress(int32_t row, double fraction) override;

    // Either may be null.
    void GetProgress(double* fraction, int32_t* row) const;
    // Whether an abort query said stop.
    bool WasAborted() const { return m_abortLatch.load(); }

    // Called by the host's constructor and destructor.
    void SetHost(FilterHost* host) { m_host = host; }
    txFilterRegistryRef* GetRegistryRef() const { return m_registryRef; }
    ResizeBase* GetRun() const { return m_run; }

private:
    txFilterRegistryRef* m_registryRef;
    ResizeBase* m_run;
    std::atomic<bool> m_abortLatch{false};
    FilterHost* m_host = nullptr;
    double m_lastFraction = 0.0;
    int32_t m_lastRow = 0;
    mutable basalt::IxaThreadLock m_progressLock{"fm:p"};
};
