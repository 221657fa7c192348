// The colour engine's part of line conversion: formats that both have type
// words. Private to the base library.
#pragma once

#include <cstdint>

#include "basalt/pixelformat.h"

namespace basalt::detail {

// True when a current profile is open (read without the lock; a racing
// SetIccProfile makes a line use either the old or the new choice).
bool ColorProfileOpen();

// Converts n pixels between two type words: directly when they differ only in
// sample size and min-is-white, else through a (cached) colour transform, or
// through a plain layout conversion when no profile applies or the transform
// cannot be built.
void ConvertTypeWordLine(uint32_t s, const uint8_t* src, uint8_t* dst, uint32_t d, int64_t n, bool useProfile);

}  // namespace basalt::detail
