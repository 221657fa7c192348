#pragma once
// The last eleven resized preview regions, each under a 32-bit key that
// identifies the job, its settings, its transform and the region. Preview
// runs write a held region straight into their destination instead of
// resampling it, and store what they produced. One cache exists for the
// process; only the navigator's render thread uses it, so it has no lock.

#include <cstdint>
#include <memory>

#include "basalt/geometry.h"
#include "basalt/ptrlist.h"

namespace gfx {
class ImageAccessor;
}

class PreviewCache {
public:
    static constexpr int kCapacity = 11;

    // One stored region: rows of width pixels in the accessor's working
    // format, one after the other.
    struct CacheImage {
        int32_t width = 0;
        int32_t rows = 0;        // 0 when the pixels could not be allocated
        int32_t rowBytes = 0;
        int32_t key = 0;
        std::unique_ptr<uint8_t[]> pixels;
    };

    PreviewCache() = default;
    ~PreviewCache();
    PreviewCache(const PreviewCache&) = delete;
    PreviewCache& operator=(const PreviewCache&) = delete;

    // Writes the rows held under key into the accessor from origin down;
    // returns how many (0 when the key is not held).
    int32_t Lookup(gfx::ImageAccessor* accessor, const basalt::Point& origin, int32_t key);
    // Keeps a copy of that region of the accessor under key, replacing an
    // entry of the same key and dropping the least recently used one when full.
    void Store(gfx::ImageAccessor* accessor, const basalt::Rect& rect, int32_t key);

    int GetCount() const { return static_cast<int>(m_entries.Count()); }
    // Entries, most recently stored or used first.
    const CacheImage* GetEntry(int index) const
    {
        return m_entries.Get(static_cast<uint64_t>(index));
    }

private:
    basalt::DynList<CacheImage> m_entries;
};
