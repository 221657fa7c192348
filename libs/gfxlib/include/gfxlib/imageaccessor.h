#pragma once
// Filters never touch image memory: they read and write rows through an
// ImageAccessor in its working pixel format. The base class keeps one
// scan-line cache per reading filter (rows a filter walks over are read
// once), a reusable write buffer, a user count, and maps coordinates outside
// the image back into it by the edge modes.

#include <cstdint>

#include "basalt/geometry.h"
#include "basalt/image.h"
#include "basalt/pixelformat.h"
#include "basalt/ptrlist.h"

namespace basalt {
class IxaThreadLock;
}

namespace gfx {

class GfxFilter;

enum EdgeMode : int32_t {
    EdgeMirror = 0,  // mirror without repeating the edge pixel
    EdgeClamp = 1,   // the default of both edges
    EdgeWrap = 2
};

// Maps a into 0 ... n-1 by mode (floor arithmetic for negative a); other
// modes give 0.
int32_t MapEdgeCoordinate(int32_t a, int32_t n, int32_t mode);

constexpr int32_t kNoCachedPosition = static_cast<int32_t>(0x87654321u);

class ImageAccessor {
public:
    // One filter's rows of this accessor.
    struct ScanLineCache {
        ImageAccessor* owner = nullptr;
        const GfxFilter* filter = nullptr;  // the key
        bool used = false;
        int32_t width = 0;
        int32_t rows = 0;
        int64_t pitch = 0;             // bytes between the laid-out rows
        basalt::PixelFormat format;    // the format the cached rows are in
        int32_t x = kNoCachedPosition;
        int32_t y = kNoCachedPosition;
        uint8_t* block = nullptr;  // row pointers, then the rows
        int64_t blockSize = 0;
        ~ScanLineCache();
    };

    ImageAccessor();
    virtual ~ImageAccessor();
    ImageAccessor(const ImageAccessor&) = delete;
    ImageAccessor& operator=(const ImageAccessor&) = delete;

    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // rect: the input rectangle that filter will read.
    virtual void AddUser(const basalt::Rect& rect, GfxFilter* filter);
    // Frees that filter's caches; the last user frees all.
    virtual void RemoveUser(GfxFilter* filter);
    // A buffer for count pixels in the working format, committed by
    // EndWrite; null when it cannot be allocated.
    virtual uint8_t* BeginWrite(int32_t x, int32_t y, int32_t count, GfxFilter* filter);
    virtual void EndWrite(GfxFilter* filter);
    // count pixels of row y from column x, in the working format.
    virtual void ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, GfxFilter* filter) = 0;
    virtual void WritePixels(int32_t x, int32_t y, int32_t count, const void* src, GfxFilter* filter) = 0;
    // Compatibility score 0 ... 3 of the accessor's own format for format.
    virtual int32_t GetFormatMatch(const basalt::PixelFormat& format) const;

    // Row pointers for the rectangle, valid until the filter's next GetLines
    // on this accessor or its RemoveUser; null on allocation failure.
    uint8_t** GetLines(const basalt::Rect& rect, GfxFilter* filter);
    uint8_t* GetLine(int32_t x, int32_t y, int32_t width, GfxFilter* filter);
    // One row segment; rows and columns outside are mapped by the edge modes.
    void ReadRow(int32_t x, int32_t y, int32_t count, void* buffer, GfxFilter* filter);

    const basalt::PixelFormat& GetPixelFormat() const { return m_format; }
    void SetPixelFormat(const basalt::PixelFormat& format) { m_format = format; }
    int32_t GetHorizontalEdgeMode() const { return m_hEdgeMode; }
    int32_t GetVerticalEdgeMode() const { return m_vEdgeMode; }
    void SetEdgeModes(int32_t horizontal, int32_t vertical)
    {
        m_hEdgeMode = horizontal;
        m_vEdgeMode = vertical;
    }
    bool GetCopyAlpha() const { return m_copyAlpha; }
    void SetCopyAlpha(bool copyAlpha) { m_copyAlpha = copyAlpha; }
    int32_t GetUserCount() const;

protected:
    ScanLineCache* FindCache(const GfxFilter* filter) const;  // caller holds the cache lock
    void DeleteCaches(const GfxFilter* filter);                // null: all; takes the lock
    void LockCaches() const;
    void UnlockCaches() const;

    int32_t m_hEdgeMode = EdgeClamp;
    int32_t m_vEdgeMode = EdgeClamp;
    basalt::PixelFormat m_format;  // working format; 32 bit ARGB at construction
    basalt::DynList<ScanLineCache> m_caches;
    basalt::IxaThreadLock* m_cacheLock = nullptr;  // "ImageAccessor::cacheLock"
    uint8_t* m_writeBuffer = nullptr;
    int32_t m_writeCapacity = 0;
    int32_t m_writeCount = 0;
    int32_t m_writeX = kNoCachedPosition;
    int32_t m_writeY = kNoCachedPosition;
    bool m_copyAlpha = false;
    int32_t m_userCount = 0;

private:
    bool ReserveCache(ScanLineCache& cache, int32_t width, int32_t rows);
    uint8_t** FillCache(ScanLineCache& cache, const basalt::Rect& rect, GfxFilter* filter);
};

// The accessor over an in-memory image, optionally through a window.
class IxaImageAccessor : public ImageAccessor {
public:
    struct SourceScanLines {
        const GfxFilter* filter = nullptr;
        bool used = false;
        basalt::PtrList rows;
    };

    IxaImageAccessor() = default;
    IxaImageAccessor(basalt::IxaImage* image, int32_t mode);
    ~IxaImageAccessor() override;

    // Window = the whole image; working format = the image's format.
    void Attach(basalt::IxaImage* image, int32_t mode);
    // Coordinates are then relative to (x, y); the size reported is the window's.
    void SetWindow(int32_t x, int32_t y, int32_t width, int32_t height);
    basalt::IxaImage* GetImage() const { return m_image; }
    int32_t GetMode() const { return m_mode; }
    basalt::Rect GetWindow() const { return {m_windowX, m_windowY, m_windowWidth, m_windowHeight}; }

    int32_t GetWidth() const override { return m_windowWidth; }
    int32_t GetHeight() const override { return m_windowHeight; }
    void RemoveUser(GfxFilter* filter) override;
    // Points straight into the image (its own format) unless a direct write
    // is already open.
    uint8_t* BeginWrite(int32_t x, int32_t y, int32_t count, GfxFilter* filter) override;
    void EndWrite(GfxFilter* filter) override;
    void ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, GfxFilter* filter) override;
    void WritePixels(int32_t x, int32_t y, int32_t count, const void* src, GfxFilter* filter) override;
    int32_t GetFormatMatch(const basalt::PixelFormat& format) const override;
    // Rows straight from the image when the rectangle lies well inside the
    // window, else GetLines.
    virtual uint8_t** GetSourceLines(const basalt::Rect& rect, GfxFilter* filter);

private:
    bool InsideImage(int32_t x, int32_t y, int32_t count) const;

    basalt::IxaImage* m_image = nullptr;
    int32_t m_mode = 0;
    int32_t m_windowX = 0;
    int32_t m_windowY = 0;
    int32_t m_windowWidth = 0;
    int32_t m_windowHeight = 0;
    bool m_directWrite = false;
    basalt::DynList<SourceScanLines> m_sourceLines;
};

}  // namespace gfx
