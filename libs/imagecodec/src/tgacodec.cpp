/*
 * Registers the TGA codec's name, extensions and type code, and creates its decoder and encoder.
 * It also reads and writes the fixed-layout TGA file header field by field, in the file's byte
 * order.
 */
#include "imagecodec/tgacodec.h"

namespace codec {

basalt::string TgaCodec::GetName() const { return "TGA - Truevision Targa"; }

FormatDecoder* TgaCodec::CreateDecoder() const { return new TgaDecoder; }

FormatEncoder* TgaCodec::CreateEncoder() const { return new TgaEncoder; }

basalt::string TgaCodec::GetExtensions() const { return "tga;targa;tpic;vda;icb;vst"; }

uint32_t TgaCodec::GetTypeCode() const { return MakeTypeCode('T', 'P', 'I', 'C'); }

FormatCodec* CreateTgaCodec() { return new TgaCodec; }

namespace {

// TGA stores 16-bit values low byte first, so the bytes 0x34 0x12 read as 0x1234.
uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

void PutU16(uint8_t* p, uint16_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

}  // namespace

// Each field sits at a fixed offset. The 16-bit fields start at odd and even offsets alike, which
// is why they are assembled byte by byte.
void TgaHeader::Parse(const uint8_t bytes[kSize]) {
    idLength = bytes[0];
    colorMapType = bytes[1];
    imageType = bytes[2];
    colorMapFirst = GetU16(bytes + 3);
    colorMapLength = GetU16(bytes + 5);
    colorMapEntryBits = bytes[7];
    xOrigin = GetU16(bytes + 8);
    yOrigin = GetU16(bytes + 10);
    width = GetU16(bytes + 12);
    height = GetU16(bytes + 14);
    pixelDepth = bytes[16];
    descriptor = bytes[17];
}

// This is the exact mirror of Parse, so parsing and then storing a header gives back the same
// bytes.
void TgaHeader::Store(uint8_t bytes[kSize]) const {
    bytes[0] = idLength;
    bytes[1] = colorMapType;
    bytes[2] = imageType;
    PutU16(bytes + 3, colorMapFirst);
    PutU16(bytes + 5, colorMapLength);
    bytes[7] = colorMapEntryBits;
    PutU16(bytes + 8, xOrigin);
    PutU16(bytes + 10, yOrigin);
    PutU16(bytes + 12, width);
    PutU16(bytes + 14, height);
    bytes[16] = pixelDepth;
    bytes[17] = descriptor;
}

}  // namespace codec
