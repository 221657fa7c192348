// The source's metadata inside the TIFF being written: IFD0 tags the image
// directory can carry, IPTC and XMP as tags, and the Exif and GPS
// directories as exiv2 lays them out.
#include <tiffio.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "imagecodec/exivmetadata.h"
#include "imagecodec/tiffcodec.h"

namespace codec {

namespace {

constexpr uint32_t kTiffHeaderSize = 8;
constexpr uint16_t kTagExifIfd = 0x8769;
constexpr uint16_t kTagGpsIfd = 0x8825;

template <typename... Args>
void SetTiffField(TIFF* handle, uint32_t tag, Args... args) {
    if (!TIFFSetField(handle, tag, args...)) throw std::runtime_error("TIFFSetField failed");
}

Exiv2::TypeId Ifd0TableType(uint16_t tag) {
    for (const Exiv2::TagInfo* info = Exiv2::ExifTags::tagList("Image"); info && info->tag_ != 0xFFFF; ++info)
        if (info->tag_ == tag) return info->typeId_;
    return Exiv2::invalidTypeId;
}

void SetFloatArray(TIFF* handle, const Exiv2::Exifdatum& datum, long count) {
    if (datum.count() != count) return;
    float values[6];
    for (long i = 0; i < count; ++i) values[i] = datum.toFloat(i);
    SetTiffField(handle, datum.tag(), values);
}

void WriteIfd0Tags(TIFF* handle, const Exiv2::ExifData& exif) {
    for (const Exiv2::Exifdatum& datum : exif) {
        if (datum.groupName() != "Image" || datum.typeId() != Ifd0TableType(datum.tag())) continue;
        switch (datum.tag()) {
            case TIFFTAG_IMAGEDESCRIPTION:
            case TIFFTAG_MAKE:
            case TIFFTAG_MODEL:
            case TIFFTAG_SOFTWARE:
            case TIFFTAG_DATETIME:
            case TIFFTAG_ARTIST:
            case TIFFTAG_COPYRIGHT: SetTiffField(handle, datum.tag(), datum.toString().c_str()); break;
            case TIFFTAG_ORIENTATION:
            case TIFFTAG_RESOLUTIONUNIT: SetTiffField(handle, datum.tag(), int(uint16_t(datum.toLong()))); break;
            case TIFFTAG_XRESOLUTION:
            case TIFFTAG_YRESOLUTION: SetTiffField(handle, datum.tag(), double(datum.toFloat())); break;
            case TIFFTAG_WHITEPOINT: SetFloatArray(handle, datum, 2); break;
            case TIFFTAG_PRIMARYCHROMATICITIES: SetFloatArray(handle, datum, 6); break;
            case TIFFTAG_YCBCRCOEFFICIENTS: SetFloatArray(handle, datum, 3); break;
            case TIFFTAG_REFERENCEBLACKWHITE: SetFloatArray(handle, datum, 6); break;
            default: break;
        }
    }
}

void WriteIptc(TIFF* handle, const Exiv2::IptcData& iptc) {
    if (iptc.empty()) return;
    const Exiv2::DataBuf records = Exiv2::IptcParser::encode(iptc);
    if (records.size_ <= 0) return;
    // Written in whole 32-bit units, as readers that take the tag as LONG expect.
    std::vector<uint8_t> padded((size_t(records.size_) + 3) / 4 * 4, 0);
    std::memcpy(padded.data(), records.pData_, size_t(records.size_));
    SetTiffField(handle, TIFFTAG_RICHTIFFIPTC, uint32_t(padded.size()), padded.data());
}

void WriteXmp(TIFF* handle, const Exiv2::XmpData& xmp) {
    if (xmp.empty()) return;
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat, 0) != 0 || packet.empty()) return;
    SetTiffField(handle, TIFFTAG_XMLPACKET, uint32_t(packet.size()), packet.data());
}

bool IsExifDirectoryGroup(const std::string& group) {
    return group == "Photo" || group == "Iop" || group == "MakerNote" || Exiv2::ExifTags::isMakerGroup(group);
}

