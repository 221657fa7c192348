// JPEG reading and writing beyond the trials every format shares: the byte
// orders handed out, resolution from JFIF and Exif, ICC profiles in APP2
// chunks, metadata carried into the output and refused component counts.
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "basalt/file.h"
#include "basalt/filesys.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/exivmetadata.h"
#include "imagecodec/jpegcodec.h"
#include "imagecodec/metadata.h"
#include "imagecodec/savesettings.h"
#include "support/codec_roundtrip.h"
#include "support/fake_codec.h"
#include "support/rgb_profile.h"
#include "support/signature_probe.h"
#include "support/test_files.h"

using basalt::PixelFormat;
using namespace codec;
using roundtrip::Bytes;

namespace {

// Camera photo used by the metadata-carrying test. That test fails rather than skips when the file
// cannot be read, so a machine without it reports a failure.
const char* const kCameraJpeg = "/usr/share/doc/jmagick6-docs/examples/img_iptc6376_icc560.jpg";

// Metadata support is set up once for the whole suite. Format preferences are reset before and
// after each test, so a setting such as the JPEG quality chosen in one test cannot change the
// output of the next.
class JpegTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeMetadataSupport(); }
    void SetUp() override { ResetImageFormatPrefs(); }
    void TearDown() override { ResetImageFormatPrefs(); }

    JpgCodec m_codec;
};

// Swaps the first and third byte of each complete three-byte group and leaves any trailing partial
// group alone, e.g. {1,2,3,4} becomes {3,2,1,4}. Tests use it to turn decoded rows back into the
// byte order the encoder takes.
Bytes SwapRedBlue(Bytes row) {
    for (size_t i = 0; i + 2 < row.size(); i += 3) std::swap(row[i], row[i + 2]);
    return row;
}

// A JPEG of the encoder with its JFIF density fields replaced.
Bytes WithJfifDensity(Bytes jpeg, uint8_t unit, uint16_t x, uint16_t y) {
    // Offset 6 is the APP0 identifier after SOI (2 bytes), marker (2) and length (2). The check
    // covers 5 bytes including the NUL. The unit sits at 13, and the X and Y densities are
    // big-endian at 14-15 and 16-17, so x = 300 writes 0x01, 0x2C.
    EXPECT_EQ(0, std::memcmp(jpeg.data() + 6, "JFIF", 5));
    jpeg[13] = unit;
    jpeg[14] = uint8_t(x >> 8);
    jpeg[15] = uint8_t(x);
    jpeg[16] = uint8_t(y >> 8);
    jpeg[17] = uint8_t(y);
    return jpeg;
}

// Inserts a segment after the APP0 segment (or after SOI when there is none).
Bytes WithSegment(const Bytes& jpeg, uint8_t marker, const Bytes& payload) {
    size_t at = 2;
    // When APP0 directly follows SOI, the insert point is 2 bytes of SOI plus 2 of marker plus the
    // length field, which counts its own two bytes. A length of 16 puts the new segment at offset
    // 20.
    if (jpeg[2] == 0xFF && jpeg[3] == 0xE0) at = 4 + size_t(jpeg[4] << 8 | jpeg[5]);
    // The length field counts the payload plus its own two bytes, stored big-endian.
    Bytes segment = {0xFF, marker, uint8_t((payload.size() + 2) >> 8), uint8_t(payload.size() + 2)};
    segment.insert(segment.end(), payload.begin(), payload.end());
    Bytes result(jpeg.begin(), jpeg.begin() + long(at));
    result.insert(result.end(), segment.begin(), segment.end());
    result.insert(result.end(), jpeg.begin() + long(at), jpeg.end());
    return result;
}

