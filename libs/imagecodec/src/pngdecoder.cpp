#include <cstring>
#include <new>

#include "basalt/file.h"
#include "imagecodec/pngcodec.h"

namespace codec {

namespace {

constexpr uint32_t kSignatureSize = 8;
// Ancillary chunks (text, colour profiles) larger than this are refused;
// real colour profiles stay far below it.
constexpr png_alloc_size_t kMaxChunkBytes = 16u << 20;

// The library's message goes to the codec's error callback, so that a file
// that cannot be read says why; then the caller's setjmp takes over.
[[noreturn]] void ReadFailed(png_structp png, png_const_charp message) {
    auto* decoder = static_cast<PngDecoder*>(png_get_error_ptr(png));
    if (decoder) decoder->Report(kCodecError, message);
    png_longjmp(png, 1);
}

// Warnings concern damage the library works around; none reaches the user.
void IgnoreWarning(png_structp, png_const_charp) {}

void ReadFromFile(png_structp png, png_bytep data, size_t length) {
    auto* file = static_cast<basalt::IxaFile*>(png_get_io_ptr(png));
    if (length <= 0xFFFFFFFFu && file->Read(data, uint32_t(length)) == length) return;
    if (auto* decoder = static_cast<PngDecoder*>(png_get_error_ptr(png)))
        if (file->Tell() >= file->Length()) decoder->NoteCutShort();
    png_error(png, kMsgReadError);
}

}  // namespace

PngDecoder::PngDecoder()
    : m_png(nullptr), m_info(nullptr), m_image(nullptr), m_rows(nullptr), m_rowBytes(0), m_libraryFailed(false) {}

PngDecoder::~PngDecoder() { FreeLibrary(); }

void PngDecoder::Release() { FreeLibrary(); }

void PngDecoder::FreeLibrary() {
    if (m_png) png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
    m_png = nullptr;
    m_info = nullptr;
    delete[] m_rows;
    m_rows = nullptr;
    delete[] m_image;
    m_image = nullptr;
    m_rowBytes = 0;
    m_libraryFailed = false;
}

bool PngDecoder::ReadHeader(int32_t mode) {
    if (!m_file) return false;
    uint8_t signature[kSignatureSize];
    if (!ReadExact(signature, kSignatureSize)) return Report(kCodecError, kMsgFileTruncated);
    if (png_sig_cmp(signature, 0, kSignatureSize) != 0) return Report(kCodecError, kMsgUnknownHeader);
    if (mode == kHeaderSignature) return true;
    if (!m_imageInfo) return false;

    FreeLibrary();
    m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, ReadFailed, IgnoreWarning);
    if (m_png) m_info = png_create_info_struct(m_png);
    if (!m_info) {
        FreeLibrary();
        return Report(kCodecError, kMsgUnknownError);
    }
    basalt::PixelFormat format;
    if (!ReadInfo(format)) {
        FreeLibrary();
        return false;
    }
    if (!format.IsValid()) {
        FreeLibrary();
        return Report(kCodecError, kMsgUnknownImageType);
    }
    // Interlaced rows come only once the whole image is in memory: refused
    // when the file is first looked at if it cannot be held.
    const png_uint_32 width = png_get_image_width(m_png, m_info), height = png_get_image_height(m_png, m_info);
    if (png_get_interlace_type(m_png, m_info) != PNG_INTERLACE_NONE &&
        !IsSaneWholeImageSize(width, height, format.GetBitsPerPixel())) {
        FreeLibrary();
        return Report(kCodecError, DescribeTooLarge(width, height).c_str());
    }

    double x = 96.0, y = 96.0;
    png_uint_32 xPixels = 0, yPixels = 0;
    int unit = 0;
    // The unit is not looked at: a pHYs without one is converted the same way.
    if (png_get_pHYs(m_png, m_info, &xPixels, &yPixels, &unit)) {
        x = PngPixelsPerMetreToDpi(xPixels);
        y = PngPixelsPerMetreToDpi(yPixels);
    }
    FixResolution(x, y);
    SetImageInfo(int32_t(png_get_image_width(m_png, m_info)), int32_t(png_get_image_height(m_png, m_info)), format,
                 x, y);

    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileSize = 0;
    if (png_get_iCCP(m_png, m_info, &name, &compression, &profile, &profileSize) && profile && profileSize)
        m_imageInfo->SetIccProfile(profile, profileSize, name);

    if (mode != kHeaderPrepare) {
        FreeLibrary();
        return true;
    }
    if (!PrepareRows()) {
        FreeLibrary();
        return false;
    }
    return true;
}

