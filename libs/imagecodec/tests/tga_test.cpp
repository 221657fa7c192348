// TGA reading and writing beyond the trials every format shares: the written
// header, orientation, run-length packets, colour maps, the pixel formats
// read, damaged files and agreement with ImageMagick on real files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "basalt/file.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/tgacodec.h"
#include "support/codec_roundtrip.h"
#include "support/fake_codec.h"
#include "support/imagemagick.h"
#include "support/message_log_test.h"
#include "support/signature_probe.h"
#include "support/test_files.h"

using basalt::PixelFormat;
using namespace codec;
using Bytes = std::vector<uint8_t>;

namespace {

using Decoded = roundtrip::DecodedImage;

const roundtrip::ImageDecoder<TgaCodec> Decode;

Bytes Header(uint8_t imageType, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor,
             uint8_t idLength = 0, uint8_t mapType = 0, uint16_t mapFirst = 0, uint16_t mapLength = 0,
             uint8_t mapBits = 0) {
    TgaHeader header;
    header.idLength = idLength;
    header.colorMapType = mapType;
    header.imageType = imageType;
    header.colorMapFirst = mapFirst;
    header.colorMapLength = mapLength;
    header.colorMapEntryBits = mapBits;
    header.width = width;
    header.height = height;
    header.pixelDepth = depth;
    header.descriptor = descriptor;
    Bytes bytes(TgaHeader::kSize);
    header.Store(bytes.data());
    return bytes;
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes the rows (top row first, in `format`) through the TGA encoder.
Bytes Encode(int32_t width, const std::vector<Bytes>& rows, PixelFormat format, bool* ok = nullptr) {
    testfiles::MemorySink sink;
    ImageInfo info;
    info.Set(width, int32_t(rows.size()), format, 72, 72);
    TgaEncoder encoder;
    bool good = encoder.Open(sink.Take(), info);
    for (const Bytes& row : rows) {
        ScanLine line(width, format, const_cast<uint8_t*>(row.data()));
        good = good && encoder.WriteNextLine(line);
    }
    good = encoder.Close() && good;
    if (ok) *ok = good;
    return sink.Bytes();
}

using roundtrip::Pattern;

class TgaTest : public fakecodec::MessageLogTest {
protected:
    void TearDown() override { SetExtendedPixelFormats(false); }
};

}  // namespace

TEST_F(TgaTest, WrittenHeaderFollowsTheOutputFormat) {
    struct Case {
        PixelFormat input;
        bool extended;
        uint8_t type, depth, descriptor;
    };
    const Case cases[] = {
        {PixelFormat(10), false, 3, 8, 0x20},  {PixelFormat(20), false, 2, 24, 0x20},
        {PixelFormat(21), false, 2, 32, 0x20}, {PixelFormat(22), false, 2, 32, 0x28},
        {PixelFormat(19), false, 2, 24, 0x20},
        // CMYK has no TGA layout: it becomes format 20 with or without the extended formats.
        {basalt::PixelFormatCmyk8, false, 2, 24, 0x20}, {basalt::PixelFormatCmyk8, true, 2, 24, 0x20},
    };
    for (const Case& c : cases) {
        SetExtendedPixelFormats(c.extended);
        const int32_t width = 3, height = 2;
        const uint64_t inRow = ComputeRowBytes(width, c.input.GetBitsPerPixel());
        bool ok = false;
        const Bytes file = Encode(width, {Pattern(inRow, 1), Pattern(inRow, 2)}, c.input, &ok);
        ASSERT_TRUE(ok) << c.input.GetKey();
        ASSERT_GE(file.size(), 18u);
        const Bytes expectedHeader = Header(c.type, width, height, c.depth, c.descriptor);
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 18), expectedHeader) << c.input.GetKey();
        EXPECT_EQ(file.size(), 18u + size_t(height) * width * c.depth / 8) << c.input.GetKey();
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(TgaTest, ImagesWiderThanTheFormatAllowsAreRefused) {
    testfiles::MemorySink sink;
    ImageInfo info;
    info.Set(65501, 10, PixelFormat(20), 72, 72);
    TgaEncoder encoder;
    EXPECT_FALSE(encoder.Open(sink.Take(), info));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Image is too large for image format");
}

TEST_F(TgaTest, OrientationBitsPlaceRowsAndPixels) {
    // Two rows of two 24-bit pixels in file order: A B / C D.
    const Bytes pixels = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    const Bytes gray = {1, 2, 3, 4};
    struct Case {
        uint8_t type, depth, descriptor;
        const Bytes* data;
        std::vector<Bytes> rows;
    };
    const Case cases[] = {
        {2, 24, 0x20, &pixels, {{1, 1, 1, 2, 2, 2}, {3, 3, 3, 4, 4, 4}}},  // top to bottom
        {2, 24, 0x00, &pixels, {{3, 3, 3, 4, 4, 4}, {1, 1, 1, 2, 2, 2}}},  // first stored row is the last
        {2, 24, 0x30, &pixels, {{2, 2, 2, 1, 1, 1}, {4, 4, 4, 3, 3, 3}}},  // right to left: mirrored
        {2, 24, 0x10, &pixels, {{4, 4, 4, 3, 3, 3}, {2, 2, 2, 1, 1, 1}}},
        {3, 8, 0x30, &gray, {{1, 2}, {3, 4}}},  // grayscale ignores right to left
        {3, 8, 0x10, &gray, {{3, 4}, {1, 2}}},
    };
    for (const Case& c : cases) {
        const Decoded d = Decode(Concat(Header(c.type, 2, 2, c.depth, c.descriptor), *c.data));
        ASSERT_TRUE(d.opened) << int(c.descriptor);
        EXPECT_EQ(d.rows, c.rows) << int(c.type) << " " << int(c.descriptor);
    }
}

TEST_F(TgaTest, RunLengthPacketsRepeatOrCopyPixelsWithinARow) {
    // Row 0: 0x83 + one pixel gives four equal pixels. Row 1: 0x02 + three
    // pixels, then 0x80 + one pixel. Row 2: a repeat packet of 6 for a row of
    // 4: the rest of the packet is dropped, row 3 starts a new packet.
    const Bytes data = {0x83, 9, 8, 7,   0x02, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0x80, 5, 5, 5,
                        0x85, 6, 6, 6,   0x03, 10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13};
    const Decoded d = Decode(Concat(Header(10, 4, 4, 24, 0x20), data));
    ASSERT_TRUE(d.opened);
    EXPECT_TRUE(d.format.Is(20));
    const std::vector<Bytes> expected = {
        {9, 8, 7, 9, 8, 7, 9, 8, 7, 9, 8, 7},
        {1, 1, 1, 2, 2, 2, 3, 3, 3, 5, 5, 5},
        {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6},
        {10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13},
    };
    EXPECT_EQ(d.rows, expected);
    EXPECT_FALSE(d.partial);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(TgaTest, ColourMapsAndImageIdsComeBeforeThePixels) {
    Bytes id(12, 0xEE);
    Bytes map24;
    for (int i = 0; i < 256; ++i) map24.insert(map24.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    // Colour-mapped, image ID of 12 bytes, 256 24-bit entries.
    Decoded d = Decode(Concat(Concat(Concat(Header(1, 3, 1, 8, 0x20, 12, 1, 0, 256, 24), id), map24), {0, 200, 255}));
    ASSERT_TRUE(d.opened);
    EXPECT_TRUE(d.format.Is(20));
    EXPECT_EQ(d.rows[0], (Bytes{0, 255, 0, 200, 55, 100, 255, 0, 127}));

    // 32-bit entries starting at index 10; indices beyond the map are black.
    Bytes map32 = {1, 2, 3, 4, 5, 6, 7, 8};
    d = Decode(Concat(Concat(Header(9, 3, 1, 8, 0x20, 0, 1, 10, 2, 32), map32), {0x82, 11}));
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.rows[0], (Bytes{5, 6, 7, 5, 6, 7, 5, 6, 7}));
    d = Decode(Concat(Concat(Header(1, 2, 1, 8, 0x20, 0, 1, 10, 2, 32), map32), {10, 3}));
    EXPECT_EQ(d.rows[0], (Bytes{1, 2, 3, 0, 0, 0}));

    // A true-colour file that carries a colour map reads its pixels after it.
    d = Decode(Concat(Concat(Header(2, 1, 1, 24, 0x20, 0, 1, 0, 2, 24), Bytes(6, 0x55)), {7, 8, 9}));
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.rows[0], (Bytes{7, 8, 9}));
}

TEST_F(TgaTest, PixelFormatFollowsImageTypeDepthAndAlphaBits) {
    struct Case {
        uint8_t type, depth, alphaBits;
        int format;  // 0: refused
    };
    const Case cases[] = {
        {2, 16, 0, 16}, {2, 16, 1, 17}, {2, 16, 4, 15}, {2, 16, 8, 0},  {2, 24, 0, 20}, {2, 24, 8, 20},
        {2, 32, 0, 21}, {2, 32, 8, 22}, {2, 8, 0, 0},   {2, 15, 0, 0},  {3, 8, 0, 10},  {3, 8, 8, 10},
        {3, 16, 0, 11}, {3, 16, 8, 12}, {3, 24, 0, 0},  {10, 32, 8, 22}, {11, 16, 1, 12}, {0, 8, 0, 0},
        {4, 8, 0, 0},
    };
    for (const Case& c : cases) {
        Errors().clear();
        const uint32_t pixelBytes = (c.depth + 7) / 8;
        Bytes pixel(pixelBytes, 0x40);
        if (c.type & 8) pixel.insert(pixel.begin(), 0x80);
        const Decoded d = Decode(Concat(Header(c.type, 1, 1, c.depth, uint8_t(0x20 | c.alphaBits)), pixel));
        if (c.format == 0) {
            EXPECT_FALSE(d.opened) << int(c.type) << "/" << int(c.depth) << "/" << int(c.alphaBits);
            ASSERT_EQ(Errors().size(), 1u);
            EXPECT_EQ(Errors()[0], "Unknown image type");
        } else {
            ASSERT_TRUE(d.opened) << int(c.type) << "/" << int(c.depth) << "/" << int(c.alphaBits);
            EXPECT_TRUE(d.format.Is(c.format)) << int(c.type) << "/" << int(c.depth) << " gives " << d.format.GetKey();
            Bytes expected(pixelBytes, 0x40);
            if (c.format == 21) expected[3] = 255;  // padding reads as opaque
            EXPECT_EQ(d.rows[0], expected);
        }
    }
}

TEST_F(TgaTest, BrokenHeadersAreRefusedWithTheirMessage) {
    const Bytes pixel = {1, 2, 3};
    roundtrip::ExpectRefusals(TgaCodec(), {
        {"empty", {}, "File truncated"},
        {"short header", Bytes(10, 0), "File truncated"},
        {"zero width", Concat(Header(2, 0, 1, 24, 0x20), pixel), "Unknown header"},
        {"zero height", Concat(Header(2, 1, 0, 24, 0x20), pixel), "Unknown header"},
        {"depth of 5 bytes", Concat(Header(2, 1, 1, 40, 0x20), pixel), "Unknown image type"},
        {"depth 0", Concat(Header(2, 1, 1, 0, 0x20), pixel), "Unknown image type"},
        {"3 alpha bits", Concat(Header(2, 1, 1, 24, 0x23), pixel), "Unknown image type"},
        {"interleaved", Concat(Header(2, 1, 1, 24, 0x60), pixel), "Unknown image type"},
        {"colour map type 2", Concat(Header(2, 1, 1, 24, 0x20, 0, 2), pixel), "Unknown image type"},
        {"image type 16", Concat(Header(16, 1, 1, 24, 0x20), pixel), "Unknown image type"},
        {"16-bit colour map", Concat(Header(1, 1, 1, 8, 0x20, 0, 1, 0, 1, 16), {0, 0, 0}), "Unknown image type"},
        {"colour-mapped without a map", Concat(Header(1, 1, 1, 8, 0x20), {0}), "Unknown image type"},
        {"image ID past the end", Concat(Header(2, 1, 1, 24, 0x20, 200), pixel), "File seek failure"},
        {"colour map cut short", Concat(Header(1, 1, 1, 8, 0x20, 0, 1, 0, 256, 24), Bytes(30, 1)), "File truncated"},
        {"skipped colour map past the end", Concat(Header(2, 1, 1, 24, 0x20, 0, 1, 0, 300, 24), pixel),
         "File seek failure"},
    });
}

TEST_F(TgaTest, CutOffPixelDataKeepsTheRowsReadAndReportsTheRest) {
    // Four rows of 2 gray pixels, stored top down or bottom up, cut after 2.5 rows.
    for (uint8_t descriptor : {uint8_t(0x20), uint8_t(0x00)}) {
        for (uint8_t type : {uint8_t(3), uint8_t(11)}) {
            Errors().clear();
            const Bytes data = type == 3 ? Bytes{10, 11, 20, 21, 30} : Bytes{0x01, 10, 11, 0x01, 20, 21, 0x81};
            const Decoded d = Decode(Concat(Header(type, 2, 4, 8, descriptor), data), PixelFormat(10));
            ASSERT_TRUE(d.opened);
            std::vector<Bytes> expected = {{10, 11}, {20, 21}, {0, 0}, {0, 0}};
            std::vector<bool> read = {true, true, false, false};
            if (descriptor == 0) {
                expected = {{0, 0}, {0, 0}, {20, 21}, {10, 11}};
                read = {false, false, true, true};
            }
            EXPECT_EQ(d.rows, expected) << int(type) << "/" << int(descriptor);
            EXPECT_EQ(d.rowRead, read);
            EXPECT_TRUE(d.partial);
            ASSERT_EQ(Errors().size(), 1u);
            EXPECT_EQ(Errors()[0], "File truncated");
        }
    }
}

TEST_F(TgaTest, ContentDetectionTakesTgaHeadersOnly) {
    UnregisterAllCodecs();
    RegisterCodec(CreateTgaCodec);
    const Bytes good = Concat(Header(2, 1, 1, 24, 0x20), {1, 2, 3});
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const auto& [bytes, found] : {std::pair{good, true}, std::pair{gif, false}}) {
        basalt::IxaFile* file = testfiles::MemoryFile(bytes);
        EXPECT_EQ(FindCodecForFile(file) != nullptr, found);
        EXPECT_EQ(file->Tell(), 0);
        basalt::CloseIxaFile(file);
    }
    UnregisterAllCodecs();
    EXPECT_TRUE(Errors().empty());  // probing reports nothing
}

