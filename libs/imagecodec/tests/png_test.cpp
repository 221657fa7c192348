// PNG reading and writing beyond the trials every format shares: the colour
// type written for each layout, the pixel formats and byte orders of every
// colour type read, resolution, compression level, interlaced files, ICC
// profiles and damaged files.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "basalt/file.h"
#include "imagecodec/pngcodec.h"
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

// Folder of reference PNG files read by InterlacedFilesMatchTheirPlainTwins and
// GoInvalidFilesFailOrLoadPartially. The first fails when neither of its pairs can be read from
// here. The second fails on the first file it cannot read.
const char* const kGoPngTestData = "/usr/share/go-1.19/src/image/png/testdata";

// Fixture holding one PngCodec for the whole test. Decoders and encoders come from it, either
// through the roundtrip helpers or through NewDecoder.
class PngTest : public ::testing::Test {
protected:
    // Runs both before and after each test because CompressionLevelOutsideTheRangeMeansOne calls
    // SetPngCompression and leaves its last level set. Resetting on both sides keeps one test's
    // preference out of the others.
    void SetUp() override { ResetImageFormatPrefs(); }
    void TearDown() override { ResetImageFormatPrefs(); }

    PngCodec m_codec;
};

// Appends value big-endian, most significant byte first, as PNG stores every four-byte field. For
// example, 13 gives 00 00 00 0D.
void PutU32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// Reverse of PutU32: reads the four bytes at p as a big-endian value. The caller must have four
// bytes there.
uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Appends one chunk: the length of the data alone, then the type and the data, then the CRC. Only
// the first four characters of type are copied.
void AddChunk(Bytes& png, const char* type, const Bytes& data) {
    PutU32(png, uint32_t(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    // The zlib CRC starts from 0 and covers the type and the data but not the length, as the PNG
    // format requires. With any other range, every file made here would fail its checksum.
    PutU32(png, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// Describes a file for MakePng; the defaults are a 4 by 2, 8-bit image of colour type 0. Nothing
// checks that the rows match the width, depth and colour type. ImpossibleLayoutsAreRefused relies
// on that to build layouts a PNG may not have.
struct PngSpec {
    uint32_t width = 4;
    uint32_t height = 2;
    uint8_t depth = 8;
    uint8_t colorType = 0;
    std::vector<Bytes> rows;  // packed rows as the file holds them (no filter byte)
    std::vector<std::pair<std::string, Bytes>> chunks;  // before IDAT
};

// A non-interlaced file with filter type 0 on every row.
Bytes MakePng(const PngSpec& spec) {
    // The fixed eight-byte PNG signature; FindChunk starts reading chunks right after it.
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    PutU32(header, spec.width);
    PutU32(header, spec.height);
    // Depth and colour type, then compression method 0, filter method 0 and interlace 0. Together
    // with width and height this gives the 13-byte IHDR data (4 + 4 + 5).
    header.insert(header.end(), {spec.depth, spec.colorType, 0, 0, 0});
    AddChunk(png, "IHDR", header);
    // Extra chunks go between IHDR and IDAT in the order given, so a case must list PLTE before
    // tRNS.
    for (const auto& chunk : spec.chunks) AddChunk(png, chunk.first.c_str(), chunk.second);
    Bytes raw;
    for (const Bytes& row : spec.rows) {
        // Filter type 0 (none) goes before each row, so the deflated data holds the rows
        // unchanged.
        raw.push_back(0);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    // compress writes a zlib stream, which is what IDAT holds. The buffer is sized by
    // compressBound and then cut to the length compress reports.
    uLongf packedSize = compressBound(uLong(raw.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
    packed.resize(packedSize);
    AddChunk(png, "IDAT", packed);
    AddChunk(png, "IEND", {});
    return png;
}

// pHYs data: pixels per unit on x, then on y, then the unit byte, 1 meaning metre. That is nine
// bytes in all, the size WritesResolutionInPixelsPerMetre asserts.
Bytes Phys(uint32_t x, uint32_t y, uint8_t unit) {
    Bytes data;
    PutU32(data, x);
    PutU32(data, y);
    data.push_back(unit);
    return data;
}

// The data of the first chunk of that type, or nothing.
Bytes FindChunk(const Bytes& png, const char* type) {
    // Walks the chunks from offset 8, past the signature. Each chunk takes 12 bytes beyond its
    // data (length, type, CRC), so the next starts at i + 12 + length. A chunk with no data and an
    // absent chunk both give an empty result. That is how
    // ProfileTheLibraryRejectsIsLeftOutAndTheSaveSucceeds checks that no iCCP was written.
    for (size_t i = 8; i + 12 <= png.size();) {
        const uint32_t length = GetU32(&png[i]);
        if (std::memcmp(&png[i + 4], type, 4) == 0) return Bytes(png.begin() + long(i + 8), png.begin() + long(i + 8 + length));
        i += 12 + length;
    }
    return {};
}

using roundtrip::RgbProfile;

// Takes ints so that a braced list of literals such as 255 or 0xB0 needs no casts. Each value is
// cut to its low byte.
Bytes Row(std::initializer_list<int> values) {
    Bytes row;
    for (int v : values) row.push_back(uint8_t(v));
    return row;
}

}  // namespace

// The probe needs only the first bytes. Fewer than eight bytes report truncation, and eight bytes
// that differ anywhere from the signature report an unknown header.
TEST_F(PngTest, SignatureProbe) {
    const Bytes good = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes damaged = good;
    damaged[4] = 0x0A;  // a line-ending conversion
    // Each case gives the bytes, whether the probe accepts them, and the one message expected; the
    // good signature expects none.
    roundtrip::ExpectSignatureCases(m_codec, {
        {good, true, nullptr},
        {Bytes(good.begin(), good.begin() + 7), false, "File truncated"},
        {{}, false, "File truncated"},
        {damaged, false, "Unknown header"},
        {{0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0}, false, "Unknown header"},
    });
}

// Every layout the encoder takes is stored as its own colour type and
// depth, not interlaced.
TEST_F(PngTest, EachLayoutIsWrittenAsItsColourTypeAndDepth) {
    struct Case {
        int written;
        uint8_t colorType;
        uint8_t depth;
    };
    // Each case maps a pixel format number to the colour type and bit depth expected in IHDR.
    // Formats 19 and 20 both come out as colour type 2 at 8 bits, and 22 as type 6 at 8 bits.
    const Case cases[] = {
        {10, 0, 8}, {11, 0, 16}, {12, 4, 8}, {13, 4, 16}, {19, 2, 8}, {20, 2, 8}, {22, 6, 8}, {25, 2, 16}, {27, 6, 16},
    };
    const int32_t width = 37, height = 23;
    for (const Case& c : cases) {
        const PixelFormat format(c.written);
        const std::vector<Bytes> rows = roundtrip::RandomRows(width, height, format, uint32_t(c.written));
        const roundtrip::Encoded encoded = roundtrip::Encode(m_codec, roundtrip::MakeInfo(width, height, format), rows);
        ASSERT_TRUE(encoded.closed) << c.written;
        // In the IHDR data, after the four-byte width and height, byte 8 is the bit depth, 9 the
        // colour type and 12 the interlace method.
        const Bytes header = FindChunk(encoded.bytes, "IHDR");
        ASSERT_EQ(header.size(), 13u);
        EXPECT_EQ(header[8], c.depth) << c.written;
        EXPECT_EQ(header[9], c.colorType) << c.written;
        EXPECT_EQ(header[12], 0) << "not interlaced";
    }
}

TEST_F(PngTest, WritesSamplesInTheFilesOrder) {
    // Format 20 holds B, G, R; format 25 little-endian words.
    const roundtrip::Encoded rgb =
        roundtrip::Encode(m_codec, roundtrip::MakeInfo(1, 1, PixelFormat(20)), {Row({1, 2, 3})});
    // The input bytes 01 02 03 04 05 06 are the little-endian words B = 0x0201, G = 0x0403 and R =
    // 0x0605. The file holds R, G, B, each big-endian, so the expected bytes below are 06 05 04 03
    // 02 01.
    const roundtrip::Encoded wide =
        roundtrip::Encode(m_codec, roundtrip::MakeInfo(1, 1, PixelFormat(25)), {Row({0x01, 0x02, 0x03, 0x04, 0x05, 0x06})});
    // Inflates the IDAT of a one-pixel image and drops the leading filter byte. 64 bytes is ample
    // for one row of at most six bytes plus the filter byte.
    auto firstRow = [](const Bytes& png) {
        const Bytes packed = FindChunk(png, "IDAT");
        Bytes raw(64);
        uLongf size = uLongf(raw.size());
        uncompress(raw.data(), &size, packed.data(), uLong(packed.size()));
        raw.resize(size);
        return Bytes(raw.begin() + 1, raw.end());  // past the filter byte
    };
    // B, G, R = 1, 2, 3 is written as R, G, B = 3, 2, 1.
    EXPECT_EQ(firstRow(rgb.bytes), Row({3, 2, 1}));
    EXPECT_EQ(firstRow(wide.bytes), Row({0x06, 0x05, 0x04, 0x03, 0x02, 0x01}));
}

TEST_F(PngTest, EveryColourTypeReadsAsItsPixelFormat) {
    const Bytes palette = Row({255, 0, 0, 0, 255, 0, 0, 0, 255});
    struct Case {
        const char* what;
        PngSpec spec;
        int format;
        Bytes firstRow;  // expected start of row 0
    };
    // Gray rows of under 8 bits come back with the pixel order reversed inside each byte. For 2
    // bits, 0x1B holds pixels 0, 1, 2, 3 from the top bits and reads as 0xE4, the same reversal
    // ReversePixelsInBytes gives. Format 22 stores B, G, R, A. In "palette 2 with tRNS", 0x40
    // holds indexes 1 then 0, giving green with alpha 128 (0, 255, 0, 128), then red with alpha 0
    // (0, 0, 255, 0). Sixteen-bit samples keep their order but become little-endian.
    const Case cases[] = {
        {"gray 1", {4, 1, 1, 0, {Row({0xB0})}, {}}, 7, Row({0x0D})},
        {"gray 2", {4, 1, 2, 0, {Row({0x1B})}, {}}, 8, Row({0xE4})},
        {"gray 4", {2, 1, 4, 0, {Row({0x12})}, {}}, 9, Row({0x21})},
        {"gray 8", {2, 1, 8, 0, {Row({7, 9})}, {}}, 10, Row({7, 9})},
        {"gray 16", {1, 1, 16, 0, {Row({0x12, 0x34})}, {}}, 11, Row({0x34, 0x12})},
        {"gray 8 with tRNS stays gray", {2, 1, 8, 0, {Row({7, 9})}, {{"tRNS", Row({0, 7})}}}, 10, Row({7, 9})},
        {"RGB 8", {1, 1, 8, 2, {Row({10, 20, 30})}, {}}, 20, Row({30, 20, 10})},
        {"RGB 16", {1, 1, 16, 2, {Row({1, 2, 3, 4, 5, 6})}, {}}, 25, Row({6, 5, 4, 3, 2, 1})},
        {"palette 8", {2, 1, 8, 3, {Row({1, 2})}, {{"PLTE", palette}}}, 20, Row({0, 255, 0, 255, 0, 0})},
        {"palette 2 with tRNS", {2, 1, 2, 3, {Row({0x40})}, {{"PLTE", palette}, {"tRNS", Row({0, 128})}}}, 22,
         Row({0, 255, 0, 128, 0, 0, 255, 0})},
        {"palette with empty tRNS", {1, 1, 8, 3, {Row({0})}, {{"PLTE", palette}, {"tRNS", {}}}}, 20,
         Row({0, 0, 255})},
        {"gray alpha 8", {1, 1, 8, 4, {Row({5, 6})}, {}}, 12, Row({5, 6})},
        {"gray alpha 16", {1, 1, 16, 4, {Row({1, 2, 3, 4})}, {}}, 13, Row({2, 1, 4, 3})},
        {"RGBA 8", {1, 1, 8, 6, {Row({1, 2, 3, 4})}, {}}, 22, Row({3, 2, 1, 4})},
        {"RGBA 16", {1, 1, 16, 6, {Row({1, 2, 3, 4, 5, 6, 7, 8})}, {}}, 27, Row({6, 5, 4, 3, 2, 1, 8, 7})},
    };
    for (const Case& c : cases) {
        const roundtrip::Decoded decoded = roundtrip::Decode(m_codec, MakePng(c.spec));
        ASSERT_TRUE(decoded.opened) << c.what;
        EXPECT_TRUE(decoded.info.GetPixelFormat().Is(c.format)) << c.what;
        // Only the start of row 0 is compared, since the decoded row may hold more bytes than the
        // case lists.
        ASSERT_GE(decoded.rows[0].size(), c.firstRow.size()) << c.what;
        EXPECT_EQ(Bytes(decoded.rows[0].begin(), decoded.rows[0].begin() + long(c.firstRow.size())), c.firstRow)
            << c.what;
    }
}

TEST_F(PngTest, ImpossibleLayoutsAreRefused) {
    // Together with colour type 3 without a PLTE chunk below, both layouts must make the open
    // fail.
    const PngSpec rgb4 = {1, 1, 4, 2, {Row({0, 0})}, {}};  // RGB needs 8 or 16 bits
    const PngSpec paletteWithoutPlte = {1, 1, 8, 3, {Row({0})}, {}};
    for (const PngSpec& spec : {rgb4, paletteWithoutPlte}) {
        // Gathers the messages each refusal reports, for the span of one case.
        fakecodec::ScopedMessageLog log;
        EXPECT_FALSE(roundtrip::Decode(m_codec, MakePng(spec)).opened);
    }
}

// A short file whose text chunk claims over a gigabyte fails at once
// instead of having that much memory allocated and cleared.
TEST_F(PngTest, ChunkClaimingAGigabyteFailsQuickly) {
    // A 2 by 1 gray file with one small tEXt chunk placed right after IHDR.
    Bytes png = MakePng({2, 1, 8, 0, {Row({1, 2})}, {{"tEXt", Row({'a', 0, 'b'})}}});
    // IHDR takes 25 bytes: 4 for the length, 4 for the type, 13 of data and 4 of CRC. So the tEXt
    // length field starts at byte 33, which the assert below confirms.
    const size_t at = 8 + 25;  // after the signature and IHDR
    ASSERT_EQ(0, std::memcmp(&png[at + 4], "tEXt", 4));
    // Sets the top byte of the big-endian length, so the chunk claims 0x50000003 bytes, about 1.34
    // thousand million, far more than the file holds. The CRC is left as it was.
    png[at] = 0x50;
    fakecodec::ScopedMessageLog log;
    EXPECT_FALSE(roundtrip::Decode(m_codec, png).opened);
    ASSERT_FALSE(log.Log().errors.empty());
    // Only the last error is checked, so other messages may come before "Read Error".
    EXPECT_EQ(log.Log().errors.back(), "Read Error");
}

TEST_F(PngTest, ResolutionFromPhys) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Bytes>> chunks;
        double x, y;
    };
    // Dots per inch are pixels per metre times 0.0254, rounded: 2835 gives 72.009 and reads as 72,
    // and 11811 gives 299.9994 and reads as 300. Unit 0 is converted the same way as metres.
    // Without a usable pHYs the resolution reads 96 on both axes, even when y alone is usable.
    // That covers an absent chunk, zeros, and x under one dot per inch (10 gives 0.254).
    const Case cases[] = {
        {"2835 per metre", {{"pHYs", Phys(2835, 2835, 1)}}, 72, 72},
        {"3780 per metre", {{"pHYs", Phys(3780, 3780, 1)}}, 96, 96},
        {"unit 0 converted alike", {{"pHYs", Phys(11811, 2835, 0)}}, 300, 72},
        {"no pHYs", {}, 96, 96},
        {"x below one dpi", {{"pHYs", Phys(10, 3780, 1)}}, 96, 96},
        {"both zero", {{"pHYs", Phys(0, 0, 1)}}, 96, 96},
    };
    for (const Case& c : cases) {
        const Bytes png = MakePng({2, 1, 8, 0, {Row({1, 2})}, c.chunks});
        // Each header mode must report the same resolution and width, so pHYs is read however
        // little of the header is asked for.
        for (int32_t mode : {kHeaderInfo, kHeaderMetadata, kHeaderPrepare}) {
            ImageInfo info;
            ASSERT_TRUE(roundtrip::ReadHeaderOnly(m_codec, png, mode, info)) << c.what;
            EXPECT_DOUBLE_EQ(info.GetXResolution(), c.x) << c.what;
            EXPECT_DOUBLE_EQ(info.GetYResolution(), c.y) << c.what;
            EXPECT_EQ(info.GetWidth(), 2);
        }
    }
}

TEST_F(PngTest, WritesResolutionInPixelsPerMetre) {
    struct Case {
        double dpi;
        uint32_t perMetre;
    };
    // Writing divides by 0.0254 and rounds: 72 dpi is 2834.6 and is written as 2835, 96 is 3779.5
    // and becomes 3780, and 300 is 11811.02 and becomes 11811. Zero and negative resolutions write
    // 0 per metre, yet the chunk is still written with unit 1.
    for (const Case& c : {Case{300, 11811}, Case{72, 2835}, Case{96, 3780}, Case{0, 0}, Case{-5, 0}}) {
        const roundtrip::Encoded encoded =
            roundtrip::Encode(m_codec, roundtrip::MakeInfo(1, 1, PixelFormat(10), c.dpi, c.dpi), {Row({0})});
        ASSERT_TRUE(encoded.closed);
        const Bytes phys = FindChunk(encoded.bytes, "pHYs");
        ASSERT_EQ(phys.size(), 9u);
        EXPECT_EQ(GetU32(&phys[0]), c.perMetre) << c.dpi;
        EXPECT_EQ(GetU32(&phys[4]), c.perMetre) << c.dpi;
        EXPECT_EQ(phys[8], 1);
    }
}

// Smooth 200 by 100 RGB rows compress differently at levels 1 and 9, so the output bytes show
// which level was used.
TEST_F(PngTest, CompressionLevelOutsideTheRangeMeansOne) {
    const std::vector<Bytes> rows = roundtrip::SmoothRows(200, 100, PixelFormat(20));
    const ImageInfo info = roundtrip::MakeInfo(200, 100, PixelFormat(20));
    auto encodeAt = [&](int32_t level) {
        SetPngCompression(level);
        return roundtrip::Encode(m_codec, info, rows).bytes;
    };
    const Bytes one = encodeAt(1);
    const Bytes nine = encodeAt(9);
    EXPECT_NE(one, nine);
    // Level 9 must give the smaller file for this data.
    EXPECT_LT(nine.size(), one.size());
    // 12 and -3 lie outside the accepted range and give exactly the bytes of level 1. 0 is treated
    // as a level of its own and gives other bytes.
    EXPECT_EQ(encodeAt(12), one);
    EXPECT_EQ(encodeAt(-3), one);
    EXPECT_NE(encodeAt(0), one);
}

// Interlaced files are decoded whole when opened, so rows can then be read
// in any order; they match the same image stored without interlacing.
TEST_F(PngTest, InterlacedFilesMatchTheirPlainTwins) {
    const std::pair<const char*, const char*> pairs[] = {
        {"gray-gradient.interlaced.png", "gray-gradient.png"},
        {"benchRGB-interlace.png", "benchRGB.png"},
    };
    // Counts the pairs found on disk. A pair with a missing file is skipped, and the test fails
    // only when no pair was found.
    int compared = 0;
    for (const auto& pair : pairs) {
        const Bytes interlaced = testfiles::ReadFileBytes(std::string(kGoPngTestData) + "/" + pair.first);
        const Bytes plain = testfiles::ReadFileBytes(std::string(kGoPngTestData) + "/" + pair.second);
        if (interlaced.empty() || plain.empty()) continue;
        ++compared;
        // Both files are converted to format 22, so their rows compare whatever colour types the
        // two files use.
        const roundtrip::Decoded expected = roundtrip::Decode(m_codec, plain, PixelFormat(22));
        const roundtrip::Decoded whole = roundtrip::Decode(m_codec, interlaced, PixelFormat(22));
        ASSERT_TRUE(expected.opened);
        ASSERT_TRUE(whole.opened);
        // The interlaced file decodes with nothing missing.
        EXPECT_FALSE(whole.partial);
        EXPECT_EQ(whole.rows, expected.rows) << pair.first;
        // A third decode, in the file's own format, gives the rows that the backwards read below
        // must match.
        const roundtrip::Decoded inOrder = roundtrip::Decode(m_codec, interlaced);
        basalt::IxaFile* file = testfiles::MemoryFile(interlaced);
        FormatDecoder* decoder = m_codec.NewDecoder(file);
        ASSERT_TRUE(decoder->Open()) << pair.first;
        const ImageInfo& info = *decoder->GetImageInfo();
        ASSERT_EQ(info.GetHeight(), expected.info.GetHeight());
        // Reads the rows from last to first through one decoder; each must equal the same row of
        // the in-order decode.
        for (int32_t y = info.GetHeight() - 1; y >= 0; --y) {
            ScanLine line(info);
            ASSERT_TRUE(decoder->ReadRow(uint32_t(y), line));
            ASSERT_EQ(Bytes(line.GetData(), line.GetData() + line.GetRowBytes()), inOrder.rows[size_t(y)])
                << pair.first << " row " << y;
        }
        ScanLine line(info);
        // A row index equal to the height is past the end and is refused.
        EXPECT_FALSE(decoder->ReadRow(uint32_t(info.GetHeight()), line));
        CloseAndDeleteDecoder(&decoder);
        basalt::CloseIxaFile(file);
    }
    // Reached only when neither pair's files could be read.
    if (compared == 0) FAIL() << "golang-1.19-src is not installed (scripts/install-deps.sh --tests installs it)";
}

TEST_F(PngTest, IccProfileIsWrittenAndReadWithItsName) {
    const Bytes profile = RgbProfile();
    ImageInfo info = roundtrip::MakeInfo(8, 8, PixelFormat(20));
    ASSERT_TRUE(info.SetIccProfile(profile.data(), uint32_t(profile.size()), "Camera RGB"));
    const roundtrip::Encoded encoded = roundtrip::Encode(m_codec, info, roundtrip::SmoothRows(8, 8, PixelFormat(20)));
    ASSERT_TRUE(encoded.closed);
    const roundtrip::Decoded decoded = roundtrip::Decode(m_codec, encoded.bytes);
    ASSERT_TRUE(decoded.opened);
    ASSERT_NE(decoded.info.GetIccProfile(), nullptr);
    EXPECT_EQ(Bytes(decoded.info.GetIccData(), decoded.info.GetIccData() + decoded.info.GetIccSize()), profile);

    // The chunk's own name comes with the profile.
    Bytes chunk = {'C', 'a', 'm', 'e', 'r', 'a', ' ', 'R', 'G', 'B', 0, 0};
    // The chunk starts with the profile name, its terminating zero and compression method 0. The
    // profile follows as a zlib stream, cut to the length compress reports.
    uLongf packedSize = compressBound(uLong(profile.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, profile.data(), uLong(profile.size()));
    chunk.insert(chunk.end(), packed.begin(), packed.begin() + long(packedSize));
    // (Copies of an image info rename the profile, so the decoder's own is asked.)
    basalt::IxaFile* file = testfiles::MemoryFile(MakePng({2, 1, 8, 2, {Bytes(6, 9)}, {{"iCCP", chunk}}}));
    // The file is a 2 by 1 RGB image with every sample 9, and that iCCP chunk comes before IDAT.
    FormatDecoder* decoder = m_codec.NewDecoder(file);
    ASSERT_TRUE(decoder->Open());
    const ImageInfo& named = *decoder->GetImageInfo();
    ASSERT_NE(named.GetIccProfile(), nullptr);
    EXPECT_STREQ(named.GetIccProfileName().c_str(), "Camera RGB");
    EXPECT_EQ(Bytes(named.GetIccData(), named.GetIccData() + named.GetIccSize()), profile);
    CloseAndDeleteDecoder(&decoder);
    basalt::CloseIxaFile(file);
}

TEST_F(PngTest, ProfileTheLibraryRejectsIsLeftOutAndTheSaveSucceeds) {
    // Little CMS opens it; libpng finds the header's length wrong.
    Bytes profile = RgbProfile();
    // The padding makes the data 100 bytes longer than the profile's header declares, which
    // SetIccProfile still accepts, as the next assert requires.
    profile.resize(profile.size() + 100, 0);
    ImageInfo info = roundtrip::MakeInfo(8, 8, PixelFormat(20));
    ASSERT_TRUE(info.SetIccProfile(profile.data(), uint32_t(profile.size()), "padded"));
    ASSERT_NE(info.GetIccProfile(), nullptr);
    fakecodec::ScopedMessageLog log;
    const std::vector<Bytes> rows = roundtrip::RandomRows(8, 8, PixelFormat(20));
    const roundtrip::Encoded encoded = roundtrip::Encode(m_codec, info, rows);
    EXPECT_TRUE(encoded.closed);
    // The profile is dropped without a word: no error is reported and the save succeeds.
    EXPECT_TRUE(log.Log().errors.empty());
    EXPECT_TRUE(FindChunk(encoded.bytes, "iCCP").empty());
    const roundtrip::Decoded decoded = roundtrip::Decode(m_codec, encoded.bytes);
    ASSERT_TRUE(decoded.opened);
    // The image data survives; only the profile is lost.
    EXPECT_EQ(decoded.rows, rows);
}

// Damage the user should hear of stops the open or marks the load partial;
// damage after the image data does not matter.
TEST_F(PngTest, GoInvalidFilesFailOrLoadPartially) {
    struct Case {
        const char* name;
        bool opens;
        bool partial;
    };
    // Each case names a damaged file, whether it must open, and whether the load must be marked
    // partial. Only the corrupt image data loses pixels.
    const Case cases[] = {{"invalid-crc32.png", false, false},  // header checksum wrong
                          {"invalid-noend.png", true, false},   // no IEND
                          {"invalid-trunc.png", true, false},   // cut after the image data
                          {"invalid-zlib.png", true, true},     // image data corrupt
                          {"invalid-palette.png", true, false}};
    for (const Case& c : cases) {
        const Bytes bytes = testfiles::ReadFileBytes(std::string(kGoPngTestData) + "/" + c.name);
        // Unlike the interlace test, a missing file here fails the test at once.
        if (bytes.empty()) FAIL() << "golang-1.19-src is not installed (scripts/install-deps.sh --tests installs it)";
        fakecodec::ScopedMessageLog log;
        const roundtrip::Decoded decoded = roundtrip::Decode(m_codec, bytes);
        EXPECT_EQ(decoded.opened, c.opens) << c.name;
        EXPECT_EQ(decoded.partial, c.partial) << c.name;
        // Rows the decode did not fill must be all zeros, so a partial load shows no stale bytes.
        for (size_t y = 0; y < decoded.rows.size(); ++y)
            if (!decoded.rowRead[y]) {
                EXPECT_EQ(decoded.rows[y], Bytes(decoded.rows[y].size(), 0)) << c.name;
            }
    }
}
