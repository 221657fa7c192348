/*
 * Writes an image to a TIFF file through libtiff, one row at a time. BeginWrite drops any open
 * handle, opens one in the configured byte order, sets the tags and sizes a row buffer. WriteLine
 * copies each caller row, converts it to the file's sample order and writes it at m_currentRow.
 * Release finishes the file only when m_currentRow has reached the height with no write failure;
 * CloseHandle then flushes, closes and rewrites the resolution rationals in the closed file.
 */
#include <tiffio.h>

#include <cstring>
#include <memory>
#include <new>

#include "basalt/file.h"
#include "imagecodec/exivmetadata.h"
#include "imagecodec/metadata.h"
#include "imagecodec/savesettings.h"
#include "imagecodec/tiffcodec.h"
#include "tifsampleorder.h"

namespace codec {

namespace {

struct TiffLayout {
    basalt::PixelFormat format;
    uint16_t bitsPerSample;
    uint16_t photometric;
    uint16_t samplesPerPixel;
};

// Holds the same twelve formats that GetPixelFormats lists, so every format offered to callers
// finds a layout in WriteTags.
const TiffLayout kLayouts[] = {
    {basalt::PixelFormat(10), 8, PHOTOMETRIC_MINISBLACK, 1},
    {basalt::PixelFormat(19), 8, PHOTOMETRIC_RGB, 3},
    {basalt::PixelFormat(22), 8, PHOTOMETRIC_RGB, 4},
    {basalt::PixelFormat(11), 16, PHOTOMETRIC_MINISBLACK, 1},
    {basalt::PixelFormat(24), 16, PHOTOMETRIC_RGB, 3},
    {basalt::PixelFormat(27), 16, PHOTOMETRIC_RGB, 4},
    {basalt::PixelFormatCmyk8, 8, PHOTOMETRIC_SEPARATED, 4},
    {basalt::PixelFormat(23), 8, PHOTOMETRIC_SEPARATED, 4},
    {basalt::PixelFormatCmyk16, 16, PHOTOMETRIC_SEPARATED, 4},
    {basalt::PixelFormat(28), 16, PHOTOMETRIC_SEPARATED, 4},
    {PixelFormatLab8, 8, PHOTOMETRIC_CIELAB, 3},
    {PixelFormatLab16, 16, PHOTOMETRIC_CIELAB, 3},
};

// Linear search; a format not in the table yields null, which WriteTags reports as an unknown
// image type.
const TiffLayout* FindLayout(basalt::PixelFormat format) {
    for (const TiffLayout& layout : kLayouts)
        if (layout.format == format) return &layout;
    return nullptr;
}

constexpr uint32_t kStripTargetBytes = 8192;
// Offsets of a classic TIFF file are 32 bits; the directory and tags need
// room beside the pixels.
constexpr uint64_t kClassicTiffPixelBytes = 0xFFFFFFFFull - (16u << 20);

}  // namespace

TifEncoder::TifEncoder() : m_tiff(nullptr) {
    m_context.owner = this;
    m_context.encoder = this;
}

// Closing without the complete flag skips the resolution rewrite and any error report, so a
// half-written file is just closed.
TifEncoder::~TifEncoder() { CloseHandle(false); }

int32_t TifEncoder::GetPixelFormatCount() const { return 12; }

const basalt::PixelFormat* TifEncoder::GetPixelFormats() const {
    static const basalt::PixelFormat formats[] = {
        basalt::PixelFormat(10), basalt::PixelFormat(19), basalt::PixelFormat(22), basalt::PixelFormatCmyk8,
        basalt::PixelFormat(23), basalt::PixelFormat(11), basalt::PixelFormat(24), basalt::PixelFormat(27),
        basalt::PixelFormatCmyk16, basalt::PixelFormat(28), PixelFormatLab8, PixelFormatLab16};
    return formats;
}

// A width or height below 1 passes; otherwise the pixel bytes must stay under the 32-bit offset
// limit less 16 MiB. With 3 bytes per pixel, 30000 x 30000 is 2.7e9 bytes and fits, while 40000 x
// 40000 is 4.8e9 and does not.
bool TifEncoder::CanHoldImage(int32_t width, int32_t height, basalt::PixelFormat format) const {
    return width < 1 || height < 1 ||
           uint64_t(width) * uint64_t(height) * format.GetBytesPerPixel() <= kClassicTiffPixelBytes;
}

bool TifEncoder::BeginWrite() {
    CloseHandle(false);
    const char mode[] = {'w', GetTiffByteOrder() == 'l' ? 'l' : 'b', 0};
    m_tiff = OpenTiffHandle(m_context, mode);
    if (!m_tiff) return false;
    if (!WriteTags()) return false;
    // The row buffer is filled only after the tags succeed; WriteLine treats an empty buffer as a
    // write that never began.
    m_row.assign(m_imageInfo->GetRowBytes(), 0);
    return true;
}

bool TifEncoder::WriteTags() {
    const ImageInfo& info = *m_imageInfo;
    const basalt::PixelFormat format = info.GetPixelFormat();
    const uint32_t width = uint32_t(info.GetWidth());
    const uint32_t height = uint32_t(info.GetHeight());
    bool ok = TIFFSetField(m_tiff, TIFFTAG_IMAGEWIDTH, width) && TIFFSetField(m_tiff, TIFFTAG_IMAGELENGTH, height);

    if (ShouldEmbedIccProfile())
        ok = ok && TIFFSetField(m_tiff, TIFFTAG_ICCPROFILE, info.GetIccSize(), info.GetIccData());
    // The resource block is copied so that rewriting its ResolutionInfo to the output resolution
    // leaves the source image's block untouched.
    if (const ImageResourceBlock* block = info.GetResourceBlock(); block && block->GetSize() > 0) {
        std::vector<uint8_t> resources(block->GetData(), block->GetData() + block->GetSize());
        RewriteResolutionInfo(resources.data(), uint32_t(resources.size()), info.GetXResolution(),
                              info.GetYResolution());
        ok = ok && TIFFSetField(m_tiff, TIFFTAG_PHOTOSHOP, uint32_t(resources.size()), resources.data());
    }

    const TiffLayout* layout = FindLayout(format);
    if (!layout) return Report(kCodecError, kMsgUnknownImageType);
    ok = ok && TIFFSetField(m_tiff, TIFFTAG_BITSPERSAMPLE, layout->bitsPerSample) &&
         TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, layout->photometric) &&
         TIFFSetField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, layout->samplesPerPixel);

    const uint64_t imageBytes = uint64_t(width) * height * format.GetBytesPerPixel();
    const uint16_t compression = GetTiffCompressionTag(format, imageBytes);
    ok = ok && TIFFSetField(m_tiff, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_JPEG) ok = ok && TIFFSetField(m_tiff, TIFFTAG_JPEGQUALITY, GetTiffJpegQuality());

    const uint64_t rowBytes = info.GetRowBytes();
    // Rows per strip aim at kStripTargetBytes. A 3000-byte row gives 8192 / 3000 = 2 rows, and a
    // 20000-byte row gives 0, which is raised to 1. JPEG rounds up to a multiple of 8, so 2
    // becomes 8.
    uint64_t rowsPerStrip = rowBytes ? kStripTargetBytes / rowBytes : 1;
    if (rowsPerStrip < 1) rowsPerStrip = 1;
    if (compression == COMPRESSION_JPEG) rowsPerStrip = (rowsPerStrip + 7) / 8 * 8;
    ok = ok && TIFFSetField(m_tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
         TIFFSetField(m_tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip)) &&
         TIFFSetField(m_tiff, TIFFTAG_XRESOLUTION, info.GetXResolution()) &&
         TIFFSetField(m_tiff, TIFFTAG_YRESOLUTION, info.GetYResolution()) &&
         TIFFSetField(m_tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
         TIFFSetField(m_tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (format.HasAlpha()) {
        // The program's pixels carry straight colours: alpha of unknown kind
        // is written as unassociated, so that readers do not divide the
        // colours by it.
        const int32_t alphaType = info.GetAlphaType();
        // Alpha types from 0 to kAlphaUnassociated are written as they are; negative or larger
        // values fall back to unassociated.
        uint16_t extra = alphaType >= 0 && alphaType <= kAlphaUnassociated ? uint16_t(alphaType) : kAlphaUnassociated;
        ok = ok && TIFFSetField(m_tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    if (!ok) return false;

    // Must run before any scanline: WriteTiffMetadata puts the Exif and GPS directories right
    // after the header and gives up if the file already holds more. The copy keeps
    // UpdateFromImageInfo from changing the source's metadata.
    if (info.HasMetadata()) {
        std::unique_ptr<qvMetadata> metadata(CopyMetadata(info.GetMetadata()));
        metadata->UpdateFromImageInfo(info);
        if (const MetadataStore* store = metadata->GetExifData()) WriteTiffMetadata(m_tiff, *store);
    }
    // The directory is written once, when the file is finished: writing it
    // early as well makes libtiff 4.5 store a byte-swapped ExtraSamples in
    // the final directory of a big-endian file.
    return !HasWriteFailed();
}

bool TifEncoder::WriteLine(ScanLine& line) {
    if (!m_tiff || m_row.empty()) return false;
    // The library may alter the row it is given (byte swapping), and the
    // caller's row must stay as it was: work on a copy.
    std::memcpy(m_row.data(), line.GetData(), m_row.size());
    SwapTiffSampleOrder(m_imageInfo->GetPixelFormat(), m_row.data(), uint32_t(m_imageInfo->GetWidth()));
    // The row index comes from m_currentRow, which this method does not advance; a library error
    // or an earlier write failure is reported as a file write error.
    if (TIFFWriteScanline(m_tiff, m_row.data(), uint32_t(m_currentRow), 0) < 0 || HasWriteFailed())
        return Report(kCodecError, kMsgFileWriteError);
    return true;
}

void TifEncoder::Release() {
    // The file counts as complete only with image info present, no write failure and m_currentRow
    // at or past the height; otherwise the handle is closed without the final steps.
    const bool complete = m_imageInfo && !HasWriteFailed() && m_currentRow >= m_imageInfo->GetHeight();
    CloseHandle(complete);
}

void TifEncoder::CloseHandle(bool complete) {
    if (!m_tiff) return;
    // The library's own complaints while it finishes are not passed on; a
    // finish that fails still fails the save.
    m_context.reporting = false;
    if (complete) {
        bool ok = TIFFFlush(m_tiff) == 1 && !HasWriteFailed();
        // The byte order is read before TIFFClose frees the handle, because the resolution rewrite
        // after closing needs it.
        const bool bigEndian = TIFFIsBigEndian(m_tiff) != 0;
        TIFFClose(m_tiff);
        m_tiff = nullptr;
        if (ok && m_imageInfo) {
            RewriteTiffResolutionRationals(*this, bigEndian, m_imageInfo->GetXResolution(),
                                           m_imageInfo->GetYResolution());
            ok = !HasWriteFailed();
        }
        // Reporting is turned back on before the error report, so that this failure reaches the
        // caller, unlike the library's own messages.
        m_context.reporting = true;
        if (!ok) {
            MarkWriteFailed();
            Report(kCodecError, kMsgFileWriteError);
        }
        return;
    }
    TIFFClose(m_tiff);
    m_tiff = nullptr;
    m_context.reporting = true;
}

}  // namespace codec
