#include <cstring>
#include <string>

#include "basalt/file.h"
#include "imagecodec/gifcodec.h"
#include "imagecodec/savesettings.h"

namespace codec {

namespace {
const char* const kMsgNoImage = "The file holds no image";
}  // namespace

GifDecoder::GifDecoder() : m_status(GifStatus::InvalidFormat), m_problemReported(false) {}

GifDecoder::~GifDecoder() { Release(); }

void GifDecoder::Release() { m_image.Clear(); }

bool GifDecoder::ReadHeader(int32_t mode) {
    m_problemReported = false;
    if (mode == kHeaderSignature) return GifImage::HasSignature(m_file);
    // Only opening needs the pixels; the other modes stop at the first image's colours.
    m_status = m_image.Load(m_file, mode >= kHeaderPrepare);
    // Said at every mode, so that the file is refused when it is first
    // looked at, not after it was taken into a job.
    if (m_status == GifStatus::OutOfMemory ||
        (m_status == GifStatus::Ok && !IsSaneWholeImageSize(m_image.GetWidth(), m_image.GetHeight(), 8)))
        return Report(kCodecError, DescribeTooLarge(m_image.GetWidth(), m_image.GetHeight()).c_str());
    if (m_status == GifStatus::InvalidFormat) return Report(kCodecError, DescribeInvalidFile());
    if (!m_imageInfo) return false;
    // Set directly: the alpha type stays unknown.
    const basalt::PixelFormat format(m_image.GetTransparentIndex() >= 0 ? 22 : 20);
    m_imageInfo->Set(int32_t(m_image.GetWidth()), int32_t(m_image.GetHeight()), format, kDefaultResolution,
                     kDefaultResolution);
    return true;
}

// Why no image was found: another format's signature, a file that ends
// before its first image, or a GIF that holds none (its trailer comes first,
// or the image has no pixels).
const char* GifDecoder::DescribeInvalidFile() {
    const bool endsEarly = EndsBeforeFirstImage();
    const int64_t length = m_file ? m_file->Length() : -1;
    uint8_t signature[3] = {};
    const uint32_t count = length > 0 && m_file->SeekExact(0, 0) ? m_file->Read(signature, 3) : 0;
    if (count > 3 || std::memcmp(signature, "GIF", count) != 0) return kMsgUnknownHeader;
    if (length == 0 || count < 3 || endsEarly) {
        NoteCutShort();
        return kMsgFileTruncated;
    }
    return kMsgNoImage;
}

// A file that ends before its first image was found is cut off, unless its
// last byte is the trailer (a complete file without an image).
bool GifDecoder::EndsBeforeFirstImage() {
    const int64_t length = m_file ? m_file->Length() : -1;
    uint8_t last = 0;
    if (length <= 0 || m_file->Tell() < length) return false;
    return !(m_file->SeekExact(length - 1, 0) && m_file->Read(&last, 1) == 1 && last == ';');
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
