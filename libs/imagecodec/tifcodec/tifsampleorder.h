// The program keeps ARGB as B, G, R, A and Lab a/b with an offset of half
// the range; TIFF has R, G, B, A and signed a/b. The conversion is its own
// inverse, so reading and writing share it.
#pragma once

#include <cstdint>

#include "basalt/pixelformat.h"

namespace codec {

// Converts one row of `width` pixels in place, between the program's order
// and the file's; rows of other formats are left as they are.
void SwapTiffSampleOrder(basalt::PixelFormat format, uint8_t* data, uint32_t width);

}  // namespace codec
