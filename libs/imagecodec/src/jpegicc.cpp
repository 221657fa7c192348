/*
 * Stores and recovers ICC colour profiles in JPEG APP2 markers. A profile is split into chunks,
 * each with a 14-byte header: the NUL-terminated signature, the chunk's 1-based sequence number
 * and the chunk count. SaveJpegIccMarkers must run before the header is read so the library keeps
 * these markers for ReadJpegIccProfile. WriteJpegIccProfile must run between jpeg_start_compress
 * and the first scan line.
 */
#include <cstring>
#include <new>

#include "imagecodec/jpegcodec.h"

namespace codec {

namespace {

constexpr int kIccMarker = JPEG_APP0 + 2;
constexpr uint32_t kIccHeaderSize = 14;  // "ICC_PROFILE", 0, sequence number, count
// Twelve bytes counting the terminating zero, so the memcmp also checks the NUL, and the number
// and count sit at offsets 12 and 13.
constexpr char kIccSignature[12] = "ICC_PROFILE";

}  // namespace

void SaveJpegIccMarkers(jpeg_decompress_struct* decompressor) {
    // 0xFFFF keeps each marker whole, since no marker can be longer.
    jpeg_save_markers(decompressor, kIccMarker, 0xFFFF);
}

bool IsJpegIccMarker(const jpeg_saved_marker_ptr marker) {
    return marker && marker->marker == kIccMarker && marker->data_length >= kIccHeaderSize &&
           std::memcmp(marker->data, kIccSignature, sizeof kIccSignature) == 0;
}

// On any failure the outputs stay null and zero. On success the caller owns the new[] buffer.
bool ReadJpegIccProfile(jpeg_decompress_struct* decompressor, uint8_t** data, uint32_t* size) {
    *data = nullptr;
    *size = 0;
    // Sizes by sequence number; a count byte allows at most 255 chunks.
    uint32_t chunkSize[256] = {};
    bool seen[256] = {};
    int count = 0;
    for (jpeg_saved_marker_ptr marker = decompressor->marker_list; marker; marker = marker->next) {
        if (!IsJpegIccMarker(marker)) continue;
        const int number = marker->data[12];
        const int markerCount = marker->data[13];
        // The first ICC marker fixes the count, and every later one must agree with it.
        if (count == 0) count = markerCount;
        else if (markerCount != count) return false;
        if (number < 1 || number > count || seen[number]) return false;
        seen[number] = true;
        chunkSize[number] = marker->data_length - kIccHeaderSize;
    }
    // No ICC markers were found.
    if (count == 0) return false;
    uint64_t total = 0;
    for (int n = 1; n <= count; ++n) {
        if (!seen[n]) return false;
        total += chunkSize[n];
    }
    if (total == 0) return false;
    uint8_t* profile = new (std::nothrow) uint8_t[total];
    if (!profile) return false;
    for (jpeg_saved_marker_ptr marker = decompressor->marker_list; marker; marker = marker->next) {
        if (!IsJpegIccMarker(marker)) continue;
        uint64_t offset = 0;
        // Each chunk lands after all lower-numbered ones: with chunk sizes 100 and 50, chunk 2
        // starts at offset 100.
        for (int n = 1; n < marker->data[12]; ++n) offset += chunkSize[n];
        std::memcpy(profile + offset, marker->data + kIccHeaderSize, marker->data_length - kIccHeaderSize);
    }
    *data = profile;
    *size = uint32_t(total);
    return true;
}

void WriteJpegIccProfile(jpeg_compress_struct* compressor, const uint8_t* data, uint32_t size) {
    if (!data || size == 0) return;
    // Rounds up: a size of two and a half chunks gives 3 markers, the last one holding the half.
    const uint32_t count = size / kJpegIccChunkSize + (size % kJpegIccChunkSize ? 1 : 0);
    // More than 255 chunks cannot be numbered; such a profile (over 16 MB)
    // would come out unreadable, so it is left out.
    if (count > 255) return;
    uint32_t offset = 0;
    for (uint32_t number = 1; number <= count; ++number) {
        const uint32_t chunk = size - offset < kJpegIccChunkSize ? size - offset : kJpegIccChunkSize;
        // The marker length covers the header plus this chunk's bytes.
        jpeg_write_m_header(compressor, kIccMarker, chunk + kIccHeaderSize);
        for (char c : kIccSignature) jpeg_write_m_byte(compressor, c);
        jpeg_write_m_byte(compressor, int(number));
        jpeg_write_m_byte(compressor, int(count));
        for (uint32_t i = 0; i < chunk; ++i) jpeg_write_m_byte(compressor, data[offset + i]);
        offset += chunk;
    }
}

}  // namespace codec
