/*
 * Gives every format one common row-writing path. Open checks that the image fits, copies the
 * image info with the format's chosen pixel format and calls BeginWrite. WriteNextLine converts a
 * row when its pixel format differs and passes it to WriteLine. Close reports whether every row
 * went out with no failed write. WriteBytes is the checked byte sink that formats write through;
 * any failure, thrown or returned, marks the encoder failed, so Close returns false.
 */
#include <new>

#include "basalt/file.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/formatcodec.h"

namespace codec {

namespace {

// Without large-image support, a side longer than this is refused: 65500 pixels passes, 65501 does
// not.
constexpr int32_t kLargeImageLimit = 65500;

template <typename F>
bool Guarded(FormatBase& format, F&& call) {
    try {
        return call();
    } catch (...) {
        return format.Report(kCodecError, kMsgUnknownError);
    }
}

}  // namespace

FormatEncoder::FormatEncoder() : m_writeFailed(false), m_closedComplete(false) {}

FormatEncoder::~FormatEncoder() {
    // An encoder deleted without Close still gives its file back.
    CloseFile();
}

basalt::PixelFormat FormatEncoder::ChooseOutputFormat(basalt::PixelFormat wanted) const {
    return ChooseClosestPixelFormat(GetPixelFormats(), GetPixelFormatCount(), wanted);
}

bool FormatEncoder::CanHoldImage(int32_t width, int32_t height, basalt::PixelFormat) const {
    return SupportsLargeImages() || (width <= kLargeImageLimit && height <= kLargeImageLimit);
}

bool FormatEncoder::Open(basalt::IxaFile* file, const ImageInfo& info) {
    CloseFile();
    m_file = file;
    delete m_imageInfo;
    m_imageInfo = nullptr;
    m_writeFailed = false;
    m_closedComplete = false;
    if (!CanHoldImage(info.GetWidth(), info.GetHeight(), ChooseOutputFormat(info.GetPixelFormat()))) {
        Report(kCodecError, kMsgImageTooLarge);
        CloseFile();
        return false;
    }
    m_imageInfo = new (std::nothrow) ImageInfo(info);
    if (!m_imageInfo) {
        Report(kCodecError, kMsgUnknownError);
        CloseFile();
        return false;
    }
    m_currentRow = 0;
    m_imageInfo->SetPixelFormat(ChooseOutputFormat(info.GetPixelFormat()));
    // The state is open even when BeginWrite fails; m_writeFailed remembers the failure, so the
    // first WriteNextLine fails and closes the encoder.
    const bool ok = Guarded(*this, [&] { return BeginWrite(); });
    if (!ok) m_writeFailed = true;
    m_state = kFormatOpen;
    return ok;
}

bool FormatEncoder::WriteNextLine(ScanLine& line) {
    if (!m_imageInfo || m_state != kFormatOpen) return false;
    if (m_currentRow >= m_imageInfo->GetHeight()) return false;
    bool ok;
    if (line.GetWidth() < m_imageInfo->GetWidth() || !line.GetData()) {
        // A short line would make the format read past its end.
        ok = Report(kCodecError, kMsgUnknownError);
    } else if (line.GetPixelFormat() != m_imageInfo->GetPixelFormat()) {
        ScanLine converted(line, m_imageInfo->GetPixelFormat());
        ok = converted.GetData() ? Guarded(*this, [&] { return WriteLine(converted); })
                                 : Report(kCodecError, kMsgUnknownError);
    } else {
        ok = Guarded(*this, [&] { return WriteLine(line); });
    }
    // Rows are counted even when they fail, and any failure closes the encoder at once in the
    // failed state.
    ++m_currentRow;
    if (!ok || m_writeFailed) {
        ok = false;
        m_writeFailed = true;
        m_state = kFormatFailed;
        Close();
    }
    return ok;
}

bool FormatEncoder::Close() {
    // A second Close returns the first result without touching the file again.
    if (m_state == kFormatClosed) return m_closedComplete;
    // After a failure, Release is skipped and the image info is kept, but the file is still given
    // back.
    const bool wasFailed = m_state == kFormatFailed;
    bool complete = !wasFailed && m_imageInfo && !m_writeFailed && m_currentRow >= m_imageInfo->GetHeight();
    if (!wasFailed) {
        m_state = kFormatClosed;
        try {
            Release();
        } catch (...) {
            m_writeFailed = true;
        }
    }
    CloseFile();
    if (!wasFailed) {
        delete m_imageInfo;
        m_imageInfo = nullptr;
    }
    m_closedComplete = complete && !m_writeFailed;
    return m_closedComplete;
}

bool FormatEncoder::WriteBytes(const void* data, uint32_t count) {
    if (!m_file) {
        m_writeFailed = true;
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t total = 0;
    for (;;) {
        const uint32_t remaining = count - total;
        uint32_t written = remaining ? m_file->Write(bytes + total, remaining) : 0;
        // A disk file reports an error as -1, which reads as a huge count.
        if (written > remaining) written = 0;
        total += written;
        if (total == count) return true;
        // A short write asks the disk-full callback whether to retry, and a retry continues from
        // the bytes already written; without a callback, or on refusal, the encoder is marked
        // failed.
        CodecDiskFullCallbackType retry = GetCodecDiskFullCallback();
        if (!retry || !retry(kMsgDiskFull)) {
            m_writeFailed = true;
            return false;
        }
    }
}

bool FormatEncoder::IsWritingLastRow() const {
    // True inside WriteLine for the final row, because m_currentRow advances only after WriteLine
    // returns; a height of 10 matches row 9.
    return m_imageInfo && m_currentRow == m_imageInfo->GetHeight() - 1;
}

bool FormatEncoder::ShouldEmbedIccProfile() const {
    return m_imageInfo && m_imageInfo->GetIccProfile() &&
           m_imageInfo->ProfileMatchesPixelFormat(m_imageInfo->GetIccData(), m_imageInfo->GetIccSize());
}

}  // namespace codec
