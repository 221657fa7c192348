// TIFF reading and writing: lossless round trips of every written layout,
// compressions and strips, layouts read through the whole-image reader,
// resolutions (zero denominators included), the Photoshop resolution
// rewrite, metadata carried from a real photo into a TIFF, failed writes,
// damaged files and two files read at once.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <exiv2/exiv2.hpp>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "basalt/file.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/exivmetadata.h"
#include "imagecodec/metadata.h"
#include "imagecodec/savesettings.h"
#include "imagecodec/tiffcodec.h"
#include "support/codec_roundtrip.h"
#include "support/fake_codec.h"
#include "support/message_log_test.h"
#include "support/test_files.h"

using basalt::PixelFormat;
using namespace codec;
using Bytes = std::vector<uint8_t>;

namespace {

// Folder of installed sample files; tests that need it fail rather than skip when it is missing,
// and PixbufTiffs keeps only the files found there.
const char* const kPixbufDir = "/usr/libexec/installed-tests/gdk-pixbuf";
// A JPEG carrying IPTC, XMP and an ICC profile; LoadSourcePhoto takes its metadata and profile as
// the source for the metadata tests.
const char* const kCameraJpeg = "/usr/share/doc/jmagick6-docs/examples/img_iptc6376_icc560.jpg";
const char* const kMakerNoteJpeg = "/usr/libexec/installed-tests/gdk-pixbuf/bug143608-comment.jpg";

using roundtrip::Pattern;

using Decoded = roundtrip::DecodedImage;

// Shared TIFF decoder functor: the tests read opened, format, rows, rowsRead, partial, width,
// height and the resolutions from what it returns, optionally asking for a pixel format.
const roundtrip::ImageDecoder<TifCodec> Decode;

// The header as ReadImageInfo gives it, with metadata.
bool ReadInfo(const Bytes& bytes, ImageInfo& info) {
    // Reads only the header, with kHeaderMetadata so the resource block, metadata and ICC profile
    // are filled into info as well.
    return roundtrip::ReadHeaderOnly(TifCodec(), bytes, kHeaderMetadata, info);
}

// Result of Encode: ok is false if Open, any WriteNextLine or Close failed; bytes holds whatever
// reached the shared vector, even after a failure.
struct Encoded {
    bool ok = false;
    Bytes bytes;
};

// Writes the rows through the TIFF encoder into memory (a capacity makes
// the writes fail from there on).
Encoded Encode(const ImageInfo& info, const std::vector<Bytes>& rows, uint64_t capacity = ~uint64_t(0)) {
    // Shared ownership keeps the written bytes alive after the encoder closes and releases the
    // file it was handed.
    auto bytes = std::make_shared<Bytes>();
    TifEncoder encoder;
    // The default capacity of all ones never limits the writes; a smaller one makes every write
    // past it short.
    bool ok = encoder.Open(testfiles::CappedMemoryFile(bytes, capacity), info);
    for (const Bytes& row : rows) {
        ScanLine line(info.GetWidth(), info.GetPixelFormat(), const_cast<uint8_t*>(row.data()));
        // Once a write has failed, no further rows are written, but the loop still runs to its
        // end.
        ok = ok && encoder.WriteNextLine(line);
    }
    // Close comes first in the expression so it always runs, even after a failed Open or write;
    // with `ok && Close()` a failed save would never be closed.
    ok = encoder.Close() && ok;
    return {ok, *bytes};
}

// Both resolutions get the same value; tests needing different ones build the file with libtiff
// instead.
ImageInfo MakeInfo(int32_t width, int32_t height, PixelFormat format, double resolution = 72) {
    ImageInfo info;
    info.Set(width, height, format, resolution, resolution);
    return info;
}

// Each row is seeded with seed + y, so every row differs from its neighbours and a swapped or
// repeated row shows; the same call gives the expected rows again.
std::vector<Bytes> PatternRows(const ImageInfo& info, uint32_t seed) {
    std::vector<Bytes> rows;
    for (int32_t y = 0; y < info.GetHeight(); ++y) rows.push_back(Pattern(info.GetRowBytes(), seed + uint32_t(y)));
    return rows;
}

// Tags of a TIFF in memory, read with libtiff itself.
class LibTiffView {
public:
    // TIFFOpen needs a path, so the bytes go to a temporary folder first. The handlers are set for
    // the whole process, so libtiff stays silent for later tests too.
    explicit LibTiffView(const Bytes& bytes) : m_dir(testfiles::MakeTempDir()) {
        m_path = m_dir + "/view.tif";
        testfiles::WriteFileBytes(m_path, bytes);
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        // Null when libtiff refuses the file; IsOpen reports that.
        m_tiff = TIFFOpen(m_path.c_str(), "r");
    }
    // The handle is closed before its folder is removed.
    ~LibTiffView() {
        if (m_tiff) TIFFClose(m_tiff);
        testfiles::RemoveTree(m_dir);
    }
    TIFF* Handle() const { return m_tiff; }
    bool IsOpen() const { return m_tiff != nullptr; }
    // TIFFGetField leaves value alone when the tag is absent, so a missing tag reads as 0.
    uint32_t U32(uint32_t tag) const {
        uint32_t value = 0;
        TIFFGetField(m_tiff, tag, &value);
        return value;
    }
    uint16_t U16(uint32_t tag) const {
        uint16_t value = 0;
        TIFFGetField(m_tiff, tag, &value);
        return value;
    }

private:
    // Temporary folder owned by the view and removed with it.
    std::string m_dir;
    std::string m_path;
    TIFF* m_tiff = nullptr;
};

// A TIFF for libtiff itself to write, for layouts the encoder does not write.
struct LibtiffFile {
    // Every field has a default for a one-pixel, 8-bit, single-sample gray strip image; tests
    // change only what they test.
    uint32_t width = 1, height = 1;
    uint16_t bits = 8, samples = 1;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    // libtiff requires tile sides that are multiples of 16.
    uint32_t tile = 0;  // the side of square tiles; 0: strips
    std::vector<uint16_t> extraSamples;
    // Each array needs 1 << bits entries, which libtiff reads from the three pointers; empty means
    // no colour map tag.
    std::vector<uint16_t> red, green, blue;  // the colour map
    // Runs after the standard tags and before any pixels are written, so its tags land in the same
    // directory.
    std::function<void(TIFF*)> moreTags;
    // "w" writes the host byte order; "wb" and "wl" force big- or little-endian files.
    const char* mode = "w";
    // Scanlines, of every plane in turn when the planes are separate; tiles
    // are cut from them.
    std::vector<Bytes> rows;
};

// Host-order bytes of the values; libtiff swaps them as needed when writing scanlines.
template <class T>
Bytes BytesOf(const std::vector<T>& values) {
    Bytes bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Cuts square tiles out of the rows, padding edge tiles with zeros. Example: 32 x 20 with tiles of
// 16 gives tiles at (0,0), (16,0), (0,16) and (16,16); the bottom two hold 4 image rows and 12
// zero rows.
void WriteTiles(TIFF* tiff, const LibtiffFile& file) {
    // Counts every sample of a pixel, so it fits contiguous planes only.
    const size_t pixelBytes = size_t(file.bits / 8) * file.samples;
    for (uint32_t ty = 0; ty < file.height; ty += file.tile)
        for (uint32_t tx = 0; tx < file.width; tx += file.tile) {
            Bytes tile(size_t(file.tile) * file.tile * pixelBytes, 0);
            for (uint32_t y = ty; y < std::min(ty + file.tile, file.height); ++y) {
                // Clips the copy at the right edge so no bytes past the row are read.
                const size_t count = (std::min(tx + file.tile, file.width) - tx) * pixelBytes;
                std::memcpy(&tile[(y - ty) * file.tile * pixelBytes], &file.rows[y][tx * pixelBytes], count);
            }
            TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0);
        }
}

// libtiff writes to a file, so the image goes through a temporary folder and comes back as bytes;
// the folder is removed before returning.
Bytes WriteWithLibtiff(const LibtiffFile& file) {
    const std::string dir = testfiles::MakeTempDir();
    const std::string path = dir + "/made.tif";
    TIFF* tiff = TIFFOpen(path.c_str(), file.mode);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, file.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, file.height);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, file.planar);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, file.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, file.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, file.photometric);
    // The sample format tag is left out for unsigned integers, libtiff's default.
    if (file.sampleFormat != SAMPLEFORMAT_UINT) TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, file.sampleFormat);
    if (!file.extraSamples.empty())
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(file.extraSamples.size()), file.extraSamples.data());
    if (!file.red.empty()) TIFFSetField(tiff, TIFFTAG_COLORMAP, file.red.data(), file.green.data(), file.blue.data());
    if (file.tile) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, file.tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, file.tile);
    }
    if (file.moreTags) file.moreTags(tiff);
    if (file.tile) {
        WriteTiles(tiff, file);
    } else {
        // With separate planes, rows holds every row of plane 0, then of plane 1 and so on, so row
        // y of a plane is at plane * height + y.
        const uint16_t planes = file.planar == PLANARCONFIG_SEPARATE ? file.samples : 1;
        for (uint16_t plane = 0; plane < planes; ++plane)
            for (uint32_t y = 0; y < file.height; ++y)
                TIFFWriteScanline(tiff, const_cast<uint8_t*>(file.rows[plane * file.height + y].data()), y, plane);
    }
    // The directory is written on close, so the file can only be read back after this.
    TIFFClose(tiff);
    Bytes bytes = testfiles::ReadFileBytes(path);
    testfiles::RemoveTree(dir);
    return bytes;
}

