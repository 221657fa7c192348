#pragma once
// A path's text and the bytes the system knows it by. A file name on Linux
// is bytes, not always UTF-8; the toolkit's file-name conversion gives every
// name a text that converts back to the same bytes (on GTK: UTF-8, each byte
// that is no UTF-8 carried as the private-use character U+100000 + byte, an
// encoded surrogate as that surrogate). Every call that hands a path to the
// system takes its bytes from here, and every name the system hands over
// (a folder's entry, a command-line argument, a chooser's answer) becomes
// text here, so that a name reaches the disk as the bytes it came with.

#include <cstddef>
#include <string>

#include <wx/string.h>

namespace basalt {

// The bytes the system gets for a path's text; empty when the text is empty
// or holds a character the conversion cannot write.
std::string SystemPath(const wxString& path);
// The same for a path held as the UTF-8 of its text, as the file systems
// and the codecs hold paths; empty also when the UTF-8 is malformed.
std::string SystemPath(const char* utf8Path);

// A path's text from the bytes the system gave; empty when the conversion
// cannot read them.
wxString PathFromSystem(const char* bytes, size_t length = std::string::npos);

// The UTF-8 of a path's text, as the file systems and codecs take it; empty
// when the text cannot be written as UTF-8 (a value past U+10FFFF).
std::string Utf8Path(const wxString& path);

// The text to show for a text that may hold paths: each byte a name carries
// that is no UTF-8 shows as U+FFFD, as the file chooser shows it, so that
// every row, title and message is valid text. Other characters stay.
wxString DisplayPath(const wxString& text);

// Whether the text shows as it is (DisplayPath would not change it).
bool IsDisplayable(const wxString& text);

} // namespace basalt