// Builds an APP1 payload: the six-byte Exif header followed by the little-endian TIFF block Exiv2
// encodes from the given tags.
Bytes ExifSegment(const Exiv2::ExifData& exif) {
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    Bytes payload = {'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), blob.begin(), blob.end());
    return payload;
}

// Unit and resolutions go into IFD0 tags. Each resolution is a rational with denominator 1, so 300
// is stored as 300/1.
Exiv2::ExifData ExifResolution(int16_t unit, uint32_t x, uint32_t y) {
    Exiv2::ExifData exif;
    exif["Exif.Image.ResolutionUnit"] = uint16_t(unit);
    exif["Exif.Image.XResolution"] = Exiv2::URational(x, 1);
    exif["Exif.Image.YResolution"] = Exiv2::URational(y, 1);
    return exif;
}

// The data of every segment with that marker, in file order, up to the scan.
std::vector<Bytes> Segments(const Bytes& jpeg, uint8_t marker) {
    std::vector<Bytes> found;
    size_t i = 2;
    // Walks the marker segments after SOI. It stops at SOS (0xDA), at a byte that is not 0xFF, or
    // when fewer than four bytes remain. Each kept entry is the length-2 bytes after the length
    // field, without marker or length.
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
        const size_t length = size_t(jpeg[i + 2] << 8 | jpeg[i + 3]);
        if (jpeg[i + 1] == marker) found.emplace_back(jpeg.begin() + long(i + 4), jpeg.begin() + long(i + 2 + length));
        i += 2 + length;
    }
    return found;
}

using roundtrip::RgbProfile;

// Encodes smooth test rows at 40 x 30 and 96 dpi unless told otherwise, and expects the encoder to
// close cleanly before handing back the bytes.
Bytes EncodeSmooth(const JpgCodec& codec, PixelFormat format, int32_t width = 40, int32_t height = 30,
                   double resolution = 96) {
    const ImageInfo info = roundtrip::MakeInfo(width, height, format, resolution, resolution);
    roundtrip::Encoded encoded = roundtrip::Encode(codec, info, roundtrip::SmoothRows(width, height, format));
    EXPECT_TRUE(encoded.closed);
    return encoded.bytes;
}

// Reads all metadata at once so callers can look at Exif, IPTC and XMP without a further call.
Exiv2::Image::AutoPtr OpenWithExiv2(const std::string& path) {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    return image;
}

}  // namespace

// Each case lists the input bytes, whether the codec accepts them, and the error text expected on
// refusal. Fewer than three bytes counts as truncated, while a third byte other than 0xFF, or
// another format's magic, is an unknown header.
TEST_F(JpegTest, SignatureProbe) {
    roundtrip::ExpectSignatureCases(m_codec, {
        {{0xFF, 0xD8, 0xFF}, true, nullptr},
        {{0xFF, 0xD8, 0xFF, 0xE0, 0, 0}, true, nullptr},
        {{0xFF, 0xD8}, false, "File truncated"},
        {{}, false, "File truncated"},
        {{0xFF, 0xD8, 0xFE}, false, "Unknown header"},
        {{0x89, 'P', 'N', 'G'}, false, "Unknown header"},
    });
}

TEST_F(JpegTest, RgbComesOutBlueFirstAndCmykInkIsNotInverted) {
    // Pure red in R, G, B order reads as B, G, R.
    Bytes red = {255, 0, 0};
    std::vector<Bytes> rows(8, Bytes());
    for (Bytes& row : rows)
        for (int x = 0; x < 8; ++x) row.insert(row.end(), red.begin(), red.end());
    // An 8 x 8 block of one colour. Bytes 0 and 1 of a decoded pixel should be near 0 and byte 2
    // near 255, with a margin of 2 for lossy coding.
    roundtrip::Encoded encoded = roundtrip::Encode(m_codec, roundtrip::MakeInfo(8, 8, PixelFormat(19)), rows);
    roundtrip::Decoded decoded = roundtrip::Decode(m_codec, encoded.bytes);
    ASSERT_TRUE(decoded.opened);
    EXPECT_LE(decoded.rows[3][0], 2);
    EXPECT_LE(decoded.rows[3][1], 2);
    EXPECT_GE(decoded.rows[3][2], 253);

    // Full cyan, no other ink: the file holds it inverted (0 = full ink), as
    // other programs expect of Adobe CMYK files.
    std::vector<Bytes> cmyk(8, Bytes());
    for (Bytes& row : cmyk)
        for (int x = 0; x < 8; ++x) row.insert(row.end(), {255, 0, 0, 0});
    encoded = roundtrip::Encode(m_codec, roundtrip::MakeInfo(8, 8, basalt::PixelFormatCmyk8), cmyk);
    ASSERT_TRUE(encoded.closed);
    // The encoder writes an Adobe APP14 segment for CMYK.
    EXPECT_EQ(Segments(encoded.bytes, 0xEE).size(), 1u);  // Adobe marker
    // Decodes with libjpeg directly, bypassing the codec, and asks for CMYK output so the stored
    // samples are seen as they are. Full cyan then reads about 0 in byte 0, and the absent magenta
    // reads about 255.
    jpeg_decompress_struct raw{};
    jpeg_error_mgr errors{};
    raw.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&raw);
    jpeg_mem_src(&raw, encoded.bytes.data(), static_cast<unsigned long>(encoded.bytes.size()));
    ASSERT_EQ(jpeg_read_header(&raw, TRUE), JPEG_HEADER_OK);
    raw.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&raw);
    Bytes row(8 * 4);
    JSAMPROW rowPointer = row.data();
    jpeg_read_scanlines(&raw, &rowPointer, 1);
    jpeg_destroy_decompress(&raw);
    EXPECT_LE(row[0], 2);
    EXPECT_GE(row[1], 253);
    // The codec's own decoder undoes that inversion: cyan comes back near 255 and magenta near 0.
    decoded = roundtrip::Decode(m_codec, encoded.bytes);
    EXPECT_GE(decoded.rows[0][0], 253);
    EXPECT_LE(decoded.rows[0][1], 2);
}

