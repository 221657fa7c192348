#pragma once
// A stop request that comes half-way through a run driven directly through
// a method's Resample: the abort query receives the run pointer given to
// Resample, so a StopAfterRows is passed in the run's place.
#include <cstddef>

#include "common/resizeabort.h"
#include "support/memoryaccessor.h"

namespace commontest {

struct StopAfterRows {
    const MemoryAccessor* out;
    size_t rows;
};

// The abort query: true once the destination holds that many rows. Asked on
// the thread that called Resample only, which writes the rows itself when
// the run is single-threaded.
bool StopWhenEnoughRows(ResizeBase* run);

}  // namespace commontest
