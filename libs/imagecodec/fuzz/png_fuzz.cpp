// libFuzzer target: the PNG decoder over arbitrary bytes.
#include "fuzz_decoder.h"
#include "imagecodec/pngcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzing::RunDecoder(codec::CreatePngCodec, data, size);
}