// Every library call that can fail runs under the library's jump; nothing in
// these functions may need a destructor.
bool PngDecoder::ReadInfo(basalt::PixelFormat& format) {
    if (setjmp(png_jmpbuf(m_png))) return false;
    png_set_user_limits(m_png, uint32_t(kMaxImageDimension), uint32_t(kMaxImageDimension));
    // This system's libpng sets no limit of its own: a chunk header claiming
    // a gigabyte would be allocated and cleared before the short file shows.
    png_set_chunk_malloc_max(m_png, kMaxChunkBytes);
    // Chunks this decoder has no use for are skipped unread, so that none of
    // them can claim memory.
    static const png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0sPLT\0hIST\0eXIf\0pCAL\0sCAL\0tIME\0bKGD\0sBIT\0oFFs\0";
    png_set_keep_unknown_chunks(m_png, PNG_HANDLE_CHUNK_NEVER, kSkipped, int(sizeof kSkipped / 5));
    // Image data is taken in small pieces: a file cut short still gives
    // every row whose data it holds, instead of failing at the first
    // large read past its end.
    png_set_compression_buffer_size(m_png, 512);
    png_set_sig_bytes(m_png, int(kSignatureSize));
    png_set_read_fn(m_png, m_file, ReadFromFile);
    png_read_info(m_png, m_info);
    return ChooseFormat(format);
}

bool PngDecoder::ChooseFormat(basalt::PixelFormat& format) {
    const int depth = png_get_bit_depth(m_png, m_info);
    int id = 0;
    bool bgr = false;
    switch (png_get_color_type(m_png, m_info)) {
        case PNG_COLOR_TYPE_GRAY:
            switch (depth) {
                case 1: id = 7; break;
                case 2: id = 8; break;
                case 4: id = 9; break;
                case 8: id = 10; break;
                case 16: id = 11; break;
                default: break;
            }
            // Pixels below 8 bits keep the first pixel in the low bits.
            if (depth < 8) png_set_packswap(m_png);
            break;
        case PNG_COLOR_TYPE_RGB:
            id = depth == 8 ? 20 : depth == 16 ? 25 : 0;
            bgr = true;
            break;
        case PNG_COLOR_TYPE_PALETTE: {
            png_bytep alpha = nullptr;
            int alphaCount = 0;
            png_color_16p transparent = nullptr;
            const bool hasAlpha = png_get_tRNS(m_png, m_info, &alpha, &alphaCount, &transparent) && alphaCount > 0;
            png_set_palette_to_rgb(m_png);
            if (hasAlpha) png_set_tRNS_to_alpha(m_png);
            id = hasAlpha ? 22 : 20;
            bgr = true;
            break;
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA: id = depth == 8 ? 12 : depth == 16 ? 13 : 0; break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            id = depth == 8 ? 22 : depth == 16 ? 27 : 0;
            bgr = true;
            break;
        default: break;
    }
    if (id == 0) return true;  // format stays invalid: not a known layout
    if (bgr) png_set_bgr(m_png);
    // 16-bit samples lie little-endian in memory.
    if (depth == 16) png_set_swap(m_png);
    format = basalt::PixelFormat(id);
    return true;
}

bool PngDecoder::PrepareRows() {
    const basalt::PixelFormat format = m_imageInfo->GetPixelFormat();
    const int32_t width = m_imageInfo->GetWidth();
    const int32_t height = m_imageInfo->GetHeight();
    int passes = 1;
    if (setjmp(png_jmpbuf(m_png))) return false;
    passes = png_set_interlace_handling(m_png);
    png_read_update_info(m_png, m_info);
    m_rowBytes = png_get_rowbytes(m_png, m_info);
    // The rows go into lines of the chosen format: they must be that long.
    if (m_rowBytes != ComputeRowBytes(width, format.GetBitsPerPixel()) ||
        !IsSaneImageSize(width, height, format.GetBitsPerPixel()))
        return Report(kCodecError, kMsgUnknownImageType);
    if (passes <= 1) return true;
    if (!IsSaneWholeImageSize(width, height, format.GetBitsPerPixel()))
        return Report(kCodecError, DescribeTooLarge(width, height).c_str());
    m_image = new (std::nothrow) uint8_t[m_rowBytes * uint64_t(height)];
    m_rows = new (std::nothrow) png_bytep[size_t(height)];
    if (!m_image || !m_rows) return Report(kCodecError, kMsgUnknownError);
    for (int32_t y = 0; y < height; ++y) m_rows[y] = m_image + m_rowBytes * uint64_t(y);
    return ReadWholeImage();
}

bool PngDecoder::ReadWholeImage() {
    if (setjmp(png_jmpbuf(m_png))) return false;
    png_read_image(m_png, m_rows);
    return true;
}

bool PngDecoder::ReadNextRow(uint8_t* destination) {
    if (setjmp(png_jmpbuf(m_png))) return false;
    png_read_row(m_png, destination, nullptr);
    return true;
}

bool PngDecoder::ReadRow(uint32_t row, ScanLine& line) {
    if (!m_imageInfo || row >= uint32_t(m_imageInfo->GetHeight()) || !line.GetWritableData()) return false;
    if (m_image) {
        std::memcpy(line.GetWritableData(), m_image + m_rowBytes * row, m_rowBytes);
        return true;
    }
    if (!m_png || m_libraryFailed) return false;
    if (ReadNextRow(line.GetWritableData())) return true;
    m_libraryFailed = true;
    return false;
}

}  // namespace codec
