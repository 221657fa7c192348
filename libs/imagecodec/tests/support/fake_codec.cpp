#include "fake_codec.h"

#include <cstring>

#include "basalt/file.h"
#include "imagecodec/codecregistry.h"

namespace fakecodec {

namespace {

// Four signature bytes plus four u32 fields: width, height, pixel-format key and palette count, so
// 4 + 16 = 20.
constexpr uint32_t kHeaderBytes = 20;

// Little-endian; the top byte is widened before the shift by 24 so it cannot reach an int's sign
// bit. Bytes 01 02 00 00 give 513.
uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// Writes the low byte first, matching ReadU32, so a value written here reads back unchanged.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

class FakeDecoder : public codec::FormatDecoder {
public:
    explicit FakeDecoder(const FakeCodecSpec& spec) : m_spec(spec), m_dataOffset(0) {}

    // In signature mode only 4 bytes are read and compared, so a probe never needs the full
    // header. Other modes read the remaining 16 bytes and validate the format, size and palette
    // count of at most 256.
    bool ReadHeader(int32_t mode) override {
        uint8_t header[kHeaderBytes];
        if (!ReadExact(header, 4)) return Report(codec::kCodecError, codec::kMsgFileTruncated);
        if (std::memcmp(header, m_spec.signature.data(), 4) != 0)
            return Report(codec::kCodecError, codec::kMsgUnknownHeader);
        if (mode == codec::kHeaderSignature) return true;
        if (!ReadExact(header + 4, kHeaderBytes - 4)) return Report(codec::kCodecError, codec::kMsgFileTruncated);
        const uint32_t width = ReadU32(header + 4);
        const uint32_t height = ReadU32(header + 8);
        const basalt::PixelFormat format(int(ReadU32(header + 12)));
        const uint32_t paletteCount = ReadU32(header + 16);
        if (!format.IsValid() || !codec::IsSaneImageSize(width, height, format.GetBitsPerPixel()) ||
            paletteCount > 256)
            return Report(codec::kCodecError, codec::kMsgUnknownImageType);
        // With no image info attached, it fails without reporting a message.
        if (!m_imageInfo) return false;
        // The format stores no resolution, so every decoded image reports 72 by 72.
        SetImageInfo(int32_t(width), int32_t(height), format, 72, 72);
        for (uint32_t i = 0; i < paletteCount; ++i) {
            uint8_t entry[4];
            if (!ReadExact(entry, 4)) return Report(codec::kCodecError, codec::kMsgFileTruncated);
            // Entries are read even when the info has no palette, so truncation inside the palette
            // is still reported.
            if (m_imageInfo->GetPalette()) m_imageInfo->GetPalette()->SetEntry(int32_t(i), entry);
        }
        // Two palette entries put the rows at 20 + 8 = 28.
        m_dataOffset = kHeaderBytes + 4 * int64_t(paletteCount);
        return true;
    }

    // Each row is located by seeking, so rows can be read in any order. Row 3 with 12-byte rows
    // and offset 20 starts at byte 56. A short or missing row reports a truncated file.
    bool ReadRow(uint32_t row, codec::ScanLine& line) override {
        const uint64_t rowBytes = m_imageInfo->GetRowBytes();
        if (!SeekTo(m_dataOffset + int64_t(row) * int64_t(rowBytes)))
            return Report(codec::kCodecError, codec::kMsgFileTruncated);
        if (!ReadExact(line.GetWritableData(), uint32_t(rowBytes)))
            return Report(codec::kCodecError, codec::kMsgFileTruncated);
        return true;
    }

private:
    const FakeCodecSpec& m_spec;
    // Set by ReadHeader, which must succeed before ReadRow is called.
    int64_t m_dataOffset;
};

class FakeEncoder : public codec::FormatEncoder {
public:
    explicit FakeEncoder(const FakeCodecSpec& spec) : m_spec(spec) {}

    // These four answers come straight from the spec, so each test can choose them.
    bool IsBottomUp() const override { return m_spec.bottomUp; }
    int32_t GetPixelFormatCount() const override { return int32_t(m_spec.offered.size()); }
    const basalt::PixelFormat* GetPixelFormats() const override { return m_spec.offered.data(); }
    bool SupportsLargeImages() const override { return m_spec.largeImages; }

    // Mirrors MakeFakeFile with a palette count of 0, so no palette is ever written even for
    // indexed formats.
    bool BeginWrite() override {
        std::vector<uint8_t> header(m_spec.signature.begin(), m_spec.signature.end());
        PutU32(header, uint32_t(m_imageInfo->GetWidth()));
        PutU32(header, uint32_t(m_imageInfo->GetHeight()));
        PutU32(header, m_imageInfo->GetPixelFormat().GetKey());
        PutU32(header, 0);
        if (!WriteBytes(header.data(), uint32_t(header.size())))
            return Report(codec::kCodecError, codec::kMsgFileWriteError);
        return true;
    }

