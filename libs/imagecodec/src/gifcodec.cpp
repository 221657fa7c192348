/*
 * Describes the GIF format to the codec registry: its name, its one extension, its type code and
 * how to make its decoder.
 */
#include "imagecodec/gifcodec.h"

namespace codec {

basalt::string GifCodec::GetName() const { return "GIF - Graphics Interchange Format"; }

FormatDecoder* GifCodec::CreateDecoder() const { return new GifDecoder; }

basalt::string GifCodec::GetExtensions() const { return "gif"; }

uint32_t GifCodec::GetTypeCode() const { return MakeTypeCode('G', 'I', 'F', 'f'); }

FormatCodec* CreateGifCodec() { return new GifCodec; }

}  // namespace codec
