/*
 * Converts pixel rows in place between the program's sample order and the file's, using the same
 * step in both directions.
 */
#include "tifsampleorder.h"

#include <utility>

#include "imagecodec/tiffcodec.h"

namespace codec {

void SwapTiffSampleOrder(basalt::PixelFormat format, uint8_t* data, uint32_t width) {
    if (format.Is(22)) {
        for (uint32_t x = 0; x < width; ++x, data += 4) std::swap(data[0], data[2]);
    } else if (format.Is(27)) {
        uint16_t* words = reinterpret_cast<uint16_t*>(data);
        for (uint32_t x = 0; x < width; ++x, words += 4) std::swap(words[0], words[2]);
    } else if (format == PixelFormatLab8) {
        for (uint32_t x = 0; x < width; ++x, data += 3) {
            // Subtracting 128 modulo 256 is its own inverse: 128 becomes 0 and 0 becomes 128, so
            // one call serves both directions.
            data[1] = uint8_t(data[1] - 128);
            data[2] = uint8_t(data[2] - 128);
        }
    } else if (format == PixelFormatLab16) {
        uint16_t* words = reinterpret_cast<uint16_t*>(data);
        for (uint32_t x = 0; x < width; ++x, words += 3) {
            words[1] = uint16_t(words[1] - 0x8000);
            words[2] = uint16_t(words[2] - 0x8000);
        }
    }
}

}  // namespace codec
