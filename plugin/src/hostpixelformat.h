// How the host's image modes and depths map to the base library's pixel
// formats, and the format in which the client receives the document.
#pragma once

#include <cstdint>

#include "basalt/pixelformat.h"

namespace tarvexplugin {

// Format of the document's merged pixels (document set) or of the filter's
// layer; the host depth goes to *depth when given.
basalt::PixelFormat GetHostPixelFormat(bool document, int* depth = nullptr);
basalt::PixelFormat GetTransferPixelFormat(const basalt::PixelFormat& host);
int CountDocumentPlanes();
int MapImageModeToColorSpace(int mode);
int ChannelCountOfMode(int mode);
uint64_t RowBytes(uint64_t bitsPerPixel, uint64_t width);

}  // namespace tarvexplugin
