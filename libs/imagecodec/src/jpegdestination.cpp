// The destination manager that hands compressed data to the encoder's file.
#include <jerror.h>

#include "imagecodec/jpegcodec.h"

namespace codec {

namespace {

// Recovers the manager from info->dest, which InstallJpegDestination points at the manager's pub
// member.
JpegDestinationManager* DestinationOf(j_compress_ptr info) {
    return reinterpret_cast<JpegDestinationManager*>(info->dest);
}

// The library calls this from jpeg_start_compress. The buffer comes from the image pool, so the
// library frees it when the image ends or the compressor is destroyed, and each image gets a fresh
// one.
void InitDestination(j_compress_ptr info) {
    JpegDestinationManager* destination = DestinationOf(info);
    destination->buffer = static_cast<JOCTET*>(
        info->mem->alloc_small(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, JpegDestinationManager::kBufferSize));
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = JpegDestinationManager::kBufferSize;
}

// WriteBytes offers a short write to the disk-full callback before giving up.
boolean EmptyOutputBuffer(j_compress_ptr info) {
    JpegDestinationManager* destination = DestinationOf(info);
    // The library calls this only when the buffer is full, so all kBufferSize bytes are written
    // whatever free_in_buffer says. A failed write leaves through ERREXIT and the error manager's
    // jump.
    if (!destination->encoder->WriteBytes(destination->buffer, JpegDestinationManager::kBufferSize))
        ERREXIT(info, JERR_FILE_WRITE);
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = JpegDestinationManager::kBufferSize;
    return TRUE;
}

void TermDestination(j_compress_ptr info) {
    JpegDestinationManager* destination = DestinationOf(info);
    // The library calls this from jpeg_finish_compress, and it writes only the filled part: with
    // 100 bytes still free it writes kBufferSize - 100. An empty buffer writes nothing.
    const size_t count = JpegDestinationManager::kBufferSize - destination->pub.free_in_buffer;
    if (count > 0 && !destination->encoder->WriteBytes(destination->buffer, uint32_t(count)))
        ERREXIT(info, JERR_FILE_WRITE);
    destination->pub.free_in_buffer = JpegDestinationManager::kBufferSize;
    destination->pub.next_output_byte = destination->buffer;
}

}  // namespace

// Must run before jpeg_start_compress, which calls init_destination through these pointers.
void InstallJpegDestination(jpeg_compress_struct* compressor, JpegDestinationManager* destination) {
    destination->pub.init_destination = InitDestination;
    destination->pub.empty_output_buffer = EmptyOutputBuffer;
    destination->pub.term_destination = TermDestination;
    compressor->dest = &destination->pub;
}

}  // namespace codec
