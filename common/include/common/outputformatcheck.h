#pragma once
// What a resize run checks before it makes any output file: that its
// output format is known and can hold the output's size. Each check that
// fails says why in the toolkit's log, in the user's language.
#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "basalt/pixelformat.h"

namespace codec {
class FormatEncoder;
}

// The extensions of every writable format, in registration order.
std::vector<std::vector<wxString>> WritableFormatExtensions();

// The first extension of every writable format, as "tif, png, jpg".
wxString ListOutputFormats();

// Logs that no format writes the extension, and which ones are available.
void LogUnknownOutputFormat(const wxString& extension);

// False (with the message logged) when a file of the encoder's format
// cannot hold width x height pixels in pixelFormat (the negotiated one).
bool CheckOutputFits(const codec::FormatEncoder& encoder, const wxString& extension, int32_t width, int32_t height,
                     basalt::PixelFormat pixelFormat);
