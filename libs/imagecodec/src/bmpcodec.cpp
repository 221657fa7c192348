/*
 * Describes the BMP format: a display name, the extensions bmp and dib separated by a semicolon, a
 * four-character type code, and a new decoder or encoder on each request.
 */
#include "imagecodec/bmpcodec.h"

namespace codec {

basalt::string BmpCodec::GetName() const { return "BMP - Windows Bitmap"; }

FormatDecoder* BmpCodec::CreateDecoder() const { return new BmpDecoder; }

FormatEncoder* BmpCodec::CreateEncoder() const { return new BmpEncoder; }

basalt::string BmpCodec::GetExtensions() const { return "bmp;dib"; }

uint32_t BmpCodec::GetTypeCode() const { return MakeTypeCode('B', 'M', 'P', ' '); }

FormatCodec* CreateBmpCodec() { return new BmpCodec; }

}  // namespace codec
