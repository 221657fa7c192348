#include "imagecodec/exivmetadata.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "basalt/file.h"
#include "imagecodec/imageinfo.h"
#include "imagecodec/ixafileio.h"

namespace codec {

qvExiv::qvExiv() = default;

qvExiv::qvExiv(const MetadataStore& store) : m_store(store) {}

qvExiv::~qvExiv() = default;

bool qvExiv::HasExif() const { return !m_store.exif.empty(); }

bool qvExiv::HasIptc() const { return !m_store.iptc.empty(); }

bool qvExiv::HasXmp() const { return !m_store.xmp.empty(); }

bool qvExiv::ReadFromFile(basalt::IxaFile* file) {
    if (!file) return false;
    try {
        // The I/O object returns the file to its position when it goes.
        Exiv2::BasicIo::AutoPtr io(new IxaFileIo(file));
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        if (!image.get()) return false;
        image->readMetadata();
        m_store.exif = image->exifData();
        m_store.iptc = image->iptcData();
        m_store.xmp = image->xmpData();
        m_store.comment = image->comment();
    } catch (const Exiv2::AnyError&) {
    } catch (const std::exception&) {
    }
    return HasExif() || HasIptc();
}

namespace {

const Exiv2::Exifdatum* FindExifTag(const Exiv2::ExifData& exif, uint16_t tag) {
    for (auto it = exif.begin(); it != exif.end(); ++it)
        if (it->tag() == tag) return &*it;
    return nullptr;
}

}  // namespace

bool qvExiv::GetExifFloat(uint16_t tag, float& value) const {
    const Exiv2::Exifdatum* datum = FindExifTag(m_store.exif, tag);
    if (!datum || datum->count() < 1) return false;
    try {
        value = datum->toFloat(0);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool qvExiv::GetExifShort(uint16_t tag, int16_t& value) const {
    const Exiv2::Exifdatum* datum = FindExifTag(m_store.exif, tag);
    if (!datum || datum->count() < 1) return false;
    try {
        value = int16_t(datum->toLong(0));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void qvExiv::WriteToFile(const char* path) {
    if (!path || !*path) return;
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(std::string(path));
    if (!image.get()) return;
    image->readMetadata();
    image->setExifData(m_store.exif);
    image->setIptcData(m_store.iptc);
    image->setXmpData(m_store.xmp);
    image->setComment(m_store.comment);
    image->writeMetadata();
}

namespace {

// Dots per inch x 10000, truncated, as the numerator over 10000; values that
// do not fit an unsigned 32-bit numerator are clamped.
Exiv2::URational ResolutionRational(double dpi) {
    double scaled = std::trunc(dpi * 10000.0);
    if (!(scaled >= 0)) scaled = 0;  // also NaN
    if (scaled > 4294967295.0) scaled = 4294967295.0;
    return Exiv2::URational(uint32_t(scaled), 10000);
}

bool IsThumbnailDirectory(const Exiv2::Exifdatum& datum) {
    const char* ifd = datum.ifdName();
    return (ifd && std::strcmp(ifd, "IFD1") == 0) || datum.groupName() == "Thumbnail";
}

}  // namespace

void qvExiv::UpdateFromImageInfo(const ImageInfo& info) {
    const Exiv2::URationalValue xResolution(ResolutionRational(info.GetXResolution()));
    const Exiv2::URationalValue yResolution(ResolutionRational(info.GetYResolution()));
    const Exiv2::ValueType<int16_t> unit(int16_t(2));
    const Exiv2::ValueType<int32_t> width(info.GetWidth());
    const Exiv2::ValueType<int32_t> height(info.GetHeight());

    m_store.exif["Exif.Image.XResolution"].setValue(&xResolution);
    m_store.exif["Exif.Image.YResolution"].setValue(&yResolution);
    m_store.exif["Exif.Image.ResolutionUnit"].setValue(&unit);
    SetExifValueIfPresent(m_store, "Exif.Photo.PixelXDimension", width);
    SetExifValueIfPresent(m_store, "Exif.Photo.PixelYDimension", height);

    SetXmpValueIfPresent(m_store, "Xmp.tiff.XResolution", xResolution);
    SetXmpValueIfPresent(m_store, "Xmp.tiff.YResolution", yResolution);
    SetXmpValueIfPresent(m_store, "Xmp.tiff.ResolutionUnit", unit);
    SetXmpValueIfPresent(m_store, "Xmp.exif.PixelXDimension", width);
    SetXmpValueIfPresent(m_store, "Xmp.exif.PixelYDimension", height);

    for (auto it = m_store.exif.begin(); it != m_store.exif.end();) {
        if (IsThumbnailDirectory(*it)) it = m_store.exif.erase(it);
        else ++it;
    }
}

void SetExifValueIfPresent(MetadataStore& store, const char* key, const Exiv2::Value& value) {
    if (!key || !std::strstr(key, "Exif.")) return;
    try {
        auto it = store.exif.findKey(Exiv2::ExifKey(key));
        if (it != store.exif.end()) it->setValue(&value);
    } catch (const Exiv2::AnyError&) {
    }
}

void SetXmpValueIfPresent(MetadataStore& store, const char* key, const Exiv2::Value& value) {
    if (!key || !std::strstr(key, "Xmp.")) return;
    try {
        auto it = store.xmp.findKey(Exiv2::XmpKey(key));
        if (it == store.xmp.end()) return;
        // XMP holds its values as text ("3000000/10000", "2", "4000").
        const Exiv2::XmpTextValue text(value.toString());
        it->setValue(&text);
    } catch (const Exiv2::AnyError&) {
    }
}

}  // namespace codec