// Each case patches the JFIF unit and densities, optionally adds an Exif segment, and states the
// resolution expected on reading. JFIF unit 2 is dots per centimetre, so 100 and 50 become 254 and
// 127 dpi. A JFIF unit of 1 wins over Exif. With unit 0 and no usable Exif, an aspect 200:1 gives
// 200 and the default 96. Exif unit 3 converts 100 to 254, and an unknown Exif unit falls back to
// 96.
TEST_F(JpegTest, ResolutionFromJfifAndExif) {
    struct Case {
        const char* what;
        uint8_t unit;
        uint16_t x, y;
        bool exif;
        int16_t exifUnit;
        uint32_t exifX, exifY;
        double expectX, expectY;
    };
    const Case cases[] = {
        {"aspect 1:1, Exif 300 dpi", 0, 1, 1, true, 2, 300, 300, 300, 300},
        {"JFIF 72 dpi wins over Exif", 1, 72, 72, true, 2, 300, 300, 72, 72},
        {"aspect 200:1 without Exif", 0, 200, 1, false, 0, 0, 0, 200, 96},
        {"JFIF dpi 0", 1, 0, 0, false, 0, 0, 0, 96, 96},
        {"JFIF 100 dots per cm", 2, 100, 50, false, 0, 0, 0, 254, 127},
        {"Exif in dots per cm", 0, 1, 1, true, 3, 100, 100, 254, 254},
        {"Exif unit 1", 0, 1, 1, true, 1, 150, 200, 150, 200},
        {"Exif unknown unit", 0, 1, 1, true, 7, 300, 300, 96, 96},
        {"aspect only, Exif without unit's values", 0, 1, 1, true, 2, 0, 0, 96, 96},
        {"JFIF 300 x 0 dpi", 1, 300, 0, false, 0, 0, 0, 300, 300},
    };
    // One encoded image is reused, and only its header is patched or extended for each case.
    const Bytes plain = EncodeSmooth(m_codec, PixelFormat(10), 16, 16);
    for (const Case& c : cases) {
        Bytes jpeg = WithJfifDensity(plain, c.unit, c.x, c.y);
        if (c.exif) jpeg = WithSegment(jpeg, 0xE1, ExifSegment(ExifResolution(c.exifUnit, c.exifX, c.exifY)));
        // All three header-reading modes must report the same resolution. Metadata is present
        // exactly when an Exif segment was added.
        for (int32_t mode : {kHeaderInfo, kHeaderMetadata, kHeaderPrepare}) {
            ImageInfo info;
            ASSERT_TRUE(roundtrip::ReadHeaderOnly(m_codec, jpeg, mode, info)) << c.what;
            EXPECT_NEAR(info.GetXResolution(), c.expectX, 1e-3) << c.what;
            EXPECT_NEAR(info.GetYResolution(), c.expectY, 1e-3) << c.what;
            EXPECT_EQ(info.HasMetadata(), c.exif) << c.what;
        }
    }
}

