/*
 * Implements the source entries, the image caches and the direct-mapped line cache.
 * ImageCache::Open loads a source into an entry, either whole through the opened-image list or
 * streamed, and registers the job's crop width and working format with the line cache. A streamed
 * entry switches to a whole decode once a reader goes back. GetSourceLine then asks
 * LineCache::GetLine, which maps row y to a slot, works out which part of the requested span that
 * slot lacks and has the image write only that part. Open, Setup, GetLine, RegisterWithLineCache
 * and ClearSourceCaches take the source-cache lock.
 */
#include "cache/memcache.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <wx/log.h>

#include "basalt/file.h"
#include "basalt/memory.h"
#include "basalt/pixelconvert.h"
#include "basalt/threadlock.h"
#include "basalt/translate.h"
#include "common/tximage.h"

// ---------------------------------------------------------------- entries

SourceImageInfo::~SourceImageInfo() { CloseFile(); }

uint8_t* SourceImageInfo::GetPixelAddress(int, int) const { return nullptr; }

void SourceImageInfo::CloseFile()
{
    if (m_file)
        basalt::CloseIxaFile(m_file);
    m_file = nullptr;
}

void SourceImageInfo::Unload()
{
    CloseFile();
    m_path.clear();
    m_sourceName.clear();
}

void LineOrIxaImageInfo::Unload()
{
    SourceImageInfo::Unload();
    m_opened = false;
}

void IxaImageInfo::Unload()
{
    LineOrIxaImageInfo::Unload();
    // The pointer is only forgotten, not deleted: the opened-image list owns the image.
    m_image = nullptr;
    m_damage.clear();
}

// The stream goes before the base Unload closes the file it reads; the whole decode belongs to
// this entry, unlike IxaImageInfo's image, so it is deleted.
void LineImageInfo::Unload()
{
    delete m_stream;
    m_stream = nullptr;
    m_damage.clear();
    LineOrIxaImageInfo::Unload();
    delete m_image;
    m_image = nullptr;
}

bool LineOrIxaImageInfo::Load(const txImage& image)
{
    // Dropping the file and the opened flag makes OpenImage decode again, even for the same path.
    CloseFile();
    m_opened = false;
    m_path = image.GetPath();
    m_sourceName = image.GetSourceName();
    return OpenImage();
}

bool LineOrIxaImageInfo::OpenImage()
{
    if (m_opened)
        return true;
    m_opened = true;
    m_failure.clear();
    if (DoLoad())
        return true;
    LogOpenFailure("OpenImage");
    // A failed source keeps no path, so ImageCache::Open never takes it as already loaded.
    m_path.clear();
    return false;
}

void SourceImageInfo::LogOpenFailure(const char* function) const
{
    if (!wxLog::IsLevelEnabled(wxLOG_Error, wxLOG_COMPONENT))
        return;
    // Never used as a format: paths and codec texts may hold "%".
    wxLogRecordInfo info(__FILE__, __LINE__, function, wxLOG_COMPONENT);
    wxLog::OnLog(wxLOG_Error, DescribeOpenFailure(m_path, m_failure), info);
}

bool LineOrIxaImageInfo::OpenFileIfNeeded()
{
    if (!m_file)
        m_file = OpenSourceFile(m_path, m_sourceName);
    return m_file != nullptr;
}

bool IxaImageInfo::DoLoad()
{
    m_image = nullptr;
    m_damage.clear();
    CachedImageList& list = GetCachedImageList();
    // The opened-image list is asked first. A source already decoded under this path and source
    // name is borrowed with its damage, and one the list marks unusable fails without the file
    // being opened again.
    if (CachedImage* entry = list.Find(m_path, m_sourceName)) {
        if (!CachedImageList::IsUsable(entry))
            return false;
        m_image = entry->image;
        m_damage = entry->damage;
        return true;
    }
    if (!OpenFileIfNeeded())
        return false;
    OpenOutcome outcome;
    basalt::IxaImage* image = OpenWholeImage(m_file, m_sourceName, nullptr, &outcome);
    // The whole image is in memory, so the file is closed at once; Add hands the image to the
    // list.
    CloseFile();
    m_failure = outcome.failure;
    if (!image)
        return false;
    list.Add(m_path, m_sourceName, image, nullptr, outcome.damage);
    m_image = image;
    m_damage = outcome.damage;
    return true;
}

uint8_t* IxaImageInfo::GetPixelAddress(int x, int y) const
{
    if (!m_image)
        return nullptr;
    // The byte offset is worked out in 64 bits: x = 3 at 24 bits per pixel is 9 bytes into the
    // row.
    return m_image->GetRow(y) + int64_t(x) * m_image->GetFormat().GetBitsPerPixel() / 8;
}

LineImageInfo::~LineImageInfo()
{
    delete m_stream;
    delete m_image;
}

