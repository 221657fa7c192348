#pragma once
// What the image codecs report: warnings are dropped, errors are logged on
// the main thread, and a failed write asks the user whether to retry.

#include <wx/string.h>

// The codec layer's message text as given.
void ImageCodecLogWarning(const char* text);
void ImageCodecLogError(const char* text);
// True when the TIFF library's allocation failures while reading directory
// entries are what the text reports (they are dropped).
bool IsIgnoredCodecError(const wxString& text);

void InstallCodecCallbacks();
