#pragma once
// A 32-bit hash of a byte string, used for preview-cache keys and image
// transform hashes. Its values are part of stored cache keys: never change.

#include <cstddef>
#include <cstdint>

namespace basalt {

uint32_t HashBytes(const void* bytes, size_t length);

} // namespace basalt