bool LineImageInfo::DoLoad()
{
    // A reload starts from nothing: the old stream and any whole decode are dropped.
    delete m_stream;
    m_stream = nullptr;
    delete m_image;
    m_image = nullptr;
    m_damage.clear();
    if (!OpenFileIfNeeded())
        return false;
    // Only the header is read here; the file stays open for the rows.
    m_failureLogged = false;
    m_stream = StreamedImage::Open(m_file, m_sourceName, StreamedImage::kWindowBytes, &m_failure);
    // Without a stream the file is not kept open.
    if (!m_stream)
        CloseFile();
    return m_stream != nullptr;
}

bool LineImageInfo::DecodeWhole()
{
    delete m_stream;
    m_stream = nullptr;
    // The file is closed and opened again so the whole decode reads from the start, not from where
    // the stream stopped.
    CloseFile();
    OpenOutcome outcome;
    if (OpenFileIfNeeded())
        m_image = OpenLineImage(m_file, m_sourceName, nullptr, &outcome);
    CloseFile();
    m_damage = outcome.damage;
    m_failure = outcome.failure;
    return m_image != nullptr;
}

uint8_t* LineImageInfo::GetPixelAddress(int x, int y) const
{
    if (m_stream) {
        if (const uint8_t* row = m_stream->GetRow(y))
            return const_cast<uint8_t*>(row) + int64_t(x) * m_stream->GetPixelFormat().GetBitsPerPixel() / 8;
        // The row is neither in the window nor behind it: either the stream has not reached it
        // yet, or it has failed. A failure is logged once per stream.
        if (!m_stream->IsBehind(y)) {
            if (m_stream->HasFailed() && !m_failureLogged) {
                m_failureLogged = true;
                m_failure = m_stream->GetDamage();
                LogOpenFailure("GetPixelAddress");
            }
            return nullptr;
        }
        // The reader went back: it gets the whole image, as readers in any
        // order do. Every caller holds the source-cache lock.
        if (!const_cast<LineImageInfo*>(this)->DecodeWhole())
            return nullptr;
    }
    // After DecodeWhole the stream is gone, so later calls for any row come straight here.
    return m_image ? m_image->GetPixelAddress(x, y) : nullptr;
}

// Only a streaming entry can report failure. Once the stream is replaced by a whole decode, this
// is false and the damage comes from that decode.
bool LineImageInfo::HasFailed() const { return m_stream && m_stream->HasFailed(); }

std::string LineImageInfo::GetDamage() const { return m_stream ? m_stream->GetDamage() : m_damage; }

// ---------------------------------------------------------------- image caches

uint8_t* ImageCache::GetPixelAddress(int x, int y) const { return GetEntry(m_current)->GetPixelAddress(x, y); }

bool ImageCache::Open(txImage& image, bool forceReload)
{
    basalt::IxaLockGuard guard(GetSourceCacheLock(), __LINE__, __FILE__);
    if (!forceReload) {
        // Without forceReload, an entry already holding this path is reused. An empty path never
        // matches, so such an image is always loaded.
        for (uint32_t i = 0; i < GetCount(); ++i) {
            if (GetEntry(i)->GetPath() != image.GetPath() || image.GetPath().empty())
                continue;
            // The line cache is registered again when the entry changes, or when it holds rows of
            // another image, format, transform or crop.
            if (i != m_current || !GetLineCache().IsRegisteredFor(image))
                RegisterWithLineCache(image);
            m_current = i;
            return true;
        }
    }
    const uint32_t previous = m_current;
    // Otherwise the next entry is taken in turn. With one entry, as both caches have, (0 + 1) % 1
    // is 0 and that entry is loaded over. On failure the previous index stays current.
    m_current = (m_current + 1) % GetCount();
    if (GetEntry(m_current)->Load(image)) {
        RegisterWithLineCache(image);
        return true;
    }
    m_current = previous;
    return false;
}

// ---------------------------------------------------------------- line cache

void LineCacheInfo::Reset()
{
    m_start = 0;
    m_length = 0;
    m_key = -1;
}