// ---------------------------------------------------------------------------
// Real files: the TGA samples of gdk-pixbuf-tests against ImageMagick.

namespace {

const char* const kTgaSamples = "/usr/libexec/installed-tests/gdk-pixbuf/test-images/reftests/tga";
const char* const kImageMagick = "/usr/bin/convert";

// ImageMagick's RGBA bytes of a file, upright; empty when it cannot run.
Bytes ImageMagickRgba(const std::string& path) { return imagemagick::Rgba(path, "-auto-orient"); }

size_t CountDifferences(const Bytes& a, const Bytes& b) {
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i];
    return count;
}

Bytes MirrorRows(const Bytes& rgba, int32_t width) {
    Bytes out(rgba.size());
    const size_t rowBytes = size_t(width) * 4;
    for (size_t row = 0; row + rowBytes <= rgba.size(); row += rowBytes)
        for (size_t x = 0; x < size_t(width); ++x)
            std::memcpy(&out[row + (width - 1 - x) * 4], &rgba[row + x * 4], 4);
    return out;
}

}  // namespace

TEST_F(TgaTest, RealFilesDecodeToTheSamePixelsAsImageMagick) {
    if (!std::filesystem::is_directory(kTgaSamples) || !std::filesystem::exists(kImageMagick))
        FAIL() << "gdk-pixbuf-tests or ImageMagick not installed (scripts/install-deps.sh --tests installs it)";
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kTgaSamples)) {
        const std::string path = entry.path().string();
        if (entry.path().extension() != ".tga") continue;
        const Bytes file = testfiles::ReadFileBytes(path);
        const Decoded d = Decode(file, PixelFormat(22));
        ASSERT_TRUE(d.opened) << path;
        Bytes ours;
        for (const Bytes& row : d.rows)
            for (size_t i = 0; i + 4 <= row.size(); i += 4) ours.insert(ours.end(), {row[i + 2], row[i + 1], row[i], row[i + 3]});
        // Every sample against the reference image the package ships with it
        // (read by ImageMagick), and against ImageMagick's own reading of the
        // TGA, except where ImageMagick reads 16-bit files differently: it
        // takes gray with alpha as plain gray and widens 5-bit channels by
        // scaling, one level off the bit replication used here and in the
        // reference images.
        // This reader ignores the right-to-left bit of grayscale files, so
        // those read mirrored against the others.
        const bool mirrored = (file[2] & 7) == 3 && (file[17] & 0x10);
        const Bytes reference = ImageMagickRgba(path + ".ref.png");
        ASSERT_EQ(ours.size(), reference.size()) << path;
        EXPECT_EQ(CountDifferences(ours, mirrored ? MirrorRows(reference, d.width) : reference), 0u) << path;
        if (path.find("16bpp") == std::string::npos) {
            Bytes theirs = ImageMagickRgba(path);
            if (mirrored) theirs = MirrorRows(theirs, d.width);
            ASSERT_EQ(ours.size(), theirs.size()) << path;
            EXPECT_EQ(CountDifferences(ours, theirs), 0u) << path;
        }
        ++compared;
    }
    EXPECT_EQ(compared, 44);
}

