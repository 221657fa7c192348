#pragma once
// The text of a batch file as the configuration reader gets it. The bytes
// are decoded here by their encoding: UTF-8 (with or without a byte-order
// mark), UTF-16 little- or big-endian with a byte-order mark, or else the
// legacy 8-bit encoding (Latin-1) of older batches. A text is UTF-8
// throughout only when every character is UTF-8: no overlong form, nothing
// past U+10FFFF; an encoded surrogate is a character, as the toolkit makes
// one of a file name's bytes and writes it back. A text that is not UTF-8
// throughout is UTF-8 with damage when it holds a character that
// Latin-1 text does not make by chance, else Latin-1 (see batchtext.cpp for
// the rule and its limits). NUL characters are kept; the line sorting
// (batchlines.h) decides what they damaged.
#include <string>
#include <vector>

#include <wx/string.h>

// The decoded text as UTF-8; damaged tells whether it held NUL characters
// or bytes that are no character of its encoding (those are left out or
// replaced). The bytes are used up.
std::string DecodeBatchText(std::string& bytes, bool& damaged);
