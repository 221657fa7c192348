#pragma once
// A job's opened source: the file's path, its header, the pixel formats, the
// file size and the transform that crops, mirrors and turns it. Pixels are
// not held here: they come from the source-image caches, in which an image
// registers itself when it is created.
#include <cstdint>
#include <wx/string.h>
#include "basalt/geometry.h"
#include "basalt/image.h"
#include "basalt/pixelformat.h"
#include "common/imagetransform.h"
#include "imagecodec/imageinfo.h"

namespace codec {
struct HeaderFailure;
}

class ImageCache;

class txImage {
public:
    txImage();
    txImage(const txImage& other);
    txImage& operator=(const txImage& other);
    ~txImage() = default;

    // The opened image, or a copy of the empty image when the source cannot
    // be read (the reason is logged).
    static txImage Create(const wxString& path, const wxString& sourceName);

    bool IsOk() const { return !m_path.empty(); }
    bool ReadHeader(bool full);
    int64_t GetFileSize();
    codec::ImageInfo GetImageInfo(bool fitted);
    codec::BasicImageInfo GetBasicImageInfo(bool fitted) const;
    const codec::ImageInfo& GetInfo() const { return m_info; }
    basalt::PixelFormat GetPixelFormat() const { return m_info.GetPixelFormat(); }
    basalt::PixelFormat GetSourcePixelFormat() const { return m_sourceFormat; }
    basalt::PixelFormat GetWorkingFormat() const { return m_workingFormat; }
    void GetCroppedSize(int& width, int& height) const;
    void GetNominalCropSize(int& width, int& height) const;
    // The whole source turned by the transform's quarter turns, crop ignored
    // (0 x 0 when empty).
    void GetRotatedSize(int& width, int& height) const;

    void SetWorkingFormat(basalt::PixelFormat format);
    bool PrepareForDisplay(basalt::PixelFormat format, bool useEmbeddedProfile);
    basalt::PixelFormat GetDisplayFormat(basalt::PixelFormat wanted) const;
    bool ReloadPixels();
    void InvalidateCache();

    // Pixels through the transform, in the working format.
    void ReadTransformedRow(int x, int y, int count, uint8_t* out) const;
    const uint8_t* GetPixelPtr(int x, int y, int count);
    void ClampCoords(int& x, int& y, uint32_t flags) const;
    uint32_t GetPixelRaw(int x, int y, uint32_t flags);
    uint64_t GetPixel64(int x, int y, uint32_t flags);
    uint32_t PixelToArgb(uint32_t pixel) const;
    uint32_t GetPixelARGB(int x, int y, uint32_t flags);
    // x, y in 16.16 fixed point; the kernel band comes from the flags.
    uint32_t SampleFiltered(int x, int y, uint32_t flags);
    // Preview drawers: a region of the transformed image into an in-memory image.
    void DrawScaledRegion(const basalt::RectF& region, basalt::IxaImage& target, int tx, int ty, int tw, int th,
                          uint32_t flags);
    void CopyRegion(const basalt::Rect& region, basalt::IxaImage& target, int tx, int ty, uint32_t flags);

    const wxString& GetPath() const { return m_path; }
    const wxString& GetSourceName() const { return m_sourceName; }
    txImageTransform& GetTransform() { return m_transform; }
    const txImageTransform& GetTransform() const { return m_transform; }
    ImageCache* GetCacheEntry() const { return m_cache; }
    void SetCacheEntry(ImageCache* cache) { m_cache = cache; }
    void ClearHeaderFlags() { m_headerRead = m_metadataRead = false; }
    // Empties the image (no path) without touching the caches.
    void Clear() { *this = txImage(); }

private:
    bool ReadHeader(bool full, codec::HeaderFailure* failure);
    // The cropped size (fitted) or the nominal crop size, into info.
    void SetCropSize(codec::BasicImageInfo& info, bool fitted) const;

    wxString m_path;
    txImageTransform m_transform;
    ImageCache* m_cache = nullptr;
    codec::ImageInfo m_info;
    basalt::PixelFormat m_sourceFormat;
    basalt::PixelFormat m_workingFormat;
    int64_t m_fileSize = -1;
    bool m_headerRead = false;
    bool m_metadataRead = false;
    wxString m_sourceName;
};
