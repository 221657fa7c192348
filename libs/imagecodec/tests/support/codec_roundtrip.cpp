/*
 * Support code for codec tests that runs images through a FormatCodec in memory or on disk and
 * builds input data for those tests. Decode opens a decoder over a memory file, copies the image
 * info and reads rows up to the height or a pixel budget. DecodeImage then flattens that result
 * into a plain DecodedImage. The Encode* functions feed rows to an encoder through the shared
 * WriteRows loop and report open, write and close results separately. The remaining functions make
 * gradient, pseudo-random and truncated inputs and list sample files, all deterministic for a
 * given seed and folder.
 */
#include "codec_roundtrip.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include "basalt/file.h"
#include "basalt/filesys.h"
#include "imagecodec/outputfile.h"
#include "test_files.h"

namespace roundtrip {

Decoded Decode(const codec::FormatCodec& format, const Bytes& bytes, basalt::PixelFormat wanted,
               uint64_t pixelBudget) {
    Decoded result;
    basalt::IxaFile* file = testfiles::MemoryFile(bytes);
    codec::FormatDecoder* decoder = format.NewDecoder(file);
    result.opened = decoder->Open();
    if (result.opened) {
        result.info.Assign(*decoder->GetImageInfo());
        // Passing PixelFormat(0) asks for rows in the image's own format; any other value asks the
        // decoder to convert.
        const basalt::PixelFormat rowFormat = wanted.Is(0) ? result.info.GetPixelFormat() : wanted;
        const uint64_t width = uint64_t(result.info.GetWidth());
        // Row y is read only while y * width is below the budget. For example, width 100 and
        // budget 250 reads rows 0, 1 and 2, since 300 is not below 250.
        for (int32_t y = 0; y < result.info.GetHeight() && uint64_t(y) * width < pixelBudget; ++y) {
            codec::ScanLine line(result.info.GetWidth(), rowFormat);
            // The per-row success flag is kept even when it is false, and the row's bytes are
            // stored either way, so callers can see which rows failed.
            result.rowRead.push_back(decoder->ReadNextLine(line));
            result.rows.emplace_back(line.GetData(), line.GetData() + line.GetRowBytes());
        }
        result.partial = decoder->IsPartial();
    }
    codec::CloseAndDeleteDecoder(&decoder);
    basalt::CloseIxaFile(file);
    return result;
}

namespace {

// Copies the info fields into plain members and moves the row vectors out, so the ImageInfo does
// not outlive the call.
DecodedImage TakeApart(Decoded decoded) {
    DecodedImage image;
    image.opened = decoded.opened;
    image.width = decoded.info.GetWidth();
    image.height = decoded.info.GetHeight();
    image.xResolution = decoded.info.GetXResolution();
    image.yResolution = decoded.info.GetYResolution();
    image.format = decoded.info.GetPixelFormat();
    image.alphaType = decoded.info.GetAlphaType();
    if (const codec::ImagePalette* palette = decoded.info.GetPalette())
        for (int32_t i = 0; i < palette->GetCount(); ++i) {
            uint8_t bgr[3];
            // Entries are filled as three bytes in the order named bgr and stored in that same
            // order, without reordering.
            palette->GetEntry(i, bgr);
            image.palette.push_back({bgr[0], bgr[1], bgr[2]});
        }
    image.rows = std::move(decoded.rows);
    image.rowRead = std::move(decoded.rowRead);
    // rowsRead counts only the rows whose read returned true, not every row attempted.
    image.rowsRead = int(std::count(image.rowRead.begin(), image.rowRead.end(), true));
    image.partial = decoded.partial;
    return image;
}

}  // namespace

DecodedImage DecodeImage(const codec::FormatCodec& format, const Bytes& bytes, basalt::PixelFormat wanted) {
    return TakeApart(Decode(format, bytes, wanted));
}

// Only the header is parsed, with Open and line reads skipped. The decoder is given an empty
// ImageInfo to fill first, and mode is passed through to ReadHeader unchanged.
bool ReadHeaderOnly(const codec::FormatCodec& format, const Bytes& bytes, int32_t mode, codec::ImageInfo& info) {
    basalt::IxaFile* file = testfiles::MemoryFile(bytes);
    codec::FormatDecoder* decoder = format.NewDecoder(file);
    decoder->AdoptImageInfo(new codec::ImageInfo);
    const bool ok = decoder->ReadHeader(mode);
    if (ok) info.Assign(*decoder->GetImageInfo());
    codec::CloseAndDeleteDecoder(&decoder);
    basalt::CloseIxaFile(file);
    return ok;
}

namespace {

// rows must hold at least info.GetHeight() entries. Writing stops at the first line the encoder
// rejects and reports this through allRowsWritten.
void WriteRows(codec::FormatEncoder& encoder, const codec::ImageInfo& info, const std::vector<Bytes>& rows,
               bool& allRowsWritten) {
    allRowsWritten = true;
    for (int32_t y = 0; y < info.GetHeight(); ++y) {
        // The row is copied so the scan line points into a buffer owned here rather than into the
        // caller's const rows.
        Bytes copy = rows[size_t(y)];
        codec::ScanLine line(info.GetWidth(), info.GetPixelFormat(), copy.data());
        if (!encoder.WriteNextLine(line)) {
            allRowsWritten = false;
            break;
        }
    }
}

}  // namespace

Encoded EncodeToFile(const codec::FormatCodec& format, basalt::IxaFile* file, const codec::ImageInfo& info,
                     const std::vector<Bytes>& rows) {
    Encoded result;
    codec::FormatEncoder* encoder = format.CreateEncoder();
    result.opened = encoder->Open(file, info);
    if (result.opened) WriteRows(*encoder, info, rows, result.allRowsWritten);
    // Close is called even when Open failed, and its result is reported separately from opened.
    result.closed = encoder->Close();
    codec::DeleteEncoder(&encoder);
    return result;
}

Encoded Encode(const codec::FormatCodec& format, const codec::ImageInfo& info, const std::vector<Bytes>& rows) {
    testfiles::MemorySink sink;
    // The sink hands its file to the encoder; its bytes are read only after EncodeToFile has
    // closed the encoder.
    Encoded result = EncodeToFile(format, sink.Take(), info, rows);
    result.bytes = sink.Bytes();
    return result;
}

bool EncodeToPath(const codec::FormatCodec& format, const codec::ImageInfo& info, const std::vector<Bytes>& rows,
                  const std::string& path) {
    // The inner block makes the temporary output file go out of scope before the file system it
    // uses is deleted.
    basalt::FileSys* fileSys = basalt::wxIxaFileSys::New();
    bool committed = false;
    {
        codec::TemporaryOutputFile output(fileSys, path.c_str());
        basalt::IxaFile* file = output.Create(0, format.GetTypeCode());
        codec::FormatEncoder* encoder = format.CreateEncoder();
        if (file && encoder->Open(file, info)) {
            bool allRowsWritten = false;
            WriteRows(*encoder, info, rows, allRowsWritten);
        }
        // FinishEncoder runs even when the file was not created or Open failed. Its result alone
        // decides what is returned.
        committed = output.FinishEncoder(encoder);
        codec::DeleteEncoder(&encoder);
    }
    basalt::DeleteFileSys(fileSys);
    return committed;
}

codec::ImageInfo MakeInfo(int32_t width, int32_t height, basalt::PixelFormat format, double xResolution,
                          double yResolution) {
    codec::ImageInfo info;
    info.Set(width, height, format, xResolution, yResolution);
    return info;
}

// Each byte mixes a horizontal ramp, scaled by channel, with a vertical ramp. std::max keeps width
// or height 1 from dividing by zero. For example, with width 3, height 2 and 3 bytes per pixel,
// the pixel at x=2, y=1 gets channel 0 = (127+255)/2 = 191 and channel 1 = (255+170)/2 = 212.
std::vector<Bytes> SmoothRows(int32_t width, int32_t height, basalt::PixelFormat format) {
    const uint32_t bytesPerPixel = format.GetBytesPerPixel();
    std::vector<Bytes> rows;
    for (int32_t y = 0; y < height; ++y) {
        Bytes row(size_t(width) * bytesPerPixel);
        for (int32_t x = 0; x < width; ++x)
            for (uint32_t c = 0; c < bytesPerPixel; ++c)
                row[size_t(x) * bytesPerPixel + c] = uint8_t((x * 255 / std::max(1, width - 1) * (c + 1) / 2 +
                                                              y * 255 / std::max(1, height - 1) * (3 - c % 3) / 3) / 2);
        rows.push_back(std::move(row));
    }
    return rows;
}

Bytes Pattern(size_t count, uint32_t seed) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) {
        // This linear congruential step keeps bits 16 to 23 of the state for each byte, so the
        // same seed always gives the same bytes.
        seed = seed * 1103515245u + 12345u;
        bytes[i] = uint8_t(seed >> 16);
    }
    return bytes;
}

