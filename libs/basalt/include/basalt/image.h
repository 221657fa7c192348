// The in-memory raster image: owns its pixels or views someone else's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "basalt/geometry.h"
#include "basalt/pixelformat.h"

namespace basalt {

// Flags word shared by the drawing, blitting and stretching operations.
using IxaImageDrawFlags = uint32_t;
constexpr uint32_t IxaDrawRopMask = 0x0F;          // raster operation 0..15
constexpr uint32_t IxaDrawSourceAlpha = 0x10;      // blend by source alpha
constexpr uint32_t IxaDrawKernelMask = 0xE0;       // scaled drawing: 0 none
constexpr uint32_t IxaDrawKernelLinear = 0x20;
constexpr uint32_t IxaDrawKernelCubic = 0x40;      // cubic Lagrange
constexpr uint32_t IxaDrawKernelBSpline = 0x60;    // 0x60 and above
constexpr uint32_t IxaDrawWrap = 0x100;            // wrap coordinates outside the image
constexpr uint32_t IxaDrawFilled = 0x200;          // rectangles: filled
constexpr uint32_t IxaDrawAntialias = 0x400;       // lines: antialiased
constexpr uint32_t IxaDrawWeightShift = 12;
constexpr uint32_t IxaDrawWeightMask = 0x1FF000;   // bits 12-20: the existing pixel's share, 256 draws nothing

// Raster operations of bits 0-3.
constexpr uint32_t IxaRopCopy = 0, IxaRopAdd = 1, IxaRopSubtract = 2, IxaRopAverage = 3, IxaRopAddWrap = 4,
                   IxaRopSubtractWrap = 5, IxaRopOr = 6, IxaRopAnd = 7, IxaRopXor = 8, IxaRopMultiply = 9,
                   IxaRopMin = 10, IxaRopMax = 11;

constexpr unsigned IxaDrawWeight(uint32_t flags) { return (flags & IxaDrawWeightMask) >> IxaDrawWeightShift; }
constexpr uint32_t IxaDrawWithWeight(uint32_t flags, unsigned weight)
{
    return (flags & ~IxaDrawWeightMask) | ((weight << IxaDrawWeightShift) & IxaDrawWeightMask);
}

// Applies a raster operation to two 32-bit ARGB values (old pixel, drawn colour).
uint32_t ApplyRasterOp(uint32_t op, uint32_t oldArgb, uint32_t newArgb);

// Combines n 32-bit pixels (B, G, R, A bytes; any alignment) of src into dst
// as the blit does for matching 32-bit layouts with raster operation 0 or 1
// (flags: the raster operation and the weight field). alphaBlend: the source
// format has alpha and 0x10 is set. The stretcher reuses it on rows of
// sampled pixels.
void BlendRowArgb32(uint8_t* dst, const uint8_t* src, int n, uint32_t flags, bool alphaBlend);

class IxaImage {
public:
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;                  // bytes between rows; negative: bottom-up
    uint8_t* m_firstRow = nullptr;     // row 0
    PixelFormat m_format;
    uint8_t* m_ownedBuffer = nullptr;  // MemAlloc'ed; null for views and empty images

    IxaImage();
    explicit IxaImage(const PixelFormat& format);
    // Allocates; on failure the image stays without pixels (HasPixels() false).
    IxaImage(int width, int height, const PixelFormat& format, int stride = 0);
    // A view of memory owned elsewhere.
    IxaImage(void* data, int width, int height, const PixelFormat& format, int stride = 0);
    // deep clear: a view of the other's pixels; set: an own top-down copy.
    IxaImage(const IxaImage& other, bool deep);
    IxaImage(const IxaImage&) = delete;
    IxaImage& operator=(const IxaImage&) = delete;
    virtual ~IxaImage();

    // A heap image with pixels, or null when they cannot be allocated.
    static IxaImage* New(int width, int height, const PixelFormat& format, int stride = 0);

    // Rows padded to 32 bits (8 bpp and more) or to a byte (below).
    static int64_t DefaultStride(int64_t width, const PixelFormat& format);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetStride() const { return m_stride; }
    const PixelFormat& GetFormat() const { return m_format; }
    uint8_t* GetFirstRow() const { return m_firstRow; }
    uint8_t* GetRow(int y) const { return m_firstRow + static_cast<ptrdiff_t>(y) * m_stride; }
    bool HasPixels() const { return m_firstRow != nullptr && m_width > 0 && m_height > 0; }
    bool IsView() const { return m_firstRow != nullptr && m_ownedBuffer == nullptr; }
    // Bytes of a row that hold pixels: (width x bpp + 7) / 8.
    size_t GetBytesPerLine() const;

