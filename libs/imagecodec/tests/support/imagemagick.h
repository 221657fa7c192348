// Pixels as ImageMagick reads them, for comparing the decoders on real files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imagemagick {

// ImageMagick's RGBA bytes (8 bits a sample) of a file, with the options
// placed after the file's name; empty when it cannot run.
std::vector<uint8_t> Rgba(const std::string& path, const std::string& options = "");

}  // namespace imagemagick