// Each test starts from default format preferences with extended pixel formats on; TearDown puts
// both back so tests elsewhere see the defaults.
class TiffTest : public fakecodec::MessageLogTest {
protected:
    void SetUp() override {
        InitializeMetadataSupport();  // as registration does: exiv2 quiet, XMP ready
        ResetImageFormatPrefs();
        SetExtendedPixelFormats(true);
    }
    void TearDown() override {
        ResetImageFormatPrefs();
        SetExtendedPixelFormats(false);
    }
};

}  // namespace

// A static check needing no codec instance.
TEST(TifCodecTest, JpegCompressionTakesColourWithoutAlphaOnly) {
    EXPECT_TRUE(TifCodec::CanUseJpegCompression(PixelFormat(19)));
    EXPECT_FALSE(TifCodec::CanUseJpegCompression(PixelFormat(22)));
}

// FormatTiffMessage formats the library text with its arguments, then drops a leading ": ",
// filters one known complaint when it is an error, and cuts long text.
TEST(TiffMessageTest, HandlersCutAndFilterTheLibraryText) {
    auto format = [](bool isError, const char* fmt, ...) {
        va_list args;
        va_start(args, fmt);
        basalt::string text = FormatTiffMessage(isError, fmt, args);
        va_end(args);
        return std::string(text.c_str());
    };
    // The ": " left before the formatted text is removed.
    EXPECT_EQ(format(false, ": %s %d", "tag", 7), "tag 7");
    // This zero-denominator complaint is dropped as an error but kept as a warning, while the
    // XResolution one is kept as an error.
    EXPECT_EQ(format(true, "ReferenceBlackWhite: zero denominator"), "");
    EXPECT_EQ(format(false, "ReferenceBlackWhite: zero denominator"), "ReferenceBlackWhite: zero denominator");
    EXPECT_EQ(format(true, "XResolution: zero denominator"), "XResolution: zero denominator");
    const std::string longText(2000, 'x');
    // 2000 characters come back as 519.
    EXPECT_EQ(format(true, "%s", longText.c_str()).size(), 519u);
}

// Every layout the encoder writes comes back unchanged through every
// lossless compression and both byte orders.
TEST_F(TiffTest, LosslessRoundTripsGiveBackEveryPixel) {
    // The format handed to the encoder and the one the decoder reports; two written formats come
    // back as the CMYK formats.
    struct Layout {
        PixelFormat written;
        PixelFormat read;
    };
    const Layout layouts[] = {
        {PixelFormat(10), PixelFormat(10)},
        {PixelFormat(19), PixelFormat(19)},
        {PixelFormat(22), PixelFormat(22)},
        {PixelFormat(11), PixelFormat(11)},
        {PixelFormat(24), PixelFormat(24)},
        {PixelFormat(27), PixelFormat(27)},
        {basalt::PixelFormatCmyk8, basalt::PixelFormatCmyk8},
        {PixelFormat(23), basalt::PixelFormatCmyk8},
        {basalt::PixelFormatCmyk16, basalt::PixelFormatCmyk16},
        {PixelFormat(28), basalt::PixelFormatCmyk16},
        {PixelFormatLab8, PixelFormatLab8},
        {PixelFormatLab16, PixelFormatLab16},
    };
    // Parallel arrays: compressions[c] must produce tags[c] in the file.
    const int32_t compressions[] = {kTiffCompressionNone, kTiffCompressionLzw, kTiffCompressionZip};
    const uint16_t tags[] = {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_DEFLATE};
    // 'b' must give a file starting "MM", 'l' one starting "II".
    for (char order : {'b', 'l'}) {
        SetTiffByteOrder(order);
        for (int c = 0; c < 3; ++c) {
            SetTiffCompression(compressions[c]);
            for (const Layout& layout : layouts) {
                // 700 bytes and more a row: several strips and a short last one.
                const ImageInfo info = MakeInfo(97, 41, layout.written);
                const std::vector<Bytes> rows = PatternRows(info, 11);
                const Encoded file = Encode(info, rows);
                const std::string what = std::string(1, order) + " " + std::to_string(c) + " " +
                                         std::to_string(layout.written.GetKey());
                ASSERT_TRUE(file.ok) << what;
                ASSERT_GE(file.bytes.size(), 4u);
                EXPECT_EQ(file.bytes[0], order == 'b' ? 'M' : 'I') << what;
                // A fresh libtiff view per check; it is destroyed before Decode reads the same
                // bytes.
                EXPECT_EQ(LibTiffView(file.bytes).U16(TIFFTAG_COMPRESSION), tags[c]) << what;
                const Decoded back = Decode(file.bytes);
                ASSERT_TRUE(back.opened) << what;
                // Compares the whole format, not only its key number.
                EXPECT_TRUE(back.format == layout.read) << what;
                EXPECT_EQ(back.rows, rows) << what;
                EXPECT_FALSE(back.partial) << what;
            }
        }
    }
    EXPECT_TRUE(Errors().empty());
}

// Encode passes the rows through a const_cast, so an encoder that swapped or converted samples in
// place would change rows here.
TEST_F(TiffTest, WritingLeavesTheCallersRowsAlone) {
    for (PixelFormat format : {PixelFormat(22), PixelFormat(27), PixelFormat(24), PixelFormatLab8}) {
        SetTiffByteOrder('b');  // 16-bit samples are byte-swapped on the way out
        const ImageInfo info = MakeInfo(9, 3, format);
        const std::vector<Bytes> rows = PatternRows(info, 5);
        const std::vector<Bytes> before = rows;
        ASSERT_TRUE(Encode(info, rows).ok);
        EXPECT_EQ(rows, before) << format.GetKey();
    }
}

// JPEG is lossy, so pixels are compared within a tolerance instead of exactly.
TEST_F(TiffTest, JpegCompressionWritesAndReadsBack) {
    SetTiffCompression(kTiffCompressionJpeg);
    SetTiffJpegQuality(95);
    for (PixelFormat format : {PixelFormat(19), PixelFormat(10), basalt::PixelFormatCmyk8}) {
        const ImageInfo info = MakeInfo(64, 40, format);
        // A smooth picture, which JPEG keeps close.
        std::vector<Bytes> rows;
        for (int32_t y = 0; y < 40; ++y) {
            Bytes row(info.GetRowBytes());
            // Values rise by one per pixel and two per row, at most 60 + 63 + 78 = 201, so they
            // never wrap and neighbours stay close.
            for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(60 + (i / format.GetBytesPerPixel()) + 2 * y);
            rows.push_back(row);
        }
        const Encoded file = Encode(info, rows);
        ASSERT_TRUE(file.ok) << format.GetKey();
        LibTiffView view(file.bytes);
        EXPECT_EQ(view.U16(TIFFTAG_COMPRESSION), COMPRESSION_JPEG) << format.GetKey();
        // Under JPEG the rows per strip are a multiple of 8.
        EXPECT_EQ(view.U32(TIFFTAG_ROWSPERSTRIP) % 8, 0u) << format.GetKey();
        const Decoded back = Decode(file.bytes);
        ASSERT_TRUE(back.opened) << format.GetKey();
        ASSERT_EQ(back.rows.size(), rows.size());
        // Every one of the 40 rows must have been read.
        EXPECT_EQ(back.rowsRead, 40);
        int worst = 0;
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t i = 0; i < rows[y].size(); ++i) worst = std::max(worst, std::abs(rows[y][i] - back.rows[y][i]));
        // The largest difference of any sample, at quality 95, is at most 8.
        EXPECT_LE(worst, 8) << format.GetKey();
    }
}

