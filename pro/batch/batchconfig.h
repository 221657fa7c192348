#pragma once
// A batch's text into and out of the toolkit's file configuration, in time
// that follows the text's size. From a stream the configuration reader
// grows its buffer a kibibyte at a time, and a memory stream grows with
// every line written to it: where a reallocation copies (some allocators,
// the address sanitizer), that takes time growing with the square of the
// size: over an hour, under the sanitizer, for a batch of the largest size
// read.
#include <cstddef>
#include <memory>
#include <string>

class wxFileConfig;

// The configuration a text (UTF-8) holds, the same whatever limits the
// process runs under. What the reader says about lines it cannot use goes
// to the toolkit's log, as from any configuration.
std::unique_ptr<wxFileConfig> ParsedConfig(const std::string& utf8);

// The configuration's text (UTF-8); false when it could not be made,
// among others when a value holds a character past U+10FFFF.
bool SavedText(wxFileConfig& config, std::string& utf8);

// All of the bytes, written on through interruptions; false on an error,
// left in errno. A write past the process's file-size limit fails with
// EFBIG; its signal never ends the process.
bool WriteAll(int fd, const char* data, size_t size);
