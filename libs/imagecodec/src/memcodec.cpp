/*
 * Describes the IxaImage format to the codec registry: its name, its extension and a type code
 * built from the letters IXAI. Its factories return a new heap-allocated decoder or encoder on
 * each call, and the encoder accepts four pixel formats.
 */
#include "imagecodec/memcodec.h"

namespace codec {

basalt::string IxaImageCodec::GetName() const { return "IxaImage"; }

FormatDecoder* IxaImageCodec::CreateDecoder() const { return new IxaImageDecoder; }

FormatEncoder* IxaImageCodec::CreateEncoder() const { return new IxaImageEncoder; }

basalt::string IxaImageCodec::GetExtensions() const { return "ixaimage"; }

uint32_t IxaImageCodec::GetTypeCode() const { return MakeTypeCode('I', 'X', 'A', 'I'); }

FormatCodec* CreateIxaImageCodec() { return new IxaImageCodec; }

int32_t IxaImageEncoder::GetPixelFormatCount() const { return 4; }

const basalt::PixelFormat* IxaImageEncoder::GetPixelFormats() const {
    static const basalt::PixelFormat formats[] = {basalt::PixelFormat(19), basalt::PixelFormat(20),
                                                  basalt::PixelFormat(21), basalt::PixelFormat(22)};
    return formats;
}

}  // namespace codec
