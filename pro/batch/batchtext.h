#pragma once
// The text of a batch file as the configuration reader gets it. The bytes
// are decoded here by their encoding: UTF-8 (with or without a byte-order
// mark; bytes that are no UTF-8 are damage in a text with at least as many
// characters of more than one byte as lines that hold such bytes), UTF-16
// little- or big-endian with a byte-order mark, or else the legacy 8-bit
// encoding (Latin-1). NUL characters are kept; the line sorting
// (batchlines.h) decides what they damaged.
#include <string>
#include <vector>

#include <wx/string.h>

// The decoded text as UTF-8; damaged tells whether it held NUL characters
// or bytes that are no character of its encoding (those are left out or
// replaced). The bytes are used up.
std::string DecodeBatchText(std::string& bytes, bool& damaged);