// JPEG is written only where CanUseJpegCompression allows; other formats fall back, to Deflate or
// to no compression depending on the format.
TEST_F(TiffTest, CompressionFollowsTheSettingAndTheFormat) {
    struct Case {
        int32_t setting;
        PixelFormat format;
        uint16_t expected;
    };
    const Case cases[] = {
        {kTiffCompressionNotSet, PixelFormat(19), COMPRESSION_NONE},
        {kTiffCompressionLzw, PixelFormat(24), COMPRESSION_LZW},
        {kTiffCompressionZip, PixelFormat(10), COMPRESSION_DEFLATE},
        {kTiffCompressionJpeg, PixelFormat(19), COMPRESSION_JPEG},
        {kTiffCompressionJpeg, PixelFormat(22), COMPRESSION_DEFLATE},  // alpha
        {kTiffCompressionJpeg, PixelFormat(27), COMPRESSION_NONE},  // 16 bits
        {kTiffCompressionJpeg, PixelFormat(24), COMPRESSION_NONE},
    };
    for (const Case& c : cases) {
        SetTiffCompression(c.setting);
        const ImageInfo info = MakeInfo(16, 16, c.format);
        const std::vector<Bytes> rows = PatternRows(info, 3);
        const Encoded file = Encode(info, rows);
        ASSERT_TRUE(file.ok);
        EXPECT_EQ(LibTiffView(file.bytes).U16(TIFFTAG_COMPRESSION), c.expected) << c.setting << " " << c.format.GetKey();
        // Pixels are compared only when the compression is lossless.
        if (c.expected != COMPRESSION_JPEG) {
            EXPECT_EQ(Decode(file.bytes).rows, rows);
        }
    }
}

// Rows per strip are 8192 divided by the row bytes, rounded down and at least 1; under JPEG
// rounded up to a multiple of 8. Examples: 100 bytes a row give 81, or 88 with JPEG; 3000 bytes
// give 2, then 8.
TEST_F(TiffTest, RowsPerStripHoldAbout8KiB) {
    struct Case {
        int32_t width;
        PixelFormat format;
        int32_t compression;
        uint32_t expected;
    };
    const Case cases[] = {
        {5000, PixelFormat(19), kTiffCompressionNone, 1},   // 15,000 bytes a row
        {100, PixelFormat(10), kTiffCompressionNone, 81},   // 8192 / 100
        {100, PixelFormat(10), kTiffCompressionJpeg, 88},   // rounded up to 8
        {100, PixelFormat(27), kTiffCompressionNone, 10},   // 800 bytes a row
        {3000, PixelFormat(10), kTiffCompressionJpeg, 8},   // 2 rows, then 8
    };
    for (const Case& c : cases) {
        SetTiffCompression(c.compression);
        // Only three rows, yet the tag keeps the computed value even when it exceeds the height.
        const ImageInfo info = MakeInfo(c.width, 3, c.format);
        const Encoded file = Encode(info, PatternRows(info, 1));
        ASSERT_TRUE(file.ok);
        EXPECT_EQ(LibTiffView(file.bytes).U32(TIFFTAG_ROWSPERSTRIP), c.expected) << c.width;
    }
}

// The alpha type constants are compared straight with the extra-sample codes, so they must carry
// the same values; an unknown type is written and read as unassociated.
TEST_F(TiffTest, AlphaTypeTravelsAsExtraSamples) {
    for (char order : {'b', 'l'})
    for (int32_t alphaType : {kAlphaUnspecified, kAlphaAssociated, kAlphaUnassociated, kAlphaUnknown}) {
        SetTiffByteOrder(order);
        ImageInfo info = MakeInfo(4, 2, PixelFormat(22));
        info.SetAlphaType(alphaType);
        const Encoded file = Encode(info, PatternRows(info, 1));
        ASSERT_TRUE(file.ok);
        LibTiffView view(file.bytes);
        ASSERT_TRUE(view.IsOpen()) << order << alphaType;
        uint16_t count = 0;
        const uint16_t* types = nullptr;
        // Exactly one extra sample is written for the alpha channel.
        ASSERT_TRUE(TIFFGetField(view.Handle(), TIFFTAG_EXTRASAMPLES, &count, &types));
        ASSERT_EQ(count, 1);
        EXPECT_EQ(types[0], alphaType == kAlphaUnknown ? kAlphaUnassociated : alphaType);
        ImageInfo back;
        ASSERT_TRUE(ReadInfo(file.bytes, back));
        EXPECT_EQ(back.GetAlphaType(), alphaType == kAlphaUnknown ? kAlphaUnassociated : alphaType);
    }
}

// 300 is written with the inch unit and reads back as 300 on both axes.
TEST_F(TiffTest, ResolutionIsWrittenAndRead) {
    const ImageInfo info = MakeInfo(8, 8, PixelFormat(19), 300);
    const Encoded file = Encode(info, PatternRows(info, 1));
    ASSERT_TRUE(file.ok);
    LibTiffView view(file.bytes);
    EXPECT_EQ(view.U16(TIFFTAG_RESOLUTIONUNIT), RESUNIT_INCH);
    const Decoded back = Decode(file.bytes);
    EXPECT_DOUBLE_EQ(back.xResolution, 300);
    EXPECT_DOUBLE_EQ(back.yResolution, 300);
}

// libtiff gives 0 for a rational n/0; the decoder takes the numerator.
TEST_F(TiffTest, ZeroDenominatorResolutionsReadAsTheirNumerator) {
    // Each case gives numerator/denominator pairs and a unit, then the resolutions expected once
    // the decoder has handled zero denominators and units; 100/0 per centimetre reads as 254 per
    // inch, and no unit gives 96 and 96.
    struct Case {
        uint32_t xNumerator, xDenominator, yNumerator, yDenominator;
        uint16_t unit;
        double x, y;
    };
    const Case cases[] = {
        {300, 0, 300, 1, RESUNIT_INCH, 300, 300},
        {300, 0, 200, 0, RESUNIT_INCH, 300, 200},
        {1, 0, 150, 1, RESUNIT_INCH, 150, 150},     // 1/0 gives 0, which takes the other
        {1, 0, 1, 0, RESUNIT_INCH, 96, 96},
        {100, 0, 100, 1, RESUNIT_CENTIMETER, 254, 254},
        {300, 0, 300, 0, RESUNIT_NONE, 96, 96},
        {72, 1, 144, 1, RESUNIT_INCH, 72, 144},
    };
    for (const Case& c : cases) {
        for (bool bigEndian : {false, true}) {
            LibtiffFile file;
            file.width = 4;
            file.samples = 3;
            file.photometric = PHOTOMETRIC_RGB;
            file.moreTags = [&](TIFF* tiff) {
                // Markers that are patched to the wanted rationals below.
                TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 123457.0);
                TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 234567.0);
                TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, c.unit);
            };
            // Both byte orders, since patch reads and writes the rationals in the file's order.
            file.mode = bigEndian ? "wb" : "wl";
            file.rows = {Pattern(4 * 3, 1)};
            Bytes bytes = WriteWithLibtiff(file);
            ASSERT_EQ(bytes[0], bigEndian ? 'M' : 'I');
            // Scans every byte offset for the marker followed by 1 in file order, writes the
            // wanted pair over it and returns true; false when nothing matches.
            auto patch = [&](uint32_t marker, uint32_t numerator, uint32_t denominator) {
                const bool big = bytes[0] == 'M';
                auto put = [&](size_t at, uint32_t value) {
                    // Writes the value in the file's byte order: most significant byte first for
                    // "MM".
                    for (int i = 0; i < 4; ++i) bytes[at + (big ? 3 - i : i)] = uint8_t(value >> (8 * i));
                };
                for (size_t at = 0; at + 8 <= bytes.size(); ++at) {
                    uint32_t n = 0, d = 0;
                    for (int i = 0; i < 4; ++i) {
                        n |= uint32_t(bytes[at + (big ? 3 - i : i)]) << (8 * i);
                        d |= uint32_t(bytes[at + 4 + (big ? 3 - i : i)]) << (8 * i);
                    }
                    if (n == marker && d == 1) {
                        put(at, numerator);
                        put(at + 4, denominator);
                        return true;
                    }
                }
                return false;
            };
            ASSERT_TRUE(patch(123457, c.xNumerator, c.xDenominator));
            ASSERT_TRUE(patch(234567, c.yNumerator, c.yDenominator));
            const Decoded back = Decode(bytes);
            ASSERT_TRUE(back.opened);
            EXPECT_NEAR(back.xResolution, c.x, 1e-9) << c.xNumerator << "/" << c.xDenominator;
            EXPECT_NEAR(back.yResolution, c.y, 1e-9) << c.yNumerator << "/" << c.yDenominator;
        }
    }
}

