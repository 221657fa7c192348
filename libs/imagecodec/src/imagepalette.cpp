/*
 * Stores the color table of a paletted image: a zero-filled array of count entries of entrySize
 * bytes, with blue, green and red in the first three bytes. Reads and writes check the index and
 * need an entry size of at least three.
 */
#include <cstring>
#include <new>

#include "imagecodec/imageinfo.h"

namespace codec {

// A non-positive count becomes 0 and a non-positive entry size becomes 4. If allocation fails, the
// count drops to 0, so every index check treats the palette as empty.
ImagePalette::ImagePalette(int32_t count, int32_t entrySize, const uint8_t* data)
    : m_count(count > 0 ? count : 0), m_entrySize(entrySize > 0 ? entrySize : 4), m_entries(nullptr) {
    m_entries = new (std::nothrow) uint8_t[GetByteSize()]();
    if (!m_entries) {
        m_count = 0;
        return;
    }
    if (data) std::memcpy(m_entries, data, GetByteSize());
}

ImagePalette::ImagePalette(const ImagePalette& other)
    : ImagePalette(other.m_count, other.m_entrySize, other.m_entries) {}

ImagePalette::~ImagePalette() { delete[] m_entries; }

uint32_t ImagePalette::GetByteSize() const { return uint32_t(m_count) * uint32_t(m_entrySize); }

bool ImagePalette::GetEntry(int32_t index, uint8_t bgr[3]) const {
    if (index < 0 || index >= m_count || m_entrySize < 3) {
        bgr[0] = bgr[1] = bgr[2] = 0;
        return false;
    }
    std::memcpy(bgr, m_entries + size_t(index) * m_entrySize, 3);
    return true;
}

void ImagePalette::SetEntry(int32_t index, const uint8_t bgr[3]) { SetEntry(index, bgr[0], bgr[1], bgr[2]); }

void ImagePalette::SetEntry(int32_t index, uint8_t blue, uint8_t green, uint8_t red) {
    if (index < 0 || index >= m_count || m_entrySize < 3) return;
    uint8_t* entry = m_entries + size_t(index) * m_entrySize;
    entry[0] = blue;
    entry[1] = green;
    entry[2] = red;
    if (m_entrySize > 3) entry[3] = 0;
}

// Indices beyond the palette read as black through GetEntry. For example, blue 0x10, green 0x20
// and red 0x30 give 0xFF302010.
void ImagePalette::ToArgb(uint32_t* out, int32_t outCount) const {
    // The fourth entry byte is written as 0 by every codec, so it cannot mean
    // transparency: entries are opaque.
    for (int32_t i = 0; i < outCount; ++i) {
        uint8_t bgr[3];
        GetEntry(i, bgr);
        out[i] = 0xFF000000u | (uint32_t(bgr[2]) << 16) | (uint32_t(bgr[1]) << 8) | bgr[0];
    }
}

}  // namespace codec
