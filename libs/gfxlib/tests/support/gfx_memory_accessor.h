/*
 * Gives a pixel array that tests can read and write through the accessor interface, with counts of
 * read calls, write calls and reads per row. Out-of-range reads and writes are reported as test
 * failures and then skipped, so they change neither the counts nor the pixels. The constructor
 * fills only one-byte formats with a pattern. ResetCounts clears the counters between phases of a
 * test without touching the pixels.
 */
#pragma once
// A test accessor over a row-major byte array that counts the rows it is
// asked for and fails the test on any read outside its pixels.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfxlib/imageaccessor.h"

namespace gfx::test {

class MemoryAccessor : public ImageAccessor {
public:
    // 8-bit gray pixels valued x + 10 y unless filled otherwise.
    MemoryAccessor(int32_t width, int32_t height, const basalt::PixelFormat& format = basalt::PixelFormat(10))
        : m_width(width), m_height(height), rowReads(static_cast<size_t>(height), 0)
    {
        m_format = format;
        pixels.resize(static_cast<size_t>(width) * height * format.GetBytesPerPixel());
        // Wider formats stay zero. The pattern wraps at 256, so (3, 2) holds 23.
        if (format.GetBytesPerPixel() == 1) {
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(x + 10 * y);
        }
    }

    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }

    void ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, GfxFilter*) override
    {
        // A range ending exactly at the width is allowed: x 6 with count 2 passes on a width of 8.
        const bool inside = x >= 0 && y >= 0 && y < m_height && count >= 0 && x + count <= m_width;
        EXPECT_TRUE(inside) << "read outside: x " << x << " y " << y << " count " << count;
        if (!inside)
            return;
        ++readCalls;
        // Counted per row so tests can check how often each row is fetched.
        ++rowReads[y];
        const size_t b = m_format.GetBytesPerPixel();
        std::memcpy(dst, &pixels[(static_cast<size_t>(y) * m_width + x) * b], count * b);
    }

    void WritePixels(int32_t x, int32_t y, int32_t count, const void* src, GfxFilter*) override
    {
        const bool inside = x >= 0 && y >= 0 && y < m_height && count >= 0 && x + count <= m_width;
        EXPECT_TRUE(inside) << "write outside: x " << x << " y " << y << " count " << count;
        if (!inside)
            return;
        ++writeCalls;
        const size_t b = m_format.GetBytesPerPixel();
        std::memcpy(&pixels[(static_cast<size_t>(y) * m_width + x) * b], src, count * b);
    }

    // Indexes one byte per pixel, so it only means something for one-byte formats.
    uint8_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * m_width + x]; }
    int TotalRowReads() const
    {
        int total = 0;
        for (int n : rowReads)
            total += n;
        return total;
    }
    // Leaves the pixels as they are.
    void ResetCounts()
    {
        std::fill(rowReads.begin(), rowReads.end(), 0);
        readCalls = writeCalls = 0;
    }

    std::vector<uint8_t> pixels;
    std::vector<int> rowReads;
    int readCalls = 0;
    int writeCalls = 0;

private:
    int32_t m_width;
    int32_t m_height;
};

}  // namespace gfx::test