// 118.11 pixels per centimetre times 2.54 gives 300 per inch, and 236.22 gives 600.
TEST_F(TiffTest, ARealFileInCentimetresReadsInDotsPerInch) {
    const std::string path = std::string(kPixbufDir) + "/dpi.tiff";  // 118.11 x 236.22 per cm, RGBA, Deflate
    if (!std::filesystem::exists(path)) FAIL() << "gdk-pixbuf-tests is not installed (scripts/install-deps.sh --tests installs it)";
    const Bytes bytes = testfiles::ReadFileBytes(path);
    ImageInfo info;
    ASSERT_TRUE(ReadInfo(bytes, info));
    EXPECT_NEAR(info.GetXResolution(), 300, 0.01);
    EXPECT_NEAR(info.GetYResolution(), 600, 0.01);
    EXPECT_TRUE(info.GetPixelFormat().Is(22));
    EXPECT_EQ(info.GetAlphaType(), kAlphaUnassociated);
    const Decoded back = Decode(bytes);
    ASSERT_TRUE(back.opened);
    // All 48 rows of the sample are read, none missing.
    EXPECT_EQ(back.rowsRead, 48);
    EXPECT_FALSE(back.partial);
}

// QueryA is true for the uncompressed file and false for the LZW one.
TEST_F(TiffTest, QueryATellsWhetherRowsComeCheaply) {
    struct Case {
        int32_t compression;
        bool expected;
    };
    for (const Case& c : {Case{kTiffCompressionNone, true}, Case{kTiffCompressionLzw, false}}) {
        SetTiffCompression(c.compression);
        const ImageInfo info = MakeInfo(8, 8, PixelFormat(19));
        const Bytes bytes = Encode(info, PatternRows(info, 1)).bytes;
        basalt::IxaFile* file = testfiles::MemoryFile(bytes);
        TifCodec codec;
        // The decoder is deleted through CloseAndDeleteDecoder before the file it reads is closed.
        FormatDecoder* decoder = codec.NewDecoder(file);
        ASSERT_TRUE(decoder->Open());
        EXPECT_EQ(decoder->QueryA(), c.expected);
        CloseAndDeleteDecoder(&decoder);
        basalt::CloseIxaFile(file);
    }
}

// Only "II" followed by 42 as little-endian and "MM" followed by 42 as big-endian open; 43, a
// mismatched order or mixed letters are unknown, and three bytes are truncated.
TEST_F(TiffTest, HeadersOfBothByteOrdersOpenAndOthersAreRefused) {
    struct Case {
        Bytes header;
        bool recognised;
        const char* error;
    };
    const Case cases[] = {
        {{'I', 'I', 42, 0}, true, nullptr},
        {{'M', 'M', 0, 42}, true, nullptr},
        {{'I', 'I', 43, 0}, false, "Unknown header"},  // BigTIFF
        {{'M', 'M', 42, 0}, false, "Unknown header"},
        {{'I', 'M', 42, 0}, false, "Unknown header"},
        {{'I', 'I', 42}, false, "File truncated"},
    };
    for (const Case& c : cases) {
        Errors().clear();
        basalt::IxaFile* file = testfiles::MemoryFile(c.header);
        TifCodec codec;
        FormatDecoder* decoder = codec.NewDecoder(file);
        EXPECT_EQ(decoder->ReadHeader(kHeaderSignature), c.recognised);
        CloseAndDeleteDecoder(&decoder);
        basalt::CloseIxaFile(file);
        // Errors are checked only where a case names one; recognised headers are not checked for
        // messages.
        if (c.error) {
            ASSERT_EQ(Errors().size(), 1u);
            EXPECT_EQ(Errors()[0], c.error);
        }
    }
}

TEST_F(TiffTest, LayoutsTheEncoderDoesNotWriteAreRead) {
    // Tiled, planar and palette 8-bit files go through the whole-image reader
    // and come back as RGB.
    const uint32_t w = 32, h = 20;
    // Values wrap as uint8_t; with x below 32 and y below 20 the largest is 31 * 7 = 217, so none
    // wrap.
    auto rgbAt = [](uint32_t x, uint32_t y) {
        return std::array<uint8_t, 3>{uint8_t(x * 7), uint8_t(y * 11), uint8_t(x + y)};
    };
    auto checkRgb = [&](const Decoded& back, const char* what) {
        ASSERT_TRUE(back.opened) << what;
        EXPECT_TRUE(back.format.Is(19)) << what;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                for (int i = 0; i < 3; ++i) ASSERT_EQ(back.rows[y][x * 3 + i], rgbAt(x, y)[i]) << what << x << "," << y;
    };
    LibtiffFile rgb;
    rgb.width = w;
    rgb.height = h;
    rgb.samples = 3;
    rgb.photometric = PHOTOMETRIC_RGB;

    // Copies of the RGB description, changed only in layout, so all three must decode to the same
    // pixels.
    LibtiffFile tiled = rgb;
    tiled.tile = 16;
    for (uint32_t y = 0; y < h; ++y) {
        Bytes row;
        for (uint32_t x = 0; x < w; ++x) {
            const std::array<uint8_t, 3> pixel = rgbAt(x, y);
            row.insert(row.end(), pixel.begin(), pixel.end());
        }
        tiled.rows.push_back(row);
    }
    // 32 x 20 in tiles of 16: two tiles across, two down, the lower ones half padding.
    checkRgb(Decode(WriteWithLibtiff(tiled)), "tiled");

    LibtiffFile planar = rgb;
    planar.planar = PLANARCONFIG_SEPARATE;
    // All 20 rows of the red plane, then green, then blue, as WriteWithLibtiff expects for
    // separate planes.
    for (uint16_t s = 0; s < 3; ++s)
        for (uint32_t y = 0; y < h; ++y) {
            Bytes row(w);
            for (uint32_t x = 0; x < w; ++x) row[x] = rgbAt(x, y)[s];
            planar.rows.push_back(row);
        }
    checkRgb(Decode(WriteWithLibtiff(planar)), "planar");

    // A palette whose index is x: red x*7, green 0, blue x.
    LibtiffFile palette;
    palette.width = w;
    palette.height = h;
    palette.photometric = PHOTOMETRIC_PALETTE;
    palette.red.resize(256);
    palette.green.resize(256);
    palette.blue.resize(256);
    for (int i = 0; i < 256; ++i) {
        // Map entries are 16 bits; the 8-bit value times 257 puts it in both bytes. At index 5
        // that gives red 35 and blue 5, as checked below.
        palette.red[i] = uint16_t(((i * 7) & 0xFF) * 257);
        palette.blue[i] = uint16_t(i * 257);
    }
    for (uint32_t y = 0; y < h; ++y) {
        Bytes row(w);
        for (uint32_t x = 0; x < w; ++x) row[x] = uint8_t(x);
        palette.rows.push_back(row);
    }
    const Decoded back = Decode(WriteWithLibtiff(palette));
    ASSERT_TRUE(back.opened);
    EXPECT_TRUE(back.format.Is(19));
    EXPECT_EQ(back.rows[3][5 * 3 + 0], 35);
    EXPECT_EQ(back.rows[3][5 * 3 + 1], 0);
    EXPECT_EQ(back.rows[3][5 * 3 + 2], 5);

    // 4-bit palettes are read row by row with their colour map.
    LibtiffFile palette4 = palette;
    palette4.bits = 4;
    palette4.rows.assign(h, Bytes(w / 2, 0x12));
    const Decoded back4 = Decode(WriteWithLibtiff(palette4), PixelFormat(19));
    ASSERT_TRUE(back4.opened);
    EXPECT_TRUE(back4.format.Is(4));
    // The first six bytes match the map entries of indices 1 and 2: red 7, green 0, blue 1, then
    // 14, 0, 2.
    EXPECT_EQ(Bytes(back4.rows[2].begin(), back4.rows[2].begin() + 6), (Bytes{7, 0, 1, 14, 0, 2}));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(TiffTest, GrayLayoutsKeepTheirMeaning) {
    // 1 bit, min-is-white: pixels reversed inside the byte and inverted.
    LibtiffFile bits;
    bits.width = 8;
    bits.bits = 1;
    bits.photometric = PHOTOMETRIC_MINISWHITE;
    // Reversed within the byte, 1011 0000 becomes 0000 1101 (0x0D), and inverted for min-is-white
    // that is 0xF2.
    bits.rows = {Bytes{0xB0}};  // 1011 0000
    Decoded back = Decode(WriteWithLibtiff(bits));
    ASSERT_TRUE(back.opened);
    EXPECT_TRUE(back.format.Is(7));
    EXPECT_EQ(back.rows[0][0], uint8_t(~0x0D));

    // 8 bits, min-is-white: the colour engine's reversed gray, bytes unchanged.
    LibtiffFile gray;
    gray.width = 3;
    gray.photometric = PHOTOMETRIC_MINISWHITE;
    gray.rows = {Bytes{0, 100, 255}};
    back = Decode(WriteWithLibtiff(gray));
    ASSERT_TRUE(back.opened);
    // Min-is-white 8-bit gray is reported through a format with the min-is-white bit, so the bytes
    // need no inversion.
    EXPECT_TRUE(back.format == PixelFormat::FromLcmsType(basalt::lcmstype::Gray8 | basalt::lcmstype::MinIsWhiteBit));
    EXPECT_EQ(back.rows[0], (Bytes{0, 100, 255}));

    // 32-bit float gray: clamped to 0..65535 and truncated.
    LibtiffFile floats;
    floats.width = 4;
    floats.bits = 32;
    floats.sampleFormat = SAMPLEFORMAT_IEEEFP;
    // Expected: -5 clamps to 0, 300.7 truncates to 300, 70000 clamps to 65535 and NaN gives 0.
    floats.rows = {BytesOf(std::vector<float>{-5.0f, 300.7f, 70000.0f, std::nanf("")})};
    back = Decode(WriteWithLibtiff(floats));
    ASSERT_TRUE(back.opened);
    EXPECT_TRUE(back.format.Is(11));
    uint16_t words[4];
    std::memcpy(words, back.rows[0].data(), 8);
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 300);
    EXPECT_EQ(words[2], 65535);
    EXPECT_EQ(words[3], 0);
}