bool LineCacheInfo::ComputeMissing(CacheRequest& r, bool& secondPass)
{
    secondPass = false;
    const int32_t s = m_start, n = m_length, last = s + n - 1, d = r.x + r.count - 1;
    // A slot that holds another row, or nothing, takes the request as its new span and reads it
    // whole.
    if (m_key != r.y || n <= 0) {
        m_key = r.y;
        m_start = r.x;
        m_length = r.count;
        return r.count > 0;
    }
    if (r.x >= s && d <= last) {
        r.count = 0;
        return false;
    }
    // Say the slot holds 10 .. 14. A request for 6 .. 9 makes the span 6 .. 14 and reads 6 .. 9. A
    // request for 6 .. 17 also reads 6 .. 9, then secondPass has the caller read 6 .. 17 whole.
    if (r.x < s) {
        if (d > last)
            secondPass = true;
        m_start = r.x;
        m_length = s + n - r.x;
        r.count = s - r.x;
        return true;
    }
    // A start past the span, even right after it (15 .. 17 against 10 .. 14), replaces the span
    // rather than joining it.
    if (r.x > last) {
        m_start = r.x;
        m_length = r.count;
        return true;
    }
    // The request overlaps the tail: 12 .. 17 against 10 .. 14 grows the span to 10 .. 17 and
    // reads only 15 .. 17.
    m_length = d + 1 - s;
    r.x = s + n;
    r.count = d + 1 - r.x;
    return r.count > 0;
}

LineOrBlockCache::~LineOrBlockCache() { basalt::MemFree(m_rowBuffer); }

void LineOrBlockCache::Setup(int32_t lineWidth, basalt::PixelFormat format, uint32_t budget)
{
    basalt::IxaLockGuard guard(GetSourceCacheLock(), __LINE__, __FILE__);
    // A format without pixels zeroes the width, so IsRegisteredFor fails for every image until
    // Setup gets a real format.
    if (format.Is(basalt::PixelFormatNone) || format.GetBitsPerPixel() == 0) {
        m_lineWidth = 0;
        return;
    }
    // A zero budget or width keeps the value in force; RegisterWithLineCache passes budget 0.
    if (budget != 0)
        m_budget = budget;
    m_format = format;
    m_bitsPerPixel = format.GetBitsPerPixel();
    if (lineWidth != 0)
        m_lineWidth = lineWidth;
    const uint64_t b = GetBytesPerLine();
    if (b == 0) {
        m_slotCount = 0;
        return;
    }
    // This is enough slots to cover the budget, rounded up and capped at GetMaxSlots. For example,
    // 1000 pixels at 24 bits is 3000 bytes a row; 4194304 / 3000 rounds up to 1399 slots, which
    // needs a buffer of 4197000 bytes.
    m_slotCount = uint32_t(std::min<uint64_t>(GetMaxSlots(), (b + m_budget - 1) / b));
    const uint64_t needed = uint64_t(m_slotCount) * b;
    // The row buffer only grows, and a smaller setup reuses it. A failed allocation, or a size
    // past 32 bits, leaves no buffer and no slots, and GetLine then returns null.
    if (needed > m_rowBufferSize) {
        basalt::MemFree(m_rowBuffer);
        m_rowBuffer = static_cast<uint8_t*>(basalt::MemAlloc(needed));
        m_rowBufferSize = m_rowBuffer && needed <= UINT32_MAX ? uint32_t(needed) : 0;
        if (!m_rowBufferSize) {
            basalt::MemFree(m_rowBuffer);
            m_rowBuffer = nullptr;
            m_slotCount = 0;
        }
    }
    // All GetMaxSlots slots forget their rows, not only the new count; FindInfo points a slot into
    // the buffer when it next takes a row.
    for (uint32_t i = 0; i < GetMaxSlots(); ++i)
        GetInfo(i)->Reset();
}

uint8_t* LineOrBlockCache::Fill(const txImage& image, CacheInfo* info, const CacheRequest& request)
{
    auto* slot = static_cast<LineCacheInfo*>(info);
    // Each span is written at its own offset in the row, so spans read at different times line up.
    uint8_t* target = slot->m_buffer + int64_t(request.x) * m_bitsPerPixel / 8;
    image.ReadTransformedRow(request.x, request.y, request.count, target);
    return target;
}

uint8_t* LineOrBlockCache::GetLine(const txImage&, const CacheRequest&) { return nullptr; }

LineOrBlockCache::Owner LineOrBlockCache::OwnerOf(const txImage& image)
{
    Owner owner;
    owner.image = &image;
    owner.path = image.GetPath();
    owner.format = image.GetWorkingFormat().GetKey();
    owner.transformHash = image.GetTransform().ComputeHash();
    owner.crop = image.GetTransform().GetCropPixelRect(true);
    return owner;
}

bool LineOrBlockCache::IsRegisteredFor(const txImage& image) const
{
    // Besides the owner, the width must be set and the working format equal, so a Setup that
    // zeroed the width unregisters every image.
    return m_lineWidth != 0 && m_format == image.GetWorkingFormat() && m_owner == OwnerOf(image);
}

void LineOrBlockCache::SetRegisteredFor(const txImage& image) { m_owner = OwnerOf(image); }

uint32_t LineCache::GetBytesPerLine() const
{
    // Bits round up to whole bytes: 10 pixels at 12 bits are 120 bits, or 15 bytes.
    return uint32_t((uint64_t(std::max(m_lineWidth, 0)) * m_bitsPerPixel + 7) / 8);
}

