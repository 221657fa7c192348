// Description of an image as codecs report and accept it: size, resolution,
// pixel format, palette, and what travels from a source file to an output
// file besides the pixels (alpha type, metadata, ICC profile, resource block).
#pragma once

#include <cstdint>

#include "basalt/pixelformat.h"
#include "basalt/strings.h"

namespace codec {

class qvMetadata;

// Pixel formats the codecs use beyond the table rows: Little CMS type words.
// (8- and 16-bit CMYK are the base library's PixelFormatCmyk8/PixelFormatCmyk16.)
constexpr uint32_t kLcmsTypeLab8 = 0xA0019;   // TYPE_Lab_8
constexpr uint32_t kLcmsTypeLab16 = 0xA001A;  // TYPE_Lab_16
inline constexpr basalt::PixelFormat PixelFormatLab8 = basalt::PixelFormat::FromLcmsType(kLcmsTypeLab8);
inline constexpr basalt::PixelFormat PixelFormatLab16 = basalt::PixelFormat::FromLcmsType(kLcmsTypeLab16);

// Limits every codec applies to sizes read from files: a header that asks for
// more is refused rather than trusted with an allocation.
constexpr int64_t kMaxImageDimension = 1000000;       // pixels per side
constexpr uint64_t kMaxRowBytes = uint64_t(1) << 30;   // one packed row
constexpr uint64_t kMaxImageBytes = uint64_t(1) << 31; // a whole image held in memory

// Packed row bytes, (width x bits + 7) / 8, in 64 bits; 0 for negative widths.
uint64_t ComputeRowBytes(int64_t width, uint32_t bitsPerPixel);
// True when width and height are 1..kMaxImageDimension and a row of that width
// in that many bits per pixel stays within kMaxRowBytes.
bool IsSaneImageSize(int64_t width, int64_t height, uint32_t bitsPerPixel);
// IsSaneImageSize, and the whole image (rows x row bytes) within kMaxImageBytes.
bool IsSaneWholeImageSize(int64_t width, int64_t height, uint32_t bitsPerPixel);

// A palette: entries of 4 bytes, blue, green, red and a fourth byte (0).
class ImagePalette {
public:
    ImagePalette(int32_t count, int32_t entrySize = 4, const uint8_t* data = nullptr);
    ImagePalette(const ImagePalette& other);
    ImagePalette& operator=(const ImagePalette&) = delete;
    ~ImagePalette();

    int32_t GetCount() const { return m_count; }
    int32_t GetEntrySize() const { return m_entrySize; }
    uint32_t GetByteSize() const;
    const uint8_t* GetData() const { return m_entries; }
    uint8_t* GetWritableData() { return m_entries; }

    // Blue, green, red of an entry; false (and zeros) for an index out of range.
    bool GetEntry(int32_t index, uint8_t bgr[3]) const;
    // Stores blue, green, red and sets the fourth byte to 0; out of range does nothing.
    void SetEntry(int32_t index, const uint8_t bgr[3]);
    void SetEntry(int32_t index, uint8_t blue, uint8_t green, uint8_t red);
    // The entries as opaque 32-bit ARGB values for the pixel converters;
    // `out` receives `outCount` values, entries beyond the palette are black.
    void ToArgb(uint32_t* out, int32_t outCount) const;

private:
    int32_t m_count;
    int32_t m_entrySize;
    uint8_t* m_entries;
};

class BasicImageInfo {
public:
    BasicImageInfo();
    BasicImageInfo(const BasicImageInfo& other);
    BasicImageInfo& operator=(const BasicImageInfo&) = delete;
    virtual ~BasicImageInfo();

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    double GetXResolution() const { return m_xResolution; }
    double GetYResolution() const { return m_yResolution; }
    basalt::PixelFormat GetPixelFormat() const { return m_pixelFormat; }
    ImagePalette* GetPalette() const { return m_palette; }

    // Replaces the palette: paletted formats get 1 << bits entries.
    void SetPixelFormat(basalt::PixelFormat format);
    void Set(int32_t width, int32_t height, basalt::PixelFormat format, double xResolution,
             double yResolution);
    void SetSize(int32_t width, int32_t height);
    void SetResolution(double xResolution, double yResolution);

    uint32_t GetBitsPerPixel() const;
    uint64_t GetRowBytes() const;
    bool IsPaletted() const;

protected:
    int32_t m_width;
    int32_t m_height;
    double m_xResolution;
    double m_yResolution;
    basalt::PixelFormat m_pixelFormat;
    ImagePalette* m_palette;
};

class IccProfile {
public:
    IccProfile();
    IccProfile(const IccProfile&) = delete;
    IccProfile& operator=(const IccProfile&) = delete;
    ~IccProfile();

    // Copies the bytes; false when they cannot be allocated.
    bool SetData(const uint8_t* data, uint32_t size);
    const uint8_t* GetData() const { return m_data; }
    uint32_t GetSize() const { return m_size; }
    const basalt::string& GetName() const { return m_name; }
    void SetName(const char* name);

private:
    uint8_t* m_data;
    uint32_t m_size;
    basalt::string m_name;
};

// A Photoshop image-resource block (a run of "8BIM" resources).
class ImageResourceBlock {
public:
    ImageResourceBlock(const uint8_t* data, uint32_t size);
    ImageResourceBlock(const ImageResourceBlock&) = delete;
    ImageResourceBlock& operator=(const ImageResourceBlock&) = delete;
    ~ImageResourceBlock();

    const uint8_t* GetData() const { return m_data; }
    uint32_t GetSize() const { return m_size; }

private:
    uint8_t* m_data;
    uint32_t m_size;
};

// Alpha type values: TIFF ExtraSamples codes, or not known.
constexpr int32_t kAlphaUnspecified = 0;
constexpr int32_t kAlphaAssociated = 1;
constexpr int32_t kAlphaUnassociated = 2;
constexpr int32_t kAlphaUnknown = 255;

class ImageInfo : public BasicImageInfo {
public:
    ImageInfo();
    ImageInfo(const ImageInfo& other);
    ImageInfo& operator=(const ImageInfo& other);
    ~ImageInfo() override;

    void Assign(const ImageInfo& other);
    void CopyExtras(const ImageInfo& other);

    int32_t GetAlphaType() const { return m_alphaType; }
    void SetAlphaType(int32_t alphaType) { m_alphaType = alphaType; }

    // Attaches a copy of the profile when it fits the pixel format; a profile
    // that does not fit is dropped silently. False only when the copy fails.
    bool SetIccProfile(const uint8_t* data, uint32_t size, const char* name = nullptr);
    bool ProfileMatchesPixelFormat(const uint8_t* data, uint32_t size) const;
    IccProfile* GetIccProfile() const { return m_iccProfile; }
    const uint8_t* GetIccData() const;
    uint32_t GetIccSize() const;
    basalt::string GetIccProfileName() const;

    bool SetResourceBlock(const uint8_t* data, uint32_t size);
    ImageResourceBlock* GetResourceBlock() const { return m_resourceBlock; }

    // Keeps a copy; null changes nothing.
    void SetMetadata(const qvMetadata* metadata);
    qvMetadata* GetMetadata() const { return m_metadata; }
    bool HasMetadata() const;

private:
    void DeleteExtras();

    int32_t m_alphaType;
    qvMetadata* m_metadata;
    IccProfile* m_iccProfile;
    ImageResourceBlock* m_resourceBlock;
};

}  // namespace codec
