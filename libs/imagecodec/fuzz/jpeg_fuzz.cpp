// libFuzzer target: the JPEG decoder over arbitrary bytes.
#include "fuzz_decoder.h"
#include "imagecodec/jpegcodec.h"
#include "imagecodec/metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The decoder reads metadata through exiv2, whose XMP parser wants
    // setting up once.
    static const bool ready = (codec::InitializeMetadataSupport(), true);
    (void)ready;
    return fuzzing::RunDecoder(codec::CreateJpgCodec, data, size);
}
