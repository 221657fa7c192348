// Windows bitmap: 1- to 32-bit files with the Windows (40-, 52-, 56-, 108-
// and 124-byte) and OS/2 (12-byte) info headers are read, uncompressed rows
// on demand and RLE8 files whole; alpha comes only from an alpha mask.
// Uncompressed 8-bit gray, 24- and 32-bit files are written, bottom row
// first; 32-bit pixels with alpha get the 108-byte header with its masks.
#pragma once

#include <cstdint>
#include <vector>

#include "imagecodec/formatcodec.h"

namespace codec {

class BmpCodec : public FormatCodec {
public:
    basalt::string GetName() const override;
    FormatDecoder* CreateDecoder() const override;
    FormatEncoder* CreateEncoder() const override;
    basalt::string GetExtensions() const override;
    uint32_t GetTypeCode() const override;
};

// The factory handed to RegisterCodec.
FormatCodec* CreateBmpCodec();

class BmpDecoder : public FormatDecoder {
public:
    BmpDecoder();
    ~BmpDecoder() override;

    bool ReadHeader(int32_t mode) override;
    bool ReadRow(uint32_t row, ScanLine& line) override;
    bool QueryB() override { return true; }
    void Release() override;

private:
    void ResetFields();
    bool ReadInfoHeader();
    bool CheckLayout();
    void ComputeResolution(double& x, double& y) const;
    bool ReadPalette();
    basalt::PixelFormat ChoosePixelFormat() const;
    // Bit fields that no fixed 16-bit layout matches, and every 32-bit
    // one: each mask's position and width; false for masks that are not
    // contiguous or that overlap.
    bool UsesMaskChannels() const;
    bool SetMaskChannels();
    // Widens the file's pixels (bits per pixel each) to formats 21 and 22.
    void ExpandMaskedPixels(const uint8_t* source, uint8_t* data, uint64_t width) const;
    bool DecodeRle8();
    bool IsRleRowDecoded(uint32_t row) const;
    bool FailTruncated();

    uint32_t m_dataOffset;
    uint32_t m_headerSize;
    int64_t m_width;
    int64_t m_height;  // positive; see m_bottomUp
    uint16_t m_planes;
    uint16_t m_bitsPerPixel;
    uint32_t m_compression;
    int32_t m_xPixelsPerMetre;
    int32_t m_yPixelsPerMetre;
    uint32_t m_colorsUsed;
    uint32_t m_redMask;
    uint32_t m_greenMask;
    uint32_t m_blueMask;
    uint32_t m_alphaMask;
    int m_redShift, m_greenShift, m_blueShift, m_alphaShift;  // -1: none
    int m_redBits, m_greenBits, m_blueBits, m_alphaBits;
    std::vector<uint8_t> m_fileRow;  // one stored row of masked pixels
    bool m_bottomUp;
    uint64_t m_stride;           // bytes per stored row, padded to 4
    ImagePalette* m_palette;     // read from the file until copied into the info
    int32_t m_paletteEntries;    // entries the file gave
    bool m_grayRamp;             // 8 bits whose palette is 0..255 gray
    uint8_t* m_rleImage;         // RLE8: stride x height, top row first, zeroed
    int64_t m_rleRowsDecoded;    // RLE8: rows from the bottom that decoding passed
    bool m_truncationReported;
};

class BmpEncoder : public FormatEncoder {
public:
    bool IsBottomUp() const override { return true; }
    // The file and image sizes are 32-bit fields.
    bool CanHoldImage(int32_t width, int32_t height, basalt::PixelFormat format) const override;
    int32_t GetPixelFormatCount() const override;
    const basalt::PixelFormat* GetPixelFormats() const override;
    bool BeginWrite() override;
    bool WriteLine(ScanLine& line) override;
};

}  // namespace codec
