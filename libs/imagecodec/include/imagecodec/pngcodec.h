// PNG files through libpng: every colour type is read (16-bit samples,
// palettes and transparency, resolution and ICC profile; interlaced files are
// decoded whole when they are opened), and gray, gray with alpha, RGB and
// RGBA with 8 or 16 bits per channel are written.
#pragma once

#include <cstdint>

#include <png.h>

#include "imagecodec/formatcodec.h"

namespace codec {

class PngCodec : public FormatCodec {
public:
    basalt::string GetName() const override;
    FormatDecoder* CreateDecoder() const override;
    FormatEncoder* CreateEncoder() const override;
    basalt::string GetExtensions() const override;
    uint32_t GetTypeCode() const override;
};

// The factory handed to RegisterCodec.
FormatCodec* CreatePngCodec();

class PngDecoder : public FormatDecoder {
public:
    PngDecoder();
    ~PngDecoder() override;

    bool ReadHeader(int32_t mode) override;
    bool ReadRow(uint32_t row, ScanLine& line) override;
    void Release() override;

private:
    bool ReadInfo(basalt::PixelFormat& format);
    bool ChooseFormat(basalt::PixelFormat& format);
    bool PrepareRows();
    bool ReadWholeImage();
    bool ReadNextRow(uint8_t* destination);
    void FreeLibrary();

    png_structp m_png;
    png_infop m_info;
    uint8_t* m_image;      // interlaced files: every row, row bytes x height
    png_bytep* m_rows;     // pointers into m_image
    uint64_t m_rowBytes;   // of a decoded row
    bool m_libraryFailed;  // the library cannot go on after an error
};

class PngEncoder : public FormatEncoder {
public:
    PngEncoder();
    ~PngEncoder() override;

    int32_t GetPixelFormatCount() const override;
    const basalt::PixelFormat* GetPixelFormats() const override;
    bool BeginWrite() override;
    bool WriteLine(ScanLine& line) override;
    void Release() override;

private:
    bool WriteHeader(int colorType, bool bgr);
    bool WriteRow(const uint8_t* row, bool last);
    void FreeLibrary();

    png_structp m_png;
    png_infop m_info;
};

// pHYs pixels per metre to dots per inch and back, rounded as the files
// expect (2835 gives 72, 300 dpi gives 11811).
double PngPixelsPerMetreToDpi(uint32_t pixelsPerMetre);
uint32_t PngDpiToPixelsPerMetre(double dpi);

// A resolution whose integer part is 0 counts as not given; one given value
// serves for both, none gives 96 x 96. Shared by the decoders; the
// definition lives with the TIFF codec (tifcodec/tifcodec.cpp).
void FixResolution(double& x, double& y);

}  // namespace codec
