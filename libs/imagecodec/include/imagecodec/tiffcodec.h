// TIFF through libtiff: gray, RGB, RGBA, CMYK and CIE Lab images of 8 or 16
// bits per channel are read row by row, other layouts (tiles, planes,
// palettes, YCbCr...) through the library's whole-image RGBA reader; twelve
// layouts are written with the compression of the save settings, the ICC
// profile, the Photoshop image resources and the source's Exif, GPS, IPTC
// and XMP data.
//
// All library state lives with the handle: each decoder and encoder gets its
// own message handlers, so files can be read on several threads at once.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "imagecodec/formatcodec.h"

// libtiff's handle (tiffio.h: typedef struct tiff TIFF).
struct tiff;

namespace codec {

struct MetadataStore;

class TifCodec : public FormatCodec {
public:
    TifCodec();
    basalt::string GetName() const override;
    FormatDecoder* CreateDecoder() const override;
    FormatEncoder* CreateEncoder() const override;
    basalt::string GetExtensions() const override;
    uint32_t GetTypeCode() const override;

    // JPEG compression is offered only for formats without alpha, as the
    // encoder writes those with Deflate.
    static bool CanUseJpegCompression(basalt::PixelFormat format);
};

// The factory handed to RegisterCodec.
FormatCodec* CreateTifCodec();

// What the library's message handlers and client procedures of one handle
// need: the decoder or encoder they report through, and whether the
// library's messages are passed on at the moment.
struct TiffHandleContext {
    FormatBase* owner = nullptr;
    FormatEncoder* encoder = nullptr;  // set for writing handles
    bool reporting = true;
};

// Opens the library on the owner's file with the handle's own procedures and
// message handlers; mode "r", or "w" with "b"/"l". Null on failure.
struct tiff* OpenTiffHandle(TiffHandleContext& context, const char* mode);
// Formats a library message as the handlers pass it on: at most 519
// characters, a leading ": " dropped. Empty when the message is filtered out
// (errors about a zero denominator in ReferenceBlackWhite).
basalt::string FormatTiffMessage(bool isError, const char* format, va_list args);

// XResolution and YResolution as rationals read from the directory itself,
// since the library turns n/0 into 0: an override holds the numerator of a
// zero-denominator value (0 when the numerator is below 2).
struct TiffResolutionOverrides {
    bool hasX = false;
    bool hasY = false;
    double x = 0;
    double y = 0;
};
// Reads the directory at the offset through the file (position restored).
TiffResolutionOverrides ReadTiffResolutionOverrides(basalt::IxaFile* file, uint64_t directoryOffset,
                                                    bool bigEndian);

// A resolution whose integer part is 0 counts as not given; one given value
// serves for both, none gives 96 x 96.
void FixResolution(double& x, double& y);

// Rewrites every ResolutionInfo resource (0x03ED) of a Photoshop resource
// block in place to the given resolutions in dots per inch (times 2.54 for
// a resource whose unit is 2, centimetres).
void RewriteResolutionInfo(uint8_t* block, uint32_t size, double xResolution, double yResolution);

class TifDecoder : public FormatDecoder {
public:
    TifDecoder();
    ~TifDecoder() override;

    bool QueryA() override;
    bool ReadHeader(int32_t mode) override;
    bool ReadRow(uint32_t row, ScanLine& line) override;
    void Release() override;

private:
    bool CheckSignature();
    bool CheckFirstDirectoryPresent();
    void UpdateReportingForPath();
    void ReadResolution(double& x, double& y);
    basalt::PixelFormat ChoosePixelFormat(uint16_t samples, uint16_t bits) const;
    // "Unsupported kind of TIFF image: grey, 12 bits per sample": what the
    // caller shows for a file whose kind no reader here takes.
    std::string DescribeUnsupportedKind(bool tiled, bool separate) const;
    bool PrepareRows();
    bool ReadRasterRow(uint32_t row, ScanLine& line);
    void CopyFromStrip(uint8_t* destination) const;
    void FixSamples(uint8_t* data, uint32_t width) const;
    // Palette files of fewer than 8 bits: the colour map into the info's palette.
    bool CopyColorMap();

    TiffHandleContext m_context;
    struct tiff* m_tiff;
    uint32_t* m_raster;        // whole image as the RGBA reader gives it
    uint16_t m_photometric;
    uint16_t m_sampleFormat;
    uint16_t m_compression;
    uint8_t* m_strip;          // one file row when samples must be dropped or converted
    uint64_t m_stripBytes;
    uint16_t m_extraSamples;
    uint16_t m_samplesPerPixel;
    uint16_t m_bitsPerSample;
    bool m_useRaster;
};

class TifEncoder : public FormatEncoder {
public:
    TifEncoder();
    ~TifEncoder() override;

    int32_t GetPixelFormatCount() const override;
    const basalt::PixelFormat* GetPixelFormats() const override;
    // A classic TIFF file addresses 4 GiB: pixel data beyond that (before
    // compression, which cannot be counted on) is refused.
    bool CanHoldImage(int32_t width, int32_t height, basalt::PixelFormat format) const override;
    bool BeginWrite() override;
    bool WriteLine(ScanLine& line) override;
    void Release() override;

private:
    bool WriteTags();
    void CloseHandle(bool complete);

    TiffHandleContext m_context;
    struct tiff* m_tiff;
    std::vector<uint8_t> m_row;  // the row as the library may alter it
};

// Writes the metadata into the TIFF being written, before its first row:
// chosen IFD0 tags, IPTC, XMP, and the Exif and GPS directories. The latter
// are laid out by exiv2 as a TIFF structure of their own that sits at the
// start of the file (right after the 8-byte header, so their offsets hold
// unchanged), with ExifIFD and GPSIFD pointing into it. Must be called
// while nothing but the header has been written. Anything the libraries
// refuse is left out silently.
void WriteTiffMetadata(struct tiff* handle, const MetadataStore& metadata);

// Writes XResolution and YResolution of the file's first directory as the
// exact rationals (resolution x 10000) / 10000 that the Exif data carries
// (the library would store 300 as 300/1). Reads the directory back through
// the encoder's file after the library is done with it; does nothing when
// it cannot.
void RewriteTiffResolutionRationals(FormatEncoder& encoder, bool bigEndian, double xResolution,
                                    double yResolution);

}  // namespace codec
