// Conversions between type-word layouts that need no colour transform.
// Private to the base library.
#pragma once

#include <cstdint>

namespace basalt::detail {

// The word with 16-bit native samples (for the engine, which reads no wider).
uint32_t NarrowType(uint32_t type);

// Bytes of a line of n pixels.
uint64_t LineSize(uint32_t type, int64_t n);

// Layouts equal but for sample size and byte order: every sample (extras
// too) by its top bits, XOR mask (0 or 0xFFFF) in 16-bit terms.
void ResampleSamples(uint32_t s, const uint8_t* src, uint32_t d, uint8_t* dst, int64_t n, uint32_t mask);

// The colour samples of s written in d's layout without any colour
// management: channels by position, a single gray channel spread over the
// first three, three or more RGB channels into one as gray.
void PlainConvert(uint32_t s, const uint8_t* src, uint32_t d, uint8_t* dst, int64_t n);

// Extra (alpha) samples after a conversion: copied when both words carry the
// same number and 8 or 16-bit samples (then, without a profile, a
// min-is-white CMYK source inverts the whole destination); otherwise the
// destination's extras are made opaque.
void FinishExtras(uint32_t s, const uint8_t* src, uint32_t d, uint8_t* dst, int64_t n, bool noProfile);

}  // namespace basalt::detail
