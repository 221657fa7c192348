/*
 * Decodes TGA images in one pass while the header is being prepared. It checks the header, skips
 * the image ID, and loads or skips the colour map. It then picks a pixel format and decodes every
 * row, raw or run-length, into a zeroed whole-image buffer. ReadRow later copies rows out of that
 * buffer and reports truncation once for rows a short file never supplied. Colour-mapped pixels
 * are expanded to three bytes through a 256-entry table, and rows are flipped as the descriptor
 * bits say.
 */
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "basalt/file.h"
#include "bufferedreader.h"
#include "imagecodec/savesettings.h"
#include "imagecodec/tgacodec.h"

namespace codec {

namespace {

// These are bits of imageType and the descriptor. The low three bits of imageType give the kind of
// image, and 0x08 marks its run-length version.
constexpr uint8_t kRunLengthBit = 0x08;
constexpr uint8_t kRightToLeftBit = 0x10;
constexpr uint8_t kTopToBottomBit = 0x20;
constexpr uint8_t kInterleavedBit = 0x40;
constexpr uint8_t kAlphaBitsMask = 0x0F;

constexpr uint8_t kColorMapped = 1;
constexpr uint8_t kTrueColor = 2;
constexpr uint8_t kGrayscale = 3;

// One row of run-length packets; a packet never continues into the next row.
bool ReadRunLengthRow(BufferedReader& source, uint8_t* raw, uint32_t width, uint32_t pixelBytes) {
    uint32_t x = 0;
    while (x < width) {
        uint8_t packet;
        if (!source.Read(&packet, 1)) return false;
        // The low seven bits hold the count minus one. Example: 0x85 is one pixel repeated 6
        // times, and 0x05 is 6 literal pixels.
        uint32_t count = (packet & 0x7Fu) + 1;
        // A packet reaching past the end of the row is clipped, so the row buffer is never
        // overrun.
        if (count > width - x) count = width - x;
        uint8_t* pixel = raw + size_t(x) * pixelBytes;
        if (packet & 0x80) {
            if (!source.Read(pixel, pixelBytes)) return false;
            // For a repeat packet, one pixel is read into place and then copied across the rest of
            // the run.
            for (uint32_t i = 1; i < count; ++i) std::memcpy(pixel + size_t(i) * pixelBytes, pixel, pixelBytes);
        } else if (!source.Read(pixel, count * pixelBytes)) {
            return false;
        }
        x += count;
    }
    return true;
}

}  // namespace

TgaDecoder::TgaDecoder()
    : m_colorTable(), m_image(nullptr), m_imageRowBytes(0), m_fileRowsDecoded(0), m_truncationReported(false) {}

TgaDecoder::~TgaDecoder() { Release(); }

// This frees the decoded image but keeps the header, colour table and truncation flag; ReadHeader
// resets those itself.
void TgaDecoder::Release() {
    std::free(m_image);
    m_image = nullptr;
    m_imageRowBytes = 0;
    m_fileRowsDecoded = 0;
}

// Release comes first so that a repeated call never keeps the previous image. Below kHeaderPrepare
// only the header and colour map are read; kHeaderPrepare also decodes the whole image.
bool TgaDecoder::ReadHeader(int32_t mode) {
    Release();
    m_truncationReported = false;
    // The table is cleared so that indices the colour map does not define come out black.
    std::memset(m_colorTable, 0, sizeof m_colorTable);
    uint8_t bytes[TgaHeader::kSize];
    if (!ReadExact(bytes, TgaHeader::kSize)) return Report(kCodecError, kMsgFileTruncated);
    m_header.Parse(bytes);
    if (!CheckHeader()) return false;
    if (mode == kHeaderSignature) return true;

    // The image ID field follows the header directly and is not used, so it is skipped.
    if (m_header.idLength > 0 && !m_file->SeekExact(m_header.idLength, 1))
        return Report(kCodecError, kMsgFileSeekFailure);
    if (!ReadColorMap()) return false;
    const basalt::PixelFormat format = ChoosePixelFormat();
    if (format.Is(0)) return Report(kCodecError, kMsgUnknownImageType);
    if (!m_imageInfo) return false;
    SetImageInfo(m_header.width, m_header.height, format, kDefaultResolution, kDefaultResolution);
    if (mode < kHeaderPrepare) return true;
    return DecodeImage();
}

bool TgaDecoder::CheckHeader() {
    if (m_header.width == 0 || m_header.height == 0) return Report(kCodecError, kMsgUnknownHeader);
    // The depth is rounded up to whole bytes: 15 bits gives 2 and 32 gives 4. A depth of 0 gives 0
    // and is refused, as is anything above 32.
    const uint32_t pixelBytes = (uint32_t(m_header.pixelDepth) + 7) / 8;
    const uint8_t alphaBits = m_header.descriptor & kAlphaBitsMask;
    const bool alphaOk = alphaBits == 0 || alphaBits == 1 || alphaBits == 4 || alphaBits == 8;
    if (pixelBytes < 1 || pixelBytes > 4 || !alphaOk || (m_header.descriptor & kInterleavedBit) ||
        m_header.colorMapType > 1 || m_header.imageType > 15)
        return Report(kCodecError, kMsgUnknownImageType);
    return true;
}

bool TgaDecoder::ReadColorMap() {
    const uint8_t kind = m_header.imageType & 7;
    if (m_header.colorMapType != 1) {
        // Colour indices without a colour map would all read as black: the
        // file is broken, not an image.
        if (kind == kColorMapped) return Report(kCodecError, kMsgUnknownImageType);
        return true;
    }
    // Entry sizes round up the same way: 24-bit entries take 3 bytes and 32-bit entries take 4.
    const uint32_t entryBytes = (uint32_t(m_header.colorMapEntryBits) + 7) / 8;
    const uint32_t mapBytes = uint32_t(m_header.colorMapLength) * entryBytes;
    if (kind != kColorMapped) {
        if (mapBytes > 0 && !m_file->SeekExact(mapBytes, 1)) return Report(kCodecError, kMsgFileSeekFailure);
        return true;
    }
    if (m_header.colorMapEntryBits != 24 && m_header.colorMapEntryBits != 32)
        return Report(kCodecError, kMsgUnknownImageType);
    // The map is bounded by 65535 entries of 4 bytes, 262140 bytes at most.
    std::vector<uint8_t> map(mapBytes);
    if (mapBytes > 0 && !ReadExact(map.data(), mapBytes)) return Report(kCodecError, kMsgFileTruncated);
    // The table has 256 entries; entries beyond it cannot be indexed by the
    // one-byte indices this reader uses.
    for (uint32_t i = 0; i < m_header.colorMapLength; ++i) {
        // colorMapFirst shifts the entries in the table. Example: a first index of 250 with 10
        // entries fills slots 250..255, and the last four entries are dropped.
        const uint32_t index = uint32_t(m_header.colorMapFirst) + i;
        if (index >= 256) break;
        uint8_t* entry = m_colorTable + index * 4;
        std::memcpy(entry, map.data() + size_t(i) * entryBytes, entryBytes);
        // Three-byte entries get a zero fourth byte. StoreRow copies only the first three bytes of
        // each entry anyway.
        if (entryBytes == 3) entry[3] = 0;
    }
    return true;
}

basalt::PixelFormat TgaDecoder::ChoosePixelFormat() const {
    const uint8_t kind = m_header.imageType & 7;
    const uint8_t depth = m_header.pixelDepth;
    const uint8_t alphaBits = m_header.descriptor & kAlphaBitsMask;
    int id = 0;
    if (kind == kTrueColor) {
        // 16-bit true colour with 0, 1 or 4 alpha bits maps to three different formats. With 8
        // alpha bits the format is 0, and ReadHeader refuses it.
        if (depth == 16) id = alphaBits == 0 ? 16 : alphaBits == 1 ? 17 : alphaBits == 4 ? 15 : 0;
        else if (depth == 24) id = 20;
        // Alpha only from declared alpha bits: without them the fourth
        // byte is padding, and the pixels are opaque.
        else if (depth == 32) id = alphaBits == 0 ? 21 : 22;
    } else if (kind == kGrayscale) {
        if (depth == 8) id = 10;
        else if (depth == 16) id = alphaBits == 0 ? 11 : 12;
    } else if (kind == kColorMapped) {
        // Colour-mapped images always come out as format 20, the same as 24-bit true colour,
        // because StoreRow writes three bytes per pixel.
        id = 20;
    }
    return basalt::PixelFormat(id);
}

bool TgaDecoder::DecodeImage() {
    const uint32_t width = m_header.width;
    const uint32_t height = m_header.height;
    const uint32_t bitsPerPixel = m_imageInfo->GetBitsPerPixel();
    // The whole image is held at once, so its size is checked before anything is allocated.
    if (!IsSaneWholeImageSize(width, height, bitsPerPixel)) return Report(kCodecError, kMsgImageTooLarge);
    m_imageRowBytes = ComputeRowBytes(width, bitsPerPixel);
    // Zeroed, so that rows a cut-off file never reached are black, not
    // whatever the allocation held.
    m_image = static_cast<uint8_t*>(std::calloc(size_t(m_imageRowBytes) * height, 1));
    if (!m_image) return Report(kCodecError, kMsgUnknownError);

    const uint32_t pixelBytes = (uint32_t(m_header.pixelDepth) + 7) / 8;
    // Types 9, 10 and 11 are the run-length versions of types 1, 2 and 3. That is why the kind
    // elsewhere masks imageType with 7.
    const bool runLength = (m_header.imageType & kRunLengthBit) != 0;
    const bool topDown = (m_header.descriptor & kTopToBottomBit) != 0;
    std::vector<uint8_t> raw(size_t(width) * pixelBytes);
    BufferedReader source(m_file);
    for (uint32_t fileRow = 0; fileRow < height; ++fileRow) {
        const bool read = runLength ? ReadRunLengthRow(source, raw.data(), width, pixelBytes)
                                    : source.Read(raw.data(), uint32_t(raw.size()));
        // A short file keeps the rows read so far; ReadRow reports the rest.
        if (!read) break;
        // Bottom-up files put file row 0 at the last image row. Example: with a height of 4, file
        // rows 0..3 land in image rows 3..0.
        const uint32_t imageRow = topDown ? fileRow : height - 1 - fileRow;
        StoreRow(raw.data(), m_image + size_t(imageRow) * m_imageRowBytes);
        // This counts rows in file order, not image order; IsRowDecoded maps it back to image
        // rows.
        m_fileRowsDecoded = fileRow + 1;
    }
    return true;
}

void TgaDecoder::StoreRow(const uint8_t* raw, uint8_t* destination) const {
    const uint32_t width = m_header.width;
    const uint32_t pixelBytes = (uint32_t(m_header.pixelDepth) + 7) / 8;
    const uint8_t kind = m_header.imageType & 7;
    // Grayscale rows are never mirrored, even when the right-to-left bit is set.
    const bool mirrored = (m_header.descriptor & kRightToLeftBit) && kind != kGrayscale;
    if (kind == kColorMapped) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t target = mirrored ? width - 1 - x : x;
            // Only the first byte of each raw pixel is used as the index, so the table lookup
            // stays within its 256 entries.
            std::memcpy(destination + size_t(target) * 3, m_colorTable + raw[size_t(x) * pixelBytes] * 4, 3);
        }
    } else if (mirrored) {
        for (uint32_t x = 0; x < width; ++x)
            std::memcpy(destination + size_t(width - 1 - x) * pixelBytes, raw + size_t(x) * pixelBytes, pixelBytes);
    } else {
        std::memcpy(destination, raw, size_t(width) * pixelBytes);
    }
    // Without alpha bits the fourth byte is padding: opaque, for whatever
    // copies it as alpha later.
    if (kind == kTrueColor && pixelBytes == 4 && (m_header.descriptor & kAlphaBitsMask) == 0)
        for (size_t i = 3; i < size_t(width) * 4; i += 4) destination[i] = 255;
}

