/*
 * Tests PreviewCache, which stores a rectangle read from a source accessor under an integer key
 * and, on lookup, writes the stored rows into a destination at a given point. MemoryAccessor holds
 * its pixels in a vector and counts the calls to ReadPixels and WritePixels, so a test can check
 * whether the cache touched any pixels. Paint gives each pixel a value built from a tag, its row
 * and its column, so a copied pixel shows where it came from. The tests cover the hit path,
 * keeping eleven entries with least-recently-used eviction, replacing an entry with the same key,
 * and regions that are empty, shorter than the destination or too large to hold.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "common/previewcache.h"
#include "gfxlib/imageaccessor.h"

namespace {

// An image in memory, one 32-bit pixel per position, in the accessor's
// default working format.
class MemoryAccessor : public gfx::ImageAccessor {
public:
    MemoryAccessor(int width, int height)
        : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height)
    {
    }
    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    void ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, gfx::GfxFilter*) override
    {
        ++m_reads;
        // Each pixel is 4 bytes, so one row of a 10-pixel region is one 40-byte copy, which
        // matches the rowBytes that the cache records.
        std::memcpy(dst, &At(x, y), static_cast<size_t>(count) * 4);
    }
    void WritePixels(int32_t x, int32_t y, int32_t count, const void* src,
                     gfx::GfxFilter*) override
    {
        ++m_writes;
        std::memcpy(&At(x, y), src, static_cast<size_t>(count) * 4);
    }
    uint32_t& At(int x, int y) { return m_pixels[static_cast<size_t>(y) * m_width + x]; }

    int m_reads = 0;
    int m_writes = 0;

private:
    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
};

// A source whose pixel at (x, y) tells its position and the image it came from.
void Paint(MemoryAccessor& image, uint32_t tag)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            image.At(x, y) = tag << 24 | static_cast<uint32_t>(y) << 12 | static_cast<uint32_t>(x);
}

class PreviewCacheTest : public ::testing::Test {
protected:
    PreviewCacheTest() : m_source(64, 64) { Paint(m_source, 1); }

    std::vector<int32_t> Keys() const
    {
        std::vector<int32_t> keys;
        // The tests expect index 0 to hold the most recently used key.
        for (int i = 0; i < m_cache.GetCount(); ++i)
            keys.push_back(m_cache.GetEntry(i)->key);
        return keys;
    }

    MemoryAccessor m_source;
    PreviewCache m_cache;
};

TEST_F(PreviewCacheTest, HitWritesTheStoredRowsAtTheOrigin)
{
    ASSERT_EQ(PreviewCache::kCapacity, 11);
    // A region 10 wide and 4 high starting at (3, 5) is stored as 4 rows of 10 * 4 = 40 bytes.
    m_cache.Store(&m_source, basalt::Rect(3, 5, 10, 4), 77);
    ASSERT_EQ(m_cache.GetCount(), 1);
    EXPECT_EQ(m_cache.GetEntry(0)->rowBytes, 40);
    EXPECT_EQ(m_cache.GetEntry(0)->rows, 4);

    MemoryAccessor destination(32, 32);
    // The hit makes one WritePixels call per stored row and returns the row count.
    EXPECT_EQ(m_cache.Lookup(&destination, basalt::Point(1, 2), 77), 4);
    EXPECT_EQ(destination.m_writes, 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 1 && x < 11 && y >= 2 && y < 6;
            // Destination (1, 2) receives source (3, 5), so each written pixel comes from source
            // (x + 2, y + 3).
            const uint32_t expected = inside ? m_source.At(x + 2, y + 3) : 0;
            ASSERT_EQ(destination.At(x, y), expected) << x << "," << y;
        }
    }
    // An unknown key returns 0 and leaves the write count at 4.
    EXPECT_EQ(m_cache.Lookup(&destination, basalt::Point(0, 0), 78), 0);
    EXPECT_EQ(destination.m_writes, 4);
}

TEST_F(PreviewCacheTest, KeepsElevenAndDropsTheLeastRecentlyUsed)
{
    for (int32_t key = 1; key <= 11; ++key)
        m_cache.Store(&m_source, basalt::Rect(0, key, 8, 1), key);
    EXPECT_EQ(Keys(), (std::vector<int32_t>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));

    MemoryAccessor destination(8, 1);
    // The hit moves key 1 to the front, so key 2 becomes the least recently used.
    EXPECT_EQ(m_cache.Lookup(&destination, basalt::Point(0, 0), 1), 1);   // now most recent
    // Key 2 is dropped; the next store drops key 3 in the same way, while key 4 survives.
    m_cache.Store(&m_source, basalt::Rect(0, 12, 8, 1), 12);
    EXPECT_EQ(Keys(), (std::vector<int32_t>{12, 1, 11, 10, 9, 8, 7, 6, 5, 4, 3}));
    m_cache.Store(&m_source, basalt::Rect(0, 13, 8, 1), 13);
    EXPECT_EQ(m_cache.GetCount(), 11);
    EXPECT_EQ(m_cache.Lookup(&destination, basalt::Point(0, 0), 2), 0);
    EXPECT_EQ(m_cache.Lookup(&destination, basalt::Point(0, 0), 3), 0);
    EXPECT_EQ(m_cache.Lookup(&destination, basalt::Point(0, 0), 4), 1);
}

TEST_F(PreviewCacheTest, SameKeyReplacesTheOldEntry)
{
    m_cache.Store(&m_source, basalt::Rect(0, 0, 4, 2), 5);
    m_cache.Store(&m_source, basalt::Rect(0, 0, 4, 2), 6);
    MemoryAccessor other(64, 64);
    Paint(other, 2);
    m_cache.Store(&other, basalt::Rect(0, 0, 4, 3), 5);
    // The second store of key 5 replaces the first one and moves to the front, so only two entries
    // remain.
    EXPECT_EQ(Keys(), (std::vector<int32_t>{5, 6}));

    MemoryAccessor destination(4, 3);
    EXPECT_EQ(m_cache.Lookup(&destination, basalt::Point(0, 0), 5), 3);
    EXPECT_EQ(destination.At(3, 2), other.At(3, 2));
}

TEST_F(PreviewCacheTest, EmptyRegionsAreNotStored)
{
    // Regions with zero or negative height store nothing and never read the source.
    m_cache.Store(&m_source, basalt::Rect(0, 0, 10, 0), 1);
    m_cache.Store(&m_source, basalt::Rect(0, 0, 10, -3), 2);
    EXPECT_EQ(m_cache.GetCount(), 0);
    EXPECT_EQ(m_source.m_reads, 0);
}

TEST_F(PreviewCacheTest, ShorterStoredRegionGivesItsOwnRowCount)
{
    // A run stopped after 3 of 10 rows stored those 3; the caller resamples the rest.
    m_cache.Store(&m_source, basalt::Rect(0, 0, 16, 3), 9);
    MemoryAccessor destination(16, 10);
    EXPECT_EQ(m_cache.Lookup(&destination, basalt::Point(0, 0), 9), 3);
    // Row 3 is untouched, so it is still zero.
    EXPECT_EQ(destination.At(0, 3), 0u);
}

TEST_F(PreviewCacheTest, RegionTooLargeToHoldIsKeptWithoutRows)
{
    // The entry is kept with 0 rows and no read, so a lookup returns 0 and writes nothing.
    m_cache.Store(&m_source, basalt::Rect(0, 0, 0x7fffffff, 2), 4);
    ASSERT_EQ(m_cache.GetCount(), 1);
    EXPECT_EQ(m_cache.GetEntry(0)->rows, 0);
    EXPECT_EQ(m_source.m_reads, 0);
    MemoryAccessor destination(4, 4);
    EXPECT_EQ(m_cache.Lookup(&destination, basalt::Point(0, 0), 4), 0);
    EXPECT_EQ(destination.m_writes, 0);
}

} // namespace
