/*
 * Decodes BMP files. ReadHeader checks the 'BM' signature and reads the Windows or OS/2 info
 * header. It checks bit depth against compression, and past signature mode it sizes the rows,
 * derives the resolution, loads the palette or channel masks and records the image info. ReadRow
 * then seeks to each requested row on its own. It turns bottom-up storage into top-down order,
 * expands masked pixels to four bytes, and reverses pixel order within bytes for 1- and 4-bit
 * images. RLE8 images are decoded whole into a zeroed buffer during ReadHeader, and ReadRow copies
 * rows out of it. ResetFields at the start of each ReadHeader frees what an earlier call left.
 */
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "basalt/file.h"
#include "bufferedreader.h"
#include "imagecodec/bmpcodec.h"
#include "imagecodec/savesettings.h"

namespace codec {

namespace {

// The info header's size field follows right after these 14 bytes, so ReadHeader reads 18 bytes at
// once.
constexpr uint32_t kFileHeaderBytes = 14;
// Info header sizes count the 4-byte size field itself: ReadInfoHeader reads 36 more bytes for the
// common 40-byte part, and 52 and 56 add the RGB masks and then the alpha mask.
constexpr uint32_t kWindowsHeader = 40;
constexpr uint32_t kWindowsRgbMaskHeader = 52;
constexpr uint32_t kWindowsMaskHeader = 56;
// Versions 4 and 5 (what ImageMagick and GIMP write): the 40-byte header,
// the four masks, then colour-space and profile fields that are not used.
constexpr uint32_t kWindowsV4Header = 108;
constexpr uint32_t kWindowsV5Header = 124;
// The OS/2 form holds only 16-bit width, height, planes and depth: no compression, resolution or
// colour count.
constexpr uint32_t kOs2Header = 12;

// Compression codes of the info header; CheckLayout refuses every other code.
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionBitFields = 3;

// Little-endian reads, independent of the host byte order.
uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A value whose integer part is 0 (or that is negative) is not given; one
// given value serves for both; none gives the default.
void FixBmpResolution(double& x, double& y) {
    // For example x 0.7 and y 150 count as x absent, so both become 150.
    const bool hasX = x >= 1.0;
    const bool hasY = y >= 1.0;
    if (hasX && !hasY) y = x;
    else if (hasY && !hasX) x = y;
    else if (!hasX && !hasY) x = y = kDefaultResolution;
}

// Rounds half up: 3780 pixels per metre gives 96.012 + 0.5, truncated to 96 dpi; small or negative
// values come out below 1 and FixBmpResolution treats them as absent.
double DpiFromPixelsPerMetre(int32_t pixelsPerMetre) {
    return double(int64_t(double(pixelsPerMetre) * 2.54 / 100.0 + 0.5));
}

bool IsWindowsHeader(uint32_t size) {
    return size == kWindowsHeader || size == kWindowsRgbMaskHeader || size == kWindowsMaskHeader ||
           size == kWindowsV4Header || size == kWindowsV5Header;
}

// A channel mask's lowest bit and width; false unless its bits are one
// contiguous run.
bool MaskPosition(uint32_t mask, int& shift, int& bits) {
    // A shift of -1 marks a channel with no mask; ReadRow takes m_redShift >= 0 to mean the masked
    // path is in use.
    shift = -1;
    bits = 0;
    // An empty mask counts as valid here; SetMaskChannels refuses it for red, green and blue.
    if (mask == 0) return true;
    shift = 0;
    while (!(mask >> shift & 1u)) ++shift;
    // Widened to 64 bits so the bit-count loop stops even when the run reaches bit 31. Example
    // 0x07E0: shift 5, run 0x3F, bits 6, nothing left, true; 0x0F0F: shift 0, bits 4, 0xF0 left
    // over, false.
    const uint64_t run = uint64_t(mask) >> shift;
    while (run >> bits & 1u) ++bits;
    return (run >> bits) == 0;
}

// A channel value of any width as 8 bits: all ones is 255, 0 is 0.
uint8_t WidenChannel(uint32_t value, int bits) {
    if (bits >= 8) return uint8_t(value);
    // Scales with rounding to the nearest value: 5 bits, value 31 gives (7905 + 15) / 31 = 255,
    // and value 16 gives 4095 / 31 = 132.
    return uint8_t((value * 255u + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
}

}  // namespace

// The pointers are set to null first, because ResetFields calls Release, which frees them.
BmpDecoder::BmpDecoder() : m_palette(nullptr), m_rleImage(nullptr) { ResetFields(); }

BmpDecoder::~BmpDecoder() { Release(); }

// The palette is freed with delete and the RLE buffer with free, to match how each was allocated.
void BmpDecoder::Release() {
    delete m_palette;
    m_palette = nullptr;
    std::free(m_rleImage);
    m_rleImage = nullptr;
}

// Called at the start of each ReadHeader, so one decoder can read headers again. Bottom-up is the
// default because the OS/2 form has no height sign to change it.
void BmpDecoder::ResetFields() {
    Release();
    m_dataOffset = 0;
    m_headerSize = 0;
    m_width = 0;
    m_height = 0;
    m_planes = 0;
    m_bitsPerPixel = 0;
    m_compression = 0;
    m_xPixelsPerMetre = 0;
    m_yPixelsPerMetre = 0;
    m_colorsUsed = 0;
    m_redMask = m_greenMask = m_blueMask = m_alphaMask = 0;
    m_redShift = m_greenShift = m_blueShift = m_alphaShift = -1;
    m_redBits = m_greenBits = m_blueBits = m_alphaBits = 0;
    m_fileRow.clear();
    m_bottomUp = true;
    m_stride = 0;
    m_paletteEntries = 0;
    m_grayRamp = false;
    m_rleRowsDecoded = 0;
    m_truncationReported = false;
}

bool BmpDecoder::ReadHeader(int32_t mode) {
    ResetFields();
    // The 14-byte file header plus the 4-byte size field that selects the info header form.
    uint8_t bytes[kFileHeaderBytes + 4];
    if (!ReadExact(bytes, sizeof bytes)) return Report(kCodecError, kMsgFileTruncated);
    if (bytes[0] != 'B' || bytes[1] != 'M') return Report(kCodecError, kMsgUnknownHeader);
    // Pixel data offset; the file size and reserved fields before it are ignored.
    m_dataOffset = GetU32(bytes + 10);
    m_headerSize = GetU32(bytes + 14);
    // ReadInfoHeader leaves the file just past the info header and any masks; CheckLayout only
    // inspects the fields read.
    if (!ReadInfoHeader() || !CheckLayout()) return false;
    // Probing stops here, before any size check, allocation or further seek.
    if (mode == kHeaderSignature) return true;
    // Sizes come from the file: refuse what no allocation or seek should be
    // trusted with.
    if (!IsSaneImageSize(m_width, m_height, m_bitsPerPixel)) return Report(kCodecError, kMsgUnknownImageType);
    // Rows in the file are padded to 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
    // bytes for 9 bytes of pixels.
    m_stride = (uint64_t(m_width) * m_bitsPerPixel + 31) / 32 * 4;

    double xResolution, yResolution;
    ComputeResolution(xResolution, yResolution);
    // ReadPalette runs before ChoosePixelFormat is called, because m_grayRamp, which it may set,
    // decides the 8-bit format.
    if (m_bitsPerPixel <= 8 && !ReadPalette()) return false;
    if (UsesMaskChannels() && !SetMaskChannels()) return Report(kCodecError, kMsgUnknownImageType);
    if (!m_imageInfo) return false;
    SetImageInfo(int32_t(m_width), int32_t(m_height), ChoosePixelFormat(), xResolution, yResolution);
    // Modes below kHeaderPrepare return with only the image info set; the palette is not copied
    // and RLE data is not decoded.
    if (mode < kHeaderPrepare) return true;

    // Copies no more than the smaller of the file's entry count and the target's, so target
    // entries beyond the file's colours keep their values.
    if (m_palette && m_imageInfo->GetPalette()) {
        ImagePalette& target = *m_imageInfo->GetPalette();
        for (int32_t i = 0; i < m_paletteEntries && i < target.GetCount(); ++i) {
            uint8_t bgr[3];
            m_palette->GetEntry(i, bgr);
            target.SetEntry(i, bgr);
        }
    }
    // The file palette is no longer needed once copied, or when no target palette takes it.
    delete m_palette;
    m_palette = nullptr;
    // RLE8 rows cannot be found by seeking, so the whole image is decoded now for ReadRow.
    if (m_compression == kCompressionRle8) return DecodeRle8();
    return true;
}

bool BmpDecoder::ReadInfoHeader() {
    if (IsWindowsHeader(m_headerSize)) {
        uint8_t info[36];
        if (!ReadExact(info, sizeof info)) return Report(kCodecError, kMsgFileTruncated);
        m_width = int32_t(GetU32(info));
        // Height is signed: negative means the top row is stored first. Widening to 64 bits lets
        // -2147483648 be negated without overflow; -100 gives 100 rows, top-down.
        const int64_t height = int32_t(GetU32(info + 4));
        m_bottomUp = height >= 0;
        m_height = height < 0 ? -height : height;
        m_planes = GetU16(info + 8);
        m_bitsPerPixel = GetU16(info + 10);
        m_compression = GetU32(info + 12);
        // Resolution in pixels per metre; the image-size field before it is not used.
        m_xPixelsPerMetre = int32_t(GetU32(info + 20));
        m_yPixelsPerMetre = int32_t(GetU32(info + 24));
        m_colorsUsed = GetU32(info + 28);
        // Masks count only with bit-field compression: uncompressed 16- and
        // 32-bit pixels are 5-5-5 and 8-8-8 with unused bits, never alpha,
        // whatever mask fields a longer header holds.
        if ((m_bitsPerPixel == 16 || m_bitsPerPixel == 32) && m_compression == kCompressionBitFields) {
            uint8_t masks[16];
            // The 40-byte form has three masks after it; the longer forms
            // hold them, and from 56 bytes on the alpha mask too.
            const uint32_t count = m_headerSize == kWindowsHeader || m_headerSize == kWindowsRgbMaskHeader ? 12 : 16;
            if (!ReadExact(masks, count)) return Report(kCodecError, kMsgFileTruncated);
            m_redMask = GetU32(masks);
            m_greenMask = GetU32(masks + 4);
            m_blueMask = GetU32(masks + 8);
            if (count == 16) m_alphaMask = GetU32(masks + 12);
        }
        return true;
    }
    // OS/2 sizes are unsigned 16-bit, so these images are always bottom-up.
    if (m_headerSize == kOs2Header) {
        uint8_t info[8];
        if (!ReadExact(info, sizeof info)) return Report(kCodecError, kMsgFileTruncated);
        m_width = GetU16(info);
        m_height = GetU16(info + 2);
        m_planes = GetU16(info + 4);
        m_bitsPerPixel = GetU16(info + 6);
        m_compression = kCompressionNone;
        // The OS/2 palette is always full: 8 bits gives 256 entries, and deeper pixels have none.
        m_colorsUsed = m_bitsPerPixel <= 8 ? 1u << m_bitsPerPixel : 0;
        return true;
    }
    return Report(kCodecError, kMsgUnknownImageType);
}

bool BmpDecoder::CheckLayout() {
    // Planes must be 1, and each depth takes only its listed compressions: for example RLE8 only
    // at 8 bits, and 24 and 1 bit only uncompressed. Any other depth, such as 2, is refused.
    bool ok = m_planes == 1;
    switch (m_bitsPerPixel) {
        case 1:
        case 24: ok = ok && m_compression == kCompressionNone; break;
        case 4: ok = ok && (m_compression == kCompressionNone || m_compression == kCompressionBitFields); break;
        case 8:
            ok = ok && (m_compression == kCompressionNone || m_compression == kCompressionRle8 ||
                        m_compression == kCompressionBitFields);
            break;
        case 16:
        case 32: ok = ok && (m_compression == kCompressionNone || m_compression == kCompressionBitFields); break;
        default: ok = false;
    }
    if (!ok) return Report(kCodecError, kMsgUnknownImageType);
    return true;
}

// Only the 40-, 108- and 124-byte headers take the resolution fields; the 52-, 56-byte and OS/2
// forms keep the default before FixBmpResolution fills in absent values.
void BmpDecoder::ComputeResolution(double& x, double& y) const {
    x = y = kDefaultResolution;
    if (m_headerSize == kWindowsHeader || m_headerSize == kWindowsV4Header || m_headerSize == kWindowsV5Header) {
        x = DpiFromPixelsPerMetre(m_xPixelsPerMetre);
        y = DpiFromPixelsPerMetre(m_yPixelsPerMetre);
    }
    FixBmpResolution(x, y);
}

bool BmpDecoder::ReadPalette() {
    // For example 4 bits gives 16 possible entries, and the table built below always has that
    // many.
    const uint32_t maxEntries = 1u << m_bitsPerPixel;
    uint32_t count = maxEntries;
    uint32_t entryBytes = 4;
    // Windows palettes are read right after the info header; m_dataOffset is not consulted for
    // them.
    int64_t start = kFileHeaderBytes + int64_t(m_headerSize);
    if (m_headerSize == kOs2Header) {
        entryBytes = 3;
        // The palette ends where the pixels start, but never reaches into the headers.
        const int64_t end = int64_t(m_dataOffset) - int64_t(count) * 3;
        if (end > start) start = end;
    } else if (m_colorsUsed != 0 && m_colorsUsed < maxEntries) {
        count = m_colorsUsed;
    }
    std::vector<uint8_t> bytes(size_t(count) * entryBytes);
    // The file position is restored whether or not the palette read succeeds.
    const int64_t position = m_file->Tell();
    const bool read = m_file->SeekExact(start, 0) && ReadExact(bytes.data(), uint32_t(bytes.size()));
    m_file->Seek(position, 0);
    if (!read) return Report(kCodecError, kMsgFileTruncated);

    // Sized for every possible index with 4 bytes each; only the first count entries are set from
    // the file.
    m_palette = new (std::nothrow) ImagePalette(int32_t(maxEntries), 4);
    if (!m_palette || !m_palette->GetWritableData()) return Report(kCodecError, kMsgUnknownError);
    m_paletteEntries = int32_t(count);
    // Only 8-bit tables qualify as a gray ramp: every entry read must have blue, green and red
    // equal to its own index, and the fourth byte is not checked.
    bool ramp = m_bitsPerPixel == 8;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes.data() + size_t(i) * entryBytes;
        m_palette->SetEntry(int32_t(i), entry);
        ramp = ramp && entry[0] == i && entry[1] == i && entry[2] == i;
    }
    // A gray ramp needs no palette; ChoosePixelFormat then picks the gray format.
    if (ramp) {
        m_grayRamp = true;
        delete m_palette;
        m_palette = nullptr;
        m_paletteEntries = 0;
    }
    return true;
}

// Maps depth and masks to a pixel format id. Uncompressed 16-bit images never have masks read, so
// they fall through to the same id as the 5-5-5 mask set. Bit fields matching none of the listed
// 16-bit sets, and all 32-bit images, get one of the two 32-bit ids, depending on whether an alpha
// mask exists.
basalt::PixelFormat BmpDecoder::ChoosePixelFormat() const {
    int id = 0;
    switch (m_bitsPerPixel) {
        case 1: id = 2; break;
        case 4: id = 4; break;
        case 8: id = m_grayRamp ? 10 : 5; break;
        case 16:
            if (m_redMask == 0x7C00 && m_greenMask == 0x03E0 && m_blueMask == 0x001F && m_alphaMask == 0x8000) id = 17;
            else if (m_redMask == 0x7C00 && m_greenMask == 0x03E0 && m_blueMask == 0x001F && m_alphaMask == 0) id = 16;
            else if (m_redMask == 0x0F00 && m_greenMask == 0x00F0 && m_blueMask == 0x000F)
                id = m_alphaMask == 0xF000 ? 15 : 14;
            else if (m_compression == kCompressionNone) id = 16;
            else if (m_redMask == 0xF800 && m_greenMask == 0x07E0 && m_blueMask == 0x001F && m_alphaMask == 0) id = 18;
            else id = m_alphaMask != 0 ? 22 : 21;
            break;
        case 24: id = 20; break;
        case 32: id = m_alphaMask != 0 ? 22 : 21; break;
        default: break;
    }
    return basalt::PixelFormat(id);
}

// Bit-field pixels go through the masks at 32 bits always, and at 16 bits only when their masks
// matched none of the native 16-bit layouts. 4- and 8-bit bit-field images pass CheckLayout but
// never use masks.
bool BmpDecoder::UsesMaskChannels() const {
    if (m_compression != kCompressionBitFields) return false;
    if (m_bitsPerPixel == 32) return true;
    return m_bitsPerPixel == 16 && ChoosePixelFormat().GetBitsPerPixel() == 32;
}

bool BmpDecoder::SetMaskChannels() {
    // Fills each channel's shift and width, which ExpandMaskedPixels relies on; any non-contiguous
    // mask rejects the image.
    if (!MaskPosition(m_redMask, m_redShift, m_redBits) || !MaskPosition(m_greenMask, m_greenShift, m_greenBits) ||
        !MaskPosition(m_blueMask, m_blueShift, m_blueBits) || !MaskPosition(m_alphaMask, m_alphaShift, m_alphaBits))
        return false;
    if (m_redMask == 0 || m_greenMask == 0 || m_blueMask == 0) return false;
    // Channels of up to 8 bits fit the 8-bit formats; wider ones are refused
    // rather than silently cut.
    if (m_redBits > 8 || m_greenBits > 8 || m_blueBits > 8 || m_alphaBits > 8) return false;
    // At 16 bits every mask must stay in the low 16 bits; for example a mask of 0x10000 is
    // refused.
    if (m_bitsPerPixel < 32 && ((m_redMask | m_greenMask | m_blueMask | m_alphaMask) >> m_bitsPerPixel) != 0)
        return false;
    // Overlapping masks are no separate channels.
    return (m_redMask | m_greenMask | m_blueMask | m_alphaMask) ==
           (m_redMask ^ m_greenMask ^ m_blueMask ^ m_alphaMask);
}

void BmpDecoder::ExpandMaskedPixels(const uint8_t* source, uint8_t* data, uint64_t width) const {
    // Bytes B, G, R and alpha of formats 21 and 22; without an alpha mask
    // the fourth byte says opaque, for whatever copies it as alpha later.
    // In place for 32 bits: each pixel is read before it is written.
    const uint32_t bytes = m_bitsPerPixel / 8u;
    for (uint64_t x = 0; x < width; ++x) {
        const uint8_t* p = source + x * bytes;
        const uint32_t value = bytes == 4 ? GetU32(p) : GetU16(p);
        uint8_t* out = data + x * 4;
        out[0] = WidenChannel((value & m_blueMask) >> m_blueShift, m_blueBits);
        out[1] = WidenChannel((value & m_greenMask) >> m_greenShift, m_greenBits);
        out[2] = WidenChannel((value & m_redMask) >> m_redShift, m_redBits);
        out[3] = m_alphaMask ? WidenChannel((value & m_alphaMask) >> m_alphaShift, m_alphaBits) : 255;
    }
}

// Rows land in the buffer top row first and m_stride apart, the same layout ReadRow copies from.
bool BmpDecoder::DecodeRle8() {
    // Caps the whole decoded image before allocating it.
    if (m_stride * uint64_t(m_height) > kMaxImageBytes) return Report(kCodecError, kMsgImageTooLarge);
    // Zeroed: pixels the stream skips or never reaches stay black.
    m_rleImage = static_cast<uint8_t*>(std::calloc(size_t(m_stride * uint64_t(m_height)), 1));
    if (!m_rleImage) return Report(kCodecError, kMsgUnknownError);
    m_rleRowsDecoded = 0;
    if (!SeekTo(m_dataOffset)) return true;  // no rows: ReadRow reports the truncation

    // Packets are 2 bytes, so reads go through a buffer rather than one file call each.
    BufferedReader source(m_file);
    const int64_t width = m_width;
    int64_t x = 0;
    int64_t y = 0;  // rows from the bottom
    // Pixels outside the image are dropped, but x still advances. y counts from the bottom, so
    // with 10 rows y 0 goes to buffer row 9.
    auto put = [&](uint8_t value) {
        if (x < width && y < m_height) m_rleImage[uint64_t(m_height - 1 - y) * m_stride + uint64_t(x)] = value;
        ++x;
    };
    bool complete = false;
    while (!complete) {
        if (y >= m_height) {
            complete = true;
            break;
        }
        uint8_t pair[2];
        if (!source.Read(pair, 2)) break;
        // Encoded run: the first byte repeats the second that many times.
        if (pair[0] > 0) {
            for (uint32_t i = 0; i < pair[0]; ++i) put(pair[1]);
        } else if (pair[1] == 0) {
            ++y;
            x = 0;
        } else if (pair[1] == 1) {
            // End of bitmap: every row counts as decoded, including rows never written, which stay
            // zero.
            complete = true;
        } else if (pair[1] == 2) {
            // Delta: the two bytes move right and up; moves past the image only cause later pixels
            // to be dropped.
            uint8_t delta[2];
            if (!source.Read(delta, 2)) break;
            x += delta[0];
            y += delta[1];
        } else {
            uint8_t literal[256];
            // Literal runs are padded to an even length: 3 pixels read 4 bytes and use 3. The
            // largest, 255, reads 256, which the buffer holds.
            const uint32_t count = pair[1] + (pair[1] & 1u);
            if (!source.Read(literal, count)) break;
            for (uint32_t i = 0; i < pair[1]; ++i) put(literal[i]);
        }
    }
    // On a cut-off stream only the rows below y count; the row in progress does not. With 10 rows,
    // stopping at y 4 leaves 4 rows decoded.
    m_rleRowsDecoded = complete ? m_height : y;
    return true;
}

// Rows are numbered from the top: with 10 rows and 4 decoded, only rows 6 to 9 pass.
bool BmpDecoder::IsRleRowDecoded(uint32_t row) const { return m_height - 1 - int64_t(row) < m_rleRowsDecoded; }

bool BmpDecoder::FailTruncated() {
    // Said once: every later row of a cut-off file fails the same way.
    if (m_truncationReported) return false;
    m_truncationReported = true;
    return Report(kCodecError, kMsgFileTruncated);
}

// The line must have the image's format, at least its width, and writable storage.
bool BmpDecoder::ReadRow(uint32_t row, ScanLine& line) {
    if (!m_imageInfo || int64_t(row) >= m_height) return false;
    if (line.GetPixelFormat() != m_imageInfo->GetPixelFormat() || line.GetWidth() < m_imageInfo->GetWidth() ||
        !line.GetWritableData())
        return false;
    const uint64_t rowBytes = m_imageInfo->GetRowBytes();
    uint8_t* data = line.GetWritableData();
    if (m_compression == kCompressionRle8) {
        if (!m_rleImage || !IsRleRowDecoded(row)) return FailTruncated();
        std::memcpy(data, m_rleImage + uint64_t(row) * m_stride, size_t(rowBytes));
        return true;
    }
    // Bottom-up files store the top row last: with 10 rows, row 0 is file row 9.
    const uint64_t fileRow = m_bottomUp ? uint64_t(m_height - 1 - row) : row;
    const bool masked = m_redShift >= 0;
    // Masked rows are read at 2 or 4 bytes per pixel into m_fileRow and then expanded to 4 bytes
    // each in the line; all other rows are read straight into the line.
    const uint64_t fileRowBytes = masked ? uint64_t(m_width) * (m_bitsPerPixel / 8u) : rowBytes;
    if (masked && m_fileRow.size() != fileRowBytes) m_fileRow.resize(size_t(fileRowBytes));
    uint8_t* target = masked ? m_fileRow.data() : data;
    // Every row is found by its own seek from the data offset, so rows can be requested in any
    // order.
    if (!SeekTo(int64_t(m_dataOffset + fileRow * m_stride)) || !ReadExact(target, uint32_t(fileRowBytes)))
        return FailTruncated();

    const basalt::PixelFormat format = m_imageInfo->GetPixelFormat();
    if (masked) {
        ExpandMaskedPixels(target, data, uint64_t(m_width));
    } else if (m_bitsPerPixel == 32) {
        // Padding, not alpha: opaque, for whatever copies it as alpha later.
        for (uint64_t i = 3; i < rowBytes; i += 4) data[i] = 255;
    } else if (format.Is(2) || format.Is(4)) {
        // The pixel order inside each byte is reversed for the 1- and 4-bit formats, without
        // inverting values.
        ReversePixelsInBytes(data, rowBytes, m_bitsPerPixel, false);
    }
    return true;
}

}  // namespace codec
