#pragma once
// The text of a batch file as the configuration reader gets it. The bytes
// are decoded here by their encoding: UTF-8 (with or without a byte-order
// mark), UTF-16 little- or big-endian with a byte-order mark, or else the
// legacy 8-bit encoding (Latin-1). The toolkit's reader converts its input
// as one C string: UTF-16 would end at its first zero byte, and a NUL byte
// anywhere would silently drop every line after it. So NUL characters
// become line ends, and the reader gets UTF-8.
#include <vector>

#include <wx/string.h>

// The decoded text; damaged tells whether it held NUL characters or bytes
// that are no character of its encoding (those are left out or replaced).
wxString DecodeBatchText(const std::vector<char>& bytes, bool& damaged);