CacheInfo* LineCache::FindInfo(const CacheRequest& request)
{
    // The cache is direct-mapped: with 1399 slots, rows 1 and 1400 share slot 1, and taking one
    // forgets the other. GetLine makes sure there are slots before this division.
    m_current = uint32_t(request.y) % m_slotCount;
    LineCacheInfo& slot = m_slots[m_current];
    if (slot.m_key != request.y) {
        slot.m_buffer = m_rowBuffer + uint64_t(m_current) * GetBytesPerLine();
        slot.Reset();
    }
    return &slot;
}

uint8_t* LineCache::GetLine(const txImage& image, const CacheRequest& request)
{
    basalt::IxaLockGuard guard(GetSourceCacheLock(), __LINE__, __FILE__);
    // Requests outside the registered row would be written past the slot.
    if (m_slotCount == 0 || !m_rowBuffer || request.y < 0 || request.x < 0 || request.count <= 0 ||
        int64_t(request.x) + request.count > m_lineWidth)
        return nullptr;
    auto* slot = static_cast<LineCacheInfo*>(FindInfo(request));
    CacheRequest span = request;
    bool secondPass = false;
    // ComputeMissing narrows span to what the slot lacks; when nothing is missing, the held row is
    // returned as it is.
    if (slot->ComputeMissing(span, secondPass)) {
        Fill(image, slot, span);
        if (secondPass)
            Fill(image, slot, request);
    }
    // The address is that of pixel request.x in the slot's row, whichever part was just read.
    return slot->m_buffer + int64_t(request.x) * m_bitsPerPixel / 8;
}

// ---------------------------------------------------------------- process-wide

LineCache& GetLineCache()
{
    static LineCache* cache = new LineCache;
    return *cache;
}

IxaImageCache& GetIxaImageCache()
{
    static IxaImageCache cache;
    return cache;
}

LineImageCache& GetLineImageCache()
{
    static LineImageCache cache;
    return cache;
}

void ClearSourceCaches()
{
    basalt::IxaLockGuard guard(GetSourceCacheLock(), __LINE__, __FILE__);
    // The entries let go first, because the Ixa entry points into the opened-image list that Clear
    // then empties.
    GetIxaImageCache().GetEntry(0)->Unload();
    GetLineImageCache().GetEntry(0)->Unload();
    GetCachedImageList().Clear();
    GetLineCache().Setup(0, basalt::PixelFormat(), 0);
}

namespace {
std::atomic<int64_t> maxWholeImageBytes{kMaxWholeImageBytes};
}  // namespace

int64_t GetMaxWholeImageBytes() { return maxWholeImageBytes.load(); }

void SetMaxWholeImageBytes(int64_t bytes) { maxWholeImageBytes.store(bytes); }

void SelectImageCache(txImage& image)
{
    const codec::ImageInfo& info = image.GetInfo();
    // Decoded bytes are counted in 64 bits, with negative sizes taken as 0. For example, 4000 x
    // 3000 at 24 bits is 36000000 bytes, above 33554431, so that source streams; 3000 x 2000 is
    // 18000000 and is held whole. A negative limit counts as 0.
    const uint64_t size = uint64_t(std::max(0, info.GetWidth())) * uint64_t(std::max(0, info.GetHeight())) *
                          image.GetSourcePixelFormat().GetBitsPerPixel() / 8;
    if (size > uint64_t(std::max<int64_t>(0, GetMaxWholeImageBytes())))
        image.SetCacheEntry(&GetLineImageCache());
    else
        image.SetCacheEntry(&GetIxaImageCache());
}

void RegisterWithLineCache(txImage& image)
{
    basalt::IxaLockGuard guard(GetSourceCacheLock(), __LINE__, __FILE__);
    LineCache& cache = GetLineCache();
    int width = 0, height = 0;
    // Only the crop width sizes the rows; the height is not used.
    image.GetNominalCropSize(width, height);
    cache.Setup(width, image.GetWorkingFormat(), 0);
    cache.SetRegisteredFor(image);
}

const uint8_t* GetSourceLine(txImage& image, int x, int y, int count)
{
    return GetLineCache().GetLine(image, CacheRequest{x, y, count});
}

void ConvertSourcePixels(const uint8_t* source, basalt::PixelFormat from, uint8_t* target, basalt::PixelFormat to,
                         int count)
{
    if (count <= 0)
        return;
    // For the same format this is a plain copy, rounded up to whole bytes: 3 pixels at 12 bits
    // copy 5 bytes.
    if (from == to)
        std::memcpy(target, source, (uint64_t(count) * from.GetBitsPerPixel() + 7) / 8);
    else
        basalt::ConvertPixelLine(from, source, target, to, true, count);
}
