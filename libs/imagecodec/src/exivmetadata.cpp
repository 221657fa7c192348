#include "imagecodec/exivmetadata.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

bool ReadWholeFile(const char* path, std::vector<Exiv2::byte>& bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size > 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

bool WriteWholeFile(const char* path, const Exiv2::byte* data, size_t size) {
    const int fd = ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    while (ok && size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        ok = written > 0;
        if (ok) {
            data += written;
            size -= size_t(written);
        }
    }
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

}  // namespace

bool qvExiv::WriteToFile(const char* path) {
    if (!path || !*path) return true;
    // The metadata library rewrites a file in place and does not report a
    // failed write (a full disk leaves the file cut off without an error),
    // so it works on a copy in memory and the result is written back here
    // with every write checked.
    // Outputs that are not files on disk (memory files) get no metadata, as
    // before.
    struct stat info;
    if (::stat(path, &info) != 0) return true;
    std::vector<Exiv2::byte> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(bytes.data(), long(bytes.size()));
    if (!image.get()) return true;  // nothing the library can write into; the file is as it was
    image->readMetadata();
    image->setExifData(m_store.exif);
    image->setIptcData(m_store.iptc);
    image->setXmpData(m_store.xmp);
    image->setComment(m_store.comment);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    const long size = io.size();
    if (size <= 0 || io.seek(0, Exiv2::BasicIo::beg) != 0) return false;
    const Exiv2::DataBuf result = io.read(size);
    if (result.size_ != size) return false;
    return WriteWholeFile(path, result.pData_, size_t(result.size_));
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
    // The types the Exif standard gives these tags (SHORT, LONG): readers
    // such as libtiff drop the tags when they come signed.
    const Exiv2::ValueType<uint16_t> unit(uint16_t(2));
    const Exiv2::ValueType<uint32_t> width(uint32_t(info.GetWidth()));
    const Exiv2::ValueType<uint32_t> height(uint32_t(info.GetHeight()));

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
