// IxaImage: layout, construction and ownership of the pixel buffer.
#include "basalt/image.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include "basalt/memory.h"

namespace basalt {

namespace {

// Strides may be negative for bottom-up rows, so sizes and limits use the magnitude.
int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

IxaImage::IxaImage() : m_format(PixelFormatRgb32) {}

// The format-only constructors allocate nothing; Create or Attach supplies the pixels.
IxaImage::IxaImage(const PixelFormat& format) : m_format(format) {}

IxaImage::IxaImage(int width, int height, const PixelFormat& format, int stride) : m_format(format)
{
    CreateWithFormat(width, height, format, stride);
}

IxaImage::IxaImage(void* data, int width, int height, const PixelFormat& format, int stride) : m_format(format)
{
    Attach(data, width, height, format, stride);
}

// A deep copy gets its own buffer; otherwise this image views the other's pixels, which must
// outlive it.
IxaImage::IxaImage(const IxaImage& other, bool deep) : m_format(other.m_format)
{
    if (deep)
        CopyFrom(other);
    else
        AttachTo(other);
}

IxaImage::~IxaImage() { FreeOwned(); }

// Returns null rather than throwing when the object or its buffer cannot be created.
IxaImage* IxaImage::New(int width, int height, const PixelFormat& format, int stride)
{
    auto* image = new (std::nothrow) IxaImage(format);
    if (!image)
        return nullptr;
    if (!image->CreateWithFormat(width, height, format, stride)) {
        delete image;
        return nullptr;
    }
    return image;
}

// Takes the pointer by reference and clears it, so a second call on the same variable deletes
// nothing.
void DeleteIxaImage(IxaImage*& image)
{
    delete image;
    image = nullptr;
}

// Rows of 8 bits per pixel or more are padded to a multiple of 4 bytes, narrower ones only to a
// whole byte: width 3 at 24 bits gives (72 + 31) & ~31 = 96 bits, so 12 bytes; width 10 at 1 bit
// gives 2 bytes.
int64_t IxaImage::DefaultStride(int64_t width, const PixelFormat& format)
{
    const int64_t bpp = format.GetBitsPerPixel();
    if (width <= 0)
        return 0;
    if (bpp >= 8)
        return ((width * bpp + 31) & ~int64_t(31)) / 8;
    return (width * bpp + 7) / 8;
}

// Unpadded bytes holding one row's pixels, the amount copied per row: width 3 at 24 bits gives 9,
// against a default stride of 12.
size_t IxaImage::GetBytesPerLine() const
{
    if (m_width <= 0)
        return 0;
    return static_cast<size_t>((int64_t(m_width) * m_format.GetBitsPerPixel() + 7) / 8);
}

// Frees only a buffer this image allocated; viewed pixels are untouched, and callers reset
// m_firstRow themselves.
void IxaImage::FreeOwned()
{
    MemFree(m_ownedBuffer);
    m_ownedBuffer = nullptr;
}

void IxaImage::SetRowFields(int width, int height, const PixelFormat& format, int stride)
{
    m_width = width;
    m_height = height;
    m_format = format;
    m_stride = stride;
}

// A stride of 0 picks DefaultStride; a negative stride stores rows bottom-up. The buffer is reused
// when its byte size is unchanged, else freed and reallocated; any failure leaves a 0 x 0 image of
// the new format and returns false.
bool IxaImage::CreateWithFormat(int width, int height, const PixelFormat& format, int stride)
{
    const int64_t wantedStride = stride != 0 ? stride : DefaultStride(width, format);
    // Each row must hold width x bits-per-pixel bits: width 4 at 32 bits needs a stride magnitude
    // of at least 16.
    const bool sizeOk = width >= 0 && height >= 0 && wantedStride >= INT_MIN && wantedStride <= INT_MAX &&
                        (wantedStride == 0 || Abs64(wantedStride) * 8 >= int64_t(width) * format.GetBitsPerPixel());
    if (!sizeOk) {
        FreeOwned();
        SetRowFields(0, 0, format, 0);
        m_firstRow = nullptr;
        return false;
    }
    const int64_t bytes = int64_t(height) * Abs64(wantedStride);
    const int64_t oldBytes = int64_t(m_height) * Abs64(m_stride);
    // An image that only views pixels owns no buffer and gets a new one even when the sizes match.
    const bool reuse = m_ownedBuffer ? oldBytes == bytes : (bytes == 0 && oldBytes == 0);
    if (!reuse) {
        FreeOwned();
        m_firstRow = nullptr;
        if (bytes > 0) {
            // Sizes above half the address space are refused before allocating.
            if (static_cast<uint64_t>(bytes) > SIZE_MAX / 2 ||
                !(m_ownedBuffer = static_cast<uint8_t*>(MemAlloc(static_cast<uint64_t>(bytes))))) {
                SetRowFields(0, 0, format, 0);
                return false;
            }
        }
    }
    SetRowFields(width, height, format, static_cast<int>(wantedStride));
    // Example: height 4 and stride -12 give a 48-byte buffer with m_firstRow 36 bytes in, the
    // start of the last row.
    if (!m_ownedBuffer)
        m_firstRow = nullptr;
    else if (wantedStride > 0)
        m_firstRow = m_ownedBuffer;
    else
        m_firstRow = m_ownedBuffer + (int64_t(height) - 1) * Abs64(wantedStride);
    return true;
}

bool IxaImage::Create(int width, int height, int stride)
{
    return CreateWithFormat(width, height, m_format, stride);
}

// Drops any owned buffer first; the image then only views data, which it never frees. Negative
// sizes or a stride beyond int give an empty view of the given format.
void IxaImage::Attach(void* data, int width, int height, const PixelFormat& format, int stride)
{
    FreeOwned();
    int64_t wantedStride = stride != 0 ? stride : DefaultStride(width, format);
    if (wantedStride < INT_MIN || wantedStride > INT_MAX || width < 0 || height < 0) {
        data = nullptr;
        width = height = 0;
        wantedStride = 0;
    }
    SetRowFields(width, height, format, static_cast<int>(wantedStride));
    m_firstRow = static_cast<uint8_t*>(data);
}

void IxaImage::AttachTo(const IxaImage& other)
{
    // Attaching to itself would free the buffer it is about to view.
    if (&other == this) {
        return;
    }
    Attach(other.m_firstRow, other.m_width, other.m_height, other.m_format, other.m_stride);
}

// Offsets are taken from m_firstRow in steps of the stride, so bottom-up images work the same way;
// an empty or fully outside rectangle gives an empty image.
void IxaImage::AttachSubImage(const IxaImage& other, int x, int y, int width, int height)
{
    // Clipped to the other image so that the view never reaches past its rows.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + width, other.m_width);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + height, other.m_height);
    if (&other == this) {
        // Viewing part of ourselves: keep our buffer alive by viewing in place.
        if (x1 <= x0 || y1 <= y0 || !m_firstRow) {
            FreeOwned();
            SetRowFields(0, 0, m_format, m_stride);
            m_firstRow = nullptr;
            return;
        }
        // Only the row pointer moves; m_ownedBuffer keeps the start of the allocation so it can
        // still be freed.
        m_firstRow += x0 * m_format.GetBitsPerPixel() / 8 + y0 * int64_t(m_stride);
        m_width = static_cast<int>(x1 - x0);
        m_height = static_cast<int>(y1 - y0);
        return;
    }
    if (x1 <= x0 || y1 <= y0 || !other.m_firstRow) {
        Attach(nullptr, 0, 0, other.m_format, other.m_stride);
        return;
    }
    uint8_t* start = other.m_firstRow + x0 * other.m_format.GetBitsPerPixel() / 8 + y0 * int64_t(other.m_stride);
    Attach(start, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), other.m_format, other.m_stride);
}

// Allocates first, then copies GetBytesPerLine bytes from each source row; a source stride of 0
// means the default one, and a null source leaves the new pixels uncopied.
bool IxaImage::CreateCopy(const void* source, int width, int height, const PixelFormat& format, int sourceStride,
                          int destStride)
{
    if (!CreateWithFormat(width, height, format, destStride))
        return false;
    const int64_t fromStride = sourceStride != 0 ? sourceStride : DefaultStride(width, format);
    if (m_firstRow && source)
        MemCopy2D(m_firstRow, source, GetBytesPerLine(), static_cast<uint64_t>(height), m_stride, fromStride);
    return true;
}

// Turns a view into an owned copy with the given stride; an image that already owns its buffer or
// has no pixels is left as it is.
bool IxaImage::Detach(int stride)
{
    if (m_ownedBuffer || !m_firstRow)
        return true;
    // The view's pointer and fields are saved because CreateCopy rewrites them; on failure they
    // restore the view.
    uint8_t* viewed = m_firstRow;
    const int width = m_width, height = m_height, oldStride = m_stride;
    const PixelFormat format = m_format;
    m_firstRow = nullptr;
    if (CreateCopy(viewed, width, height, format, oldStride, stride))
        return true;
    // Keep the view rather than lose the pixels.
    Attach(viewed, width, height, format, oldStride);
    return false;
}

bool IxaImage::CopyFrom(const IxaImage& other)
{
    // Copying itself only detaches, keeping its pixels.
    if (&other == this)
        return Detach(0);
    // Views the other image first so that Detach copies from it; on failure the result is empty in
    // the other's format.
    AttachTo(other);
    if (Detach(0))
        return true;
    Attach(nullptr, 0, 0, other.m_format, 0);
    return false;
}

// Unpadded size rounded to the nearest byte: 3 x 2 pixels at 24 bits give 18; 5 x 1 at 1 bit gives
// 1.125, so 1.
int64_t GetImageByteSize(unsigned width, unsigned height, const PixelFormat& format)
{
    return static_cast<int64_t>(double(width) * double(height) * format.GetBitsPerPixel() * 0.125 + 0.5);
}

}  // namespace basalt
