// The source manager that feeds the decompressor from an IxaFile.
#include "basalt/file.h"
#include "imagecodec/jpegcodec.h"

namespace codec {

namespace {

JpegSourceManager* SourceOf(j_decompress_ptr info) { return reinterpret_cast<JpegSourceManager*>(info->src); }

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info) {
    JpegSourceManager* source = SourceOf(info);
    uint32_t count = source->file->Read(source->buffer, JpegSourceManager::kBufferSize);
    if (count == 0 || count > JpegSourceManager::kBufferSize) {
        // A file that stops early ends as if complete: the rows the library
        // cannot decode come out as it fills them.
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
        source->endInserted = true;
    } else {
        source->endInserted = false;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = count;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    JpegSourceManager* source = SourceOf(info);
    size_t remaining = size_t(count);
    while (remaining > source->pub.bytes_in_buffer) {
        remaining -= source->pub.bytes_in_buffer;
        FillInputBuffer(info);
    }
    source->pub.next_input_byte += remaining;
    source->pub.bytes_in_buffer -= remaining;
}

// Leaves the file just after the last byte the library consumed.
void TermSource(j_decompress_ptr info) {
    JpegSourceManager* source = SourceOf(info);
    if (source->pub.bytes_in_buffer > 0 && !source->endInserted) source->file->Seek(-int64_t(source->pub.bytes_in_buffer), 1);
    source->pub.bytes_in_buffer = 0;
}

}  // namespace

void InstallJpegSource(jpeg_decompress_struct* decompressor, JpegSourceManager* source) {
    source->pub.init_source = InitSource;
    source->pub.fill_input_buffer = FillInputBuffer;
    source->pub.skip_input_data = SkipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = TermSource;
    source->pub.next_input_byte = nullptr;
    source->pub.bytes_in_buffer = 0;
    source->endInserted = false;
    decompressor->src = &source->pub;
}

}  // namespace codec
