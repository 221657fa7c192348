/*
 * Registers the PNG codec's name, extensions and type code, and creates its decoder and encoder.
 * It also converts resolution between the file's pixels per metre and dots per inch.
 */
#include "imagecodec/pngcodec.h"

#include <cmath>

namespace codec {

basalt::string PngCodec::GetName() const { return "PNG - Portable Network Graphics"; }

FormatDecoder* PngCodec::CreateDecoder() const { return new PngDecoder; }

FormatEncoder* PngCodec::CreateEncoder() const { return new PngEncoder; }

basalt::string PngCodec::GetExtensions() const { return "png;ping"; }

uint32_t PngCodec::GetTypeCode() const { return MakeTypeCode('P', 'N', 'G', 'f'); }

FormatCodec* CreatePngCodec() { return new PngCodec; }

// Example: 3780 pixels per metre gives 3780 × 2.54 / 100 = 96.012; adding 0.5 gives 96.512, which
// truncates to 96.
double PngPixelsPerMetreToDpi(uint32_t pixelsPerMetre) {
    // Single precision, as files written elsewhere were rounded that way.
    return double(uint32_t(float(pixelsPerMetre) * 2.54f / 100.0f + 0.5f));
}

uint32_t PngDpiToPixelsPerMetre(double dpi) {
    // Example: 96 dpi gives 9600 / 2.54 = 3779.53; adding 0.5 and flooring gives 3780.
    const double value = std::floor(dpi * 100.0 / 2.54 + 0.5);
    // NaN, zero and negative results give 0. The cap keeps large values within PNG's 31-bit limit.
    if (!(value > 0)) return 0;
    return value > double(PNG_UINT_31_MAX) ? PNG_UINT_31_MAX : uint32_t(value);
}

}  // namespace codec
