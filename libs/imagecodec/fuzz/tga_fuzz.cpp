// libFuzzer target: the TGA decoder over arbitrary bytes.
#include "fuzz_decoder.h"
#include "imagecodec/tgacodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzing::RunDecoder(codec::CreateTgaCodec, data, size);
}
