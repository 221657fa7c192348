#pragma once
// A tiny raw image format for the engine's tests: "TXRW", then width,
// height, pixel-format key and resolution (little-endian u32), then packed
// rows. The codec registers under the extension "trw"; files may be cut short
// after the header when a test only needs the header.
#include <cstdint>
#include <string>
#include <vector>

#include "basalt/pixelformat.h"

namespace rawcodec {

// Registers the codec once per process.
void RegisterRawCodec();

std::vector<uint8_t> MakeRawFile(int32_t width, int32_t height, basalt::PixelFormat format,
                                 const std::vector<uint8_t>& rows, uint32_t resolution = 72);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Rows whose bytes count up from a seed, so every pixel differs from its neighbours.
std::vector<uint8_t> PatternRows(int32_t width, int32_t height, basalt::PixelFormat format, uint32_t seed = 0);
// A raw file with pattern rows at path; returns the rows.
std::vector<uint8_t> WritePatternFile(const std::string& path, int32_t width, int32_t height,
                                      basalt::PixelFormat format, uint32_t resolution = 72);
// A file that holds only the header (enough for header reads).
void WriteHeaderOnlyFile(const std::string& path, int32_t width, int32_t height, basalt::PixelFormat format,
                         uint32_t resolution = 72);
// Rows decoded so far by every raw decoder of the process.
uint64_t DecodedRowCount();

}  // namespace rawcodec
