/*
 * Keeps a most-recently-used list of pixel rows copied from image regions, keyed by an integer,
 * which owns its entries. Store reads a region into a new front entry, replacing entries of the
 * same key and dropping the last at kCapacity. Lookup writes a hit's rows back at an origin and
 * moves it to the front.
 */
#include "common/previewcache.h"

#include <new>

#include "gfxlib/imageaccessor.h"

PreviewCache::~PreviewCache()
{
    m_entries.DeleteAll();
}

int32_t PreviewCache::Lookup(gfx::ImageAccessor* accessor, const basalt::Point& origin, int32_t key)
{
    for (uint64_t i = 0; i < m_entries.Count(); ++i) {
        CacheImage* entry = m_entries.Get(i);
        if (entry->key != key)
            continue;
        if (i != 0)
            m_entries.Move(i, 0);
        // An entry whose buffer could not be made counts as a miss, with 0 rows written.
        if (!entry->pixels)
            return 0;
        for (int32_t r = 0; r < entry->rows; ++r) {
            const uint8_t* row = entry->pixels.get() + static_cast<size_t>(r) * entry->rowBytes;
            accessor->WritePixels(origin.x, origin.y + r, entry->width, row, nullptr);
        }
        return entry->rows;
    }
    return 0;
}

void PreviewCache::Store(gfx::ImageAccessor* accessor, const basalt::Rect& rect, int32_t key)
{
    if (rect.height <= 0)
        return;
    // Walking down from the end keeps DeleteAt from shifting entries not yet checked.
    for (uint64_t i = m_entries.Count(); i-- > 0;) {
        if (m_entries.Get(i)->key == key)
            m_entries.DeleteAt(i);
    }
    if (m_entries.Count() >= kCapacity)
        m_entries.DeleteAt(m_entries.Count() - 1);

    auto* entry = new CacheImage;
    entry->key = key;
    entry->width = rect.width;
    const int64_t rowBytes =
        static_cast<int64_t>(rect.width) * accessor->GetPixelFormat().GetBytesPerPixel();
    // For example, width 100 at 4 bytes per pixel gives rowBytes 400, and 50 rows give a total of
    // 20000.
    const int64_t total = rowBytes * rect.height;
    // Sizes are computed in 64 bits; a region that cannot be held stays an
    // entry without pixels, so a lookup resamples it.
    if (rect.width > 0 && rowBytes <= INT32_MAX && total > 0) {
        entry->pixels.reset(new (std::nothrow) uint8_t[static_cast<size_t>(total)]);
        if (entry->pixels) {
            entry->rowBytes = static_cast<int32_t>(rowBytes);
            entry->rows = rect.height;
            for (int32_t r = 0; r < entry->rows; ++r) {
                uint8_t* row = entry->pixels.get() + static_cast<size_t>(r) * entry->rowBytes;
                accessor->ReadPixels(rect.x, rect.y + r, rect.width, row, nullptr);
            }
        }
    }
    m_entries.Insert(0, entry);
}