TEST_F(JpegTest, WritesResolutionAsJfifDotsPerInch) {
    struct Case {
        double resolution;
        uint16_t density;
    };
    // The resolution is rounded to the nearest whole dpi and held within 16 bits: 299.5 becomes
    // 300, 72.4 becomes 72, 0 stays 0 and 1e9 becomes 65535. The unit byte is 1 in every case.
    for (const Case& c : {Case{300, 300}, Case{299.5, 300}, Case{72.4, 72}, Case{0, 0}, Case{1e9, 65535}}) {
        const Bytes jpeg = EncodeSmooth(m_codec, PixelFormat(19), 8, 8, c.resolution);
        ASSERT_EQ(0, std::memcmp(jpeg.data() + 6, "JFIF", 5));
        EXPECT_EQ(jpeg[13], 1);
        EXPECT_EQ(jpeg[14] << 8 | jpeg[15], c.density) << c.resolution;
        EXPECT_EQ(jpeg[16] << 8 | jpeg[17], c.density) << c.resolution;
    }
}

TEST_F(JpegTest, QualityComesFromTheSaveSettings) {
    // The quality is a save preference, so the fixture's reset keeps it from reaching other tests.
    SetJpegQuality(100);
    const Bytes best = EncodeSmooth(m_codec, PixelFormat(19), 64, 64);
    SetJpegQuality(10);
    const Bytes poor = EncodeSmooth(m_codec, PixelFormat(19), 64, 64);
    EXPECT_LT(poor.size(), best.size());
    // Quality 10 scales the standard luminance table's first entry (16) by 5.
    const std::vector<Bytes> tables = Segments(poor, 0xDB);
    ASSERT_FALSE(tables.empty());
    EXPECT_EQ(tables[0][1], 80);
}

// Each APP2 chunk carries a 14-byte header: "ICC_PROFILE" with its NUL, a sequence number and a
// chunk count. That leaves 65535 - 2 - 14 = 65519 bytes of profile per chunk, so 65520 bytes split
// into 65519 + 1 and 3 × 65519 + 10 bytes need four chunks.
TEST_F(JpegTest, IccProfileIsCutIntoChunksAndReassembled) {
    struct Case {
        size_t size;
        std::vector<size_t> chunks;
    };
    const Case cases[] = {
        {0, {}},  // the plain sRGB profile, one chunk of its size
        {65519, {65519}},
        {65520, {65519, 1}},
        {3 * 65519 + 10, {65519, 65519, 65519, 10}},
    };
    for (const Case& c : cases) {
        const Bytes profile = RgbProfile(c.size);
        ImageInfo info = roundtrip::MakeInfo(16, 16, PixelFormat(19));
        ASSERT_TRUE(info.SetIccProfile(profile.data(), uint32_t(profile.size()), "sRGB"));
        ASSERT_NE(info.GetIccProfile(), nullptr);
        const roundtrip::Encoded encoded =
            roundtrip::Encode(m_codec, info, roundtrip::SmoothRows(16, 16, PixelFormat(19)));
        ASSERT_TRUE(encoded.closed);
        const std::vector<Bytes> markers = Segments(encoded.bytes, 0xE2);
        // An empty chunk list means a single chunk holding the whole profile, whatever size
        // RgbProfile gives for 0.
        const std::vector<size_t> expected = c.chunks.empty() ? std::vector<size_t>{profile.size()} : c.chunks;
        ASSERT_EQ(markers.size(), expected.size()) << c.size;
        for (size_t i = 0; i < markers.size(); ++i) {
            // Twelve bytes are compared so that the terminating NUL is checked too.
            EXPECT_EQ(0, std::memcmp(markers[i].data(), "ICC_PROFILE", 12));
            EXPECT_EQ(markers[i][12], i + 1);
            EXPECT_EQ(markers[i][13], expected.size());
            EXPECT_EQ(markers[i].size(), expected[i] + 14);
        }
        const roundtrip::Decoded decoded = roundtrip::Decode(m_codec, encoded.bytes);
        ASSERT_TRUE(decoded.opened);
        ASSERT_NE(decoded.info.GetIccProfile(), nullptr);
        // On reading, the profile is named "ICC Profile" whatever name it was saved with.
        EXPECT_STREQ(decoded.info.GetIccProfileName().c_str(), "ICC Profile");
        EXPECT_EQ(Bytes(decoded.info.GetIccData(), decoded.info.GetIccData() + decoded.info.GetIccSize()), profile);
    }
}

