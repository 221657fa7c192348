/*
 * Reads the run pointer back as the StopAfterRows the test passed in, and compares the rows
 * written so far with its limit.
 */
#include "support/rowstop.h"

namespace commontest {

bool StopWhenEnoughRows(ResizeBase* run)
{
    const auto* stop = reinterpret_cast<const StopAfterRows*>(run);
    return stop->out->WrittenRows().size() >= stop->rows;
}

}  // namespace commontest
