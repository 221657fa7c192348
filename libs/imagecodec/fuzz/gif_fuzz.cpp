// libFuzzer target: the GIF decoder over arbitrary bytes.
#include "fuzz_decoder.h"
#include "imagecodec/gifcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzing::RunDecoder(codec::CreateGifCodec, data, size);
}
