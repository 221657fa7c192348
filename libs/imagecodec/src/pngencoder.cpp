#include "imagecodec/pngcodec.h"
#include "imagecodec/savesettings.h"

namespace codec {

namespace {

// The library's message goes to the codec's error callback, then the
// caller's setjmp takes over.
[[noreturn]] void WriteFailed(png_structp png, png_const_charp message) {
    auto* encoder = static_cast<PngEncoder*>(png_get_error_ptr(png));
    if (encoder) encoder->Report(kCodecError, message);
    png_longjmp(png, 1);
}

// Warnings (a colour profile dropped, a name shortened) are not the user's
// concern: the file is written without what the library refused.
void IgnoreWarning(png_structp, png_const_charp) {}

void WriteToFile(png_structp png, png_bytep data, size_t length) {
    auto* encoder = static_cast<PngEncoder*>(png_get_io_ptr(png));
    if (length > 0xFFFFFFFFu || !encoder->WriteBytes(data, uint32_t(length))) png_error(png, kMsgDiskFull);
}

// The file is an IxaFile, not a C stream: nothing to flush.
void FlushFile(png_structp) {}

}  // namespace

PngEncoder::PngEncoder() : m_png(nullptr), m_info(nullptr) {}

PngEncoder::~PngEncoder() { FreeLibrary(); }

void PngEncoder::Release() { FreeLibrary(); }

void PngEncoder::FreeLibrary() {
    if (m_png) png_destroy_write_struct(&m_png, m_info ? &m_info : nullptr);
    m_png = nullptr;
    m_info = nullptr;
}

int32_t PngEncoder::GetPixelFormatCount() const { return 9; }

const basalt::PixelFormat* PngEncoder::GetPixelFormats() const {
    static const basalt::PixelFormat formats[] = {
        basalt::PixelFormat(10), basalt::PixelFormat(11), basalt::PixelFormat(12),
        basalt::PixelFormat(13), basalt::PixelFormat(19), basalt::PixelFormat(20),
        basalt::PixelFormat(22), basalt::PixelFormat(25), basalt::PixelFormat(27)};
    return formats;
}

bool PngEncoder::BeginWrite() {
    FreeLibrary();
    const basalt::PixelFormat format = m_imageInfo->GetPixelFormat();
    int colorType = -1;
    bool bgr = false;
    if (format.Is(10) || format.Is(11)) {
        colorType = PNG_COLOR_TYPE_GRAY;
    } else if (format.Is(12) || format.Is(13)) {
        colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    } else if (format.Is(19)) {
        colorType = PNG_COLOR_TYPE_RGB;
    } else if (format.Is(20) || format.Is(25)) {
        colorType = PNG_COLOR_TYPE_RGB;
        bgr = true;
    } else if (format.Is(22) || format.Is(27)) {
        colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        bgr = true;
    } else {
        return false;
    }
    m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, WriteFailed, IgnoreWarning);
    if (m_png) m_info = png_create_info_struct(m_png);
    if (!m_info) return Report(kCodecError, kMsgUnknownError);
    if (WriteHeader(colorType, bgr)) return true;
    MarkWriteFailed();
    return false;
}

// Every library call that can fail runs under the library's jump; nothing in
// these functions may need a destructor.
bool PngEncoder::WriteHeader(int colorType, bool bgr) {
    if (setjmp(png_jmpbuf(m_png))) return false;
    const ImageInfo& info = *m_imageInfo;
    const int depth = int(info.GetPixelFormat().GetBitsPerChannel());
    png_set_write_fn(m_png, this, WriteToFile, FlushFile);
    // A colour profile the library finds fault with is left out of the
    // file instead of failing the save.
    png_set_benign_errors(m_png, 1);
    png_set_IHDR(m_png, m_info, png_uint_32(info.GetWidth()), png_uint_32(info.GetHeight()), depth, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (ShouldEmbedIccProfile()) {
        png_set_iCCP(m_png, m_info, info.GetIccProfile()->GetName().c_str(), PNG_COMPRESSION_TYPE_BASE, info.GetIccData(),
                     info.GetIccSize());
    }
    png_set_pHYs(m_png, m_info, PngDpiToPixelsPerMetre(info.GetXResolution()),
                 PngDpiToPixelsPerMetre(info.GetYResolution()), PNG_RESOLUTION_METER);
    const int level = GetPngCompression();
    png_set_compression_level(m_png, level >= 0 && level <= 9 ? level : 1);
    png_write_info(m_png, m_info);
    // Byte swapping takes effect only once the library knows the depth it
    // writes, which png_write_info tells it.
    if (depth == 16) png_set_swap(m_png);
    if (bgr) png_set_bgr(m_png);
    return true;
}

bool PngEncoder::WriteLine(ScanLine& line) {
    if (!m_png || HasWriteFailed()) return false;
    if (WriteRow(line.GetData(), IsWritingLastRow())) return true;
    MarkWriteFailed();
    return false;
}

bool PngEncoder::WriteRow(const uint8_t* row, bool last) {
    if (setjmp(png_jmpbuf(m_png))) return false;
    png_write_row(m_png, row);
    if (last) png_write_end(m_png, nullptr);
    return true;
}

}  // namespace codec
