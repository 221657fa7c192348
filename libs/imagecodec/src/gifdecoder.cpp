#include <string>

#include "imagecodec/gifcodec.h"
#include "imagecodec/savesettings.h"

namespace codec {

GifDecoder::GifDecoder() : m_status(GifStatus::InvalidFormat), m_problemReported(false) {}

GifDecoder::~GifDecoder() { Release(); }

void GifDecoder::Release() { m_image.Clear(); }

bool GifDecoder::ReadHeader(int32_t mode) {
    m_problemReported = false;
    if (mode == kHeaderSignature) return GifImage::HasSignature(m_file);
    // Only opening needs the pixels; the other modes stop at the first image's colours.
    m_status = m_image.Load(m_file, mode >= kHeaderPrepare);
    if (m_status == GifStatus::OutOfMemory) {
        const std::string text = "Image is too large (" + std::to_string(m_image.GetWidth()) + " x " +
                                 std::to_string(m_image.GetHeight()) + " pixels)";
        return Report(kCodecError, text.c_str());
    }
    if (m_status == GifStatus::InvalidFormat) return Report(kCodecError, kMsgUnknownError);
    if (!m_imageInfo) return false;
    // Set directly: the alpha type stays unknown.
    const basalt::PixelFormat format(m_image.GetTransparentIndex() >= 0 ? 22 : 20);
    m_imageInfo->Set(int32_t(m_image.GetWidth()), int32_t(m_image.GetHeight()), format, kDefaultResolution,
                     kDefaultResolution);
    return true;
}

bool GifDecoder::ReadRow(uint32_t row, ScanLine& line) {
    const basalt::PixelFormat format = line.GetPixelFormat();
    const uint8_t* indices = m_image.GetRow(row);
    if ((!format.Is(20) && !format.Is(22)) || !indices || !line.GetWritableData() ||
        uint32_t(line.GetWidth()) < m_image.GetWidth())
        return false;
    if (!m_image.IsRowComplete(row)) {
        // Said once: the rest of a cut-off or damaged image fails the same way.
        if (m_problemReported) return false;
        m_problemReported = true;
        return Report(kCodecError, m_status == GifStatus::Corrupt ? kMsgReadError : kMsgFileTruncated);
    }
    const uint8_t* palette = m_image.GetPalette();
    const int32_t transparent = m_image.GetTransparentIndex();
    uint8_t* out = line.GetWritableData();
    const uint32_t width = m_image.GetWidth();
    if (format.Is(20)) {
        for (uint32_t x = 0; x < width; ++x, out += 3) {
            const uint8_t* rgb = palette + indices[x] * 3;
            out[0] = rgb[2];
            out[1] = rgb[1];
            out[2] = rgb[0];
        }
    } else {
        for (uint32_t x = 0; x < width; ++x, out += 4) {
            const uint8_t* rgb = palette + indices[x] * 3;
            out[0] = rgb[2];
            out[1] = rgb[1];
            out[2] = rgb[0];
            out[3] = int32_t(indices[x]) == transparent ? 0 : 255;
        }
    }
    return true;
}

}  // namespace codec
