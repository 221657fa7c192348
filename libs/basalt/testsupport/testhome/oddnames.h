#pragma once
// File names whose bytes are no UTF-8, as real collections hold them: a
// Latin-1 or Windows-1252 byte, a byte no encoding uses, overlong forms of
// "/", an encoded surrogate and an emoji written in CESU-8 (two encoded
// surrogates). Every test of a road a name takes runs this one table.

#include <string>
#include <vector>

namespace testhome {

struct OddName {
    const char* label;  // for a test's message
    std::string stem;   // the name's bytes, without an extension
    int strayBytes;     // how many of its bytes are no UTF-8
};

// The table; a program that uses it converts file names as the program does.
const std::vector<OddName>& OddNames();

// Converts file names as the program's toolkit start on GTK sets them
// (UTF-8, each byte that is no UTF-8 carried as a private-use character),
// also in a test program that started no toolkit.
void UseToolkitFileNames();

// Whether the bytes are valid text as GTK and Pango take it: UTF-8 with no
// overlong form, no surrogate and nothing past U+10FFFF.
bool IsStrictUtf8(const std::string& bytes);

// The bytes shown for a name's stray bytes: U+FFFD in UTF-8.
inline const char* const kReplacementUtf8 = "\xEF\xBF\xBD";

// The stem as a window must show it, in UTF-8: each name of the table is
// ASCII followed by its stray bytes, which show as a U+FFFD each.
std::string ShownStem(const OddName& name);

} // namespace testhome
