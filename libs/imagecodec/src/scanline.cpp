/*
 * Holds one row of pixels of a given width and pixel format. The row lives either in a zeroed
 * buffer the line allocates and owns, or in memory the caller attaches. Paletted formats carry a
 * private copy of the palette. Converting to another format allocates a new buffer, converts
 * through the shared pixel-conversion routine, and then swaps out the old data. Each constructor
 * runs Reset before Init, because Init frees whatever the fields already point to.
 */
#include "imagecodec/scanline.h"

#include <cstring>
#include <new>

#include "basalt/pixelconvert.h"
#include "imagecodec/imageinfo.h"

namespace codec {

void ConvertScanLinePixels(const uint8_t* source, uint8_t* destination, basalt::PixelFormat from,
                           basalt::PixelFormat to, int32_t count, const ImagePalette* palette) {
    if (count <= 0 || !source || !destination) return;
    // The palette is converted to ARGB and capped at 256 entries. Without a palette, or for
    // non-paletted input, no table is passed to the conversion.
    if (palette && from.IsPaletted()) {
        uint32_t argb[256];
        const int32_t entries = palette->GetCount() < 256 ? palette->GetCount() : 256;
        palette->ToArgb(argb, entries);
        basalt::ConvertPalettedLine(source, destination, from, to, true, count, argb, entries);
    } else {
        basalt::ConvertPalettedLine(source, destination, from, to, true, count, nullptr, 0);
    }
}

ScanLine::ScanLine() { Reset(); }

ScanLine::ScanLine(int32_t width, basalt::PixelFormat format, uint8_t* data, const ImagePalette* palette) {
    Reset();
    Init(width, format, data, palette);
}

ScanLine::ScanLine(const ImageInfo& info) {
    Reset();
    Init(info.GetWidth(), info.GetPixelFormat(), nullptr, info.IsPaletted() ? info.GetPalette() : nullptr);
}

// This copies the source's pixels into a new owned buffer rather than sharing them. It then
// converts only if a valid format other than 0 and other than the source's own is asked for.
ScanLine::ScanLine(const ScanLine& source, basalt::PixelFormat format) {
    Reset();
    Init(source.m_width, source.m_pixelFormat, nullptr, source.m_palette);
    if (m_data && source.m_data) std::memcpy(m_data, source.m_data, GetRowBytes());
    if (format.IsValid() && !format.Is(0) && format != m_pixelFormat) ConvertTo(format);
}

ScanLine::~ScanLine() {
    FreeOwned();
    delete m_palette;
    m_palette = nullptr;
    m_width = 0;
    m_pixelFormat = basalt::PixelFormat();
}

// Attached data is never deleted here; only buffers this line allocated are freed.
void ScanLine::FreeOwned() {
    if (m_ownsData) delete[] m_data;
    m_data = nullptr;
    m_ownsData = false;
}

void ScanLine::Init(int32_t width, basalt::PixelFormat format, uint8_t* data, const ImagePalette* palette) {
    FreeOwned();
    delete m_palette;
    m_palette = nullptr;
    m_width = width > 0 ? width : 0;
    m_pixelFormat = format;
    if (data) {
        m_data = data;
    } else {
        // A row over kMaxRowBytes, or a failed allocation, leaves m_data null and unowned. A
        // zero-length row still gets one zeroed byte, so that a null pointer means failure.
        const uint64_t bytes = GetRowBytes();
        m_data = bytes <= kMaxRowBytes ? new (std::nothrow) uint8_t[bytes ? bytes : 1]() : nullptr;
        m_ownsData = m_data != nullptr;
    }
    // The palette is copied, so the caller's palette may be destroyed afterwards. Non-paletted
    // formats keep no palette at all.
    if (palette && format.IsPaletted()) m_palette = new (std::nothrow) ImagePalette(*palette);
}

// Data attached here is not owned. It must stay alive as long as this line uses it.
void ScanLine::AttachData(uint8_t* data) {
    FreeOwned();
    m_data = data;
}

void ScanLine::ConvertTo(basalt::PixelFormat format) {
    if (format == m_pixelFormat) return;
    const uint64_t bytes = GetRowBytesFor(format);
    // If this allocation fails, the new format is still recorded below and the line is left
    // without data.
    uint8_t* converted = bytes <= kMaxRowBytes ? new (std::nothrow) uint8_t[bytes ? bytes : 1]() : nullptr;
    if (converted && m_data) ConvertScanLinePixels(m_data, converted, m_pixelFormat, format, m_width, m_palette);
    m_pixelFormat = format;
    if (!format.IsPaletted()) {
        delete m_palette;
        m_palette = nullptr;
    }
    FreeOwned();
    m_data = converted;
    m_ownsData = converted != nullptr;
}

void ScanLine::Reset() {
    m_width = 0;
    m_pixelFormat = basalt::PixelFormat();
    m_data = nullptr;
    m_ownsData = false;
    m_palette = nullptr;
}

uint64_t ScanLine::GetRowBytes() const { return ComputeRowBytes(m_width, m_pixelFormat.GetBitsPerPixel()); }

uint64_t ScanLine::GetRowBytesFor(basalt::PixelFormat format) const {
    return ComputeRowBytes(m_width, format.GetBitsPerPixel());
}

// Only the row's length for the current format is zeroed.
void ScanLine::Clear() {
    if (m_data) std::memset(m_data, 0, GetRowBytes());
}

}  // namespace codec
