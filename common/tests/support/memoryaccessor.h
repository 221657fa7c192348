/*
 * Keeps a whole image in one byte vector, row after row, with one or two bytes per sample.
 * ReadPixels clamps coordinates to the edge, so resamplers can read past the borders. WritePixels
 * logs every row index, even one outside the image, but copies only the pixels that fall inside.
 * Get, Set and Fill give tests per-sample access, and ReadCount and WrittenRows show how a
 * resampler walked the image.
 */
#pragma once
// An accessor over pixels held in a vector, for driving resamplers
// directly. Reads outside the image repeat the nearest edge pixel, as the
// engine's source accessor does; writes are recorded in order.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "basalt/pixelformat.h"
#include "gfxlib/imageaccessor.h"

class MemoryAccessor : public gfx::ImageAccessor {
public:
    MemoryAccessor(int width, int height, int formatId = basalt::PixelFormatRgb48)
        : m_width(width), m_height(height)
    {
        SetPixelFormat(basalt::PixelFormat(formatId));
        m_bytesPerPixel = static_cast<int>(GetPixelFormat().GetBytesPerPixel());
        // Formats with more than 8 bits per channel are stored as 16-bit samples; Rgb48 gives 6
        // bytes per pixel and 2 per sample, so SamplesPerPixel is 3.
        m_bytesPerSample = GetPixelFormat().GetBitsPerChannel() > 8 ? 2 : 1;
        m_data.assign(static_cast<size_t>(width) * height * m_bytesPerPixel, 0);
    }

    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    int SamplesPerPixel() const { return m_bytesPerPixel / m_bytesPerSample; }

    void ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, gfx::GfxFilter*) override
    {
        ++m_reads;
        // Clamping repeats the edge pixels: with width 4, a read at x -2 with count 8 copies
        // pixels 0,0,0,1,2,3,3,3.
        const int yy = std::clamp(y, 0, m_height - 1);
        auto* out = static_cast<uint8_t*>(dst);
        for (int32_t i = 0; i < count; ++i) {
            const int xx = std::clamp(x + i, 0, m_width - 1);
            std::memcpy(out + static_cast<size_t>(i) * m_bytesPerPixel, Pixel(xx, yy), m_bytesPerPixel);
        }
    }

    void WritePixels(int32_t x, int32_t y, int32_t count, const void* src, gfx::GfxFilter*) override
    {
        // The row is recorded before the bounds check, so out-of-image writes still appear in
        // WrittenRows and count toward a row-based stop.
        m_writtenRows.push_back(y);
        if (y < 0 || y >= m_height)
            return;
        const auto* in = static_cast<const uint8_t*>(src);
        for (int32_t i = 0; i < count; ++i) {
            if (x + i < 0 || x + i >= m_width)
                continue;
            std::memcpy(Pixel(x + i, y), in + static_cast<size_t>(i) * m_bytesPerPixel, m_bytesPerPixel);
        }
    }

    // Sample c of pixel (x, y).
    int Get(int x, int y, int c) const
    {
        const uint8_t* p = Pixel(x, y) + c * m_bytesPerSample;
        if (m_bytesPerSample == 1)
            return *p;
        uint16_t v;
        // memcpy avoids an unaligned 16-bit load; the sample is read in host byte order.
        std::memcpy(&v, p, 2);
        return v;
    }
    void Set(int x, int y, int c, int value)
    {
        uint8_t* p = Pixel(x, y) + c * m_bytesPerSample;
        if (m_bytesPerSample == 1) {
            *p = static_cast<uint8_t>(value);
            return;
        }
        // Values are cut to 16 bits, so 70000 is stored as 4464.
        const uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(p, &v, 2);
    }
    void Fill(int value)
    {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                for (int c = 0; c < SamplesPerPixel(); ++c)
                    Set(x, y, c, value);
    }

    const std::vector<uint8_t>& Data() const { return m_data; }
    const std::vector<int>& WrittenRows() const { return m_writtenRows; }
    int ReadCount() const { return m_reads; }

private:
    uint8_t* Pixel(int x, int y)
    {
        return m_data.data() + (static_cast<size_t>(y) * m_width + x) * m_bytesPerPixel;
    }
    const uint8_t* Pixel(int x, int y) const
    {
        return m_data.data() + (static_cast<size_t>(y) * m_width + x) * m_bytesPerPixel;
    }

    int m_width;
    int m_height;
    // These defaults match Rgb48; the constructor overwrites them from the actual format.
    int m_bytesPerPixel = 6;
    int m_bytesPerSample = 2;
    std::vector<uint8_t> m_data;
    std::vector<int> m_writtenRows;
    int m_reads = 0;
};
