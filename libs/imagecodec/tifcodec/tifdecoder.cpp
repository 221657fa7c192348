/*
 * Reads a TIFF through the libtiff handle that OpenTiffHandle opens over the owner's file.
 * ReadHeader checks the header and first directory by hand, opens the handle, reads the tags that
 * choose a pixel format, and in full mode calls PrepareRows. Kinds that ChoosePixelFormat covers
 * are read one scanline at a time, straight into the line or through m_strip to drop extra samples
 * or convert floats. Kinds only the library's whole-image reader takes are decoded at once into
 * m_raster, and ReadRow copies rows out of it. Release resets this state, and each ReadHeader
 * calls it first.
 */
#include <tiffio.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "basalt/file.h"
#include "imagecodec/metadata.h"
#include "imagecodec/savesettings.h"
#include "imagecodec/tiffcodec.h"
#include "tifsampleorder.h"

namespace codec {

namespace {

// The value of this tag is a resource block that ReadHeader copies into the image info.
constexpr uint16_t kTagPhotoshop = 34377;
constexpr uint16_t kTagIccProfile = 34675;

// 8-bit gray with 0 as white, and wide gray and RGB samples: colour-engine
// type words.
constexpr uint32_t kGray8MinIsWhite = basalt::lcmstype::Gray8 | basalt::lcmstype::MinIsWhiteBit;

// The header of the same file read twice in a row (information first, then
// the pixels) would say the library's complaints twice; the second read
// keeps them to itself.
std::mutex s_lastPathMutex;
// The name of the last file whose header any decoder read, shared by all threads through the mutex
// above.
std::string s_lastPath;

// Returns true when the path differs from the one recorded, and records it. Reading A, A gives
// true then false; reading A, B, A gives true three times.
bool IsFirstReadOfPath(const basalt::string& path) {
    std::lock_guard<std::mutex> guard(s_lastPathMutex);
    const bool first = s_lastPath != path.c_str();
    s_lastPath = path.c_str();
    return first;
}

// A tag value and what the user reads for it.
struct ValueName {
    uint16_t value;
    const char* name;
};

}  // namespace

// m_sampleFormat 1 and m_compression 1 are SAMPLEFORMAT_UINT and COMPRESSION_NONE, the values
// ReadHeader also assumes when those tags are absent.
TifDecoder::TifDecoder()
    : m_tiff(nullptr),
      m_raster(nullptr),
      m_photometric(0),
      m_sampleFormat(1),
      m_compression(1),
      m_strip(nullptr),
      m_stripBytes(0),
      m_extraSamples(0),
      m_samplesPerPixel(1),
      m_bitsPerSample(1),
      m_useRaster(false) {
    // The library's procedures and message handlers reach this decoder's file, Report and
    // NoteDamage through this pointer.
    m_context.owner = this;
}

// Closes any open handle and frees the row buffers.
TifDecoder::~TifDecoder() { Release(); }

// The handle is closed before the buffers are freed. Photometric, sample format and bit depth are
// not reset here; ReadHeader sets them again.
void TifDecoder::Release() {
    if (m_tiff) TIFFClose(m_tiff);
    m_tiff = nullptr;
    delete[] m_raster;
    m_raster = nullptr;
    delete[] m_strip;
    m_strip = nullptr;
    m_stripBytes = 0;
    m_extraSamples = 0;
    m_useRaster = false;
}

// True for uncompressed files, or once the whole image has been decoded into m_raster.
bool TifDecoder::QueryA() { return m_compression == COMPRESSION_NONE || m_raster != nullptr; }

// "II" marks little-endian and "MM" big-endian data. The two bytes after the mark must give 42 in
// that order; for example 49 49 2A 00 reads as 0x002A. Any other value, such as 43, gets
// kMsgUnknownHeader.
bool TifDecoder::CheckSignature() {
    uint8_t header[4];
    if (!SeekTo(0) || !ReadExact(header, 4)) return Report(kCodecError, kMsgFileTruncated);
    uint16_t version = 0;
    if (header[0] == 'I' && header[1] == 'I') version = uint16_t(header[2] | (header[3] << 8));
    else if (header[0] == 'M' && header[1] == 'M') version = uint16_t((header[2] << 8) | header[3]);
    if (version != 42) return Report(kCodecError, kMsgUnknownHeader);
    return true;
}

// Many writers put the directory after the pixels: such a file cut short
// points past its own end, or ends inside its directory, which the library
// would refuse without a word that the file was cut.
bool TifDecoder::CheckFirstDirectoryPresent() {
    // Bytes 4 to 7 of the header hold the offset of the first directory.
    uint8_t header[8];
    if (!SeekTo(0) || !ReadExact(header, 8)) return Report(kCodecError, kMsgFileTruncated);
    const bool little = header[0] == 'I';
    uint32_t offset = 0;
    // Little-endian byte 4+i, or big-endian byte 7-i, goes to bit shift 8*i; little-endian 08 00
    // 00 00 gives offset 8.
    for (int i = 0; i < 4; ++i) offset |= uint32_t(header[little ? 4 + i : 7 - i]) << (8 * i);
    // An offset inside the header is the library's to refuse. The offset of
    // the next directory may be missing: the library reads on without it.
    if (offset < 8) return true;
    // The directory begins with a two-byte entry count.
    uint8_t count[2];
    if (!SeekTo(offset) || !ReadExact(count, 2)) return Report(kCodecError, kMsgFileTruncated);
    const uint32_t entries = little ? uint32_t(count[0] | (count[1] << 8)) : uint32_t((count[0] << 8) | count[1]);
    const int64_t length = m_file->Length();
    // The count and its 12-byte entries must lie inside the file; offset 1000 with 10 entries
    // needs 1122 bytes. A negative length skips the check.
    if (length >= 0 && int64_t(offset) + 2 + 12 * int64_t(entries) > length)
        return Report(kCodecError, kMsgFileTruncated);
    return true;
}

// Library messages are reported only when this path was not the last one read.
void TifDecoder::UpdateReportingForPath() { m_context.reporting = IsFirstReadOfPath(m_file->GetName()); }

// Without a unit of inch or centimetre, or without both resolution tags, both values stay
// kDefaultResolution and FixResolution is not called. The raw overrides replace the values before
// the unit is converted, so 118.11 per centimetre becomes about 300 dpi. An override of 0 then
// takes the other axis, or 96 when both are 0.
void TifDecoder::ReadResolution(double& x, double& y) {
    x = y = kDefaultResolution;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    float fileX = 0, fileY = 0;
    if (unit != RESUNIT_INCH && unit != RESUNIT_CENTIMETER) return;
    if (!TIFFGetField(m_tiff, TIFFTAG_XRESOLUTION, &fileX) || !TIFFGetField(m_tiff, TIFFTAG_YRESOLUTION, &fileY))
        return;
    x = fileX;
    y = fileY;
    const TiffResolutionOverrides overrides =
        ReadTiffResolutionOverrides(m_file, TIFFCurrentDirOffset(m_tiff), TIFFIsBigEndian(m_tiff) != 0);
    if (overrides.hasX) x = overrides.x;
    if (overrides.hasY) y = overrides.y;
    if (unit == RESUNIT_CENTIMETER) {
        x *= 2.54;
        y *= 2.54;
    }
    FixResolution(x, y);
}

// Returns an invalid PixelFormat for any kind it does not take, and ReadHeader then tries the
// whole-image reader or refuses the file.
basalt::PixelFormat TifDecoder::ChoosePixelFormat(uint16_t samples, uint16_t bits) const {
    using basalt::PixelFormat;
    // Signed, complex and other floating-point samples would be taken for
    // unsigned integers: wrong colours, never an error.
    if (m_sampleFormat != SAMPLEFORMAT_UINT && !(m_sampleFormat == SAMPLEFORMAT_IEEEFP && bits == 32))
        return PixelFormat();
    // This can go negative when there are more extra samples than samples; then no branch matches.
    const int32_t colors = int32_t(samples) - int32_t(m_extraSamples);
    const uint16_t p = m_photometric;
    const bool gray = p == PHOTOMETRIC_MINISWHITE || p == PHOTOMETRIC_MINISBLACK;
    const bool oneExtra = m_extraSamples == 1;
    const bool isFloat = m_sampleFormat == SAMPLEFORMAT_IEEEFP;
    if (gray && colors == 1) {
        if (bits == 1) return PixelFormat(7);
        if (bits == 4) return PixelFormat(9);
        if (bits == 8) {
            if (oneExtra) return PixelFormat(12);
            return p == PHOTOMETRIC_MINISBLACK ? PixelFormat(10) : PixelFormat::FromLcmsType(kGray8MinIsWhite);
        }
        if (bits == 16) return PixelFormat(oneExtra ? 13 : 11);
        // A 32-bit float grey gets the same format as 16-bit grey, because CopyFromStrip turns
        // each float into a 16-bit value.
        if (bits == 32 && m_extraSamples == 0)
            return isFloat ? PixelFormat(11) : PixelFormat::FromLcmsType(basalt::lcmstype::WithBytes(basalt::lcmstype::Gray8, 4));
        return PixelFormat();
    }
    if (p == PHOTOMETRIC_SEPARATED && colors == 4) {
        if (bits == 8) return basalt::PixelFormatCmyk8;
        if (bits == 16) return basalt::PixelFormatCmyk16;
        return PixelFormat();
    }
    if (p == PHOTOMETRIC_RGB && (colors == 3 || colors == 4)) {
        // Four RGB samples with no extra-samples tag take the fourth as alpha; a single extra
        // sample is also alpha.
        const bool alpha = oneExtra || (m_extraSamples == 0 && colors == 4);
        if (bits == 8) return PixelFormat(alpha ? 22 : 19);
        if (bits == 16) return PixelFormat(alpha ? 27 : 24);
        // Whole-byte 24- and 32-bit integer RGB uses a type word with 3 or 4 bytes per sample.
        if ((bits == 24 || bits == 32) && colors == 3 && m_extraSamples == 0 && !isFloat)
            return PixelFormat::FromLcmsType(basalt::lcmstype::WithBytes(basalt::lcmstype::Rgb8, bits / 8));
        return PixelFormat();
    }
    // Palettes below 8 bits are read row by row with their colour map; 8-bit
    // ones go through the whole-image reader.
    if (p == PHOTOMETRIC_PALETTE && colors == 1 && m_extraSamples == 0) {
        if (bits == 1) return PixelFormat(2);
        if (bits == 2) return PixelFormat(3);
        if (bits == 4) return PixelFormat(4);
        return PixelFormat();
    }
    // Lab at any other depth falls through to the invalid format.
    if (p == PHOTOMETRIC_CIELAB && colors == 3) {
        if (bits == 8) return PixelFormatLab8;
        if (bits == 16) return PixelFormatLab16;
    }
    return PixelFormat();
}

// Builds the refusal text; 0xFFFF means the photometric tag was absent. For example, 16-bit signed
// grey gives "Unsupported kind of TIFF image: grey, 16 bits per sample, signed integer samples".
std::string TifDecoder::DescribeUnsupportedKind(bool tiled, bool separate) const {
    static const ValueName kPhotometric[] = {
        {PHOTOMETRIC_MINISWHITE, "grey"},
        {PHOTOMETRIC_MINISBLACK, "grey"},
        {PHOTOMETRIC_RGB, "RGB"},
        {PHOTOMETRIC_PALETTE, "palette"},
        {PHOTOMETRIC_MASK, "transparency mask"},
        {PHOTOMETRIC_SEPARATED, "separated (CMYK)"},
        {PHOTOMETRIC_YCBCR, "YCbCr"},
        {PHOTOMETRIC_CIELAB, "CIE L*a*b*"},
        {PHOTOMETRIC_ICCLAB, "ICC L*a*b*"},
        {PHOTOMETRIC_ITULAB, "ITU L*a*b*"},
        {PHOTOMETRIC_LOGL, "LogL"},
        {PHOTOMETRIC_LOGLUV, "LogLuv"},
    };
    static const ValueName kSampleFormat[] = {
        {SAMPLEFORMAT_INT, "signed integer"},
        {SAMPLEFORMAT_IEEEFP, "floating-point"},
        {SAMPLEFORMAT_COMPLEXINT, "complex integer"},
        {SAMPLEFORMAT_COMPLEXIEEEFP, "complex floating-point"},
    };
    std::string kind = m_photometric == 0xFFFF ? "no photometric interpretation"
                                               : "photometric interpretation " + std::to_string(m_photometric);
    // An interpretation missing from the table keeps its number in the text.
    for (const auto& p : kPhotometric)
        if (p.value == m_photometric) kind = p.name;
    kind += ", ";
    if (m_samplesPerPixel == 1) kind += std::to_string(m_bitsPerSample) + " bits per sample";
    else kind += std::to_string(m_samplesPerPixel) + " samples of " + std::to_string(m_bitsPerSample) + " bits";
    for (const auto& f : kSampleFormat)
        if (f.value == m_sampleFormat) kind += std::string(", ") + f.name + " samples";
    if (tiled) kind += ", tiled";
    if (separate && m_samplesPerPixel > 1) kind += ", planes stored apart";
    return "Unsupported kind of TIFF image: " + kind;
}

// The modes stop in this order: signature, information, metadata, and full reading, which prepares
// the rows.
bool TifDecoder::ReadHeader(int32_t mode) {
    Release();
    if (!CheckSignature()) return false;
    if (mode == kHeaderSignature) return true;
    if (!CheckFirstDirectoryPresent()) return false;
    // Set before the handle opens, so a second read of the same file keeps the header's complaints
    // quiet.
    UpdateReportingForPath();
    // The hand checks above moved the position, and the library starts from wherever the file
    // stands.
    if (!SeekTo(0)) return Report(kCodecError, kMsgFileSeekFailure);
    m_tiff = OpenTiffHandle(m_context, "r");
    if (!m_tiff) return false;

    uint32_t resourceCount = 0;
    const uint8_t* resources = nullptr;
    // An absent block is fine; a block that the image info refuses is an error.
    if (TIFFGetField(m_tiff, kTagPhotoshop, &resourceCount, &resources) && resources && resourceCount > 0 &&
        m_imageInfo && !m_imageInfo->SetResourceBlock(resources, resourceCount))
        return Report(kCodecError, kMsgUnknownError);

    uint32_t width = 0, height = 0;
    uint16_t planar = PLANARCONFIG_CONTIG;
    m_compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_COMPRESSION, &m_compression);
    TIFFGetField(m_tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(m_tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_PLANARCONFIG, &planar);

    double xResolution, yResolution;
    ReadResolution(xResolution, yResolution);

    uint32_t iccCount = 0;
    const uint8_t* icc = nullptr;
    if (!TIFFGetField(m_tiff, kTagIccProfile, &iccCount, &icc)) iccCount = 0;

    m_samplesPerPixel = 1;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_SAMPLESPERPIXEL, &m_samplesPerPixel);
    uint16_t extraCount = 0;
    const uint16_t* extraTypes = nullptr;
    // Only the first extra sample's type reaches the image info, and only up to
    // kAlphaUnassociated.
    if (TIFFGetField(m_tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0 && extraTypes) {
        m_extraSamples = extraCount;
        if (m_imageInfo && extraTypes[0] <= kAlphaUnassociated) m_imageInfo->SetAlphaType(extraTypes[0]);
    }
    // 0xFFFF stays when the tag is absent, so ChoosePixelFormat matches nothing.
    m_photometric = 0xFFFF;
    TIFFGetField(m_tiff, TIFFTAG_PHOTOMETRIC, &m_photometric);
    m_bitsPerSample = 1;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_BITSPERSAMPLE, &m_bitsPerSample);
    m_sampleFormat = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_SAMPLEFORMAT, &m_sampleFormat);
    // A void sample format is read as unsigned.
    if (m_sampleFormat == SAMPLEFORMAT_VOID) m_sampleFormat = SAMPLEFORMAT_UINT;

    basalt::PixelFormat format = ChoosePixelFormat(m_samplesPerPixel, m_bitsPerSample);
    const bool tiled = TIFFIsTiled(m_tiff) != 0;
    const bool separate = planar == PLANARCONFIG_SEPARATE;
    // The kinds that the whole-image reader is offered at all.
    const bool wholeImageReadable =
        m_sampleFormat == SAMPLEFORMAT_UINT &&
        (m_bitsPerSample == 8 || (m_bitsPerSample == 16 && m_photometric == PHOTOMETRIC_RGB) ||
         (m_bitsPerSample < 8 && m_photometric == PHOTOMETRIC_PALETTE));
    // The whole-image reader is asked at once whether it takes the kind, so
    // that a file it refuses is refused when first looked at.
    char refusal[1024];
    // The whole-image reader is used only where rows cannot be read. Its 8-bit RGB format is the
    // three-byte one that ReadRasterRow fills. TIFFRGBAImageOK writes its reason into refusal,
    // which is not reported.
    if ((!format.IsValid() || separate || tiled) && wholeImageReadable && TIFFRGBAImageOK(m_tiff, refusal)) {
        m_useRaster = true;
        format = basalt::PixelFormat(19);
    }
    // Rows are read from strips of interleaved samples: tiles, and planes
    // beyond the first, would give rows of nothing or of one colour only.
    const bool rowsReadable = !tiled && (!separate || m_samplesPerPixel == 1);
    if (!format.IsValid() || (!m_useRaster && !rowsReadable))
        return Report(kCodecError, DescribeUnsupportedKind(tiled, separate).c_str());
    // Raster pixels are 32-bit words, so the size checks count 32 bits per pixel.
    const uint32_t bitsPerPixel = m_useRaster ? 32 : format.GetBitsPerPixel();
    if (!IsSaneImageSize(width, height, bitsPerPixel) ||
        (m_useRaster && !IsSaneWholeImageSize(width, height, bitsPerPixel)))
        return Report(kCodecError, kMsgUnknownImageType);

    SetImageInfo(int32_t(width), int32_t(height), format, xResolution, yResolution);
    // The palette exists only after SetImageInfo, so the colour map is copied afterwards.
    if (format.IsPaletted() && !CopyColorMap()) return Report(kCodecError, kMsgUnknownImageType);
    if (m_imageInfo && iccCount > 0 && icc && !m_imageInfo->SetIccProfile(icc, iccCount, "ICC Profile"))
        return Report(kCodecError, kMsgUnknownError);
    if (mode == kHeaderInfo) return true;

    if (m_imageInfo) {
        std::unique_ptr<qvMetadata> metadata(NewMetadata());
        if (metadata->ReadFromFile(m_file)) m_imageInfo->SetMetadata(metadata.get());
    }
    if (mode == kHeaderMetadata) return true;

    // Always on while rows are read, so that Handle notes damage even on a repeated read.
    m_context.reporting = true;
    return PrepareRows();
}

