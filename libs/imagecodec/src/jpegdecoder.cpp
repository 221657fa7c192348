/*
 * Decodes JPEG files through libjpeg. ReadHeader either checks the three signature bytes or builds
 * a new library state and fills the image info with size, pixel format, metadata, resolution and
 * any ICC profile. ReadRow then reads one scanline per call and converts its byte order. Library
 * errors jump back to setjmp points, and m_libraryFailed makes every later read fail.
 */
#include <cstring>
#include <memory>
#include <new>

#include <jerror.h>

#include "basalt/file.h"
#include "imagecodec/jpegcodec.h"
#include "imagecodec/metadata.h"

namespace codec {

namespace {

// A progressive file can hold any number of scans, each decoded over the
// whole image; a hostile one with millions of empty scans would keep the
// decoder busy for hours. Real files have a few dozen at most.
constexpr int kMaxScans = 1000;

// This runs as the library's progress monitor. Once the scan number passes kMaxScans, it raises
// the bad-scan-script error through error_exit, which jumps back to the active setjmp.
void LimitScans(j_common_ptr info) {
    if (!info->is_decompressor) return;
    const j_decompress_ptr decompressor = reinterpret_cast<j_decompress_ptr>(info);
    if (decompressor->input_scan_number > kMaxScans) {
        info->err->msg_code = JERR_BAD_SCAN_SCRIPT;
        info->err->msg_parm.i[0] = decompressor->input_scan_number;
        info->err->error_exit(info);
    }
}

}  // namespace

JpgDecoder::JpgDecoder()
    : m_error(nullptr), m_decompressor(nullptr), m_source(nullptr), m_progress(), m_libraryFailed(false) {}

JpgDecoder::~JpgDecoder() { FreeLibrary(); }

void JpgDecoder::Release() { FreeLibrary(); }

// Library state is destroyed before the error and source managers it uses are freed. Clearing
// m_libraryFailed lets a new header read start fresh.
void JpgDecoder::FreeLibrary() {
    if (m_decompressor) {
        jpeg_destroy_decompress(m_decompressor);
        delete m_decompressor;
        m_decompressor = nullptr;
    }
    delete m_error;
    m_error = nullptr;
    if (m_source) {
        delete[] m_source->buffer;
        delete m_source;
        m_source = nullptr;
    }
    m_libraryFailed = false;
}

// Earlier library state is freed before a new decompression starts, so the header can be read
// again.
bool JpgDecoder::ReadHeader(int32_t mode) {
    if (mode == kHeaderSignature) {
        uint8_t signature[3];
        if (!ReadExact(signature, 3)) return Report(kCodecError, kMsgFileTruncated);
        if (signature[0] != 0xFF || signature[1] != 0xD8 || signature[2] != 0xFF)
            return Report(kCodecError, kMsgUnknownHeader);
        return true;
    }
    if (!m_imageInfo || !m_file) return false;
    FreeLibrary();
    if (!StartDecompress()) {
        FreeLibrary();
        return false;
    }
    const int components = m_decompressor->num_components;
    basalt::PixelFormat format;
    switch (m_decompressor->output_components) {
        case 1: format = basalt::PixelFormat(10); break;
        case 3: format = basalt::PixelFormat(20); break;
        case 4: format = basalt::PixelFormatCmyk8; break;
        default: break;  // two components: no pixel format holds them
    }
    // An output of two components leaves the format invalid, so it is rejected here.
    if (components < 1 || components > 4 || !format.IsValid() ||
        !IsSaneImageSize(m_decompressor->output_width, m_decompressor->output_height,
                         format.GetBitsPerPixel())) {
        FreeLibrary();
        return Report(kCodecError, kMsgUnknownImageType);
    }
    ReadMetadata();
    double x, y;
    ComputeResolution(x, y);
    SetImageInfo(int32_t(m_decompressor->output_width), int32_t(m_decompressor->output_height), format, x, y);
    uint8_t* profile = nullptr;
    uint32_t profileSize = 0;
    // The profile buffer is freed here with delete[] after SetIccProfile has copied it.
    if (ReadJpegIccProfile(m_decompressor, &profile, &profileSize)) {
        m_imageInfo->SetIccProfile(profile, profileSize, "ICC Profile");
        delete[] profile;
    }
    return true;
}

// Every library call that can fail runs here under the error manager's jump;
// nothing in this function may need a destructor.
bool JpgDecoder::StartDecompress() {
    m_error = new (std::nothrow) JpegErrorManager();
    m_decompressor = new (std::nothrow) jpeg_decompress_struct();
    m_source = new (std::nothrow) JpegSourceManager();
    if (!m_error || !m_decompressor || !m_source) return Report(kCodecError, kMsgUnknownError);
    m_source->buffer = new (std::nothrow) uint8_t[JpegSourceManager::kBufferSize];
    if (!m_source->buffer) return Report(kCodecError, kMsgUnknownError);
    m_source->file = m_file;
    // A file the library cannot read is reported with the library's own text.
    m_decompressor->err = InitJpegErrorManager(*m_error, this, true);
    m_error->source = m_source;
    // setjmp returns nonzero when the library's error handler jumps back after any error from
    // creation through start_decompress.
    if (setjmp(m_error->jump)) {
        m_libraryFailed = true;
        return false;
    }
    jpeg_create_decompress(m_decompressor);
    // Whole-image buffers (progressive files) beyond this fail instead of
    // exhausting memory.
    m_decompressor->mem->max_memory_to_use = long(kMaxImageBytes);
    m_progress.progress_monitor = LimitScans;
    m_decompressor->progress = &m_progress;
    InstallJpegSource(m_decompressor, m_source);
    SaveJpegIccMarkers(m_decompressor);
    jpeg_read_header(m_decompressor, TRUE);
    // The declared size is checked before jpeg_start_decompress allocates buffers for it.
    if (!IsSaneImageSize(m_decompressor->image_width, m_decompressor->image_height,
                         uint32_t(m_decompressor->num_components) * 8))
        return Report(kCodecError, kMsgUnknownImageType);
    jpeg_start_decompress(m_decompressor);
    return true;
}

void JpgDecoder::ReadMetadata() {
    try {
        std::unique_ptr<qvMetadata> metadata(NewMetadata());
        if (metadata->ReadFromFile(m_file)) m_imageInfo->SetMetadata(metadata.get());
    } catch (...) {
        // The image opens without its metadata.
    }
}

// Both axes default to 96. JFIF unit 1 (per inch) is used as is, and unit 2 (per centimetre) is
// scaled by 2.54, so 118 becomes 299.72. Without either unit, EXIF values are used for unit 1, 2
// or 3, and only unit 3 is scaled.
void JpgDecoder::ComputeResolution(double& x, double& y) const {
    const jpeg_decompress_struct& d = *m_decompressor;
    x = y = 96.0;
    const qvMetadata* metadata = m_imageInfo->GetMetadata();
    int16_t unit = 0;
    if (d.density_unit == 1) {
        x = d.X_density;
        y = d.Y_density;
    } else if (d.density_unit == 2) {
        x = d.X_density * 2.54;
        y = d.Y_density * 2.54;
    } else if (metadata && metadata->GetExifShort(296, unit)) {
        float value = 0;
        if (unit == 1 || unit == 2 || unit == 3) {
            const double scale = unit == 3 ? 2.54 : 1.0;
            if (metadata->GetExifFloat(282, value)) x = value * scale;
            if (metadata->GetExifFloat(283, value)) y = value * scale;
        }
    } else {
        // Unit 0 gives only an aspect ratio, but values above 1 are taken
        // as dots per inch.
        if (d.X_density > 1) x = d.X_density;
        if (d.Y_density > 1) y = d.Y_density;
    }
    FixResolution(x, y);
}

// The setjmp sits in this small function, so a library error during the read returns false here.
bool JpgDecoder::ReadScanline(uint8_t* destination) {
    if (setjmp(m_error->jump)) return false;
    JSAMPROW rows[1] = {destination};
    return jpeg_read_scanlines(m_decompressor, rows, 1) == 1;
}

// The row index is ignored because rows arrive in library order. Calls fail past the last row and
// after any library failure.
bool JpgDecoder::ReadRow(uint32_t, ScanLine& line) {
    if (!m_decompressor || m_libraryFailed || !line.GetWritableData()) return false;
    if (m_decompressor->output_scanline >= m_decompressor->output_height) return false;
    uint8_t* data = line.GetWritableData();
    if (!ReadScanline(data)) {
        m_libraryFailed = true;
        return false;
    }
    const uint32_t width = m_decompressor->output_width;
    switch (m_decompressor->output_components) {
        case 4:
            // Stored inverted in the file (255 = no ink).
            for (uint64_t i = 0; i < uint64_t(width) * 4; ++i) data[i] = uint8_t(~data[i]);
            break;
        case 3:
            // The first and third bytes of each pixel are swapped, so libjpeg's RGB order becomes
            // BGR.
            for (uint32_t x = 0; x < width; ++x, data += 3) {
                const uint8_t red = data[0];
                data[0] = data[2];
                data[2] = red;
            }
            break;
        default: break;
    }
    return true;
}

}  // namespace codec
