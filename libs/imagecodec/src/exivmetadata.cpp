#include "imagecodec/exivmetadata.h"

#include <algorithm>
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
#include "basalt/systempath.h"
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

// The JPEG markers before the image data: the offset of the start-of-scan
// marker and the length of its segment, or false when the bytes are not
// such a header (not a JPEG, cut off, or no scan within them).
bool FindJpegScan(const Exiv2::byte* data, size_t size, size_t& scan, size_t& scanLength) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return false;
        const Exiv2::byte marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) return false;  // no segments here
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2) return false;
        if (marker == 0xDA) {
            scan = at;
            scanLength = 2 + length;
            return at + scanLength <= size;
        }
        at += 2 + length;
    }
    return false;
}

constexpr size_t kHeadLimit = size_t(1) << 24;  // metadata beyond 16 MiB: the whole-file way
constexpr size_t kCopyChunk = size_t(1) << 20;

bool ReadAt(int fd, Exiv2::byte* data, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, data, size, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        data += got;
        size -= size_t(got);
        offset += got;
    }
    return true;
}

bool WriteAt(int fd, const Exiv2::byte* data, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size, offset);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= size_t(written);
        offset += written;
    }
    return true;
}

// Moves bytes from ... end of the file by shift (either way), in chunks
// ordered so that no byte is overwritten before it is moved.
bool ShiftTail(int fd, off_t from, off_t end, off_t shift) {
    std::vector<Exiv2::byte> chunk(size_t(std::min<off_t>(end - from, off_t(kCopyChunk))));
    if (shift > 0) {
        for (off_t at = end; at > from;) {
            const size_t count = size_t(std::min<off_t>(at - from, off_t(chunk.size())));
            at -= off_t(count);
            if (!ReadAt(fd, chunk.data(), count, at) || !WriteAt(fd, chunk.data(), count, at + shift)) return false;
        }
    } else if (shift < 0) {
        for (off_t at = from; at < end;) {
            const size_t count = size_t(std::min<off_t>(end - at, off_t(chunk.size())));
            if (!ReadAt(fd, chunk.data(), count, at) || !WriteAt(fd, chunk.data(), count, at + shift)) return false;
            at += off_t(count);
        }
        if (::ftruncate(fd, end + shift) != 0) return false;
    }
    return true;
}

// The opened file with the store's metadata written into it by the
// library; false when the library gives back less than it says it wrote.
bool WriteStoreInto(const MetadataStore& store, Exiv2::Image* image, Exiv2::DataBuf& out) {
    image->readMetadata();
    image->setExifData(store.exif);
    image->setIptcData(store.iptc);
    image->setXmpData(store.xmp);
    image->setComment(store.comment);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    const long written = io.size();
    if (written <= 0 || io.seek(0, Exiv2::BasicIo::beg) != 0) return false;
    out = io.read(written);
    return out.size_ == written;
}

}  // namespace

// A JPEG's metadata lives in the segments before its image data, which the
// library copies through unchanged. Only those segments go through it (with
// the scan header and an end marker, as a tiny JPEG), and the new segments
// replace the old ones in place, the image data moved by the difference: a
// large output is neither held in memory nor copied as a whole. Returns
// false with result unset when the file is not such a JPEG.
bool qvExiv::RewriteJpegHead(const char* path, bool& result) {
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat info;
    if (::fstat(fd, &info) != 0 || info.st_size <= 0) return false;
    const off_t end = info.st_size;
    std::vector<Exiv2::byte> head(size_t(std::min<off_t>(end, 65536)));
    size_t scan = 0, scanLength = 0;
    for (;;) {
        if (!ReadAt(fd, head.data(), head.size(), 0)) return false;
        if (FindJpegScan(head.data(), head.size(), scan, scanLength)) break;
        if (off_t(head.size()) == end || head.size() >= kHeadLimit) return false;
        head.resize(size_t(std::min<off_t>(end, off_t(std::min(head.size() * 4, kHeadLimit)))));
    }
    head.resize(scan + scanLength);
    head.push_back(0xFF);
    head.push_back(0xD9);

    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(head.data(), long(head.size()));
    Exiv2::DataBuf rewritten;
    if (!image.get() || !WriteStoreInto(m_store, image.get(), rewritten)) return false;
    size_t newScan = 0, newScanLength = 0;
    if (!FindJpegScan(rewritten.pData_, size_t(rewritten.size_), newScan, newScanLength) ||
        size_t(rewritten.size_) != newScan + scanLength + 2 ||
        std::memcmp(rewritten.pData_ + newScan, head.data() + scan, scanLength + 2) != 0)
        return false;  // the library changed more than the segments before the scan

    const off_t shift = off_t(newScan) - off_t(scan);
    result = ShiftTail(fd, off_t(scan), end, shift) && WriteAt(fd, rewritten.pData_, newScan, 0) &&
             ::fsync(fd) == 0;
    return true;
}

bool qvExiv::WriteToFile(const char* utf8Path) {
    if (!utf8Path || !*utf8Path) return true;
    // The path is the UTF-8 of the file's name, as the file systems take it.
    const std::string systemPath = basalt::SystemPath(utf8Path);
    if (systemPath.empty()) return false;
    const char* path = systemPath.c_str();
    // The metadata library rewrites a file in place and does not report a
    // failed write (a full disk leaves the file cut off without an error),
    // so it works on a copy in memory and the result is written back here
    // with every write checked.
    // Outputs that are not files on disk (memory files) get no metadata, as
    // before.
    struct stat info;
    if (::stat(path, &info) != 0) return true;
    bool rewritten = false;
    if (RewriteJpegHead(path, rewritten)) return rewritten;
    std::vector<Exiv2::byte> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(bytes.data(), long(bytes.size()));
    if (!image.get()) return true;  // nothing the library can write into; the file is as it was
    Exiv2::DataBuf result;
    if (!WriteStoreInto(m_store, image.get(), result)) return false;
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