    // Rows go out back to back with no padding, in the order the framework hands them over.
    bool WriteLine(codec::ScanLine& line) override {
        if (!WriteBytes(line.GetData(), uint32_t(line.GetRowBytes())))
            return Report(codec::kCodecError, codec::kMsgFileWriteError);
        return true;
    }

private:
    const FakeCodecSpec& m_spec;
};

// One log shared by every ScopedMessageLog. The callbacks are captureless lambdas and reach it as
// a namespace-scope object.
MessageLog s_log;

}  // namespace

codec::FormatDecoder* FakeCodec::CreateDecoder() const { return new FakeDecoder(m_spec); }

codec::FormatEncoder* FakeCodec::CreateEncoder() const {
    // Specs with canWrite false give no encoder, so that codec cannot save.
    return m_spec.canWrite ? new FakeEncoder(m_spec) : nullptr;
}

uint32_t FakeCodec::GetTypeCode() const {
    const std::string& s = m_spec.signature;
    // The type code is built from the signature's first four characters, so the signature needs at
    // least four.
    return codec::MakeTypeCode(s[0], s[1], s[2], s[3]);
}

// Palette values are written as little-endian u32. An entry 0x00RRGGBB therefore lands as blue,
// green, red, zero, as the decoder copies them. Rows are appended exactly as given.
std::vector<uint8_t> MakeFakeFile(const std::string& signature, int32_t width, int32_t height,
                                  basalt::PixelFormat format, const std::vector<uint8_t>& rows,
                                  const std::vector<uint32_t>& paletteBgr0) {
    std::vector<uint8_t> out(signature.begin(), signature.end());
    PutU32(out, uint32_t(width));
    PutU32(out, uint32_t(height));
    PutU32(out, format.GetKey());
    PutU32(out, uint32_t(paletteBgr0.size()));
    for (uint32_t entry : paletteBgr0) PutU32(out, entry);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

namespace {

std::vector<basalt::PixelFormat> Formats(std::initializer_list<basalt::PixelFormat> list) { return list; }
basalt::PixelFormat F(int id) { return basalt::PixelFormat(id); }

// One factory per spec address, since registration takes a plain function pointer. Each call
// copies the spec into a new FakeCodec.
template <FakeCodecSpec* Spec>
codec::FormatCodec* Make() {
    return new FakeCodec(*Spec);
}

// Fields in order: name, extensions, signature, hidden, canWrite, bottomUp, largeImages, offered
// formats.
FakeCodecSpec s_tif{"TIFF - Tagged Image File Format", "tif;tiff", "TIFF", false, true, false, true,
                    Formats({F(10), F(19), F(22), basalt::PixelFormatCmyk8, F(23), F(11), F(24), F(27),
                             basalt::PixelFormatCmyk16, F(28), codec::PixelFormatLab8, codec::PixelFormatLab16})};
FakeCodecSpec s_png{"PNG - Portable Network Graphics", "png;ping", "PNGf", false, true, false, true,
                    Formats({F(10), F(11), F(12), F(13), F(19), F(20), F(22), F(25), F(27)})};
FakeCodecSpec s_jpg{"JPEG - JFIF Compliant", "jpg;jpeg;jpe;jfif;jif", "JPEG", false, true, false, false,
                    Formats({F(10), F(19), basalt::PixelFormatCmyk8, F(23)})};
// The only bottom-up spec.
FakeCodecSpec s_bmp{"BMP - Windows Bitmap", "bmp;dib", "BMP ", false, true, true, true,
                    Formats({F(10), F(20), F(21), F(22)})};
FakeCodecSpec s_tga{"TGA - Truevision Targa", "tga;targa;tpic;vda;icb;vst", "TPIC", false, true, false, false,
                    Formats({F(10), F(20), F(21), F(22)})};
// Read-only, with no pixel formats offered.
FakeCodecSpec s_gif{"GIF - Graphics Interchange Format", "gif", "GIFf", false, false, false, true, {}};
// The one hidden spec.
FakeCodecSpec s_ixa{"IxaImage", "ixaimage", "IXAI", true, true, false, true, Formats({F(19), F(20), F(21), F(22)})};

}  // namespace

// Codecs are registered in call order. Extended pixel formats are enabled after the six visible
// codecs and before the hidden one.
void RegisterStandardFakeCodecs() {
    codec::RegisterCodec(&Make<&s_tif>);
    codec::RegisterCodec(&Make<&s_png>);
    codec::RegisterCodec(&Make<&s_jpg>);
    codec::RegisterCodec(&Make<&s_bmp>);
    codec::RegisterCodec(&Make<&s_tga>);
    codec::RegisterCodec(&Make<&s_gif>);
    codec::EnableExtendedPixelFormats();
    codec::RegisterCodec(&Make<&s_ixa>);
}

// Clears the shared log, so each scope starts empty. A nested scope would clear its outer scope's
// messages too.
ScopedMessageLog::ScopedMessageLog() {
    s_log = MessageLog();
    codec::SetCodecErrorCallback([](const char* text) { s_log.errors.push_back(text); });
    codec::SetCodecWarningCallback([](const char* text) { s_log.warnings.push_back(text); });
}

// Sets both callbacks to null rather than restoring any earlier ones.
ScopedMessageLog::~ScopedMessageLog() {
    codec::SetCodecErrorCallback(nullptr);
    codec::SetCodecWarningCallback(nullptr);
}

MessageLog& ScopedMessageLog::Log() { return s_log; }

}  // namespace fakecodec
