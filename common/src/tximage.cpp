/*
 * txImage describes one source image. Its header is read by codec::ReadImageInfo into m_info, its
 * crop and rotation live in m_transform, and its pixels are reached through m_cache. Create reads
 * the full header and picks a cache on success; on failure it logs one error and returns an empty
 * image. ReadHeader has a full mode (geometry) and a metadata-only mode, tracked by m_headerRead
 * and m_metadataRead, and it stops rereading once both flags are set. PrepareForDisplay sets the
 * working pixel format and the colour profile, invalidating the cache whenever either changes, and
 * then opens the cache.
 */
#include "common/tximage.h"

#include <utility>

#include <wx/log.h>

#include "basalt/colorengine.h"
#include "basalt/file.h"
#include "basalt/translate.h"
#include "cache/memcache.h"
#include "common/openimage.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/formatcodec.h"

using basalt::PixelFormat;

txImage::txImage() = default;

txImage::txImage(const txImage& other) { *this = other; }

// The cache pointer and transform are copied along with the header state, but m_info is taken only
// when the other image has a width; otherwise it becomes an empty ImageInfo.
txImage& txImage::operator=(const txImage& other)
{
    if (this == &other)
        return *this;
    m_path = other.m_path;
    m_fileSize = other.m_fileSize;
    m_sourceFormat = other.m_sourceFormat;
    m_workingFormat = other.m_workingFormat;
    m_headerRead = other.m_headerRead;
    m_metadataRead = other.m_metadataRead;
    m_sourceName = other.m_sourceName;
    m_cache = other.m_cache;
    m_transform = other.m_transform;
    if (other.m_info.GetWidth() != 0)
        m_info = other.m_info;
    else
        m_info = codec::ImageInfo();
    return *this;
}

txImage txImage::Create(const wxString& path, const wxString& sourceName)
{
    txImage image;
    image.m_path = path;
    image.m_sourceName = sourceName;
    codec::HeaderFailure failure;
    // Only an image whose full header was read gets a cache; any failure returns a
    // default-constructed txImage.
    if (image.ReadHeader(true, &failure)) {
        SelectImageCache(image);
        return image;
    }
    // The message is built only when error logging is enabled for this component.
    if (wxLog::IsLevelEnabled(wxLOG_Error, wxLOG_COMPONENT)) {
        wxString message = sourceName.empty() ? wxString::Format(basalt::Translate("Could not open file '%s'."), path)
                                              : basalt::Translate("Could not open document.");
        if (!failure.recognised)
            message += " " + basalt::Translate("It is not an image in a format this program reads.");
        else if (!failure.reason.empty())
            message += " " + ReasonSentence(failure.reason);
        // Never used as a format: paths and codec texts may hold "%".
        wxLogRecordInfo info(__FILE__, __LINE__, "Create", wxLOG_COMPONENT);
        wxLog::OnLog(wxLOG_Error, message, info);
    }
    return txImage();
}

bool txImage::ReadHeader(bool full) { return ReadHeader(full, nullptr); }

bool txImage::ReadHeader(bool full, codec::HeaderFailure* failure)
{
    // A full read followed by a metadata read sets both flags, and only then are later calls free.
    // A full read on its own clears m_metadataRead, so the metadata is fetched separately
    // afterwards.
    if (m_headerRead && m_metadataRead)
        return true;
    // Metadata is marked as read before the attempt, so GetImageInfo does not retry a metadata
    // read that failed.
    if (!full)
        m_metadataRead = true;
    basalt::IxaFile* file = OpenSourceFile(m_path, m_sourceName);
    if (!file) {
        // Nothing was read: there is no image to judge, only the file.
        if (failure) {
            failure->recognised = true;
            failure->reason = UnopenableFileReason(m_path);
        }
        return false;
    }
    codec::ImageInfo info;
    const wxScopedCharBuffer extension = m_sourceName.utf8_str();
    // With no source name, the codec gets no extension hint. byExtension points into extension, so
    // that buffer must outlive the call.
    const char* byExtension = m_sourceName.empty() ? nullptr : extension.data();
    const int32_t mode = full ? codec::kHeaderInfo : codec::kHeaderMetadata;
    const bool ok = failure ? codec::ReadImageInfo(file, info, mode, byExtension, *failure)
                            : codec::ReadImageInfo(file, info, mode, byExtension);
    m_fileSize = file->Length();
    basalt::CloseIxaFile(file);
    // A failed metadata read still reports success and keeps the geometry from before; only a
    // failed full read returns false.
    if (!ok)
        return !full;
    if (full) {
        m_metadataRead = false;
        m_sourceFormat = info.GetPixelFormat();
        // A paletted source is described as Rgb24 from here on, while m_sourceFormat keeps the
        // palette format.
        if (m_sourceFormat.IsPaletted())
            info.SetPixelFormat(PixelFormat(basalt::PixelFormatRgb24));
    } else {
        // A metadata read keeps the size, format and resolution from the earlier full read and
        // takes everything else from the new info.
        info.Set(m_info.GetWidth(), m_info.GetHeight(), m_info.GetPixelFormat(), m_info.GetXResolution(),
                 m_info.GetYResolution());
    }
    m_info = info;
    if (full) {
        // The transform is rebuilt only from a full read, because only a full read brings fresh
        // image dimensions.
        m_transform.ResetFromImageSize(m_info);
        m_headerRead = true;
    }
    return true;
}

