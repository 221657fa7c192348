// The hidden codec of the in-memory image type: its encoder takes the rows of
// a result that stays in memory instead of a file, and writes nothing; its
// decoder recognises no file.
#pragma once

#include <cstdint>

#include "imagecodec/formatcodec.h"

namespace codec {

class IxaImageCodec : public FormatCodec {
public:
    bool IsHidden() const override { return true; }
    basalt::string GetName() const override;
    FormatDecoder* CreateDecoder() const override;
    FormatEncoder* CreateEncoder() const override;
    basalt::string GetExtensions() const override;
    uint32_t GetTypeCode() const override;
};

// The factory handed to RegisterCodec.
FormatCodec* CreateIxaImageCodec();

class IxaImageDecoder : public FormatDecoder {
public:
    bool ReadHeader(int32_t) override { return false; }
    bool BeginRead() override { return true; }
    bool ReadRow(uint32_t, ScanLine&) override { return true; }
};

class IxaImageEncoder : public FormatEncoder {
public:
    int32_t GetPixelFormatCount() const override;
    const basalt::PixelFormat* GetPixelFormats() const override;
    bool BeginWrite() override { return true; }
    bool WriteLine(ScanLine&) override { return true; }
};

}  // namespace codec