uint16_t Get16(const uint8_t* p, bool bigEndian) {
    return bigEndian ? uint16_t((p[0] << 8) | p[1]) : uint16_t(p[0] | (p[1] << 8));
}

uint32_t Get32(const uint8_t* p, bool bigEndian) {
    return bigEndian ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
                     : uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The value of a pointer entry in the first directory of a TIFF structure; 0
// when absent or not inside it.
uint32_t FindPointer(const std::vector<uint8_t>& tiff, bool bigEndian, uint16_t tag) {
    if (tiff.size() < kTiffHeaderSize) return 0;
    const uint64_t directory = Get32(tiff.data() + 4, bigEndian);
    if (directory + 2 > tiff.size()) return 0;
    const uint32_t count = Get16(tiff.data() + directory, bigEndian);
    if (directory + 2 + uint64_t(count) * 12 > tiff.size()) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = tiff.data() + directory + 2 + size_t(i) * 12;
        if (Get16(entry, bigEndian) != tag) continue;
        const uint32_t offset = Get32(entry + 8, bigEndian);
        return offset >= kTiffHeaderSize && offset < tiff.size() ? offset : 0;
    }
    return 0;
}

// exiv2 writes a TIFF structure of the Exif and GPS data whose offsets count
// from its own header. Its bytes after the header go right after the file's
// header, so that every offset in them is right for the file as well; the
// structure's own first directory stays there unused.
void WriteExifDirectories(TIFF* handle, const Exiv2::ExifData& exif) {
    Exiv2::ExifData selection;
    bool hasExif = false, hasGps = false;
    for (const Exiv2::Exifdatum& datum : exif) {
        const std::string group = datum.groupName();
        if (IsExifDirectoryGroup(group)) {
            selection.add(datum);
            hasExif = true;
        } else if (group == "GPSInfo") {
            selection.add(datum);
            hasGps = true;
        }
    }
    if (!hasExif && !hasGps) return;

    const bool bigEndian = TIFFIsBigEndian(handle) != 0;
    Exiv2::MemIo io;
    Exiv2::TiffParser::encode(io, nullptr, 0, bigEndian ? Exiv2::bigEndian : Exiv2::littleEndian, selection,
                              Exiv2::IptcData(), Exiv2::XmpData());
    std::vector<uint8_t> tiff(io.size());
    io.seek(0, Exiv2::BasicIo::beg);
    if (tiff.size() <= kTiffHeaderSize || io.read(tiff.data(), long(tiff.size())) != long(tiff.size())) return;
    const uint32_t exifOffset = hasExif ? FindPointer(tiff, bigEndian, kTagExifIfd) : 0;
    const uint32_t gpsOffset = hasGps ? FindPointer(tiff, bigEndian, kTagGpsIfd) : 0;
    if (!exifOffset && !gpsOffset) return;

    thandle_t client = TIFFClientdata(handle);
    TIFFSeekProc seek = TIFFGetSeekProc(handle);
    TIFFReadWriteProc write = TIFFGetWriteProc(handle);
    // Only the header may be in the file yet.
    if (seek(client, 0, SEEK_END) != kTiffHeaderSize) return;
    const tmsize_t size = tmsize_t(tiff.size() - kTiffHeaderSize);
    if (write(client, tiff.data() + kTiffHeaderSize, size) != size) return;
    if (exifOffset) TIFFSetField(handle, TIFFTAG_EXIFIFD, uint64_t(exifOffset));
    if (gpsOffset) TIFFSetField(handle, TIFFTAG_GPSIFD, uint64_t(gpsOffset));
}

}  // namespace

void WriteTiffMetadata(TIFF* handle, const MetadataStore& metadata) {
    if (!handle) return;
    try {
        WriteIfd0Tags(handle, metadata.exif);
        WriteIptc(handle, metadata.iptc);
        WriteXmp(handle, metadata.xmp);
    } catch (...) {
    }
    try {
        WriteExifDirectories(handle, metadata.exif);
    } catch (...) {
    }
}

}  // namespace codec
