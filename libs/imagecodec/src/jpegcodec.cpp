#include "imagecodec/jpegcodec.h"

#include <cmath>

namespace codec {

basalt::string JpgCodec::GetName() const { return "JPEG - JFIF Compliant"; }

FormatDecoder* JpgCodec::CreateDecoder() const { return new JpgDecoder; }

FormatEncoder* JpgCodec::CreateEncoder() const { return new JpgEncoder; }

basalt::string JpgCodec::GetExtensions() const { return "jpg;jpeg;jpe;jfif;jif"; }

uint32_t JpgCodec::GetTypeCode() const { return MakeTypeCode('J', 'P', 'E', 'G'); }

FormatCodec* CreateJpgCodec() { return new JpgCodec; }

void FixResolution(double& x, double& y) {
    // Also refuses NaN and negative values, which no file means.
    const bool hasX = x >= 1.0;
    const bool hasY = y >= 1.0;
    if (hasX && !hasY) y = x;
    else if (hasY && !hasX) x = y;
    else if (!hasX && !hasY) x = y = 96.0;
}

}  // namespace codec