TEST_F(TiffTest, ExtraSamplesBeyondTheFormatAreDropped) {
    // RGB with two extra samples: read as RGB.
    LibtiffFile rgb;
    rgb.width = 2;
    rgb.samples = 5;
    rgb.photometric = PHOTOMETRIC_RGB;
    rgb.extraSamples = {EXTRASAMPLE_UNSPECIFIED, EXTRASAMPLE_UNSPECIFIED};
    // Two pixels of five samples; only the first three of each are kept, giving 1, 2, 3 and 6, 7,
    // 8.
    rgb.rows = {Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    const Decoded back = Decode(WriteWithLibtiff(rgb));
    ASSERT_TRUE(back.opened);
    EXPECT_TRUE(back.format.Is(19));
    EXPECT_EQ(back.rows[0], (Bytes{1, 2, 3, 6, 7, 8}));

    // 16-bit CMYK with an alpha sample: CMYK kept, alpha dropped.
    LibtiffFile cmyk;
    cmyk.bits = 16;
    cmyk.samples = 5;
    cmyk.photometric = PHOTOMETRIC_SEPARATED;
    cmyk.extraSamples = {EXTRASAMPLE_ASSOCALPHA};
    // Four CMYK words and an alpha word; the first and fourth words must come back as written.
    cmyk.rows = {BytesOf(std::vector<uint16_t>{1000, 2000, 3000, 4000, 65535})};
    const Decoded backCmyk = Decode(WriteWithLibtiff(cmyk));
    ASSERT_TRUE(backCmyk.opened);
    EXPECT_TRUE(backCmyk.format == basalt::PixelFormatCmyk16);
    uint16_t words[4];
    std::memcpy(words, backCmyk.rows[0].data(), 8);
    EXPECT_EQ(words[0], 1000);
    EXPECT_EQ(words[3], 4000);
}

// Both values of at least 1 are kept; one below 1 or NaN takes the other; both below 1 give 96 and
// 96.
TEST(FixResolutionTest, MissingValuesAreFilledIn) {
    struct Case {
        double x, y, expectedX, expectedY;
    };
    const Case cases[] = {
        {300, 150, 300, 150}, {0.5, 300, 300, 300}, {72, 0, 72, 72},
        {0, 0, 96, 96},       {0.99, 0.2, 96, 96},  {std::nan(""), 150, 150, 150},
    };
    for (const Case& c : cases) {
        double x = c.x, y = c.y;
        FixResolution(x, y);
        EXPECT_EQ(x, c.expectedX) << c.x << " " << c.y;
        EXPECT_EQ(y, c.expectedY) << c.x << " " << c.y;
    }
}

TEST(TiffResourceTest, ResolutionInfoIsRewritten) {
    // ResolutionInfo: hRes 16.16, hResUnit, widthUnit, vRes 16.16, vResUnit, heightUnit.
    auto resource = [](uint16_t id, const Bytes& name, const Bytes& data) {
        Bytes out = {'8', 'B', 'I', 'M', uint8_t(id >> 8), uint8_t(id)};
        out.push_back(uint8_t(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        // Length byte plus name: an empty name gives 1 byte and a pad, "ab" gives 3 bytes and a
        // pad.
        if ((name.size() + 1) & 1) out.push_back(0);
        const uint32_t size = uint32_t(data.size());
        for (int i = 3; i >= 0; --i) out.push_back(uint8_t(size >> (8 * i)));
        out.insert(out.end(), data.begin(), data.end());
        if (size & 1) out.push_back(0);
        return out;
    };
    auto resolutionInfo = [](uint16_t unit) {
        // 72.0 in 16.16 fixed point on each axis, with the unit word's low byte at data bytes 5
        // and 13.
        return Bytes{0, 72, 0, 0, 0, uint8_t(unit), 0, 1, 0, 72, 0, 0, 0, uint8_t(unit), 0, 1};
    };
    // Big-endian 32-bit read of a 16.16 value.
    auto fixed = [](const uint8_t* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    };
    struct Case {
        uint16_t unit;
        double x, y;
        uint32_t expectedX, expectedY;
    };
    // Unit 1 stores x * 65536; unit 2 stores x * 2.54 * 65536 truncated, 300 giving 762 * 65536;
    // 254.5 gives 16678912.
    const Case cases[] = {
        {1, 300, 150, 300u * 65536, 150u * 65536},
        {2, 300, 300, uint32_t(std::trunc(300 * 2.54 * 65536)), uint32_t(std::trunc(300 * 2.54 * 65536))},
        {1, 254.5, 254.5, uint32_t(254.5 * 65536), uint32_t(254.5 * 65536)},
    };
    for (const Case& c : cases) {
        // Another resource with an odd name and odd size comes first.
        const Bytes other = resource(0x0404, {'a', 'b'}, {1, 2, 3});
        Bytes block = other;
        // Offset of the ResolutionInfo data: 4 signature + 2 id + 1 length + 1 pad + 4 size = 12
        // bytes past its start.
        const size_t at = block.size() + 12;  // header with an empty name
        const Bytes info = resource(0x03ED, {}, resolutionInfo(c.unit));
        block.insert(block.end(), info.begin(), info.end());
        RewriteResolutionInfo(block.data(), uint32_t(block.size()), c.x, c.y);
        // The resource before it must come out untouched.
        EXPECT_EQ(Bytes(block.begin(), block.begin() + other.size()), other);
        EXPECT_EQ(fixed(block.data() + at), c.expectedX) << c.unit;
        // The vertical value sits 8 bytes after the horizontal one.
        EXPECT_EQ(fixed(block.data() + at + 8), c.expectedY) << c.unit;
        EXPECT_EQ(block[at + 5], c.unit);  // units unchanged
        EXPECT_EQ(block[at + 13], c.unit);
    }
    // A block cut inside the resource is left alone, and so is one that does not start with 8BIM.
    Bytes cut = resource(0x03ED, {}, resolutionInfo(1));
    const Bytes whole = cut;
    cut.resize(cut.size() - 1);
    RewriteResolutionInfo(cut.data(), uint32_t(cut.size()), 300, 300);
    EXPECT_EQ(Bytes(cut.begin(), cut.end()), Bytes(whole.begin(), whole.end() - 1));
    Bytes foreign = resource(0x03ED, {}, resolutionInfo(1));
    foreign[0] = 'X';
    const Bytes foreignBefore = foreign;
    RewriteResolutionInfo(foreign.data(), uint32_t(foreign.size()), 300, 300);
    EXPECT_EQ(foreign, foreignBefore);
}

TEST_F(TiffTest, ResourcesAndProfileTravelThroughTheFile) {
    // A 12-byte resource header with an empty name and size 16, then ResolutionInfo at 72 dots
    // with unit 1.
    Bytes block = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 16,
                   0, 72, 0, 0, 0, 1, 0, 1, 0, 72, 0, 0, 0, 1, 0, 1};
    ImageInfo info = MakeInfo(6, 4, PixelFormat(19), 200);
    ASSERT_TRUE(info.SetResourceBlock(block.data(), uint32_t(block.size())));
    const Encoded file = Encode(info, PatternRows(info, 2));
    ASSERT_TRUE(file.ok);
    ImageInfo back;
    ASSERT_TRUE(ReadInfo(file.bytes, back));
    ASSERT_NE(back.GetResourceBlock(), nullptr);
    ASSERT_EQ(back.GetResourceBlock()->GetSize(), block.size());
    const uint8_t* data = back.GetResourceBlock()->GetData();
    // Saving at 200 rewrote the horizontal value in the stored block: bytes 12 and 13 read 0, 200,
    // i.e. 200.0 in 16.16, and the vertical one at byte 21.
    EXPECT_EQ(data[12], 0);
    EXPECT_EQ(data[13], 200);  // 200.0 in 16.16
    EXPECT_EQ(data[21], 200);
}

// ---------------------------------------------------------------------------
// Metadata from a real photo.

namespace {

// Metadata read by the codec's own reader, plus the ICC profile read separately by Exiv2.
struct SourcePhoto {
    std::unique_ptr<qvMetadata> metadata;
    Exiv2::DataBuf icc;
};

// False when the file is absent or the codec's reader fails; the profile stays empty when Exiv2
// finds none.
bool LoadSourcePhoto(const char* path, SourcePhoto& photo) {
    if (!std::filesystem::exists(path)) return false;
    const Bytes bytes = testfiles::ReadFileBytes(path);
    basalt::IxaFile* file = testfiles::MemoryFile(bytes);
    // NewMetadata's object is owned by the unique_ptr from here on.
    photo.metadata.reset(NewMetadata());
    const bool ok = photo.metadata->ReadFromFile(file);
    basalt::CloseIxaFile(file);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    if (image->iccProfileDefined()) photo.icc = *image->iccProfile();
    return ok;
}

Exiv2::Image::AutoPtr OpenWithExiv2(const Bytes& bytes) {
    // Reads the metadata of bytes in memory, with no temporary file.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(bytes.data(), long(bytes.size()));
    image->readMetadata();
    return image;
}

std::string ExifText(const Exiv2::ExifData& exif, const char* key) {
    auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? std::string("<none>") : it->value().toString();
}

}  // namespace

TEST_F(TiffTest, PhotoMetadataIsCarriedIntoTheTiff) {
    SourcePhoto photo;
    if (!LoadSourcePhoto(kCameraJpeg, photo)) FAIL() << "jmagick6-docs is not installed (scripts/install-deps.sh --tests installs it)";
    const MetadataStore& source = *photo.metadata->GetExifData();
    ASSERT_FALSE(source.iptc.empty());
    ASSERT_FALSE(source.xmp.empty());
    // A profile must be present, else the byte-for-byte comparison below would prove nothing.
    ASSERT_GT(photo.icc.size_, 0);

    for (char order : {'b', 'l'}) {
        SetTiffByteOrder(order);
        ImageInfo info = MakeInfo(64, 48, PixelFormat(19), 300);
        info.SetMetadata(photo.metadata.get());
        ASSERT_TRUE(info.SetIccProfile(photo.icc.pData_, uint32_t(photo.icc.size_), "ICC Profile"));
        ASSERT_NE(info.GetIccProfile(), nullptr);
        const std::vector<Bytes> rows = PatternRows(info, 9);
        const Encoded file = Encode(info, rows);
        ASSERT_TRUE(file.ok);

        Exiv2::Image::AutoPtr image = OpenWithExiv2(file.bytes);
        const Exiv2::ExifData& exif = image->exifData();
        // 300 dots is written as the rational 3000000/10000, in inches (unit 2).
        EXPECT_EQ(ExifText(exif, "Exif.Image.XResolution"), "3000000/10000");
        EXPECT_EQ(ExifText(exif, "Exif.Image.YResolution"), "3000000/10000");
        EXPECT_EQ(ExifText(exif, "Exif.Image.ResolutionUnit"), "2");
        // Pixel dimensions follow the written 64 x 48 image, not the source photo.
        EXPECT_EQ(ExifText(exif, "Exif.Photo.PixelXDimension"), "64");
        EXPECT_EQ(ExifText(exif, "Exif.Photo.PixelYDimension"), "48");
        // 65535 is the Exif value for an uncalibrated colour space.
        EXPECT_EQ(ExifText(exif, "Exif.Photo.ColorSpace"), "65535");
        // Software and date are carried over unchanged from the source photo.
        EXPECT_EQ(ExifText(exif, "Exif.Image.Software"), "Adobe Photoshop 7.0");
        EXPECT_EQ(ExifText(exif, "Exif.Image.DateTime"), "2006:02:22 15:38:31");
        EXPECT_EQ(ExifText(exif, "Exif.Image.ImageWidth"), "64");
        // No thumbnail directory.
        for (const Exiv2::Exifdatum& datum : exif) EXPECT_NE(datum.groupName(), "Thumbnail") << datum.key();
        // IPTC and XMP as they were.
        ASSERT_EQ(image->iptcData().count(), source.iptc.count());
        EXPECT_EQ(image->iptcData().findKey(Exiv2::IptcKey("Iptc.Application2.Headline"))->toString(),
                  "Test of printer");
        EXPECT_EQ(image->xmpData().findKey(Exiv2::XmpKey("Xmp.photoshop.Headline"))->toString(), "Test of printer");
        EXPECT_EQ(image->xmpData().count(), source.xmp.count());
        // The profile, byte for byte.
        ASSERT_TRUE(image->iccProfileDefined());
        ASSERT_EQ(image->iccProfile()->size_, photo.icc.size_);
        EXPECT_EQ(std::memcmp(image->iccProfile()->pData_, photo.icc.pData_, size_t(photo.icc.size_)), 0);
        // libtiff itself finds the Exif directory and reads it.
        {
            LibTiffView view(file.bytes);
            ASSERT_TRUE(view.IsOpen());
            uint64_t exifOffset = 0;
            // libtiff hands the Exif directory offset back as a 64-bit value.
            ASSERT_TRUE(TIFFGetField(view.Handle(), TIFFTAG_EXIFIFD, &exifOffset));
            ASSERT_TRUE(TIFFReadEXIFDirectory(view.Handle(), exifOffset));
            uint16_t colorSpace = 0;
            ASSERT_TRUE(TIFFGetField(view.Handle(), EXIFTAG_COLORSPACE, &colorSpace));
            EXPECT_EQ(colorSpace, 65535);
        }
        // And the pixels are untouched by all that.
        const Decoded back = Decode(file.bytes);
        EXPECT_EQ(back.rows, rows);
        EXPECT_DOUBLE_EQ(back.xResolution, 300);

        // The decoder hands the metadata on.
        ImageInfo readBack;
        ASSERT_TRUE(ReadInfo(file.bytes, readBack));
        ASSERT_TRUE(readBack.HasMetadata());
        EXPECT_TRUE(readBack.GetMetadata()->HasExif());
        EXPECT_TRUE(readBack.GetMetadata()->HasIptc());
        ASSERT_NE(readBack.GetIccProfile(), nullptr);
        EXPECT_EQ(readBack.GetIccSize(), uint32_t(photo.icc.size_));
    }
}

TEST_F(TiffTest, MakerNotesAndGpsKeepTheirValues) {
    SourcePhoto photo;
    if (!LoadSourcePhoto(kMakerNoteJpeg, photo)) FAIL() << "gdk-pixbuf-tests is not installed (scripts/install-deps.sh --tests installs it)";
    MetadataStore& store = *photo.metadata->GetExifData();
    // Adds GPS tags to the source store so the written file needs a GPS directory.
    store.exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    store.exif["Exif.GPSInfo.GPSLatitude"] = Exiv2::URationalValue(Exiv2::URational(48, 1));
    // Keys from the main, Exif, maker note and GPS groups; each must exist in the source, checked
    // below.
    const char* keys[] = {"Exif.Image.Make", "Exif.Image.Model", "Exif.Photo.DateTimeOriginal",
                          "Exif.Photo.ExposureTime", "Exif.Photo.FocalLength", "Exif.Panasonic.Quality",
                          "Exif.Panasonic.InternalSerialNumber", "Exif.Panasonic.FirmwareVersion",
                          "Exif.GPSInfo.GPSLatitudeRef", "Exif.GPSInfo.GPSLatitude", "Exif.Image.Orientation"};
    for (char order : {'b', 'l'}) {
        SetTiffByteOrder(order);
        ImageInfo info = MakeInfo(40, 30, PixelFormat(10), 254.5);
        info.SetMetadata(photo.metadata.get());
        const Encoded file = Encode(info, PatternRows(info, 4));
        ASSERT_TRUE(file.ok);
        Exiv2::Image::AutoPtr image = OpenWithExiv2(file.bytes);
        for (const char* key : keys) {
            const std::string expected = ExifText(store.exif, key);
            ASSERT_NE(expected, "<none>") << key;
            if (std::string(key) == "Exif.Image.Orientation") continue;  // SLong in the source: left out
            EXPECT_EQ(ExifText(image->exifData(), key), expected) << key << " " << order;
        }
        // 254.5 dots becomes 2545000/10000, so the fraction is kept.
        EXPECT_EQ(ExifText(image->exifData(), "Exif.Image.XResolution"), "2545000/10000");
        LibTiffView view(file.bytes);
        ASSERT_TRUE(view.IsOpen());
        uint64_t gpsOffset = 0;
        // libtiff must find the GPS directory through its offset tag and read the reference
        // letter.
        ASSERT_TRUE(TIFFGetField(view.Handle(), TIFFTAG_GPSIFD, &gpsOffset));
        ASSERT_TRUE(TIFFReadGPSDirectory(view.Handle(), gpsOffset));
        const char* latitudeRef = nullptr;
        ASSERT_TRUE(TIFFGetField(view.Handle(), GPSTAG_LATITUDEREF, &latitudeRef));
        EXPECT_STREQ(latitudeRef, "N");
        EXPECT_EQ(Decode(file.bytes).rows, PatternRows(info, 4));
    }
}

// ---------------------------------------------------------------------------
// Failures.

TEST_F(TiffTest, AFullDiskAtAnyPointFailsTheSave) {
    // Metadata is optional: without the sample file the test runs on pixels alone.
    SourcePhoto photo;
    const bool withMetadata = LoadSourcePhoto(kCameraJpeg, photo);
    for (int32_t compression : {kTiffCompressionNone, kTiffCompressionZip}) {
        SetTiffCompression(compression);
        ImageInfo info = MakeInfo(50, 30, PixelFormat(19), 300);
        if (withMetadata) info.SetMetadata(photo.metadata.get());
        const std::vector<Bytes> rows = PatternRows(info, 6);
        const Encoded full = Encode(info, rows);
        ASSERT_TRUE(full.ok);
        // Every capacity short of the whole file, in steps, and the last bytes one by one
        // (the final directory).
        std::vector<uint64_t> capacities;
        // Every 97th capacity from 0, then each of the last 300 bytes, where the closing
        // directories are written.
        for (uint64_t c = 0; c < full.bytes.size(); c += 97) capacities.push_back(c);
        for (uint64_t c = full.bytes.size() > 300 ? full.bytes.size() - 300 : 0; c < full.bytes.size(); ++c)
            capacities.push_back(c);
        for (uint64_t capacity : capacities) {
            Errors().clear();
            // Each cut save must fail and report at least one error.
            const Encoded cut = Encode(info, rows, capacity);
            EXPECT_FALSE(cut.ok) << capacity << " of " << full.bytes.size();
            EXPECT_FALSE(Errors().empty()) << capacity;
        }
    }
}

TEST_F(TiffTest, AFormatWithoutALayoutIsWrittenAsTheClosestOne) {
    const ImageInfo info = MakeInfo(4, 4, PixelFormat(20));  // the encoder picks 19
    const Encoded file = Encode(info, PatternRows(info, 1));
    // Writing in a nearby format counts as success, not as a failure.
    EXPECT_TRUE(file.ok);
    EXPECT_TRUE(Decode(file.bytes).format.Is(19));
}

namespace {

// Decodes and reads every row of files that may be damaged; only a crash,
// a sanitizer report or a hang fails.
void DecodeWithoutCrash(const Bytes& bytes, const std::string& what) {
    // Labels every failure with the file or damage being tried.
    SCOPED_TRACE(what);
    const Decoded back = Decode(bytes, PixelFormat(22));
    if (back.opened) {
        EXPECT_GT(back.width, 0);
        EXPECT_EQ(back.rows.size(), size_t(back.height));
    }
    ImageInfo info;
    // The result is ignored; only a crash, sanitizer report or hang fails here.
    ReadInfo(bytes, info);
}

// Only samples present are kept, so with none installed the broken-file test checks only its own
// encoded files.
std::vector<std::string> PixbufTiffs() {
    std::vector<std::string> paths;
    for (const char* name : {"dpi.tiff", "test-images/fail/bug780269.tif",
                             "test-images/fail/bug784903-overflow-dimensions.tiff",
                             "test-images/randomly-modified/valid.1.tiff"}) {
        const std::string path = std::string(kPixbufDir) + "/" + name;
        if (std::filesystem::exists(path)) paths.push_back(path);
    }
    return paths;
}

}  // namespace

TEST_F(TiffTest, BrokenFilesGiveAnErrorOrAPartialImage) {
    const std::vector<std::string> paths = PixbufTiffs();
    for (const std::string& path : paths) DecodeWithoutCrash(testfiles::ReadFileBytes(path), path);

    // Truncated copies of files this codec wrote, compressed and not, and of the samples.
    std::vector<Bytes> sources;
    for (int32_t compression : {kTiffCompressionNone, kTiffCompressionLzw, kTiffCompressionJpeg}) {
        SetTiffCompression(compression);
        const ImageInfo info = MakeInfo(40, 70, PixelFormat(19));
        sources.push_back(Encode(info, PatternRows(info, 8)).bytes);
    }
    for (const std::string& path : paths) sources.push_back(testfiles::ReadFileBytes(path));
    for (size_t s = 0; s < sources.size(); ++s) {
        const Bytes& source = sources[s];
        // About 60 cuts per source; e.g. 6000 bytes give a step of 101.
        const size_t step = source.size() / 60 + 1;
        for (size_t size = 0; size < source.size(); size += step)
            DecodeWithoutCrash(Bytes(source.begin(), source.begin() + size), std::to_string(s) + " cut " + std::to_string(size));
        // Bytes overwritten here and there.
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            Bytes damaged = source;
            const Bytes noise = Pattern(16, seed);
            // Eight bytes a seed, at places derived from the noise, all past the 8-byte header so
            // damage lands in directories and data; sources of 8 bytes or less are left whole.
            for (size_t i = 0; i < 8 && damaged.size() > 8; ++i)
                damaged[8 + (size_t(noise[2 * i]) * 257 + noise[2 * i + 1] * 31 + seed * 101) % (damaged.size() - 8)] =
                    noise[2 * i + 1];
            DecodeWithoutCrash(damaged, std::to_string(s) + " noise " + std::to_string(seed));
        }
    }
}

TEST_F(TiffTest, ATruncatedFileLoadsPartiallyWithZeroRows) {
    // 400 bytes a row gives 8192 / 400 = 20 rows a strip, so 10 strips, the last holding rows 180
    // to 199.
    const ImageInfo info = MakeInfo(400, 200, PixelFormat(10));  // strips of 20 rows
    const std::vector<Bytes> rows = PatternRows(info, 3);
    Bytes bytes = Encode(info, rows).bytes;
    LibTiffView view(bytes);
    uint64_t* offsets = nullptr;
    ASSERT_TRUE(TIFFGetField(view.Handle(), TIFFTAG_STRIPOFFSETS, &offsets));
    const uint32_t strips = TIFFNumberOfStrips(view.Handle());
    ASSERT_GT(strips, 3u);
    // Point the last strip past the end of the file.
    const uint64_t lastOffset = offsets[strips - 1];
    const bool big = bytes[0] == 'M';
    // Rewrites every 4-byte window holding the last strip's offset, in file order, except the
    // window at that offset itself, to a point 1000 bytes past the end.
    for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= uint32_t(bytes[at + (big ? 3 - i : i)]) << (8 * i);
        if (value == lastOffset && at != lastOffset) {
            const uint32_t beyond = uint32_t(bytes.size() + 1000);
            for (int i = 0; i < 4; ++i) bytes[at + (big ? 3 - i : i)] = uint8_t(beyond >> (8 * i));
        }
    }
    Errors().clear();
    const Decoded back = Decode(bytes);
    ASSERT_TRUE(back.opened);
    EXPECT_TRUE(back.partial);
    // Nine strips of 20 rows read; the rows of the last strip are left as zeros.
    EXPECT_EQ(back.rowsRead, 180);
    EXPECT_EQ(back.rows[0], rows[0]);
    EXPECT_EQ(back.rows.back(), Bytes(rows.back().size(), 0));
    EXPECT_FALSE(Errors().empty());
}