bool TgaDecoder::IsRowDecoded(uint32_t row) const {
    const uint32_t height = m_header.height;
    if (m_header.descriptor & kTopToBottomBit) return row < m_fileRowsDecoded;
    // Example: a bottom-up file of 10 rows cut off after 3 has filled rows 7, 8 and 9. So rows
    // from 10 − 3 = 7 upward are decoded.
    return row >= height - m_fileRowsDecoded;
}

bool TgaDecoder::ReadRow(uint32_t row, ScanLine& line) {
    if (!m_image || !m_imageInfo || row >= m_header.height) return false;
    // The line must already have this image's format and at least its width, because no conversion
    // happens here.
    if (line.GetPixelFormat() != m_imageInfo->GetPixelFormat() || line.GetWidth() < m_imageInfo->GetWidth() ||
        !line.GetWritableData())
        return false;
    if (!IsRowDecoded(row)) {
        // Said once: every later row of a cut-off file fails the same way.
        if (m_truncationReported) return false;
        m_truncationReported = true;
        return Report(kCodecError, kMsgFileTruncated);
    }
    // Exactly one image row is copied. A wider line keeps its extra bytes unchanged.
    std::memcpy(line.GetWritableData(), m_image + size_t(row) * m_imageRowBytes, size_t(m_imageRowBytes));
    return true;
}

}  // namespace codec
