/*
 * Asks the registered query for a run's thread preference. With no run, no query or an answer of
 * zero or less, it falls back to the RowWorkers default.
 */
#include "common/resizethreads.h"

#include <atomic>

#include "common/rowworkers.h"

namespace {

std::atomic<ResizeThreadQuery> g_query{nullptr};

} // namespace

void SetResizeThreadQuery(ResizeThreadQuery query)
{
    g_query.store(query);
}

int GetResizeThreadCount(ResizeBase* run)
{
    const ResizeThreadQuery query = g_query.load();
    const int preference = run && query ? query(run) : 0;
    return RowWorkers::Resolve(preference);
}
