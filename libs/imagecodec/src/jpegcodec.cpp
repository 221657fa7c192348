/*
 * Describes the JPEG format to the registry: its display name, the file extensions it claims, its
 * four-character type code and factories for its decoder and encoder.
 */
#include "imagecodec/jpegcodec.h"

namespace codec {

basalt::string JpgCodec::GetName() const { return "JPEG - JFIF Compliant"; }

FormatDecoder* JpgCodec::CreateDecoder() const { return new JpgDecoder; }

FormatEncoder* JpgCodec::CreateEncoder() const { return new JpgEncoder; }

basalt::string JpgCodec::GetExtensions() const { return "jpg;jpeg;jpe;jfif;jif"; }

uint32_t JpgCodec::GetTypeCode() const { return MakeTypeCode('J', 'P', 'E', 'G'); }

FormatCodec* CreateJpgCodec() { return new JpgCodec; }

}  // namespace codec
