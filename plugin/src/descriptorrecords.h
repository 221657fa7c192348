// The fixed-length records of the descriptor commands, laid out as the
// client writes them (x86-64, little-endian, natural alignment).
#pragma once

#include <cstddef>
#include <cstdint>

#include "basalt/pixelformat.h"
#include "filterhost.h"

namespace tarvexplugin {

// The four-character codes of the descriptor protocol: the command key, the command values (each
// also used as its record's key), and the result key, type and values.
constexpr int32_t kCodeCommand = FourCharCode("Cmd ");
constexpr int32_t kCodeDocumentInfo = FourCharCode("Pgdo");
constexpr int32_t kCodeLayerInfo = FourCharCode("Pgla");
constexpr int32_t kCodeReadImage = FourCharCode("Prim");
constexpr int32_t kCodeWriteImage = FourCharCode("Pwim");
constexpr int32_t kCodeResult = FourCharCode("Rslt");
constexpr int32_t kCodeResultType = FourCharCode("TRsl");
constexpr int32_t kResultOk = FourCharCode("OK  ");
constexpr int32_t kResultBad = FourCharCode("Bad ");
constexpr int32_t kResultUnknown = FourCharCode("Unkn");
constexpr int32_t kResultNoCommand = FourCharCode("NoCd");

// Supplied by the client in a read request. Its byte count is a uint32, so every read caps its
// buffers at that maximum.
typedef void* (*PixelAllocator)(uint32_t bytes);

struct PluginImageInfo {
    int32_t width;
    int32_t height;
    basalt::PixelFormat format;
    int32_t hRes;
    int32_t vRes;
    int32_t bitsPerChannel;
};
// The sizes and offsets must match the client's bytes exactly, because ReadDescriptorRecord
// rejects any payload whose length differs.
static_assert(sizeof(PluginImageInfo) == 32);
static_assert(sizeof(basalt::PixelFormat) == 12);

struct DocumentInfoRequest {
    int32_t version;
    PluginImageInfo* info;
    int32_t* wholeSize;
    // Pads the record to 32 bytes.
    uint8_t unused[8];
};
static_assert(sizeof(DocumentInfoRequest) == 32);

struct LayerInfoRequest {
    int32_t version;
    PluginImageInfo* info;
};
static_assert(sizeof(LayerInfoRequest) == 16);

// pixels and rowBytes are outputs: the read stores them here and the reply echoes the whole
// record. firstPlane and lastPlane are overwritten by ReadImageCommand.
struct ReadImageRequest {
    int32_t version;
    PixelAllocator allocator;
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
    int16_t firstPlane;
    int16_t lastPlane;
    void* pixels;
    int32_t rowBytes;
    // Non-zero selects the document read (with CMYK-to-RGB transfer); zero selects the filter's
    // input pixels.
    uint8_t convert;
};
static_assert(sizeof(ReadImageRequest) == 56);
// The int32 version is followed by 4 bytes of padding before the 8-byte allocator pointer, which
// puts top at 16.
static_assert(offsetof(ReadImageRequest, top) == 16 && offsetof(ReadImageRequest, firstPlane) == 32 &&
              offsetof(ReadImageRequest, pixels) == 40 && offsetof(ReadImageRequest, convert) == 52);

// rows is client memory holding bottom-top rows of rowBytes each, copied into the host's output
// buffer.
struct WriteImageRequest {
    int32_t version;
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
    const uint8_t* rows;
    int32_t rowBytes;
    basalt::PixelFormat format;
};
static_assert(sizeof(WriteImageRequest) == 48);
// format follows rowBytes (32..35) directly, with no padding, because it is 4-byte aligned.
static_assert(offsetof(WriteImageRequest, rows) == 24 && offsetof(WriteImageRequest, format) == 36);

// The persistent copies that "Prim" and "Pwim" read into and reply from.
ReadImageRequest& ReadRequestCopy();
WriteImageRequest& WriteRequestCopy();

}  // namespace tarvexplugin
