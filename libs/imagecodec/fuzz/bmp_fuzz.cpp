// libFuzzer target: the BMP decoder over arbitrary bytes.
#include "fuzz_decoder.h"
#include "imagecodec/bmpcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzing::RunDecoder(codec::CreateBmpCodec, data, size);
}
