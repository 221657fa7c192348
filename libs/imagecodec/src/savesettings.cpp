// The encoders' save settings. Written on the main thread (start-up and the
// save-option panels), read by encoders on worker threads: atomics.
#include "imagecodec/savesettings.h"

#include <atomic>

#include "basalt/settings.h"
#include "basalt/strings.h"

namespace codec {

namespace {

// These defaults are restored by ResetImageFormatPrefs. They are also kept when a stored setting
// is missing or out of range.
constexpr int32_t kDefaultJpegQuality = 100;
constexpr int32_t kDefaultPngCompression = 1;
constexpr int32_t kDefaultTiffJpegQuality = 100;
constexpr char kDefaultTiffByteOrder = 'b';

std::atomic<int32_t> s_jpegQuality{kDefaultJpegQuality};
std::atomic<int32_t> s_pngCompression{kDefaultPngCompression};
// TIFF compression starts as not set rather than as a concrete choice. GetTiffCompressionTag
// treats not set like any unknown value: as no compression.
std::atomic<int32_t> s_tiffCompression{kTiffCompressionNotSet};
std::atomic<int32_t> s_tiffJpegQuality{kDefaultTiffJpegQuality};
// 'b' and 'l' are the only two values ParseTiffByteOrder produces.
std::atomic<char> s_tiffByteOrder{kDefaultTiffByteOrder};

// Uncompressed TIFF strips beyond this size are written with Deflate.
constexpr uint64_t kMaxUncompressedTiffBytes = 2147418112;

// These are the values of TIFF's Compression tag that GetTiffCompressionTag can return.
constexpr uint16_t kTiffTagNone = 1;
constexpr uint16_t kTiffTagLzw = 5;
constexpr uint16_t kTiffTagJpeg = 7;
constexpr uint16_t kTiffTagDeflate = 32946;

// The target is left unchanged when the key is missing or its value lies outside low..high, so the
// current value survives. Example: a stored PNG level of 12 keeps the level already set.
void ReadRangedInt(const char* key, int32_t low, int32_t high, std::atomic<int32_t>& target) {
    int value = 0;
    if (basalt::ReadCommonInt(key, value) && value >= low && value <= high) target = value;
}

}  // namespace

int32_t GetJpegQuality() { return s_jpegQuality; }
void SetJpegQuality(int32_t quality) { s_jpegQuality = quality; }
int32_t GetPngCompression() { return s_pngCompression; }
void SetPngCompression(int32_t level) { s_pngCompression = level; }
int32_t GetTiffCompression() { return s_tiffCompression; }
void SetTiffCompression(int32_t compression) { s_tiffCompression = compression; }
int32_t GetTiffJpegQuality() { return s_tiffJpegQuality; }
void SetTiffJpegQuality(int32_t quality) { s_tiffJpegQuality = quality; }
char GetTiffByteOrder() { return s_tiffByteOrder; }
void SetTiffByteOrder(char order) { s_tiffByteOrder = order; }

void ResetImageFormatPrefs() {
    s_jpegQuality = kDefaultJpegQuality;
    s_pngCompression = kDefaultPngCompression;
    s_tiffCompression = kTiffCompressionNotSet;
    s_tiffJpegQuality = kDefaultTiffJpegQuality;
    s_tiffByteOrder = kDefaultTiffByteOrder;
}

// Matching ignores case, so "LZW" and "lzw" both give LZW. Any word other than lzw, zip or jpeg
// gives no compression.
int32_t ParseTiffCompression(const char* text) {
    const basalt::string word = basalt::string(text).Lower();
    if (word == "lzw") return kTiffCompressionLzw;
    if (word == "zip") return kTiffCompressionZip;
    if (word == "jpeg") return kTiffCompressionJpeg;
    return kTiffCompressionNone;
}

// Only "BE", in any letter case, gives 'b'. Any other text, including "be " with a space, gives
// 'l'.
char ParseTiffByteOrder(const char* text) { return basalt::string(text).Upper() == "BE" ? 'b' : 'l'; }

// The tag starts from the chosen compression, and then two overrides run in order. JPEG is kept
// only for 8 bits per channel; other depths fall back to none. Then an oversized uncompressed
// image, or JPEG with alpha, is switched to Deflate.
uint16_t GetTiffCompressionTag(basalt::PixelFormat format, uint64_t uncompressedBytes) {
    uint16_t tag = kTiffTagNone;
    switch (GetTiffCompression()) {
        case kTiffCompressionLzw: tag = kTiffTagLzw; break;
        case kTiffCompressionZip: tag = kTiffTagDeflate; break;
        case kTiffCompressionJpeg: tag = format.GetBitsPerChannel() == 8 ? kTiffTagJpeg : kTiffTagNone; break;
        default: tag = kTiffTagNone; break;
    }
    // Example: 3,000,000,000 bytes with no compression gives Deflate, while exactly 2,147,418,112
    // bytes stays uncompressed. The same holds for a 16-bit image where JPEG was asked for, since
    // it has fallen back to none by this point.
    if (tag == kTiffTagNone && uncompressedBytes > kMaxUncompressedTiffBytes) tag = kTiffTagDeflate;
    if (tag == kTiffTagJpeg && format.HasAlpha()) tag = kTiffTagDeflate;
    return tag;
}

// This matches the alpha override in GetTiffCompressionTag, but does not check bits per channel as
// that function does.
bool CanUseTiffJpegCompression(basalt::PixelFormat format) { return !format.HasAlpha(); }

void LoadImageJpegPrefs() { ReadRangedInt("/Image Formats/JPEG/Quality", 0, 100, s_jpegQuality); }

void LoadImagePngPrefs() { ReadRangedInt("/Image Formats/PNG/Compression", 0, 9, s_pngCompression); }

// A missing key keeps the current value. A key that is present but unrecognised still replaces it,
// giving no compression or 'l'.
void LoadImageTiffPrefs() {
    basalt::string text;
    if (basalt::ReadCommonString("/Image Formats/TIFF/Compression", text, ""))
        s_tiffCompression = ParseTiffCompression(text.c_str());
    ReadRangedInt("/Image Formats/TIFF/JpegQuality", 0, 100, s_tiffJpegQuality);
    basalt::string order;
    if (basalt::ReadCommonString("/Image Formats/TIFF/ByteOrder", order, ""))
        s_tiffByteOrder = ParseTiffByteOrder(order.c_str());
}

// Each loader overwrites only the settings whose keys are found and valid, so the order of these
// calls does not matter.
void LoadImageFormatPrefs() {
    LoadImageJpegPrefs();
    LoadImagePngPrefs();
    LoadImageTiffPrefs();
}

}  // namespace codec
