// The signature probe of a decoder over a table of byte strings: whether the
// header is taken, and the one message a refused header gives.
#pragma once

#include <cstdint>
#include <vector>

#include "imagecodec/formatcodec.h"

namespace roundtrip {

struct SignatureCase {
    std::vector<uint8_t> bytes;
    bool ok;
    const char* message;  // nullptr: no message
};

void ExpectSignatureCases(const codec::FormatCodec& format, const std::vector<SignatureCase>& cases);

}  // namespace roundtrip
