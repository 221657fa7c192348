#pragma once
// Base64 decoding (RFC 4648 alphabet). Decoding stops quietly at the first
// character outside the alphabet: padding, a blank, the end of the text.

#include "basalt/memory.h"

namespace basalt {

// Decodes text into out and returns the number of bytes decoded (also
// out.Size()). The bytes may contain zeros; a NUL follows them in the
// buffer so that a decoded text can be read as a C string.
int Base64Decode(const char* text, ByteBuffer& out);

} // namespace basalt
