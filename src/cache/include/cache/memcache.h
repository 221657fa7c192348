#pragma once
// The two levels of caching between a source file and a resize method: the
// image caches hold the decoded source (whole, or row-block by row-block for
// large sources), and the line cache holds rows already transformed for the
// job (cropped, turned, flipped, in the working format) in a direct-mapped
// table of rows. Every operation takes the source-cache lock, so that two
// runs cannot corrupt each other's state.
#include <cstdint>
#include <string>
#include <wx/string.h>
#include "basalt/image.h"
#include "basalt/pixelformat.h"
#include "common/openimage.h"

namespace basalt {
class IxaFile;
}
class txImage;

class Cache {
public:
    virtual ~Cache() = default;
    virtual uint32_t GetCount() const = 0;
    virtual uint32_t GetBudget() const { return m_budget; }
    uint32_t GetCurrentIndex() const { return m_current; }

protected:
    uint32_t m_current = 0;
    uint32_t m_budget = 0;
};

class SourceImageInfo {
public:
    virtual ~SourceImageInfo();
    virtual bool Load(const txImage& image) = 0;
    virtual uint8_t* GetPixelAddress(int x, int y) const;
    virtual bool OpenImage() = 0;
    // Whether a source decoded as it is read turned out to hold no readable row.
    virtual bool HasFailed() const { return false; }
    // The damage the decoder found in the source so far ("File truncated at
    // byte 5120"); empty while it reads clean.
    virtual std::string GetDamage() const { return std::string(); }
    const wxString& GetPath() const { return m_path; }
    void CloseFile();
    // Forgets the source (and frees what the entry owns).
    virtual void Unload();

protected:
    // "Could not open file" with the decoder's reason, when it gave one.
    void LogOpenFailure(const char* function) const;

    wxString m_path;
    wxString m_sourceName;
    basalt::IxaFile* m_file = nullptr;
    mutable std::string m_failure;  // why the source could not be decoded
};

class LineOrIxaImageInfo : public SourceImageInfo {
public:
    bool Load(const txImage& image) override;
    bool OpenImage() override;
    virtual bool DoLoad() = 0;
    void Unload() override;

protected:
    bool OpenFileIfNeeded();
    bool m_opened = false;
};

class IxaImageInfo : public LineOrIxaImageInfo {
public:
    bool DoLoad() override;
    uint8_t* GetPixelAddress(int x, int y) const override;
    const basalt::IxaImage* GetImage() const { return m_image; }
    void Unload() override;
    std::string GetDamage() const override { return m_damage; }

private:
    basalt::IxaImage* m_image = nullptr;  // owned by the opened-image list
    std::string m_damage;
};

// A large source: decoded as its rows are asked for while they come in
// order, and whole (row-block by row-block) once a reader goes back before
// the streamed window.
class LineImageInfo : public LineOrIxaImageInfo {
public:
    ~LineImageInfo() override;
    bool DoLoad() override;
    void Unload() override;
    uint8_t* GetPixelAddress(int x, int y) const override;
    bool HasFailed() const override;
    std::string GetDamage() const override;

private:
    bool DecodeWhole();

    LineImage* m_image = nullptr;
    StreamedImage* m_stream = nullptr;  // reads the open file
    mutable bool m_failureLogged = false;
    std::string m_damage;  // of the whole decode
};

class ImageCache : public Cache {
public:
    virtual uint8_t* GetPixelAddress(int x, int y) const;
    bool HasFailed() const { return GetEntry(m_current)->HasFailed(); }
    std::string GetDamage() const { return GetEntry(m_current)->GetDamage(); }
    // Makes sure the source is decoded and registered with the line cache;
    // forceReload decodes it again.
    virtual bool Open(txImage& image, bool forceReload);
    virtual SourceImageInfo* GetEntry(uint32_t index) const = 0;
};

class IxaImageCache : public ImageCache {
public:
    uint32_t GetCount() const override { return 1; }
    SourceImageInfo* GetEntry(uint32_t) const override { return &m_entry; }

private:
    mutable IxaImageInfo m_entry;
};

class LineImageCache : public ImageCache {
public:
    uint32_t GetCount() const override { return 1; }
    SourceImageInfo* GetEntry(uint32_t) const override { return &m_entry; }

private:
    mutable LineImageInfo m_entry;
};

