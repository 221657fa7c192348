// Process-wide save settings of the encoders, loaded from the settings store
// at start-up and kept in step by the save-option panels.
#pragma once

#include <cstdint>

#include "basalt/pixelformat.h"

namespace codec {

// TIFF compression setting values.
constexpr int32_t kTiffCompressionNotSet = -1;
constexpr int32_t kTiffCompressionNone = 0;
constexpr int32_t kTiffCompressionLzw = 1;
constexpr int32_t kTiffCompressionZip = 2;
constexpr int32_t kTiffCompressionJpeg = 3;

// Resolution decoders give an image whose file has none.
constexpr double kDefaultResolution = 96.0;

int32_t GetJpegQuality();            // 0..100, default 100
void SetJpegQuality(int32_t quality);
int32_t GetPngCompression();         // 0..9, default 1
void SetPngCompression(int32_t level);
int32_t GetTiffCompression();        // kTiffCompression*, default not set
void SetTiffCompression(int32_t compression);
int32_t GetTiffJpegQuality();        // 0..100, default 100
void SetTiffJpegQuality(int32_t quality);
char GetTiffByteOrder();             // 'b' big-endian (default) or 'l'
void SetTiffByteOrder(char order);
// Back to the start-up values (tests).
void ResetImageFormatPrefs();

// The words the panels store: "lzw" 1, "zip" 2, "jpeg" 3 (any case), else 0.
int32_t ParseTiffCompression(const char* text);
// "BE" (any case) 'b', anything else 'l'.
char ParseTiffByteOrder(const char* text);

// The TIFF Compression tag value (259) for a format and its uncompressed size
// under the current setting: none 1, LZW 5, Deflate 32946, JPEG 7 (8-bit
// formats without alpha only; alpha gives Deflate, other depths none);
// uncompressed data above 2,147,418,112 bytes is written with Deflate.
uint16_t GetTiffCompressionTag(basalt::PixelFormat format, uint64_t uncompressedBytes);
// JPEG compression inside TIFF has no room for an alpha channel.
bool CanUseTiffJpegCompression(basalt::PixelFormat format);

void LoadImageFormatPrefs();
void LoadImageJpegPrefs();
void LoadImagePngPrefs();
void LoadImageTiffPrefs();

}  // namespace codec
