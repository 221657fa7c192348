/*
 * Writes BMP files in four pixel formats. BeginWrite writes the file header, an info header and,
 * for the gray format, a 256-entry gray palette. Format 22 gets a 108-byte header carrying bit
 * masks, and the others a 40-byte one. WriteLine then appends each row with zero padding to 4
 * bytes. Because the stored height is positive, rows must arrive bottom row first. CanHoldImage
 * refuses sizes whose file length would not fit the 32-bit size field.
 */
#include <cstring>

#include "imagecodec/bmpcodec.h"

namespace codec {

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
// The 108-byte form adds the bit masks: the only way a reader learns that
// the fourth byte of a 32-bit pixel is alpha.
constexpr uint32_t kMaskInfoHeaderBytes = 108;
// 256 entries of blue, green, red and one reserved byte.
constexpr uint32_t kGrayPaletteBytes = 256 * 4;
constexpr uint32_t kCompressionBitFields = 3;
constexpr uint32_t kColorSpaceSrgb = 0x73524742;  // 'sRGB'

void PutU16(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

void PutU32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

// Rounds half up: 96 dpi gives 3779.5 + 0.5, so 3780 pixels per metre.
int32_t PixelsPerMetre(double dpi) {
    const double value = dpi * 100.0 / 2.54 + 0.5;
    // Written as a negated test so NaN also gives 0, along with zero and negative resolutions.
    if (!(value > 0)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    return int32_t(value);
}

// Each row is padded to a multiple of 4 bytes: width 5 at 8 bits gives (40 + 31) / 32 * 4 = 8.
uint64_t StoredRowBytes(uint64_t width, uint32_t bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

uint32_t InfoHeaderBytes(basalt::PixelFormat format) {
    return format.Is(22) ? kMaskInfoHeaderBytes : kInfoHeaderBytes;
}

// 14 + 40 + 1024 = 1078 for gray, 14 + 108 = 122 for format 22, and 54 otherwise.
uint32_t PixelDataOffset(basalt::PixelFormat format) {
    return kFileHeaderBytes + InfoHeaderBytes(format) + (format.Is(10) ? kGrayPaletteBytes : 0);
}

// For example 100 by 100 gray gives 100 stored bytes per row, so 10000 + 1078 = 11078 bytes.
uint64_t FileBytes(int32_t width, int32_t height, basalt::PixelFormat format) {
    return StoredRowBytes(uint64_t(width), format.GetBitsPerPixel()) * uint64_t(height) + PixelDataOffset(format);
}

}  // namespace

bool BmpEncoder::CanHoldImage(int32_t width, int32_t height, basalt::PixelFormat format) const {
    // Non-positive sizes pass here; BeginWrite refuses them.
    return width < 1 || height < 1 || FileBytes(width, height, format) <= 0xFFFFFFFFull;
}

int32_t BmpEncoder::GetPixelFormatCount() const { return 4; }

// The four entries here must match the count from GetPixelFormatCount.
const basalt::PixelFormat* BmpEncoder::GetPixelFormats() const {
    static const basalt::PixelFormat formats[] = {basalt::PixelFormat(10), basalt::PixelFormat(20),
                                                  basalt::PixelFormat(21), basalt::PixelFormat(22)};
    return formats;
}

bool BmpEncoder::BeginWrite() {
    const ImageInfo& info = *m_imageInfo;
    const basalt::PixelFormat format = info.GetPixelFormat();
    const bool gray = format.Is(10);
    const uint32_t bitsPerPixel = info.GetBitsPerPixel();
    const uint32_t infoBytes = InfoHeaderBytes(format);
    const uint32_t dataOffset = PixelDataOffset(format);
    if (info.GetWidth() < 1 || info.GetHeight() < 1) return Report(kCodecError, kMsgUnknownImageType);
    // Open has refused sizes beyond the 32-bit size fields.
    const uint64_t fileBytes = FileBytes(info.GetWidth(), info.GetHeight(), format);

    // Zero-filled, so compression (none), the reserved fields and the important-colour count stay
    // 0 unless set; sized for the longer header.
    uint8_t header[kFileHeaderBytes + kMaskInfoHeaderBytes] = {};
    header[0] = 'B';
    header[1] = 'M';
    PutU32(header + 2, uint32_t(fileBytes));
    PutU32(header + 10, dataOffset);
    PutU32(header + 14, infoBytes);
    PutU32(header + 18, uint32_t(info.GetWidth()));
    PutU32(header + 22, uint32_t(info.GetHeight()));  // positive: bottom row first
    PutU16(header + 26, 1);
    PutU16(header + 28, bitsPerPixel);
    // The pixel data size, which is the file length minus the headers and palette.
    PutU32(header + 34, uint32_t(fileBytes - dataOffset));
    PutU32(header + 38, uint32_t(PixelsPerMetre(info.GetXResolution())));
    PutU32(header + 42, uint32_t(PixelsPerMetre(info.GetYResolution())));
    // Colours used: the full gray palette, or 0 for formats without one.
    PutU32(header + 46, gray ? 256 : 0);
    if (infoBytes == kMaskInfoHeaderBytes) {
        // Pixels are the bytes B, G, R, A: 0xAARRGGBB read little-endian.
        PutU32(header + 30, kCompressionBitFields);
        PutU32(header + 54, 0x00FF0000u);
        PutU32(header + 58, 0x0000FF00u);
        PutU32(header + 62, 0x000000FFu);
        PutU32(header + 66, 0xFF000000u);
        PutU32(header + 70, kColorSpaceSrgb);
    }
    // Only the header's own length is written: 54 or 122 bytes.
    if (!WriteBytes(header, kFileHeaderBytes + infoBytes)) return Report(kCodecError, kMsgFileWriteError);
    if (gray) {
        uint8_t palette[kGrayPaletteBytes];
        for (uint32_t i = 0; i < 256; ++i) {
            palette[i * 4] = palette[i * 4 + 1] = palette[i * 4 + 2] = uint8_t(i);
            // The fourth byte of each entry is reserved and left 0.
            palette[i * 4 + 3] = 0;
        }
        if (!WriteBytes(palette, kGrayPaletteBytes)) return Report(kCodecError, kMsgFileWriteError);
    }
    return true;
}

bool BmpEncoder::WriteLine(ScanLine& line) {
    // Padding is at most 3 bytes, so the 4-byte zero block always covers it.
    const uint64_t rowBytes = m_imageInfo->GetRowBytes();
    const uint64_t stored = StoredRowBytes(uint64_t(m_imageInfo->GetWidth()), m_imageInfo->GetBitsPerPixel());
    static const uint8_t zeros[4] = {};
    if (!WriteBytes(line.GetData(), uint32_t(rowBytes)) ||
        (stored > rowBytes && !WriteBytes(zeros, uint32_t(stored - rowBytes))))
        return Report(kCodecError, kMsgFileWriteError);
    return true;
}

}  // namespace codec