// Pixels x .. x + count - 1 of transformed row y.
struct CacheRequest {
    int32_t x, y, count;
};

class CacheInfo {
public:
    virtual ~CacheInfo() = default;
    virtual void Reset() = 0;
    // Turns the request into the span still to read; secondPass: read the
    // whole request again afterwards.
    virtual bool ComputeMissing(CacheRequest& request, bool& secondPass) = 0;
};

class LineCacheInfo : public CacheInfo {
public:
    void Reset() override;
    bool ComputeMissing(CacheRequest& request, bool& secondPass) override;

    uint8_t* m_buffer = nullptr;
    int32_t m_start = 0;
    int32_t m_key = -1;
    int32_t m_length = 0;
};

class LineOrBlockCache : public Cache {
public:
    ~LineOrBlockCache() override;
    uint32_t GetCount() const override { return m_slotCount; }
    void Setup(int32_t lineWidth, basalt::PixelFormat format, uint32_t budget);
    virtual CacheInfo* FindInfo(const CacheRequest& request) = 0;
    virtual uint32_t GetBytesPerLine() const = 0;
    virtual uint32_t GetMaxSlots() const = 0;
    // Writes the span of the request, transformed, into the slot's row.
    virtual uint8_t* Fill(const txImage& image, CacheInfo* info, const CacheRequest& request);
    virtual uint8_t* GetLine(const txImage& image, const CacheRequest& request);
    virtual CacheInfo* GetInfo(uint32_t index) = 0;
    basalt::PixelFormat GetPixelFormat() const { return m_format; }
    int32_t GetLineWidth() const { return m_lineWidth; }

    // Which image's rows the cache holds: its address, path, working format,
    // transform and crop. Two jobs of one source, or two transforms of one
    // job, never share rows.
    bool IsRegisteredFor(const txImage& image) const;
    void SetRegisteredFor(const txImage& image);

protected:
    basalt::PixelFormat m_format;
    int32_t m_lineWidth = 0;
    uint32_t m_slotCount = 0;
    uint32_t m_bitsPerPixel = 0;
    uint8_t* m_rowBuffer = nullptr;
    uint32_t m_rowBufferSize = 0;

private:
    struct Owner {
        const txImage* image = nullptr;
        wxString path;
        unsigned format = 0;
        uint32_t transformHash = 0;
        basalt::Rect crop;
        bool operator==(const Owner&) const = default;
    };
    static Owner OwnerOf(const txImage& image);
    Owner m_owner;
};

class LineCache : public LineOrBlockCache {
public:
    static constexpr uint32_t kMaxSlots = 4096;
    static constexpr uint32_t kBudget = 0x400000;
    LineCache() { m_budget = kBudget; }
    CacheInfo* FindInfo(const CacheRequest& request) override;
    uint32_t GetBytesPerLine() const override;
    uint32_t GetMaxSlots() const override { return kMaxSlots; }
    uint8_t* GetLine(const txImage& image, const CacheRequest& request) override;
    CacheInfo* GetInfo(uint32_t index) override { return &m_slots[index]; }

private:
    LineCacheInfo m_slots[kMaxSlots];
};

// The process-wide caches.
LineCache& GetLineCache();
IxaImageCache& GetIxaImageCache();
LineImageCache& GetLineImageCache();

// Empties the image caches, the opened-image list and the line cache (at
// exit, and between tests).
void ClearSourceCaches();

// Bytes of decoded pixels above which a source is held row-block by row-block.
constexpr int64_t kMaxWholeImageBytes = 33554431;
// The limit in force (kMaxWholeImageBytes unless set): tests lower it to
// stream small sources.
int64_t GetMaxWholeImageBytes();
void SetMaxWholeImageBytes(int64_t bytes);

// Chooses the source's image cache by the size of its decoded pixels.
void SelectImageCache(txImage& image);
void RegisterWithLineCache(txImage& image);
// Pixel x of transformed row y in the working format; null for a request
// outside the registered line width.
const uint8_t* GetSourceLine(txImage& image, int x, int y, int count);
// Converts count pixels between formats through the current input profile.
void ConvertSourcePixels(const uint8_t* source, basalt::PixelFormat from, uint8_t* target,
                         basalt::PixelFormat to, int count);
