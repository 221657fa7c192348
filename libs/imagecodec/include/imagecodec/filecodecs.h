#pragma once
// The file formats the program reads and writes, as one list: the engine's
// start-up, the tests' engine set-up and the benches all register from it,
// so they see the same formats in the same order (the order of the file
// dialogs' lists).
#include <cstddef>

#include "imagecodec/codecregistry.h"

namespace codec {

// TIFF, PNG, JPEG, BMP, TGA and GIF.
extern const CodecFactory kFileCodecs[];
extern const size_t kFileCodecCount;

// Registers the codec unless one of the same type is registered already (a
// test, say, registered it before).
void RegisterCodecOnce(CodecFactory factory);
// RegisterCodecOnce for each codec of the list, in its order.
void RegisterFileCodecs();

}  // namespace codec
