/*
 * Implements the test raw format. MakeRawFile lays out a 20-byte little-endian header followed by
 * the rows, the file helpers write that to disk, and RawDecoder reads it back through the codec
 * framework. RegisterRawCodec adds a factory for the extension unless one is already found. Every
 * row decoded increments a process-wide atomic counter that DecodedRowCount reports, so tests can
 * see how many rows were actually read.
 */
#include "rawcodec.h"

#include <atomic>
#include <cstring>
#include <fstream>

#include "imagecodec/codecregistry.h"
#include "support/testenv.h"
#include "imagecodec/formatcodec.h"

namespace rawcodec {

namespace {

// Signature, width, height, format key and resolution: five 4-byte fields.
constexpr uint32_t kHeaderBytes = 20;
std::atomic<uint64_t> g_decodedRows{0};

// Little-endian; the top byte is widened to uint32_t before the shift by 24, so its high bit does
// not shift into an int's sign bit.
uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

class RawDecoder : public codec::FormatDecoder {
public:
    bool ReadHeader(int32_t mode) override
    {
        uint8_t header[kHeaderBytes];
        // Only the 4-byte signature is read first, so a signature probe succeeds even on a file
        // shorter than the full header.
        if (!ReadExact(header, 4))
            return Report(codec::kCodecError, codec::kMsgFileTruncated);
        if (std::memcmp(header, "TXRW", 4) != 0)
            return Report(codec::kCodecError, codec::kMsgUnknownHeader);
        if (mode == codec::kHeaderSignature)
            return true;
        if (!ReadExact(header + 4, kHeaderBytes - 4))
            return Report(codec::kCodecError, codec::kMsgFileTruncated);
        const basalt::PixelFormat format(int(ReadU32(header + 12)));
        // An unknown format key, or a decoder with no image info to fill, is reported as an
        // unknown image type.
        if (!format.IsValid() || !m_imageInfo)
            return Report(codec::kCodecError, codec::kMsgUnknownImageType);
        // One stored resolution serves both axes.
        const double resolution = ReadU32(header + 16);
        SetImageInfo(int32_t(ReadU32(header + 4)), int32_t(ReadU32(header + 8)), format, resolution, resolution);
        return true;
    }
    bool ReadRow(uint32_t row, codec::ScanLine& line) override
    {
        const uint64_t rowBytes = m_imageInfo->GetRowBytes();
        // Each row is found by its offset, so rows may be asked for in any order; with 10-byte
        // rows, row 3 starts at 20 + 30 = 50. A header-only file fails here as truncated.
        if (!SeekTo(kHeaderBytes + int64_t(row) * int64_t(rowBytes)) ||
            !ReadExact(line.GetWritableData(), uint32_t(rowBytes)))
            return Report(codec::kCodecError, codec::kMsgFileTruncated);
        ++g_decodedRows;
        return true;
    }
};

class RawCodec : public codec::FormatCodec {
public:
    basalt::string GetName() const override { return "Raw test"; }
    codec::FormatDecoder* CreateDecoder() const override { return new RawDecoder; }
    codec::FormatEncoder* CreateEncoder() const override { return nullptr; }
    basalt::string GetExtensions() const override { return "trw"; }
    uint32_t GetTypeCode() const override { return codec::MakeTypeCode('T', 'R', 'W', ' '); }
};

}  // namespace

void RegisterRawCodec()
{
    commontest::ReleaseEngineAtExit();
    // The extension lookup keeps repeated calls from registering a second factory.
    if (!codec::FindCodecByExtension("trw"))
        codec::RegisterCodec([]() -> codec::FormatCodec* { return new RawCodec; });
}

std::vector<uint8_t> MakeRawFile(int32_t width, int32_t height, basalt::PixelFormat format,
                                 const std::vector<uint8_t>& rows, uint32_t resolution)
{
    std::vector<uint8_t> out{'T', 'X', 'R', 'W'};
    PutU32(out, uint32_t(width));
    PutU32(out, uint32_t(height));
    PutU32(out, format.GetKey());
    PutU32(out, resolution);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> PatternRows(int32_t width, int32_t height, basalt::PixelFormat format, uint32_t seed)
{
    // Rows are padded to whole bytes: 5 pixels at 1 bit give (5 + 7) / 8 = 1 byte.
    const size_t rowBytes = (size_t(width) * format.GetBitsPerPixel() + 7) / 8;
    std::vector<uint8_t> rows(rowBytes * size_t(height));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint8_t((i * 7 + i / rowBytes * 13 + seed) & 0xFF);
    return rows;
}

std::vector<uint8_t> WritePatternFile(const std::string& path, int32_t width, int32_t height,
                                      basalt::PixelFormat format, uint32_t resolution)
{
    std::vector<uint8_t> rows = PatternRows(width, height, format);
    WriteFile(path, MakeRawFile(width, height, format, rows, resolution));
    return rows;
}

void WriteHeaderOnlyFile(const std::string& path, int32_t width, int32_t height, basalt::PixelFormat format,
                         uint32_t resolution)
{
    // An empty row vector leaves only the header, so header reads succeed and row reads fail as
    // truncated.
    WriteFile(path, MakeRawFile(width, height, format, {}, resolution));
}

uint64_t DecodedRowCount() { return g_decodedRows; }

}  // namespace rawcodec