// Chunks are given to the reader as the library keeps them.
TEST_F(JpegTest, ProfileChunksThatDoNotFitTogetherGiveNoProfile) {
    struct Chunk {
        int number, count;
        Bytes data;
    };
    struct Case {
        const char* what;
        std::vector<Chunk> chunks;
        Bytes expected;  // empty: no profile
    };
    // A profile is only expected when every chunk gives the same count, the numbers 1 to count
    // each appear once, and some data is present. The data is then joined in sequence order, not
    // list order.
    const Case cases[] = {
        {"two chunks out of order", {{2, 2, {3, 4}}, {1, 2, {1, 2}}}, {1, 2, 3, 4}},
        {"one chunk", {{1, 1, {9}}}, {9}},
        {"counts 2 and 3", {{1, 2, {1}}, {2, 3, {2}}}, {}},
        {"sequence number 0", {{0, 1, {1}}}, {}},
        {"number above the count", {{1, 2, {1}}, {3, 2, {2}}}, {}},
        {"a chunk missing", {{1, 3, {1}}, {3, 3, {3}}}, {}},
        {"a chunk twice", {{1, 2, {1}}, {1, 2, {1}}}, {}},
        {"all chunks empty", {{1, 1, {}}}, {}},
        {"no chunk", {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<Bytes> storage;
        // One slot more than the chunks: the last marker is the short APP2 that must be passed
        // over.
        std::vector<jpeg_marker_struct> markers(c.chunks.size() + 1);
        for (const Chunk& chunk : c.chunks) {
            // A string literal's begin and end include its NUL, giving the full 12-byte
            // identifier.
            Bytes data(std::begin("ICC_PROFILE"), std::end("ICC_PROFILE"));
            data.push_back(uint8_t(chunk.number));
            data.push_back(uint8_t(chunk.count));
            data.insert(data.end(), chunk.data.begin(), chunk.data.end());
            storage.push_back(std::move(data));
        }
        // Other markers are passed over: a short APP2 and an APP1.
        Bytes shortOne = {'I', 'C', 'C'};
        for (size_t i = 0; i <= c.chunks.size(); ++i) {
            jpeg_marker_struct& marker = markers[i];
            // Links the markers into the chain libjpeg keeps for saved markers, ending in null.
            marker.next = i + 1 < markers.size() ? &markers[i + 1] : nullptr;
            const bool extra = i == c.chunks.size();
            marker.marker = JPEG_APP0 + 2;
            marker.data = extra ? shortOne.data() : storage[i].data();
            marker.data_length = unsigned(extra ? shortOne.size() : storage[i].size());
            marker.original_length = marker.data_length;
            EXPECT_EQ(IsJpegIccMarker(&marker), !extra);
        }
        // The reader is handed nothing but the marker chain in an otherwise zeroed decompressor.
        jpeg_decompress_struct decompressor{};
        decompressor.marker_list = markers.data();
        uint8_t* data = nullptr;
        uint32_t size = 0;
        // On success the profile buffer belongs to the caller and is freed with delete[]. When
        // nothing is found the pointer stays null, so the unconditional delete[] below does
        // nothing.
        const bool found = ReadJpegIccProfile(&decompressor, &data, &size);
        EXPECT_EQ(found, !c.expected.empty()) << c.what;
        if (found) {
            EXPECT_EQ(Bytes(data, data + size), c.expected) << c.what;
        }
        delete[] data;
    }
}

TEST_F(JpegTest, AnyMarkerOtherThanIccIsNotAChunk) {
    // Identifier with its NUL, then sequence 1 of 1 and one byte of data. The marker type and
    // identifier are each changed in turn below.
    Bytes data(std::begin("ICC_PROFILE"), std::end("ICC_PROFILE"));
    data.insert(data.end(), {1, 1, 7});
    jpeg_marker_struct marker{};
    marker.marker = JPEG_APP0 + 1;
    marker.data = data.data();
    marker.data_length = unsigned(data.size());
    EXPECT_FALSE(IsJpegIccMarker(&marker));
    marker.marker = JPEG_APP0 + 2;
    EXPECT_TRUE(IsJpegIccMarker(&marker));
    // Byte 5 lies inside the identifier, so a marker of the right type is refused once the text no
    // longer matches.
    data[5] = 'X';
    EXPECT_FALSE(IsJpegIccMarker(&marker));
}

// The camera photo keeps its Exif, IPTC, XMP and ICC profile through a save
// at another size and resolution; resolution and pixel dimensions describe
// the output, and the thumbnail is gone.
TEST_F(JpegTest, CameraPhotoKeepsItsMetadataWithTheOutputsResolutionAndSize) {
    const Bytes source = testfiles::ReadFileBytes(kCameraJpeg);
    if (source.empty()) FAIL() << "jmagick6-docs is not installed (scripts/install-deps.sh --tests installs it)";
    const roundtrip::Decoded decoded = roundtrip::Decode(m_codec, source);
    ASSERT_TRUE(decoded.opened);
    EXPECT_EQ(decoded.info.GetPixelFormat(), PixelFormat(20));
    EXPECT_DOUBLE_EQ(decoded.info.GetXResolution(), 109);  // JFIF unit 1
    ASSERT_TRUE(decoded.info.HasMetadata());
    ASSERT_NE(decoded.info.GetIccProfile(), nullptr);
    EXPECT_EQ(decoded.info.GetIccSize(), 560u);
    // The source must have a thumbnail, XMP and IPTC; otherwise the checks on the written file
    // below would prove nothing.
    const MetadataStore& sourceStore = *decoded.info.GetMetadata()->GetExifData();
    ASSERT_NE(sourceStore.exif.findKey(Exiv2::ExifKey("Exif.Thumbnail.JPEGInterchangeFormat")),
              sourceStore.exif.end());
    ASSERT_FALSE(sourceStore.xmp.empty());
    ASSERT_FALSE(sourceStore.iptc.empty());

    // The top-left 120 x 90 pixels at 300 dpi.
    ImageInfo output(decoded.info);
    output.SetSize(120, 90);
    output.SetResolution(300, 300);
    output.SetPixelFormat(PixelFormat(19));
    std::vector<Bytes> rows;
    // 360 bytes are 120 pixels of three bytes each. The bytes are swapped back to the order the
    // encoder takes, since reading hands them out blue first.
    for (int32_t y = 0; y < 90; ++y) rows.push_back(SwapRedBlue(Bytes(decoded.rows[size_t(y)].begin(),
                                                                      decoded.rows[size_t(y)].begin() + 360)));
    const std::string dir = testfiles::MakeTempDir();
    const std::string path = dir + "/out.jpg";
    ASSERT_TRUE(roundtrip::EncodeToPath(m_codec, output, rows, path));
    // Only the output is left: no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

    Exiv2::Image::AutoPtr written = OpenWithExiv2(path);
    const Exiv2::ExifData& exif = written->exifData();
    auto value = [&](const char* key) { return exif.findKey(Exiv2::ExifKey(key)); };
    ASSERT_NE(value("Exif.Image.XResolution"), exif.end());
    // Resolutions are written with denominator 10000, so 300 dpi is 3000000/10000. Unit 2 is
    // inches, stored as an unsigned short.
    EXPECT_EQ(value("Exif.Image.XResolution")->toRational(0), Exiv2::Rational(3000000, 10000));
    EXPECT_EQ(value("Exif.Image.YResolution")->toRational(0), Exiv2::Rational(3000000, 10000));
    EXPECT_EQ(value("Exif.Image.ResolutionUnit")->toLong(0), 2);
    EXPECT_EQ(value("Exif.Image.ResolutionUnit")->typeId(), Exiv2::unsignedShort);
    ASSERT_NE(value("Exif.Photo.PixelXDimension"), exif.end());
    EXPECT_EQ(value("Exif.Photo.PixelXDimension")->toLong(0), 120);
    EXPECT_EQ(value("Exif.Photo.PixelYDimension")->toLong(0), 90);
    EXPECT_EQ(value("Exif.Image.Software")->toString(), "Adobe Photoshop 7.0");
    // No tag may remain in IFD1, where the thumbnail lived.
    for (const Exiv2::Exifdatum& datum : exif) EXPECT_STRNE(datum.ifdName(), "IFD1") << datum.key();
    EXPECT_EQ(written->iptcData().count(), sourceStore.iptc.count());
    EXPECT_EQ(written->iptcData()["Iptc.Application2.Headline"].toString(), "Test of printer");
    EXPECT_EQ(written->xmpData()["Xmp.photoshop.Headline"].toString(), "Test of printer");

    // Reading back must give the new width and the 300 dpi from JFIF, and the ICC profile must be
    // byte for byte the source's.
    const roundtrip::Decoded reread = roundtrip::Decode(m_codec, testfiles::ReadFileBytes(path));
    ASSERT_TRUE(reread.opened);
    EXPECT_EQ(reread.info.GetWidth(), 120);
    EXPECT_DOUBLE_EQ(reread.info.GetXResolution(), 300);
    ASSERT_NE(reread.info.GetIccProfile(), nullptr);
    EXPECT_EQ(Bytes(reread.info.GetIccData(), reread.info.GetIccData() + reread.info.GetIccSize()),
              Bytes(decoded.info.GetIccData(), decoded.info.GetIccData() + decoded.info.GetIccSize()));
    // Quality 100 with 2 x 2 chroma subsampling: on this photo the mean error
    // is 3.7 levels (ImageMagick's encoder with the same settings gives the same).
    uint64_t total = 0;
    for (int32_t y = 0; y < 90; ++y) {
        const Bytes expected = SwapRedBlue(rows[size_t(y)]);
        for (size_t i = 0; i < expected.size(); ++i) total += uint64_t(std::abs(expected[i] - reread.rows[size_t(y)][i]));
    }
    // Mean absolute difference over 120 × 90 × 3 = 32400 samples.
    EXPECT_LT(double(total) / (120 * 90 * 3), 5.0);
    testfiles::RemoveTree(dir);
}

TEST_F(JpegTest, XmpResolutionIsRewrittenOnlyWhereTheSourceHasIt) {
    const Bytes plain = EncodeSmooth(m_codec, PixelFormat(19), 16, 16);
    // The source has Exif resolution and only the X pixel dimension, and below it gets only an XMP
    // X resolution, so the output can show that absent values are not added.
    Exiv2::ExifData exif = ExifResolution(2, 72, 72);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(16);
    const std::string dir = testfiles::MakeTempDir();
    const std::string sourcePath = dir + "/source.jpg";
    testfiles::WriteFileBytes(sourcePath, WithSegment(plain, 0xE1, ExifSegment(exif)));
    {
        Exiv2::Image::AutoPtr image = OpenWithExiv2(sourcePath);
        image->xmpData()["Xmp.tiff.XResolution"] = "72/1";
        image->xmpData()["Xmp.dc.title"] = "lake";
        image->writeMetadata();
    }
    const roundtrip::Decoded decoded = roundtrip::Decode(m_codec, testfiles::ReadFileBytes(sourcePath));
    ASSERT_TRUE(decoded.info.HasMetadata());
    ImageInfo output(decoded.info);
    // 254.5 dpi is written as 2545000/10000 in both Exif and XMP.
    output.SetResolution(254.5, 254.5);
    output.SetPixelFormat(PixelFormat(19));
    const std::string path = dir + "/out.jpg";
    ASSERT_TRUE(roundtrip::EncodeToPath(m_codec, output, roundtrip::SmoothRows(16, 16, PixelFormat(19)), path));
    Exiv2::Image::AutoPtr written = OpenWithExiv2(path);
    EXPECT_EQ(written->exifData()["Exif.Image.XResolution"].toRational(0), Exiv2::Rational(2545000, 10000));
    EXPECT_EQ(written->exifData().findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension")), written->exifData().end());
    EXPECT_EQ(written->xmpData()["Xmp.tiff.XResolution"].toString(), "2545000/10000");
    EXPECT_EQ(written->xmpData().findKey(Exiv2::XmpKey("Xmp.tiff.YResolution")), written->xmpData().end());
    EXPECT_EQ(written->xmpData()["Xmp.dc.title"].toString(), "lang=\"x-default\" lake");
    testfiles::RemoveTree(dir);
}

// Only CMYK output gets the digitization date. The date varies from run to run, so only its
// 10-character form with a dash after the year is checked.
TEST_F(JpegTest, CmykOutputsGetADigitizationDateUnlessTheSourceHasIptc) {
    const std::string dir = testfiles::MakeTempDir();
    const std::vector<Bytes> rows = roundtrip::SmoothRows(16, 16, basalt::PixelFormatCmyk8);

    // Without metadata: IPTC date and Exif resolution.
    const std::string bare = dir + "/bare.jpg";
    ASSERT_TRUE(roundtrip::EncodeToPath(m_codec, roundtrip::MakeInfo(16, 16, basalt::PixelFormatCmyk8, 300, 300),
                                        rows, bare));
    Exiv2::Image::AutoPtr image = OpenWithExiv2(bare);
    const std::string date = image->iptcData()["Iptc.Application2.DigitizationDate"].toString();
    EXPECT_EQ(date.size(), 10u);
    EXPECT_EQ(date[4], '-');
    EXPECT_EQ(image->exifData()["Exif.Image.XResolution"].toRational(0), Exiv2::Rational(3000000, 10000));

    // With IPTC from the source: kept as it was, no date added.
    std::unique_ptr<qvMetadata> metadata(NewMetadata());
    metadata->GetExifData()->iptc["Iptc.Application2.Headline"] = "harbour";
    ImageInfo withIptc = roundtrip::MakeInfo(16, 16, basalt::PixelFormatCmyk8, 300, 300);
    withIptc.SetMetadata(metadata.get());
    const std::string kept = dir + "/kept.jpg";
    ASSERT_TRUE(roundtrip::EncodeToPath(m_codec, withIptc, rows, kept));
    image = OpenWithExiv2(kept);
    EXPECT_EQ(image->iptcData().count(), 1u);
    EXPECT_EQ(image->iptcData()["Iptc.Application2.Headline"].toString(), "harbour");

    // An RGB output without metadata gets none.
    const std::string rgb = dir + "/rgb.jpg";
    ASSERT_TRUE(roundtrip::EncodeToPath(m_codec, roundtrip::MakeInfo(16, 16, PixelFormat(19)),
                                        roundtrip::SmoothRows(16, 16, PixelFormat(19)), rgb));
    image = OpenWithExiv2(rgb);
    EXPECT_TRUE(image->exifData().empty());
    EXPECT_TRUE(image->iptcData().empty());
    testfiles::RemoveTree(dir);
}

TEST_F(JpegTest, TwoComponentFilesAreRefused) {
    // A gray file whose frame header claims a second component.
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compressor, &buffer, &size);
    compressor.image_width = 8;
    compressor.image_height = 8;
    compressor.input_components = 2;
    compressor.in_color_space = JCS_UNKNOWN;
    jpeg_set_defaults(&compressor);
    jpeg_start_compress(&compressor, TRUE);
    Bytes row(16, 100);
    for (int y = 0; y < 8; ++y) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&compressor, &pointer, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    const Bytes jpeg(buffer, buffer + size);
    // jpeg_mem_dest allocated the buffer, so it is freed with free once its bytes are copied.
    free(buffer);
    fakecodec::ScopedMessageLog log;
    // The refusal must log exactly one error with this text.
    EXPECT_FALSE(roundtrip::Decode(m_codec, jpeg).opened);
    ASSERT_EQ(log.Log().errors.size(), 1u);
    EXPECT_EQ(log.Log().errors[0], "Unknown image type");
}

TEST_F(JpegTest, ReadsTheSameFromAnyOpenedFile) {
    // 33 x 17 are not multiples of 8, so partial blocks at the edges are read too.
    const Bytes jpeg = EncodeSmooth(m_codec, PixelFormat(19), 33, 17);
    const roundtrip::Decoded fromMemory = roundtrip::Decode(m_codec, jpeg);
    const std::string dir = testfiles::MakeTempDir();
    const std::string path = dir + "/a.jpg";
    testfiles::WriteFileBytes(path, jpeg);
    basalt::FileSys* fs = basalt::wxIxaFileSys::New();
    basalt::IxaFile* file = fs->OpenRead(path.c_str());
    ASSERT_NE(file, nullptr);
    // The decoder reads through the opened file instead of memory, and every row must match the
    // in-memory decode.
    FormatDecoder* decoder = m_codec.NewDecoder(file);
    ASSERT_TRUE(decoder->Open());
    for (int32_t y = 0; y < 17; ++y) {
        ScanLine line(33, PixelFormat(20));
        ASSERT_TRUE(decoder->ReadNextLine(line));
        EXPECT_EQ(Bytes(line.GetData(), line.GetData() + line.GetRowBytes()), fromMemory.rows[size_t(y)]);
    }
    // The decoder is deleted before its file is closed, and the file system is deleted last.
    CloseAndDeleteDecoder(&decoder);
    file->Close();
    basalt::DeleteFileSys(fs);
    testfiles::RemoveTree(dir);
}
