// One row of pixels in a given pixel format, as it travels between codecs and
// the engine; it can convert itself to another pixel format.
#pragma once

#include <cstdint>

#include "basalt/pixelformat.h"

namespace codec {

class ImageInfo;
class ImagePalette;

class ScanLine {
public:
    ScanLine();
    ScanLine(int32_t width, basalt::PixelFormat format, uint8_t* data = nullptr,
             const ImagePalette* palette = nullptr);
    explicit ScanLine(const ImageInfo& info);
    // Converting copy: an own copy of the source's bytes, then ConvertTo(format)
    // when the format is valid and differs.
    ScanLine(const ScanLine& source, basalt::PixelFormat format);
    ScanLine(const ScanLine&) = delete;
    ScanLine& operator=(const ScanLine&) = delete;
    ~ScanLine();

    // With data, uses it without owning it; otherwise allocates one row.
    void Init(int32_t width, basalt::PixelFormat format, uint8_t* data = nullptr,
              const ImagePalette* palette = nullptr);
    // Frees owned data, then points at the given bytes without owning them.
    void AttachData(uint8_t* data);
    void ConvertTo(basalt::PixelFormat format);
    // Forgets everything without freeing.
    void Reset();

    int32_t GetWidth() const { return m_width; }
    basalt::PixelFormat GetPixelFormat() const { return m_pixelFormat; }
    const uint8_t* GetData() const { return m_data; }
    uint8_t* GetWritableData() { return m_data; }
    bool OwnsData() const { return m_ownsData; }
    const ImagePalette* GetPalette() const { return m_palette; }
    uint64_t GetRowBytes() const;
    uint64_t GetRowBytesFor(basalt::PixelFormat format) const;
    // Sets every byte of the row to 0 (rows that could not be read).
    void Clear();

private:
    void FreeOwned();

    int32_t m_width;
    basalt::PixelFormat m_pixelFormat;
    uint8_t* m_data;
    bool m_ownsData;
    ImagePalette* m_palette;
};

// Converts a run of pixels, expanding palette indexes through the palette
// when the source format is paletted and a palette is given.
void ConvertScanLinePixels(const uint8_t* source, uint8_t* destination, basalt::PixelFormat from,
                           basalt::PixelFormat to, int32_t count, const ImagePalette* palette);

}  // namespace codec
