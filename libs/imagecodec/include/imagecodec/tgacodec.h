// Truevision TGA: uncompressed and run-length encoded true-colour, grayscale
// and colour-mapped images are read (the whole image at open); uncompressed
// gray and true-colour images are written top row first.
#pragma once

#include <cstdint>

#include "imagecodec/formatcodec.h"

namespace codec {

class TgaCodec : public FormatCodec {
public:
    basalt::string GetName() const override;
    FormatDecoder* CreateDecoder() const override;
    FormatEncoder* CreateEncoder() const override;
    basalt::string GetExtensions() const override;
    uint32_t GetTypeCode() const override;
};

// The factory handed to RegisterCodec.
FormatCodec* CreateTgaCodec();

// The 18-byte file header, multi-byte fields little-endian in the file.
struct TgaHeader {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;
    uint16_t colorMapFirst = 0;
    uint16_t colorMapLength = 0;
    uint8_t colorMapEntryBits = 0;
    uint16_t xOrigin = 0;
    uint16_t yOrigin = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelDepth = 0;
    uint8_t descriptor = 0;

    static constexpr uint32_t kSize = 18;
    void Parse(const uint8_t bytes[kSize]);
    void Store(uint8_t bytes[kSize]) const;
};

class TgaDecoder : public FormatDecoder {
public:
    TgaDecoder();
    ~TgaDecoder() override;

    bool ReadHeader(int32_t mode) override;
    bool ReadRow(uint32_t row, ScanLine& line) override;
    void Release() override;

private:
    bool CheckHeader();
    bool ReadColorMap();
    basalt::PixelFormat ChoosePixelFormat() const;
    bool DecodeImage();
    void StoreRow(const uint8_t* raw, uint8_t* destination) const;
    bool IsRowDecoded(uint32_t row) const;

    TgaHeader m_header;
    uint8_t m_colorTable[256 * 4];
    uint8_t* m_image;            // image row bytes x height, top row first, zeroed
    uint64_t m_imageRowBytes;
    uint32_t m_fileRowsDecoded;  // rows read whole, counted in file order
    bool m_truncationReported;
};

class TgaEncoder : public FormatEncoder {
public:
    int32_t GetPixelFormatCount() const override;
    const basalt::PixelFormat* GetPixelFormats() const override;
    bool SupportsLargeImages() const override { return false; }
    bool BeginWrite() override;
    bool WriteLine(ScanLine& line) override;
};

}  // namespace codec
