/*
 * Drives each format's row decoding through one common interface. Open resets the per-image state,
 * reads the header, checks the size and allocates a line buffer. ReadNextLine then hands out rows
 * one at a time, converting through that buffer when the caller's pixel format or width differ
 * from the image's. Close frees the image info and the buffer and lets the format release its own
 * data. Every call into the format goes through Guarded, which turns exceptions into reported
 * errors. A failed row is cleared, and the first damage is described for later messages.
 */
#include <cstring>
#include <new>

#include "basalt/file.h"
#include "imagecodec/formatcodec.h"

namespace codec {

namespace {

// Library failures inside a format are caught by the format itself; this is
// the last guard so that nothing ever leaves a codec operation.
template <typename F>
bool Guarded(FormatBase& format, F&& call) {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return format.Report(kCodecError, kMsgUnknownError);
    } catch (...) {
        return format.Report(kCodecError, kMsgUnknownError);
    }
}

// Only format 19 wanted from a format-20 image takes this path; each 3-byte pixel then has its
// first and third bytes swapped.
bool WantsSwappedRgb(basalt::PixelFormat wanted, basalt::PixelFormat own) { return wanted.Is(19) && own.Is(20); }

}  // namespace

FormatDecoder::FormatDecoder() : m_lineBuffer(nullptr), m_partial(false) {}

FormatDecoder::~FormatDecoder() {
    delete m_lineBuffer;
    m_lineBuffer = nullptr;
}

// Reads the row at m_currentRow through ReadRow; ReadNextLine moves to the next row after each
// call.
bool FormatDecoder::ReadLine(ScanLine& line) { return ReadRow(uint32_t(m_currentRow), line); }

bool FormatDecoder::Open() {
    delete m_imageInfo;
    m_imageInfo = new (std::nothrow) ImageInfo;
    m_currentRow = 0;
    m_partial = false;
    m_cutShort = false;
    m_damage.clear();
    // The header is read in prepare mode before BeginRead; if the image info could not be
    // allocated, the format is never called.
    bool ok = m_imageInfo && Guarded(*this, [&] { return ReadHeader(kHeaderPrepare) && BeginRead(); });
    if (ok) {
        // Every format checks its own header; this keeps a size that slipped
        // through from reaching the allocations below.
        const ImageInfo& info = *m_imageInfo;
        if (!IsSaneImageSize(info.GetWidth(), info.GetHeight(), info.GetBitsPerPixel()) ||
            !info.GetPixelFormat().IsValid())
            ok = Report(kCodecError, kMsgUnknownImageType);
    }
    if (ok) {
        delete m_lineBuffer;
        m_lineBuffer = new (std::nothrow) ScanLine(*m_imageInfo);
        ok = m_lineBuffer && m_lineBuffer->GetData() != nullptr;
        if (!ok) Report(kCodecError, kMsgUnknownError);
    }
    // Any failure leaves the decoder in the failed state, which Close keeps rather than changing
    // to closed, and frees the buffers.
    if (!ok) {
        m_state = kFormatFailed;
        Close();
        return false;
    }
    m_state = kFormatOpen;
    return true;
}

bool FormatDecoder::ReadNextLine(ScanLine& line) {
    if (!m_imageInfo || !m_lineBuffer || m_state != kFormatOpen) return false;
    const ImageInfo& info = *m_imageInfo;
    if (m_currentRow >= info.GetHeight()) return false;
    const basalt::PixelFormat own = info.GetPixelFormat();
    const basalt::PixelFormat wanted = line.GetPixelFormat();
    bool ok = false;
    if (!line.GetWritableData()) {
        ok = false;
    } else if (wanted == own && line.GetWidth() == info.GetWidth()) {
        ok = Guarded(*this, [&] { return ReadLine(line); });
    } else {
        ok = Guarded(*this, [&] { return ReadLine(*m_lineBuffer); });
        if (ok) {
            // Only the narrower of the two widths is converted; a 100-pixel caller line filled
            // from a 120-pixel image gets 100 pixels.
            const int32_t count = line.GetWidth() < info.GetWidth() ? line.GetWidth() : info.GetWidth();
            line.Clear();
            const uint8_t* source = m_lineBuffer->GetData();
            uint8_t* destination = line.GetWritableData();
            if (WantsSwappedRgb(wanted, own)) {
                for (int32_t x = 0; x < count; ++x, source += 3, destination += 3) {
                    destination[0] = source[2];
                    destination[1] = source[1];
                    destination[2] = source[0];
                }
            } else {
                ConvertScanLinePixels(source, destination, own, wanted, count,
                                      info.IsPaletted() ? m_lineBuffer->GetPalette() : nullptr);
            }
        }
    }
    if (!ok) {
        // Never hand out what a failed read left behind.
        line.Clear();
        m_partial = true;
        if (m_damage.empty()) NoteDamage(DescribeRowFailure().c_str());
    }
    // The row advances even on failure, so the next call moves on to the following row rather than
    // retrying the damaged one.
    ++m_currentRow;
    return ok;
}

std::string FormatDecoder::DescribeFailure() const {
    // A truncation, whether noted or only reported, is described with the file's length when that
    // length is known.
    if ((m_cutShort || m_lastError == kMsgFileTruncated) && m_file && m_file->Length() >= 0)
        return DescribeTruncation(m_file->Length());
    return m_lastError.empty() ? std::string(kMsgUnknownError) : m_lastError;
}

void FormatDecoder::NoteDamage(const char* reason) {
    // Only the first reason is kept; later damage never overwrites it.
    if (m_damage.empty() && reason && *reason) m_damage = reason;
}

std::string FormatDecoder::DescribeRowFailure() {
    if (m_lastError.empty() || m_lastError == kMsgFileTruncated || m_cutShort) {
        const int64_t length = m_file ? m_file->Length() : -1;
        if (length >= 0) return DescribeTruncation(length);
    }
    return m_lastError.empty() ? std::string(kMsgReadError) : m_lastError;
}

void FormatDecoder::Close() {
    delete m_imageInfo;
    m_imageInfo = nullptr;
    delete m_lineBuffer;
    m_lineBuffer = nullptr;
    // A failed state survives Close; Release runs last, and any exception it throws is swallowed.
    if (m_state != kFormatFailed) m_state = kFormatClosed;
    try {
        Release();
    } catch (...) {
    }
}

void FormatDecoder::SetImageInfo(int32_t width, int32_t height, basalt::PixelFormat format, double xResolution,
                                 double yResolution) {
    if (!m_imageInfo) return;
    m_imageInfo->Set(width, height, format, xResolution, yResolution);
    // Decoders deliver straight colours; only a file that says otherwise
    // (a TIFF's ExtraSamples) marks its alpha as associated.
    if (m_imageInfo->GetAlphaType() == kAlphaUnknown && format.HasAlpha())
        m_imageInfo->SetAlphaType(kAlphaUnassociated);
}

}  // namespace codec