// A 32-bit file whose header declares no alpha bits (as some programs
// write them, with the fourth bytes 0): the colours ImageMagick reads, and
// opaque. ImageMagick takes the fourth bytes as alpha even then, so its
// alpha is not compared; the same file with its 8 alpha bits declared reads
// exactly as ImageMagick reads it.
TEST_F(TgaTest, ThirtyTwoBitFilesWithoutAlphaBitsAreOpaque) {
    const std::string sample = std::string(kTgaSamples) + "/gtk-logo-32bpp-top-left.tga";
    if (!std::filesystem::exists(sample) || !std::filesystem::exists(kImageMagick))
        FAIL() << "gdk-pixbuf-tests or ImageMagick not installed (scripts/install-deps.sh --tests installs it)";
    const Bytes original = testfiles::ReadFileBytes(sample);
    ASSERT_EQ(original[16], 32);
    ASSERT_EQ(original[17] & 0x0F, 8);
    const std::string folder = testfiles::MakeTempDir();
    auto rgba = [](const Decoded& d) {
        Bytes out;
        for (const Bytes& row : d.rows)
            for (size_t i = 0; i + 4 <= row.size(); i += 4) out.insert(out.end(), {row[i + 2], row[i + 1], row[i], row[i + 3]});
        return out;
    };
    const Decoded withAlpha = Decode(original, PixelFormat(22));
    ASSERT_TRUE(withAlpha.opened);
    EXPECT_EQ(CountDifferences(rgba(withAlpha), ImageMagickRgba(sample)), 0u);

    for (bool zeroPadding : {false, true}) {
        Bytes file = original;
        file[17] &= 0xF0;
        if (zeroPadding)
            for (size_t at = 18 + file[0] + 3; at < 18 + file[0] + size_t(48) * 48 * 4; at += 4) file[at] = 0;
        const std::string path = folder + "/noalpha.tga";
        testfiles::WriteFileBytes(path, file);
        const Decoded d = Decode(file, PixelFormat(22));
        ASSERT_TRUE(d.opened);
        const Bytes ours = rgba(d);
        const Bytes theirs = ImageMagickRgba(path);
        ASSERT_EQ(ours.size(), theirs.size());
        size_t colourDifferences = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            if (i % 4 == 3) ASSERT_EQ(ours[i], 255) << i;
            else colourDifferences += ours[i] != theirs[i];
        }
        EXPECT_EQ(colourDifferences, 0u) << zeroPadding;
    }
    testfiles::RemoveTree(folder);
}
