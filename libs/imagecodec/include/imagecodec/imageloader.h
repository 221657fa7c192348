// Decoding a whole file, or a file held in memory, into an in-memory image.
#pragma once

#include <cstdint>

#include "basalt/pixelformat.h"

namespace basalt {
class IxaFile;
class IxaImage;
}

namespace codec {

// Decodes the file (detected by content) into a new image in the wanted
// format (format 0: the file's own). Null when no codec recognises the file,
// the decoder cannot open it or the pixels cannot be allocated. Rows that
// could not be read are zero; `partial` (optional) tells whether any was.
basalt::IxaImage* LoadImage(basalt::IxaFile* file, basalt::PixelFormat wanted,
                            bool* partial = nullptr);
// The same over bytes in memory, which must stay valid during the call.
basalt::IxaImage* LoadImageFromMemory(const void* data, uint64_t size, basalt::PixelFormat wanted,
                                      bool* partial = nullptr);

}  // namespace codec
