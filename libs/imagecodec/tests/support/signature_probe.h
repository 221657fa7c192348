// The signature probe of a decoder over a table of byte strings: whether the
// header is taken, and the one message a refused header gives; and the
// decoder's open over a table of damaged files, each refused with its one
// message.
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

struct RefusalCase {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
};

void ExpectRefusals(const codec::FormatCodec& format, const std::vector<RefusalCase>& cases);

}  // namespace roundtrip