// Cut anywhere before the entries of its first directory end, a file has
// nothing to read from: refused, the cut named once, not the library's complaint about it.
TEST_F(TiffTest, AFileCutBeforeItsDirectoryEndsIsRefusedAsTruncated) {
    const ImageInfo info = MakeInfo(8, 8, PixelFormat(10));
    const Bytes whole = Encode(info, PatternRows(info, 3)).bytes;
    const bool big = whole[0] == 'M';
    // Reads a 2- or 4-byte number in the file's byte order.
    auto number = [&](size_t at, int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= uint32_t(whole[at + size_t(big ? bytes - 1 - i : i)]) << (8 * i);
        return value;
    };
    // The first directory's offset is in header bytes 4 to 7; it starts with a 2-byte entry count,
    // then 12 bytes per entry.
    const size_t directory = number(4, 4);
    ASSERT_LT(directory + 2, whole.size());
    const size_t entriesEnd = directory + 2 + 12 * size_t(number(directory, 2));
    ASSERT_LE(entriesEnd, whole.size());
    // Cuts inside the header's offset, at the directory, inside its count, after three entries and
    // one byte short of the entries' end.
    for (size_t keep : {size_t(6), directory, directory + 1, directory + 2 + 12 * 3, entriesEnd - 1}) {
        Errors().clear();
        EXPECT_FALSE(Decode(Bytes(whole.begin(), whole.begin() + long(keep))).opened) << keep;
        ASSERT_EQ(Errors().size(), 1u) << keep;
        // The cut is reported once, as truncation only.
        EXPECT_EQ(Errors()[0], "File truncated") << keep;
    }
}

