/*
 * Sets size limits for images and holds the data that travels with a decoded image.
 * ComputeRowBytes rounds a packed row up to whole bytes. The two IsSane checks test the
 * dimensions, one row and the whole image against the limits before anything is allocated.
 * BasicImageInfo holds size, resolution and pixel format, and owns a palette only while that
 * format is paletted. ImageInfo adds an alpha type and owns copies of an ICC profile, a resource
 * block and metadata. Copying goes through Assign, which rebuilds format and palette through Set
 * and then copies the palette bytes and the extras.
 */
#include "imagecodec/imageinfo.h"

#include <lcms2.h>

#include <cstring>
#include <new>

#include "imagecodec/metadata.h"

namespace codec {

// The row's total bits are rounded up to whole bytes, so formats below a byte per pixel pack:
// width 10 at 1 bit is (10 + 7) / 8 = 2 bytes. A width of zero or below gives 0.
uint64_t ComputeRowBytes(int64_t width, uint32_t bitsPerPixel) {
    if (width <= 0) return 0;
    return (uint64_t(width) * bitsPerPixel + 7) / 8;
}

// Zero or negative dimensions are rejected first, so ComputeRowBytes is only reached with a width
// of at least 1. Each dimension is capped by kMaxImageDimension and one row by kMaxRowBytes.
bool IsSaneImageSize(int64_t width, int64_t height, uint32_t bitsPerPixel) {
    if (width < 1 || height < 1 || width > kMaxImageDimension || height > kMaxImageDimension) return false;
    return ComputeRowBytes(width, bitsPerPixel) <= kMaxRowBytes;
}

// The whole image is checked only after IsSaneImageSize has bounded row bytes and height; the
// product is taken in 64 bits. For example, 1000 x 1000 at 8 bits is 1,000,000 bytes against
// kMaxImageBytes.
bool IsSaneWholeImageSize(int64_t width, int64_t height, uint32_t bitsPerPixel) {
    if (!IsSaneImageSize(width, height, bitsPerPixel)) return false;
    return ComputeRowBytes(width, bitsPerPixel) * uint64_t(height) <= kMaxImageBytes;
}

// ---------------------------------------------------------------------------

BasicImageInfo::BasicImageInfo()
    : m_width(0), m_height(0), m_xResolution(0), m_yResolution(0), m_pixelFormat(), m_palette(nullptr) {}

// The copy keeps a palette only when the source has one and the copied format is valid and
// paletted. If the nothrow allocation fails, m_palette stays null.
BasicImageInfo::BasicImageInfo(const BasicImageInfo& other)
    : m_width(other.m_width),
      m_height(other.m_height),
      m_xResolution(other.m_xResolution),
      m_yResolution(other.m_yResolution),
      m_pixelFormat(other.m_pixelFormat),
      m_palette(nullptr) {
    if (other.m_palette && m_pixelFormat.IsValid() && m_pixelFormat.IsPaletted())
        m_palette = new (std::nothrow) ImagePalette(*other.m_palette);
}

BasicImageInfo::~BasicImageInfo() { delete m_palette; }

// Every format change discards the old palette, so its entries never carry over. A paletted format
// gets a new zero-filled palette of 1 << bits entries of 4 bytes each, for example 256 entries at
// 8 bits, or null if allocation fails.
void BasicImageInfo::SetPixelFormat(basalt::PixelFormat format) {
    m_pixelFormat = format;
    delete m_palette;
    m_palette = nullptr;
    if (format.IsPaletted()) m_palette = new (std::nothrow) ImagePalette(1 << format.GetBitsPerPixel(), 4);
}

// Set always ends in SetPixelFormat, so it also replaces the palette; SetSize and SetResolution
// leave format and palette alone.
void BasicImageInfo::Set(int32_t width, int32_t height, basalt::PixelFormat format, double xResolution,
                         double yResolution) {
    m_width = width;
    m_height = height;
    m_xResolution = xResolution;
    m_yResolution = yResolution;
    SetPixelFormat(format);
}

void BasicImageInfo::SetSize(int32_t width, int32_t height) {
    m_width = width;
    m_height = height;
}

void BasicImageInfo::SetResolution(double xResolution, double yResolution) {
    m_xResolution = xResolution;
    m_yResolution = yResolution;
}

uint32_t BasicImageInfo::GetBitsPerPixel() const { return m_pixelFormat.GetBitsPerPixel(); }

uint64_t BasicImageInfo::GetRowBytes() const { return ComputeRowBytes(m_width, GetBitsPerPixel()); }

bool BasicImageInfo::IsPaletted() const { return m_pixelFormat.IsPaletted(); }

// ---------------------------------------------------------------------------

IccProfile::IccProfile() : m_data(nullptr), m_size(0), m_name("ICC Color Profile") {}

IccProfile::~IccProfile() { delete[] m_data; }

// The old data is freed first. Null or empty input leaves the profile empty and still returns
// true; a failed allocation leaves it empty and returns false.
bool IccProfile::SetData(const uint8_t* data, uint32_t size) {
    delete[] m_data;
    m_data = nullptr;
    m_size = 0;
    if (!data || size == 0) return true;
    m_data = new (std::nothrow) uint8_t[size];
    if (!m_data) return false;
    std::memcpy(m_data, data, size);
    m_size = size;
    return true;
}

// A null or empty name falls back to the default name the constructor uses.
void IccProfile::SetName(const char* name) { m_name = (name && *name) ? name : "ICC Color Profile"; }

// On null or empty input, or a failed allocation, the block stays empty with size 0.
ImageResourceBlock::ImageResourceBlock(const uint8_t* data, uint32_t size) : m_data(nullptr), m_size(0) {
    if (!data || size == 0) return;
    m_data = new (std::nothrow) uint8_t[size];
    if (!m_data) return;
    std::memcpy(m_data, data, size);
    m_size = size;
}

ImageResourceBlock::~ImageResourceBlock() { delete[] m_data; }

// ---------------------------------------------------------------------------

ImageInfo::ImageInfo()
    : m_alphaType(kAlphaUnknown), m_metadata(nullptr), m_iccProfile(nullptr), m_resourceBlock(nullptr) {}

// This delegates to the default constructor first so that the owned pointers are null before
// Assign deletes them.
ImageInfo::ImageInfo(const ImageInfo& other) : ImageInfo() { Assign(other); }

ImageInfo& ImageInfo::operator=(const ImageInfo& other) {
    if (this != &other) Assign(other);
    return *this;
}

ImageInfo::~ImageInfo() { DeleteExtras(); }

// Each pointer is reset after it is deleted, so a later Assign or the destructor does not free it
// again.
void ImageInfo::DeleteExtras() {
    delete m_iccProfile;
    m_iccProfile = nullptr;
    delete m_resourceBlock;
    m_resourceBlock = nullptr;
    delete m_metadata;
    m_metadata = nullptr;
}

// Set rebuilds the palette for the other object's format, so only its bytes still need copying.
// The copy is capped at the smaller byte size, which covers a palette left empty by a failed
// allocation.
void ImageInfo::Assign(const ImageInfo& other) {
    if (this == &other) return;
    DeleteExtras();
    Set(other.m_width, other.m_height, other.m_pixelFormat, other.m_xResolution, other.m_yResolution);
    if (m_palette && other.m_palette) {
        const uint32_t bytes = m_palette->GetByteSize() < other.m_palette->GetByteSize()
                                   ? m_palette->GetByteSize()
                                   : other.m_palette->GetByteSize();
        std::memcpy(m_palette->GetWritableData(), other.m_palette->GetData(), bytes);
    }
    CopyExtras(other);
}

// The profile and resource block are replaced only when the source has them. The metadata always
// follows the source and becomes null when the source has none.
void ImageInfo::CopyExtras(const ImageInfo& other) {
    if (this == &other) return;
    m_alphaType = other.m_alphaType;
    if (other.m_iccProfile) SetIccProfile(other.m_iccProfile->GetData(), other.m_iccProfile->GetSize(), "ICC Profile");
    if (other.m_resourceBlock) SetResourceBlock(other.m_resourceBlock->GetData(), other.m_resourceBlock->GetSize());
    delete m_metadata;
    m_metadata = other.m_metadata ? CopyMetadata(other.m_metadata) : nullptr;
}

// Null or empty data keeps any current profile. Otherwise the current profile is dropped. A
// profile whose color space does not fit the pixel format is not stored, yet the call still
// returns true; it returns false only when allocation fails.
bool ImageInfo::SetIccProfile(const uint8_t* data, uint32_t size, const char* name) {
    if (!data || size == 0) return true;
    delete m_iccProfile;
    m_iccProfile = nullptr;
    if (!ProfileMatchesPixelFormat(data, size)) return true;
    IccProfile* profile = new (std::nothrow) IccProfile;
    if (!profile) return false;
    if (!profile->SetData(data, size)) {
        delete profile;
        return false;
    }
    profile->SetName(name);
    m_iccProfile = profile;
    return true;
}

// The profile is opened with Little CMS only to read its color space, and it is closed before the
// comparison. A profile the library cannot parse counts as a mismatch.
bool ImageInfo::ProfileMatchesPixelFormat(const uint8_t* data, uint32_t size) const {
    if (!data || size == 0) return false;
    cmsHPROFILE profile = cmsOpenProfileFromMem(data, size);
    if (!profile) return false;
    const cmsColorSpaceSignature space = cmsGetColorSpace(profile);
    cmsCloseProfile(profile);
    const int model = m_pixelFormat.GetColorModelWithAlpha();
    switch (space) {
        case cmsSigLabData: return model == 8;
        case cmsSigRgbData: return model == 4 || model == 5 || model == 6;
        case cmsSigGrayData: return model == 2 || model == 3;
        case cmsSigCmykData:
        case cmsSigCmyData: return model == 7;
        default: return false;
    }
}

const uint8_t* ImageInfo::GetIccData() const { return m_iccProfile ? m_iccProfile->GetData() : nullptr; }

uint32_t ImageInfo::GetIccSize() const { return m_iccProfile ? m_iccProfile->GetSize() : 0; }

basalt::string ImageInfo::GetIccProfileName() const {
    return m_iccProfile ? m_iccProfile->GetName() : basalt::string();
}

bool ImageInfo::SetResourceBlock(const uint8_t* data, uint32_t size) {
    if (!data || size == 0) return true;
    delete m_resourceBlock;
    m_resourceBlock = new (std::nothrow) ImageResourceBlock(data, size);
    return true;
}

void ImageInfo::SetMetadata(const qvMetadata* metadata) {
    if (!metadata || metadata == m_metadata) return;
    qvMetadata* copy = CopyMetadata(metadata);
    delete m_metadata;
    m_metadata = copy;
}

// A metadata object counts only when it holds EXIF, IPTC or XMP data.
bool ImageInfo::HasMetadata() const {
    return m_metadata && (m_metadata->HasExif() || m_metadata->HasIptc() || m_metadata->HasXmp());
}

}  // namespace codec
