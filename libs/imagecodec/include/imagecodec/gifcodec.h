// GIF, read only: the first image of the file, as 24-bit colour, or 32-bit
// colour with alpha when that image has a transparent colour index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imagecodec/formatcodec.h"

namespace basalt {
class IxaFile;
}

namespace codec {

class GifCodec : public FormatCodec {
public:
    basalt::string GetName() const override;
    FormatDecoder* CreateDecoder() const override;
    FormatEncoder* CreateEncoder() const override { return nullptr; }
    basalt::string GetExtensions() const override;
    uint32_t GetTypeCode() const override;
};

// The factory handed to RegisterCodec.
FormatCodec* CreateGifCodec();

enum class GifStatus {
    Ok,             // the image was read
    InvalidFormat,  // no GIF, or no image in it
    OutOfMemory,    // the image's indices could not be allocated
    Truncated,      // the image data ended before its last pixel
    Corrupt,        // the image data holds a code no encoder writes
};

// The part of a frame that is kept, in the frame's own coordinates.
struct GifClip {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The first image of a GIF file, clipped to the logical screen: its size, colours, colour indices and
// transparent index. Pixels the data never reached keep index 0 and leave
// their rows marked incomplete.
class GifImage {
public:
    GifImage();
    GifImage(const GifImage&) = delete;
    GifImage& operator=(const GifImage&) = delete;
    ~GifImage();

    // True when the file starts with the GIF signature.
    static bool HasSignature(basalt::IxaFile* file);
    // Reads from the file's position up to the first image's colours; with
    // decodePixels also its pixels.
    GifStatus Load(basalt::IxaFile* file, bool decodePixels);
    void Clear();

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    int32_t GetTransparentIndex() const { return m_transparentIndex; }
    // 256 entries of red, green, blue; entries the file does not give are black.
    const uint8_t* GetPalette() const { return m_palette; }
    // Colour indices of a row; null before the pixels were decoded.
    const uint8_t* GetRow(uint32_t row) const;
    bool IsRowComplete(uint32_t row) const;

private:
    GifStatus FindFirstImage(basalt::IxaFile* file);
    GifStatus DecodePixels(basalt::IxaFile* file);

    uint32_t m_width;        // of the kept part
    uint32_t m_height;
    uint32_t m_frameWidth;   // as the file declares the frame
    uint32_t m_frameHeight;
    GifClip m_clip;
    int32_t m_transparentIndex;
    bool m_interlaced;
    uint8_t m_palette[256 * 3];
    uint8_t* m_indices;                 // width x height, zeroed before decoding
    std::vector<uint8_t> m_rowComplete;
};

class GifDecoder : public FormatDecoder {
public:
    GifDecoder();
    ~GifDecoder() override;

    bool ReadHeader(int32_t mode) override;
    bool ReadRow(uint32_t row, ScanLine& line) override;
    bool QueryB() override { return true; }
    void Release() override;

private:
    const char* DescribeInvalidFile();
    bool EndsBeforeFirstImage();
    GifImage m_image;
    GifStatus m_status;
    bool m_problemReported;
};

}  // namespace codec