int64_t txImage::GetFileSize()
{
    // A negative m_fileSize means the size is unknown. A full header read fills it in, and 0 is
    // returned when that read fails.
    if (m_fileSize < 0 && !ReadHeader(true))
        return 0;
    return m_fileSize < 0 ? 0 : m_fileSize;
}

void txImage::GetCroppedSize(int& width, int& height) const
{
    width = height = 0;
    if (IsOk())
        m_transform.GetRotatedCropSize(true, width, height);
}

void txImage::GetNominalCropSize(int& width, int& height) const
{
    width = height = 0;
    if (IsOk())
        m_transform.GetRotatedCropSize(false, width, height);
}

void txImage::GetRotatedSize(int& width, int& height) const
{
    width = height = 0;
    if (!IsOk())
        return;
    width = int(m_transform.m_imageWidth);
    height = int(m_transform.m_imageHeight);
    // An odd number of quarter turns swaps the sides: a 640 x 480 image turned once reports 480 x
    // 640.
    if (m_transform.GetQuarterTurns() & 1)
        std::swap(width, height);
}

void txImage::SetCropSize(codec::BasicImageInfo& info, bool fitted) const
{
    // Fitted takes the cropped size from GetRotatedCropSize(true); otherwise the nominal size from
    // GetRotatedCropSize(false) is used.
    int width, height;
    if (fitted)
        GetCroppedSize(width, height);
    else
        GetNominalCropSize(width, height);
    info.SetSize(width, height);
}

codec::ImageInfo txImage::GetImageInfo(bool fitted)
{
    // Metadata is read lazily, on the first call that needs it.
    if (!m_metadataRead)
        ReadHeader(false);
    codec::ImageInfo info(m_info);
    SetCropSize(info, fitted);
    return info;
}

codec::BasicImageInfo txImage::GetBasicImageInfo(bool fitted) const
{
    codec::BasicImageInfo info(m_info);
    SetCropSize(info, fitted);
    return info;
}

void txImage::SetWorkingFormat(PixelFormat format)
{
    // An invalid format means the source's own format. In that case the cache is invalidated even
    // when the format is unchanged.
    const bool valid = format.IsValid();
    if (!valid)
        format = m_info.GetPixelFormat();
    if (format == m_workingFormat && valid)
        return;
    m_workingFormat = format;
    InvalidateCache();
}

bool txImage::PrepareForDisplay(PixelFormat format, bool useEmbeddedProfile)
{
    if (!IsOk())
        return false;
    SetWorkingFormat(format);
    bool changed;
    // SetIccProfile reports whether the profile changed; any change requires cached pixels to be
    // converted again.
    if (useEmbeddedProfile && m_info.GetIccSize() > 0)
        changed = basalt::SetIccProfile(m_info.GetIccData(), m_info.GetIccSize());
    else
        changed = basalt::SetIccProfile(nullptr, 0);
    if (changed)
        InvalidateCache();
    // Returns false when there is no cache to open.
    return m_cache && m_cache->Open(*this, false);
}

PixelFormat txImage::GetDisplayFormat(PixelFormat wanted) const
{
    // A source with alpha is always displayed as Argb32, whatever format was asked for.
    return m_info.GetPixelFormat().HasAlpha() ? PixelFormat(basalt::PixelFormatArgb32) : wanted;
}

bool txImage::ReloadPixels() { return m_cache && m_cache->Open(*this, true); }

void txImage::InvalidateCache() { RegisterWithLineCache(*this); }