TEST_F(TiffTest, MessagesStayWithTheirDecoder) {
    // A file with a broken strip: the decoder that was told not to report
    // stays quiet while another one reports.
    const ImageInfo info = MakeInfo(16, 16, PixelFormat(10));
    SetTiffCompression(kTiffCompressionLzw);
    Bytes bytes = Encode(info, PatternRows(info, 3)).bytes;
    uint64_t* offsets = nullptr;
    uint64_t stripOffset = 0;
    {
        LibTiffView view(bytes);
        ASSERT_TRUE(TIFFGetField(view.Handle(), TIFFTAG_STRIPOFFSETS, &offsets));
        stripOffset = offsets[0];
    }
    // Overwrites up to 40 bytes of the first strip, stopping at the end of the file.
    for (size_t i = stripOffset; i < stripOffset + 40 && i < bytes.size(); ++i) bytes[i] = 0xFF;  // LZW codes out of range
    for (bool report : {false, true}) {
        Errors().clear();
        basalt::IxaFile* file = testfiles::MemoryFile(bytes);
        TifCodec codec;
        FormatDecoder* decoder = codec.NewDecoder(file);
        // Set before Open, so it governs every message of this decoder.
        decoder->SetReportErrors(report);
        if (decoder->Open()) {
            for (int y = 0; y < 16; ++y) {
                ScanLine line(16, PixelFormat(10));
                // Results are ignored; only the messages are checked.
                decoder->ReadNextLine(line);
            }
        }
        CloseAndDeleteDecoder(&decoder);
        basalt::CloseIxaFile(file);
        if (report) EXPECT_FALSE(Errors().empty());
        else EXPECT_TRUE(Errors().empty());
    }
}