// Fails without a palette or a complete map. With 1, 2 or 4 bits, count is 2, 4 or 16 entries.
bool TifDecoder::CopyColorMap() {
    ImagePalette* palette = m_imageInfo ? m_imageInfo->GetPalette() : nullptr;
    const uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!palette || !TIFFGetField(m_tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
        return false;
    const int32_t count = int32_t(1) << m_bitsPerSample;
    // Some writers store 8-bit values in the 16-bit map; libtiff's own
    // reader takes a map with no value above 255 that way, and so do we.
    bool eightBit = true;
    for (int32_t i = 0; i < count; ++i) eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    auto level = [eightBit](uint16_t value) {
        // A 16-bit value is scaled with rounding: 65535 gives 255 and 32768 gives 128.
        return eightBit ? uint8_t(value) : uint8_t((uint32_t(value) * 255u + 32767u) / 65535u);
    };
    for (int32_t i = 0; i < count && i < palette->GetCount(); ++i)
        palette->SetEntry(i, level(blue[i]), level(green[i]), level(red[i]));
    return true;
}

bool TifDecoder::PrepareRows() {
    const uint32_t width = uint32_t(m_imageInfo ? m_imageInfo->GetWidth() : 0);
    const uint32_t height = uint32_t(m_imageInfo ? m_imageInfo->GetHeight() : 0);
    if (!m_imageInfo) return false;
    if (m_useRaster) {
        // The whole image is decoded here, before any row is asked for.
        m_raster = new (std::nothrow) uint32_t[size_t(width) * height];
        if (!m_raster) return Report(kCodecError, kMsgUnknownError);
        // A last argument of 0 lets the library read on past errors. On failure m_useRaster stays
        // set without a raster, so every ReadRow returns false.
        if (!TIFFReadRGBAImage(m_tiff, width, height, m_raster, 0)) {
            delete[] m_raster;
            m_raster = nullptr;
            return false;
        }
        return true;
    }
    const basalt::PixelFormat format = m_imageInfo->GetPixelFormat();
    const uint64_t scanline = uint64_t(TIFFScanlineSize64(m_tiff));
    const bool isFloat = m_sampleFormat == SAMPLEFORMAT_IEEEFP && m_bitsPerSample == 32;
    // A strip buffer is needed when the file has more samples than the format has channels, or
    // holds float samples. For example, 8-bit RGB with two extra samples has 5 samples against 3
    // channels.
    if (m_samplesPerPixel > format.GetChannelCount() || isFloat) {
        // Only whole-byte samples can be picked out of a file row.
        const uint32_t sampleBytes = m_bitsPerSample / 8u;
        const uint64_t needed = uint64_t(width) * m_samplesPerPixel * sampleBytes;
        if ((m_bitsPerSample != 8 && m_bitsPerSample != 16 && !isFloat) || scanline < needed)
            return Report(kCodecError, kMsgUnknownImageType);
        m_stripBytes = scanline;
        m_strip = new (std::nothrow) uint8_t[m_stripBytes];
        if (!m_strip) return Report(kCodecError, kMsgUnknownError);
    } else if (scanline == 0 || scanline > m_imageInfo->GetRowBytes()) {
        return Report(kCodecError, kMsgUnknownImageType);
    }
    return true;
}

bool TifDecoder::ReadRow(uint32_t row, ScanLine& line) {
    if (!m_tiff || !m_imageInfo || row >= uint32_t(m_imageInfo->GetHeight())) return false;
    if (m_raster) return ReadRasterRow(row, line);
    // The whole-image reader was chosen but its decoding failed.
    if (m_useRaster) return false;
    uint8_t* data = line.GetWritableData();
    if (TIFFReadScanline(m_tiff, m_strip ? m_strip : data, row, 0) != 1) return false;
    const basalt::PixelFormat format = m_imageInfo->GetPixelFormat();
    const uint32_t width = uint32_t(m_imageInfo->GetWidth());
    // Formats below 8 bits per pixel go to ReversePixelsInBytes with the row's byte count and
    // whether 0 means white. Strip-buffered rows are never below 8 bits.
    if (format.GetBitsPerPixel() < 8)
        ReversePixelsInBytes(data, m_imageInfo->GetRowBytes(), format.GetBitsPerPixel(),
                             m_photometric == PHOTOMETRIC_MINISWHITE);
    // Extra samples are dropped before the sample order is fixed.
    if (m_strip) CopyFromStrip(data);
    FixSamples(data, width);
    return true;
}

// The whole-image reader stores rows from the bottom up, so row 0 is the last raster row. Each
// word holds red in its low byte, then green and blue; the alpha byte is dropped, giving 3 bytes
// per pixel.
bool TifDecoder::ReadRasterRow(uint32_t row, ScanLine& line) {
    const uint32_t width = uint32_t(m_imageInfo->GetWidth());
    const uint32_t height = uint32_t(m_imageInfo->GetHeight());
    const uint32_t* source = m_raster + size_t(height - 1 - row) * width;
    uint8_t* destination = line.GetWritableData();
    for (uint32_t x = 0; x < width; ++x, destination += 3) {
        const uint32_t pixel = source[x];
        destination[0] = uint8_t(pixel);
        destination[1] = uint8_t(pixel >> 8);
        destination[2] = uint8_t(pixel >> 16);
    }
    return true;
}

// Float samples are clamped to 0..65535 and truncated, so 1.5 gives 1, and a negative value or NaN
// gives 0. Only the first sample of each pixel is kept.
void TifDecoder::CopyFromStrip(uint8_t* destination) const {
    const basalt::PixelFormat format = m_imageInfo->GetPixelFormat();
    const uint32_t width = uint32_t(m_imageInfo->GetWidth());
    const uint32_t samples = m_samplesPerPixel;
    if (m_sampleFormat == SAMPLEFORMAT_IEEEFP && m_bitsPerSample == 32) {
        uint16_t* out = reinterpret_cast<uint16_t*>(destination);
        for (uint32_t x = 0; x < width; ++x) {
            float value;
            std::memcpy(&value, m_strip + size_t(x) * samples * 4, 4);
            if (!(value >= 0.0f)) value = 0.0f;  // also NaN
            if (value > 65535.0f) value = 65535.0f;
            out[x] = uint16_t(value);
        }
        return;
    }
    const size_t sampleBytes = m_bitsPerSample / 8u;
    // Integer samples keep the first channel-count samples of each pixel: with 8-bit RGB and two
    // extras, stride is 5 bytes and 3 are kept.
    const size_t keep = size_t(format.GetChannelCount()) * sampleBytes;
    const size_t stride = size_t(samples) * sampleBytes;
    const uint8_t* source = m_strip;
    for (uint32_t x = 0; x < width; ++x, source += stride, destination += keep) std::memcpy(destination, source, keep);
}

// The sample order is set by SwapTiffSampleOrder for the image's pixel format.
void TifDecoder::FixSamples(uint8_t* data, uint32_t width) const {
    SwapTiffSampleOrder(m_imageInfo->GetPixelFormat(), data, width);
}

}  // namespace codec
