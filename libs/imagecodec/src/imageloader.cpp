#include "imagecodec/imageloader.h"

#include <cstring>

#include "basalt/file.h"
#include "basalt/image.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/formatcodec.h"
#include "imagecodec/scanline.h"

namespace codec {

basalt::IxaImage* LoadImage(basalt::IxaFile* file, basalt::PixelFormat wanted, bool* partial) {
    if (partial) *partial = false;
    FormatDecoder* decoder = CreateDecoderForFile(file);
    if (!decoder) return nullptr;
    if (!decoder->Open()) {
        delete decoder;
        return nullptr;
    }
    const ImageInfo& info = *decoder->GetImageInfo();
    const int32_t width = info.GetWidth();
    const int32_t height = info.GetHeight();
    const basalt::PixelFormat format = wanted.Is(0) ? info.GetPixelFormat() : wanted;

    // Rows packed without padding; the whole image must stay within the limit
    // a header could otherwise push the allocation past.
    basalt::IxaImage* image = nullptr;
    if (format.IsValid() && IsSaneWholeImageSize(width, height, format.GetBitsPerPixel())) {
        const int stride = int(ComputeRowBytes(width, format.GetBitsPerPixel()));
        image = basalt::IxaImage::New(width, height, format, stride);
    }
    if (!image) {
        CloseAndDeleteDecoder(&decoder);
        return nullptr;
    }

    ScanLine line(width, format, image->GetRow(0));
    int32_t row = 0;
    for (; row < height; ++row) {
        line.AttachData(image->GetRow(row));
        if (!decoder->ReadNextLine(line)) break;
    }
    if (row < height) {
        // The rows after the first failure were never read: zero, not
        // whatever the allocation held.
        const size_t rowBytes = size_t(image->GetStride());
        for (int32_t y = row; y < height; ++y) std::memset(image->GetRow(y), 0, rowBytes);
        if (partial) *partial = true;
    }
    CloseAndDeleteDecoder(&decoder);
    return image;
}

basalt::IxaImage* LoadImageFromMemory(const void* data, uint64_t size, basalt::PixelFormat wanted, bool* partial) {
    if (partial) *partial = false;
    if (!data || size == 0) return nullptr;
    // The memory file only reads here, so the bytes are never written.
    basalt::IxaFile* file = basalt::MemFile::CreateOver(const_cast<void*>(data), int64_t(size));
    if (!file) return nullptr;
    basalt::IxaImage* image = LoadImage(file, wanted, partial);
    basalt::CloseIxaFile(file);
    return image;
}

}  // namespace codec
