#pragma once
// Offsets arrive from file contents (seek targets read from headers), so
// sums of them saturate instead of overflowing.

#include <cstdint>
#include <limits>

namespace basalt {

inline int64_t AddOffsets(int64_t a, int64_t b)
{
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

} // namespace basalt
