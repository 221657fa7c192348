/*
 * Writes an uncompressed TGA file for the four pixel formats listed by GetPixelFormats. BeginWrite
 * must run first, since it puts the header at the start of the output. Each WriteLine then appends
 * one row's bytes exactly as the scan line holds them, without run-length packing or padding.
 * Because the descriptor asks for the top row first, rows go out in the order given.
 */
#include "imagecodec/tgacodec.h"

namespace codec {

int32_t TgaEncoder::GetPixelFormatCount() const { return 4; }

const basalt::PixelFormat* TgaEncoder::GetPixelFormats() const {
    static const basalt::PixelFormat formats[] = {basalt::PixelFormat(10), basalt::PixelFormat(20),
                                                  basalt::PixelFormat(21), basalt::PixelFormat(22)};
    return formats;
}

bool TgaEncoder::BeginWrite() {
    const basalt::PixelFormat format = m_imageInfo->GetPixelFormat();
    TgaHeader header;
    // Format 10 becomes TGA image type 3 (uncompressed grayscale); the other three formats become
    // type 2 (uncompressed true colour).
    header.imageType = format.Is(10) ? 3 : 2;
    header.width = uint16_t(m_imageInfo->GetWidth());
    header.height = uint16_t(m_imageInfo->GetHeight());
    header.pixelDepth = uint8_t(format.GetBitsPerPixel());
    // Rows are written top row first; format 22 carries 8 alpha bits.
    header.descriptor = format.Is(22) ? 0x28 : 0x20;
    uint8_t bytes[TgaHeader::kSize];
    header.Store(bytes);
    if (!WriteBytes(bytes, TgaHeader::kSize)) return Report(kCodecError, kMsgFileWriteError);
    return true;
}

bool TgaEncoder::WriteLine(ScanLine& line) {
    const uint64_t rowBytes = m_imageInfo->GetRowBytes();
    // Writes GetRowBytes bytes from the line's buffer, so the line must hold at least that many; a
    // short write yields Report's result.
    if (!WriteBytes(line.GetData(), uint32_t(rowBytes))) return Report(kCodecError, kMsgFileWriteError);
    return true;
}

}  // namespace codec
