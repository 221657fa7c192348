// A real colour profile for the codec tests to write and read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace roundtrip {

// An sRGB profile, padded with zeros to the size when that is larger
// (Little CMS still opens it).
std::vector<uint8_t> RgbProfile(size_t size = 0);

}  // namespace roundtrip