TEST_F(TiffTest, TwoFilesDecodeAtOnceOnTwoThreads) {
    const ImageInfo gray = MakeInfo(120, 90, PixelFormat(11));
    const ImageInfo rgb = MakeInfo(77, 130, PixelFormat(19));
    SetTiffCompression(kTiffCompressionLzw);
    const std::vector<Bytes> grayRows = PatternRows(gray, 1), rgbRows = PatternRows(rgb, 2);
    const Bytes grayFile = Encode(gray, grayRows).bytes;
    const Bytes rgbFile = Encode(rgb, rgbRows).bytes;
    Bytes broken = rgbFile;
    broken.resize(broken.size() / 2);
    std::atomic<int> failures{0};
    // Decodes one file 25 times; results are compared only when expected rows are given, and
    // mismatches counted in an atomic shared by the threads.
    auto work = [&](const Bytes& file, const std::vector<Bytes>* expected) {
        for (int i = 0; i < 25; ++i) {
            const Decoded back = Decode(file);
            if (expected && back.rows != *expected) ++failures;
        }
    };
    // std::cref passes the file by reference instead of copying it into the thread.
    std::thread a(work, std::cref(grayFile), &grayRows);
    std::thread b(work, std::cref(rgbFile), &rgbRows);
    // The half-length file decodes at the same time, so its failure messages cross the other
    // threads' work; only its not crashing counts.
    std::thread c(work, std::cref(broken), nullptr);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST_F(TiffTest, TheRegistryFindsTiffByContent) {
    const ImageInfo info = MakeInfo(3, 3, PixelFormat(19), 150);
    const Bytes bytes = Encode(info, PatternRows(info, 1)).bytes;
    RegisterCodec(CreateTifCodec);
    // The same handle is probed by the registry and then read by ReadImageInfo.
    basalt::IxaFile* file = testfiles::MemoryFile(bytes);
    FormatCodec* found = FindCodecForFile(file);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->GetName().c_str(), "TIFF - Tagged Image File Format");
    ImageInfo read;
    EXPECT_TRUE(ReadImageInfo(file, read, kHeaderInfo, nullptr));
    EXPECT_EQ(read.GetWidth(), 3);
    EXPECT_DOUBLE_EQ(read.GetXResolution(), 150);
    basalt::CloseIxaFile(file);
    // Empties the registry so later tests start without the TIFF codec.
    UnregisterAllCodecs();
}
