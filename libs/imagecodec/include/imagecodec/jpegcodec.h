// JPEG (JFIF) files through libjpeg: gray, RGB and CMYK are read row by row
// with their resolution, ICC profile and metadata, and written with the
// quality of the save settings, the ICC profile and, once the file is
// complete, the source's metadata with the output's resolution and size.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include "imagecodec/formatcodec.h"

namespace codec {

class JpgCodec : public FormatCodec {
public:
    basalt::string GetName() const override;
    FormatDecoder* CreateDecoder() const override;
    FormatEncoder* CreateEncoder() const override;
    basalt::string GetExtensions() const override;
    uint32_t GetTypeCode() const override;
};

// The factory handed to RegisterCodec.
FormatCodec* CreateJpgCodec();

struct JpegSourceManager;

// The library's error manager with the place its error exit jumps back to.
// Every call into the library that can fail runs under a setjmp on `jump`.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    FormatBase* owner;   // receives the library's messages
    bool reportErrors;   // a failure's text goes to the error callback
    const JpegSourceManager* source = nullptr;  // a decoder's input
};

// Installs the error manager's handlers: messages go to the owner's codec
// callbacks (never to the console), an error jumps back to `jump`.
jpeg_error_mgr* InitJpegErrorManager(JpegErrorManager& manager, FormatBase* owner, bool reportErrors);

// Reads a file through the library; a file that ends early is completed by
// an end-of-image marker.
struct JpegSourceManager {
    static constexpr uint32_t kBufferSize = 2048;

    jpeg_source_mgr pub;
    uint8_t* buffer;  // kBufferSize bytes, owned by the decoder
    basalt::IxaFile* file;
    bool endInserted;  // the buffer holds the stand-in end marker, not file bytes
};

void InstallJpegSource(jpeg_decompress_struct* decompressor, JpegSourceManager* source);

class JpgDecoder : public FormatDecoder {
public:
    JpgDecoder();
    ~JpgDecoder() override;

    bool ReadHeader(int32_t mode) override;
    bool ReadRow(uint32_t row, ScanLine& line) override;
    void Release() override;

private:
    bool StartDecompress();
    void ReadMetadata();
    void ComputeResolution(double& x, double& y) const;
    bool ReadScanline(uint8_t* destination);
    void FreeLibrary();

    JpegErrorManager* m_error;
    jpeg_decompress_struct* m_decompressor;
    JpegSourceManager* m_source;
    jpeg_progress_mgr m_progress;
    bool m_libraryFailed;  // the library cannot go on after an error
};

class JpgEncoder;

// Writes the compressed data through FormatEncoder::WriteBytes.
struct JpegDestinationManager {
    static constexpr uint32_t kBufferSize = 4096;

    jpeg_destination_mgr pub;
    JpgEncoder* encoder;
    JOCTET* buffer;  // from the library's per-image pool
};

void InstallJpegDestination(jpeg_compress_struct* compressor, JpegDestinationManager* destination);

class JpgEncoder : public FormatEncoder {
public:
    JpgEncoder();
    ~JpgEncoder() override;

    int32_t GetPixelFormatCount() const override;
    const basalt::PixelFormat* GetPixelFormats() const override;
    bool SupportsLargeImages() const override { return false; }
    bool BeginWrite() override;
    bool WriteLine(ScanLine& line) override;
    void Release() override;

    // Puts the source's metadata into the closed file at m_path, rewritten
    // for the output; the file stays valid (without it) when that fails.
    void WriteMetadata();

private:
    bool StartCompress();
    bool CompressRow(const uint8_t* row, bool last);
    void FreeLibrary();

    JpegErrorManager* m_error;
    jpeg_compress_struct* m_compressor;
    uint8_t* m_cmykRow;  // width x 4 bytes, inverted copy of a CMYK row
    basalt::string m_path;
};

// ICC profiles in APP2 markers, cut into chunks of at most this many bytes.
constexpr uint32_t kJpegIccChunkSize = 65519;

// Keeps APP2 markers while the header is read.
void SaveJpegIccMarkers(jpeg_decompress_struct* decompressor);
// Reassembles a profile from the kept markers into a new[] block the caller
// deletes; false (and nothing allocated) when the chunks do not form one.
bool ReadJpegIccProfile(jpeg_decompress_struct* decompressor, uint8_t** data, uint32_t* size);
bool IsJpegIccMarker(const jpeg_saved_marker_ptr marker);
// Writes the profile as APP2 markers; call after jpeg_start_compress.
void WriteJpegIccProfile(jpeg_compress_struct* compressor, const uint8_t* data, uint32_t size);

// A resolution whose integer part is 0 counts as not given; one given value
// serves for both, none gives 96 x 96. Shared by the decoders; the
// definition lives with the TIFF codec (tifcodec/tifcodec.cpp).
void FixResolution(double& x, double& y);

}  // namespace codec
