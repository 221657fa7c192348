/*
 * Holds two process-wide callbacks that are set and read atomically: a query asking whether a
 * given resize run should stop, and a hook to run on abort. When a callback is unset, the run is
 * not aborted and no hook runs.
 */
#include "common/resizeabort.h"

#include <atomic>

namespace {

std::atomic<ResizeAbortQuery> g_query{nullptr};

} // namespace

void SetResizeAbortQuery(ResizeAbortQuery query)
{
    g_query.store(query);
}

bool IsResizeAborted(ResizeBase* run)
{
    if (!run)
        return false;
    const ResizeAbortQuery query = g_query.load();
    return query && query(run);
}

namespace {

std::atomic<ResizeAbortHook> g_abortHook{nullptr};

} // namespace

void SetResizeAbortHook(ResizeAbortHook hook)
{
    g_abortHook.store(hook);
}

void RunResizeAbortHook()
{
    if (const ResizeAbortHook hook = g_abortHook.load())
        hook();
}
