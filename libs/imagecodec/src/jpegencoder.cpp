/*
 * Encodes scan lines into a JPEG file through libjpeg, then writes metadata into the finished
 * file. BeginWrite frees any earlier compressor, checks the pixel format and allocates the error
 * manager and compressor. StartCompress then installs the destination manager, sets size, colour
 * space, density and quality, and writes the headers and any ICC profile. WriteLine hands each row
 * to CompressRow, inverting CMYK rows first, and CompressRow finishes the stream on the last row.
 * Release frees libjpeg, closes the file and, when every row was written and nothing failed,
 * WriteMetadata rewrites the metadata by path; library errors longjmp back to the setjmp in
 * StartCompress or CompressRow.
 */
#include <cmath>
#include <ctime>
#include <new>

#include "basalt/file.h"
#include "imagecodec/exivmetadata.h"
#include "imagecodec/jpegcodec.h"
#include "imagecodec/metadata.h"
#include "imagecodec/savesettings.h"

namespace codec {

namespace {

// The JFIF density fields hold 16 bits.
UINT16 DensityOf(double resolution) {
    // Rounds half up and clamps to 16 bits: 299.6 gives 300 and 70000 gives 65535. Zero, negative
    // or NaN resolutions give 0, because the comparison fails for NaN.
    const double value = std::floor(resolution + 0.5);
    if (!(value > 0)) return 0;
    return value > 65535.0 ? 65535 : UINT16(value);
}

basalt::string TodayText() {
    // The local date in year-month-day form, used as the IPTC digitization date.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

}  // namespace

JpgEncoder::JpgEncoder() : m_error(nullptr), m_compressor(nullptr), m_cmykRow(nullptr) {}

JpgEncoder::~JpgEncoder() { FreeLibrary(); }

// Matches the four entries of GetPixelFormats.
int32_t JpgEncoder::GetPixelFormatCount() const { return 4; }

const basalt::PixelFormat* JpgEncoder::GetPixelFormats() const {
    static const basalt::PixelFormat formats[] = {basalt::PixelFormat(10), basalt::PixelFormat(19),
                                                  basalt::PixelFormatCmyk8, basalt::PixelFormat(23)};
    return formats;
}

// Each pointer is reset after it is freed, so repeated calls do nothing more.
// jpeg_destroy_compress also frees the library's pools, the destination manager among them.
void JpgEncoder::FreeLibrary() {
    delete[] m_cmykRow;
    m_cmykRow = nullptr;
    if (m_compressor) {
        jpeg_destroy_compress(m_compressor);
        delete m_compressor;
        m_compressor = nullptr;
    }
    delete m_error;
    m_error = nullptr;
}

bool JpgEncoder::BeginWrite() {
    // Drops any compressor left from an earlier image, so each write starts fresh.
    FreeLibrary();
    const basalt::PixelFormat format = m_imageInfo->GetPixelFormat();
    if (format == basalt::PixelFormatCmyk8 || format.Is(23)) {
        // One four-byte-per-pixel row for the inverted copy WriteLine makes. Its presence is what
        // later marks the image as CMYK.
        m_cmykRow = new (std::nothrow) uint8_t[uint64_t(m_imageInfo->GetWidth()) * 4];
        if (!m_cmykRow) return Report(kCodecError, kMsgUnknownError);
    } else if (!format.Is(19) && !format.Is(10)) {
        // Other formats are refused without a report.
        return false;
    }
    m_error = new (std::nothrow) JpegErrorManager();
    m_compressor = new (std::nothrow) jpeg_compress_struct();
    if (!m_error || !m_compressor) return Report(kCodecError, kMsgUnknownError);
    if (StartCompress()) return true;
    MarkWriteFailed();
    return false;
}

// Every library call that can fail runs here under the error manager's jump;
// nothing in this function may need a destructor.
bool JpgEncoder::StartCompress() {
    // The error manager is installed before jpeg_create_compress, so errors during creation also
    // jump back to the setjmp below.
    m_compressor->err = InitJpegErrorManager(*m_error, this, true);
    if (setjmp(m_error->jump)) return false;
    jpeg_create_compress(m_compressor);
    // Allocated from the permanent pool, so FreeLibrary's jpeg_destroy_compress frees it. The
    // buffer stays null until init_destination allocates it.
    auto* destination = static_cast<JpegDestinationManager*>(m_compressor->mem->alloc_small(
        reinterpret_cast<j_common_ptr>(m_compressor), JPOOL_PERMANENT, sizeof(JpegDestinationManager)));
    destination->encoder = this;
    destination->buffer = nullptr;
    InstallJpegDestination(m_compressor, destination);

    const basalt::PixelFormat format = m_imageInfo->GetPixelFormat();
    m_compressor->image_width = JDIMENSION(m_imageInfo->GetWidth());
    m_compressor->image_height = JDIMENSION(m_imageInfo->GetHeight());
    if (format.Is(19)) {
        m_compressor->input_components = 3;
        m_compressor->in_color_space = JCS_RGB;
    } else if (format.Is(10)) {
        m_compressor->input_components = 1;
        m_compressor->in_color_space = JCS_GRAYSCALE;
    } else {
        m_compressor->input_components = 4;
        m_compressor->in_color_space = JCS_CMYK;
    }
    // A JFIF header for gray and RGB, an Adobe marker for CMYK.
    jpeg_set_defaults(m_compressor);
    // Unit 1 makes the densities dots per inch.
    m_compressor->density_unit = 1;
    m_compressor->X_density = DensityOf(m_imageInfo->GetXResolution());
    m_compressor->Y_density = DensityOf(m_imageInfo->GetYResolution());
    // TRUE forces baseline-compatible quantization tables.
    jpeg_set_quality(m_compressor, GetJpegQuality(), TRUE);
    jpeg_start_compress(m_compressor, TRUE);
    // ICC markers must come after jpeg_start_compress has written the headers and before the first
    // scan line.
    if (ShouldEmbedIccProfile())
        WriteJpegIccProfile(m_compressor, m_imageInfo->GetIccData(), m_imageInfo->GetIccSize());
    return true;
}

bool JpgEncoder::WriteLine(ScanLine& line) {
    // Refuses rows after a failure or when BeginWrite did not succeed.
    if (!m_compressor || HasWriteFailed()) return false;
    const uint8_t* row = line.GetData();
    if (m_cmykRow) {
        // Stored inverted in the file (255 = no ink).
        const uint64_t count = uint64_t(m_imageInfo->GetWidth()) * 4;
        // For example, a channel value of 0 becomes 255.
        for (uint64_t i = 0; i < count; ++i) m_cmykRow[i] = uint8_t(~row[i]);
        row = m_cmykRow;
    }
    if (CompressRow(row, IsWritingLastRow())) return true;
    MarkWriteFailed();
    return false;
}

bool JpgEncoder::CompressRow(const uint8_t* row, bool last) {
    // A library error longjmps back here and returns false, and WriteLine then marks the write
    // failed.
    if (setjmp(m_error->jump)) return false;
    JSAMPROW rows[1] = {const_cast<JSAMPLE*>(row)};
    if (jpeg_write_scanlines(m_compressor, rows, 1) != 1) return false;
    // Finishing flushes the remaining buffer through term_destination and writes the end of the
    // stream.
    if (last) jpeg_finish_compress(m_compressor);
    return true;
}

void JpgEncoder::Release() {
    FreeLibrary();
    if (GetState() == kFormatFailed || HasWriteFailed()) return;
    // The name is taken before CloseFile because WriteMetadata writes by path once the file is
    // closed.
    m_path = m_file ? m_file->GetName() : basalt::string();
    CloseFile();
    // Metadata is written only for a complete image, once the current row has reached the height.
    if (m_imageInfo && m_currentRow >= m_imageInfo->GetHeight()) WriteMetadata();
}

void JpgEncoder::WriteMetadata() {
    if (GetState() != kFormatClosed || !m_imageInfo) return;
    qvMetadata* metadata = nullptr;
    try {
        const qvMetadata* source = m_imageInfo->HasMetadata() ? m_imageInfo->GetMetadata() : nullptr;
        // A CMYK image whose source has no IPTC data gets metadata even without a source, and that
        // metadata carries today's digitization date.
        const bool cmykRule = m_imageInfo->GetPixelFormat().GetColorModel() == basalt::ColorModelCmyk &&
                              (!source || !source->HasIptc());
        if (source) metadata = CopyMetadata(source);
        else if (cmykRule) metadata = NewMetadata();
        if (metadata) {
            MetadataStore* store = metadata->GetExifData();
            if (cmykRule && store) store->iptc["Iptc.Application2.DigitizationDate"] = TodayText().c_str();
            metadata->UpdateFromImageInfo(*m_imageInfo);
            // A failed metadata write marks the whole write failed, although the image data is
            // already in the file.
            if (!metadata->WriteToFile(m_path.c_str())) MarkWriteFailed();
        }
    } catch (...) {
        // The metadata library refused the metadata before the file was
        // touched: it stays as the compressor wrote it.
    }
    // Deleted outside the try, so it is freed even when the metadata library throws.
    delete metadata;
}

}  // namespace codec
