/*
 * Gives every codec shared behaviour built on a few virtual answers: its name, its extensions and
 * factories for its decoder and encoder. Gives decoders and encoders a common base that owns the
 * image info and the open file and routes error reporting. Capabilities are found by creating a
 * coder and deleting it at once. Extension lists come from one semicolon-separated string. The
 * free helpers close a caller's coder, delete it and set the caller's pointer to null.
 */
#include "imagecodec/formatcodec.h"

#include "basalt/file.h"

namespace codec {

FormatCodec::~FormatCodec() = default;

basalt::string FormatCodec::GetDisplayName() const { return GetName(); }

// The decoder is deleted at once, and the pointer is only compared with null afterwards, never
// used.
bool FormatCodec::CanRead() const {
    FormatDecoder* decoder = CreateDecoder();
    delete decoder;
    return decoder != nullptr;
}

bool FormatCodec::CanWrite() const {
    FormatEncoder* encoder = CreateEncoder();
    delete encoder;
    return encoder != nullptr;
}

FormatDecoder* FormatCodec::NewDecoder(basalt::IxaFile* file) const {
    FormatDecoder* decoder = CreateDecoder();
    if (!decoder) return nullptr;
    decoder->SetFile(file);
    // The decoder comes back in the attached state, and its Open must still succeed before any row
    // can be read.
    decoder->SetState(kFormatFileAttached);
    return decoder;
}

void FormatCodec::GetExtensionList(basalt::Strings& out) const {
    const basalt::string extensions = GetExtensions();
    // An empty extension string gives a one-item list holding an empty string, so callers always
    // see at least one entry; the filter pattern is then "*.".
    if (extensions.c_str()[0] == 0) {
        out.Add("");
        return;
    }
    out.Split(extensions.c_str(), ";");
}

bool FormatCodec::HasExtension(const char* extension) const {
    if (!extension) return false;
    basalt::Strings list;
    GetExtensionList(list);
    for (size_t i = 0; i < list.Count(); ++i)
        if (basalt::StrCompareNoCase(list[i].c_str(), extension) == 0) return true;
    return false;
}

basalt::string FormatCodec::GetFilterPatterns() const {
    basalt::Strings list;
    GetExtensionList(list);
    basalt::string patterns;
    for (size_t i = 0; i < list.Count(); ++i) {
        if (i > 0) patterns.Append(";");
        patterns.Append("*.");
        patterns.Append(list[i].c_str());
    }
    return patterns;
}

basalt::string FormatCodec::GetFilterEntry() const {
    basalt::Strings list;
    GetExtensionList(list);
    const basalt::string patterns = GetFilterPatterns();
    basalt::string entry = GetName();
    entry.Append(" (");
    entry.Append(patterns.c_str());
    entry.Append(")|");
    entry.Append(patterns.c_str());
    // With several extensions, the first is added again at the end: name N with "jpg;jpeg" gives
    // "N (*.jpg;*.jpeg)|*.jpg;*.jpeg;*.jpg".
    if (list.Count() > 1) {
        entry.Append(";*.");
        entry.Append(list[0].c_str());
    }
    return entry;
}

// ---------------------------------------------------------------------------

FormatBase::FormatBase()
    : m_state(kFormatFailed), m_file(nullptr), m_reportErrors(true), m_imageInfo(nullptr), m_currentRow(0) {}

FormatBase::~FormatBase() {
    delete m_imageInfo;
    m_imageInfo = nullptr;
}

void FormatBase::AdoptImageInfo(ImageInfo* info) {
    if (info == m_imageInfo) return;
    delete m_imageInfo;
    m_imageInfo = info;
}

// The error text is kept for later descriptions even while reporting is off. With reporting off,
// errors return false and other codes true; with it on, the message callback's answer decides.
bool FormatBase::Report(int32_t code, const char* text) {
    if (code == kCodecError && text) m_lastError = text;
    if (m_reportErrors) return ReportCodecMessage(code, text);
    return code != kCodecError;
}

bool FormatBase::SetReportErrors(bool report) {
    const bool old = m_reportErrors;
    m_reportErrors = report;
    return old;
}

void FormatBase::CloseFile() {
    if (m_file) basalt::CloseIxaFile(m_file);
    m_file = nullptr;
}

bool FormatBase::ReadExact(void* destination, uint32_t count) {
    if (!m_file) return false;
    return m_file->Read(destination, count) == count;
}

bool FormatBase::SeekTo(int64_t offset) {
    if (!m_file || offset < 0) return false;
    return m_file->SeekExact(offset, 0);
}

void CloseAndDeleteDecoder(FormatDecoder** decoder) {
    if (!decoder || !*decoder) return;
    (*decoder)->Close();
    delete *decoder;
    *decoder = nullptr;
}

void DeleteEncoder(FormatEncoder** encoder) {
    if (!encoder) return;
    delete *encoder;
    *encoder = nullptr;
}

}  // namespace codec