    // false when the buffer cannot be allocated (or its size does not fit);
    // the image is then without pixels.
    bool CreateWithFormat(int width, int height, const PixelFormat& format, int stride = 0);
    bool Create(int width, int height, int stride = 0);
    void Attach(void* data, int width, int height, const PixelFormat& format, int stride = 0);
    void AttachTo(const IxaImage& other);
    // A view of a rectangle of other, clipped to other's bounds (an empty
    // view when nothing is left).
    void AttachSubImage(const IxaImage& other, int x, int y, int width, int height);
    bool CreateCopy(const void* source, int width, int height, const PixelFormat& format, int sourceStride = 0,
                    int destStride = 0);
    // A view becomes an own copy; owning and empty images are unchanged.
    // false when the copy cannot be allocated (the view is then kept).
    bool Detach(int stride = 0);
    bool CopyFrom(const IxaImage& other);

    // Single pixels; flags: IxaDrawWrap wraps coordinates, else reads clamp
    // and writes outside the image are dropped.
    uint32_t GetPixel(int x, int y, uint32_t flags = 0) const;
    uint64_t GetPixel64(int x, int y, uint32_t flags = 0) const;
    void SetPixel(int x, int y, uint32_t value, uint32_t flags = 0);
    void SetPixel64(int x, int y, uint64_t value, uint32_t flags = 0);
    uint32_t GetPixelARGB(int x, int y, uint32_t flags = 0) const;
    uint64_t GetPixelARGB64(int x, int y, uint32_t flags = 0) const;
    void SetPixelARGB(int x, int y, uint32_t argb);
    void SetPixelARGB64(int x, int y, uint64_t argb64);

    // Drawing.
    void DrawPixel(int x, int y, uint32_t argb, uint32_t flags = 0);
    void DrawPixel64(int x, int y, uint64_t argb64, uint32_t flags = 0);
    void DrawLine(int x0, int y0, int x1, int y1, uint32_t argb, uint32_t flags = 0);
    void FillRect(int x, int y, int width, int height, uint32_t argb, uint32_t flags = 0);
    void Fill(uint32_t argb, uint32_t flags = 0);
    void DrawHLine(int x0, int x1, int y, uint32_t argb, uint32_t flags = 0);
    void DrawVLine(int x, int y0, int y1, uint32_t argb, uint32_t flags = 0);
    // Draws the source rectangle of this image at (dx, dy) of dest, clipped to both images.
    void BlitTo(const Rect& source, IxaImage& dest, int dx, int dy, uint32_t flags = 0) const;
    void DrawTo(IxaImage& dest, int dx, int dy, uint32_t flags = 0) const;

    // Scaled drawing and resampling (image_stretch.cpp, image_resample.cpp).
    // Positions in 16.16 fixed point.
    uint32_t GetPixelInterpolatedARGB(int x, int y, uint32_t flags) const;
    uint32_t GetPixelInterpolated(int x, int y, uint32_t flags) const;
    uint64_t GetPixelInterpolated64(int x, int y, uint32_t flags) const;
    void StretchTo(const RectF& source, IxaImage& dest, int dx, int dy, int dw, int dh, uint32_t flags = 0) const;
    void StretchWholeTo(IxaImage& dest, int dx, int dy, int dw, int dh, uint32_t flags = 0) const;
    void AreaResampleTo(const RectF& source, IxaImage& dest, int dx, int dy, int dw, int dh,
                        uint32_t flags = 0) const;
    void ResampleWholeTo(IxaImage& dest, int dx, int dy, int dw, int dh, uint32_t flags = 0) const;
    // Box sums in 22.10 fixed point; sums are B, G, R, A (or the four 16-bit
    // lanes); the result is the total weight.
    int64_t SumRowARGB(int x0, int width, int row, int64_t sums[4]) const;
    int64_t SumRow64(int x0, int width, int row, int64_t sums[4]) const;
    uint32_t AreaAverageARGB(int x0, int y0, int width, int height) const;
    uint64_t AreaAverage64(int x0, int y0, int width, int height) const;
    bool ConvertAndResize(int width, int height, const PixelFormat& format, int stride = 0, uint32_t flags = 0);
    bool ConvertFormat(const PixelFormat& format, int stride = 0);
    bool Resize(int width, int height, uint32_t flags = 0);

private:
    void FreeOwned();
    void SetRowFields(int width, int height, const PixelFormat& format, int stride);
};

// Deletes the image (when not null) and nulls the pointer.
void DeleteIxaImage(IxaImage*& image);

// Uncompressed size estimate in bytes.
int64_t GetImageByteSize(unsigned width, unsigned height, const PixelFormat& format);

// Kernel weight (16384 = 1) at a 16.16 distance for the kernel of flags & 0xE0.
int ResampleKernelWeight(int distance, uint32_t flags);

}  // namespace basalt