std::vector<Bytes> RandomRows(int32_t width, int32_t height, basalt::PixelFormat format, uint32_t seed) {
    std::mt19937 random(seed);
    // The row size comes from bits per pixel, so formats narrower than a byte get correctly sized
    // rows, unlike SmoothRows.
    const size_t rowBytes = size_t(codec::ComputeRowBytes(width, format.GetBitsPerPixel()));
    std::vector<Bytes> rows;
    for (int32_t y = 0; y < height; ++y) {
        Bytes row(rowBytes);
        for (uint8_t& b : row) b = uint8_t(random());
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> ListFiles(const std::string& folder, const std::vector<std::string>& suffixes) {
    std::vector<std::string> files;
    std::error_code error;
    // With an error_code, a missing folder yields an empty list rather than an exception. A name
    // matching two suffixes is added twice.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().string();
        for (const std::string& suffix : suffixes)
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                files.push_back(name);
    }
    // Sorting gives a stable order, because directory iteration order is unspecified.
    std::sort(files.begin(), files.end());
    return files;
}

// The lengths are a fixed set, each tenth of the size and size minus one. Only lengths shorter
// than the input are kept, and duplicates are not removed. For 20 bytes this gives 0, 1, 2, 3, 8,
// 16, the even numbers from 2 to 18, and 19. An empty input gives no copies.
std::vector<Bytes> TruncatedCopies(const Bytes& bytes) {
    std::vector<size_t> lengths = {0, 1, 2, 3, 8, 16, 33, 64, 100};
    for (int tenth = 1; tenth < 10; ++tenth) lengths.push_back(bytes.size() * size_t(tenth) / 10);
    if (!bytes.empty()) lengths.push_back(bytes.size() - 1);
    std::vector<Bytes> copies;
    for (size_t length : lengths)
        if (length < bytes.size()) copies.emplace_back(bytes.begin(), bytes.begin() + long(length));
    return copies;
}

}  // namespace roundtrip
