// Driving a codec the way the engine does, for the codec tests:
// decode bytes (or a file) into rows, encode rows into bytes or onto disk
// through a temporary ".part" file, and damage files for the corpus tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basalt/pixelformat.h"
#include "imagecodec/formatcodec.h"
#include "imagecodec/imageinfo.h"

namespace roundtrip {

using Bytes = std::vector<uint8_t>;

struct Decoded {
    bool opened = false;
    codec::ImageInfo info;       // as the decoder reported it
    std::vector<Bytes> rows;     // in the wanted format (the file's own by default)
    std::vector<bool> rowRead;
    bool partial = false;
};

// Opens the bytes with the codec's decoder and reads every row, or as many
// as fit the pixel budget (files claiming huge sizes in the corpus tests).
Decoded Decode(const codec::FormatCodec& format, const Bytes& bytes,
               basalt::PixelFormat wanted = basalt::PixelFormat(0), uint64_t pixelBudget = UINT64_MAX);

// The same decoded image with the reported info taken apart, as the tests of
// one format compare it.
struct DecodedImage {
    bool opened = false;
    int32_t width = 0;
    int32_t height = 0;
    double xResolution = 0;
    double yResolution = 0;
    basalt::PixelFormat format;
    int32_t alphaType = 0;
    std::vector<Bytes> palette;  // blue, green, red of each entry
    std::vector<Bytes> rows;     // in the wanted format (the file's own by default)
    std::vector<bool> rowRead;
    int rowsRead = 0;            // how many of rowRead are true
    bool partial = false;
};

DecodedImage DecodeImage(const codec::FormatCodec& format, const Bytes& bytes,
                         basalt::PixelFormat wanted = basalt::PixelFormat(0));

// DecodeImage with one format's codec, for the tests of that format.
template <class Codec>
struct ImageDecoder {
    DecodedImage operator()(const Bytes& bytes, basalt::PixelFormat wanted = basalt::PixelFormat(0)) const {
        return DecodeImage(Codec(), bytes, wanted);
    }
};

// The header read alone in a mode (signature, info or metadata); the
// result of ReadHeader and the info it filled.
bool ReadHeaderOnly(const codec::FormatCodec& format, const Bytes& bytes, int32_t mode, codec::ImageInfo& info);

struct Encoded {
    bool opened = false;
    bool allRowsWritten = false;
    bool closed = false;  // Close reported a complete file
    Bytes bytes;
};

// Encodes rows (in the info's pixel format) into the given file, which the
// encoder takes over; bytes stay empty.
Encoded EncodeToFile(const codec::FormatCodec& format, basalt::IxaFile* file, const codec::ImageInfo& info,
                     const std::vector<Bytes>& rows);
// Encodes rows (in the info's pixel format) into memory.
Encoded Encode(const codec::FormatCodec& format, const codec::ImageInfo& info, const std::vector<Bytes>& rows);
// Encodes onto disk through a ".part" file renamed over the path on success.
bool EncodeToPath(const codec::FormatCodec& format, const codec::ImageInfo& info, const std::vector<Bytes>& rows,
                  const std::string& path);

// An image info without extras.
codec::ImageInfo MakeInfo(int32_t width, int32_t height, basalt::PixelFormat format, double xResolution = 96,
                          double yResolution = 96);
// Smooth rows (gradients), which lossy formats keep closely.
std::vector<Bytes> SmoothRows(int32_t width, int32_t height, basalt::PixelFormat format);
// Bytes of a plain linear congruential sequence from the seed.
Bytes Pattern(size_t count, uint32_t seed);
// Random bytes for every row, from a fixed seed.
std::vector<Bytes> RandomRows(int32_t width, int32_t height, basalt::PixelFormat format, uint32_t seed = 1);

// The files of a folder whose names end with one of the suffixes, sorted;
// empty when the folder does not exist.
std::vector<std::string> ListFiles(const std::string& folder, const std::vector<std::string>& suffixes);
// Copies of the bytes cut at several lengths (a few bytes, each tenth, one
// short of the end).
std::vector<Bytes> TruncatedCopies(const Bytes& bytes);

}  // namespace roundtrip
