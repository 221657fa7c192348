/*
 * Supplies the library's filter manager with its filter factory, definitions, abort check and
 * progress record, backed by the process-wide registry and the current resize run. CheckAbort sets
 * a latch once it sees an abort. OnProgress and GetProgress share a lock, so a reader gets a row
 * and fraction from the same report.
 */
#include "common/txfiltermanager.h"

#include "common/enginefilterhost.h"
#include "common/resizeabort.h"
#include "common/txfilterhost.h"
#include "gfxlib/filter.h"

txFilterManager::txFilterManager(txFilterRegistryRef* registryRef, ResizeBase* run)
    : m_registryRef(registryRef), m_run(run)
{
}

txFilterManager::~txFilterManager() = default;

gfx::MultiThreadGfxFilterHost* txFilterManager::GetHost()
{
    return m_host;
}

gfx::GfxFilter* txFilterManager::CreateFilter(gfx::GfxFilterHost* host, int32_t filterIndex, int32_t threadIndex)
{
    return txFilterRegistry::CreateFilter(host, filterIndex, threadIndex);
}

const gfx::FilterDefinition* txFilterManager::GetFilterDefinition(int32_t filterIndex)
{
    return txFilterRegistry::GetDefinition(filterIndex);
}

void txFilterManager::ReleaseFilter(int32_t, gfx::GfxFilter* filter)
{
    // Deletes a filter made by CreateFilter; the index is not used.
    delete filter;
}

bool txFilterManager::CheckAbort()
{
    const bool aborted = IsResizeAborted(m_run);
    if (aborted) {
        m_abortLatch.store(true);
    }
    return aborted;
}

void txFilterManager::OnProgress(int32_t row, double fraction)
{
    basalt::IxaLockGuard hold(m_progressLock, __LINE__, __FILE__);
    m_lastRow = row;
    m_lastFraction = fraction;
}

void txFilterManager::GetProgress(double* fraction, int32_t* row) const
{
    basalt::IxaLockGuard hold(m_progressLock, __LINE__, __FILE__);
    if (fraction != nullptr) {
        *fraction = m_lastFraction;
    }
    if (row != nullptr) {
        *row = m_lastRow;
    }
}
