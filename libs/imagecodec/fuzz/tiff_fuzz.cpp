// libFuzzer target: the TIFF decoder over arbitrary bytes.
#include "fuzz_decoder.h"
#include "imagecodec/tiffcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzing::RunDecoder(codec::CreateTifCodec, data, size);
}
