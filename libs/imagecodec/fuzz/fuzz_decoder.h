// The body of every decoder fuzz target: the input runs through one decoder
// as the application drives it - a signature probe, the header reads of the
// image information, then an open and row reads in the file's own format and
// in a converted one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "basalt/file.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/formatcodec.h"
#include "imagecodec/metadata.h"

namespace fuzzing {

// Rows read per input at most, so that a header claiming a huge image does
// not turn every run into a slow one.
constexpr uint64_t kPixelBudget = 1u << 20;
// Images opened at most: AddressSanitizer takes seconds over allocations of
// hundreds of megabytes, which would drown the search in timeouts. The
// decoders' refusal of sizes beyond their limits is covered by unit tests.
constexpr uint64_t kOpenPixelLimit = 16u << 20;

inline void ReadSomeRows(codec::FormatDecoder& decoder) {
    const codec::ImageInfo& info = *decoder.GetImageInfo();
    const int32_t width = info.GetWidth();
    const int32_t height = info.GetHeight();
    if (width < 1 || height < 1) __builtin_trap();  // Open must never accept that
    uint64_t rows = kPixelBudget / uint64_t(width);
    if (rows < 1) rows = 1;
    if (rows > uint64_t(height)) rows = uint64_t(height);
    codec::ScanLine own(width, info.GetPixelFormat());
    codec::ScanLine argb(width, basalt::PixelFormat(22));
    for (uint64_t y = 0; y < rows; ++y) {
        codec::ScanLine& line = (y & 1) ? argb : own;
        if (!decoder.ReadNextLine(line)) {
            // A failed row must come back as zeros.
            const uint8_t* data = line.GetData();
            for (uint64_t i = 0; i < line.GetRowBytes(); ++i)
                if (data[i]) __builtin_trap();
        }
    }
}

inline int RunDecoder(codec::CodecFactory factory, const uint8_t* data, size_t size) {
    // As registering a codec does in the application: the metadata library
    // is made ready before any decoder runs.
    static codec::FormatCodec* const codec = (codec::InitializeMetadataSupport(), factory());
    basalt::IxaFile* file = basalt::MemFile::CreateOver(const_cast<uint8_t*>(data), int64_t(size));

    codec::FormatDecoder* decoder = codec->NewDecoder(file);
    decoder->SetReportErrors(false);
    const bool recognised = decoder->ReadHeader(codec::kHeaderSignature);
    codec::CloseAndDeleteDecoder(&decoder);
    if (recognised) {
        uint64_t pixels = 0;
        for (int32_t mode : {codec::kHeaderInfo, codec::kHeaderMetadata}) {
            file->Seek(0, 0);
            decoder = codec->NewDecoder(file);
            decoder->AdoptImageInfo(new codec::ImageInfo);
            if (decoder->ReadHeader(mode)) {
                const codec::ImageInfo& info = *decoder->GetImageInfo();
                pixels = uint64_t(info.GetWidth() > 0 ? info.GetWidth() : 0) *
                         uint64_t(info.GetHeight() > 0 ? info.GetHeight() : 0);
            }
            codec::CloseAndDeleteDecoder(&decoder);
        }
        if (pixels <= kOpenPixelLimit) {
            file->Seek(0, 0);
            decoder = codec->NewDecoder(file);
            if (decoder->Open()) ReadSomeRows(*decoder);
            codec::CloseAndDeleteDecoder(&decoder);
        }
    }
    basalt::CloseIxaFile(file);
    return 0;
}

}  // namespace fuzzing
