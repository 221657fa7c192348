// Pixels and alpha as other programs read the same files: small files made
// here (by hand or by ImageMagick) are decoded by our codecs and by
// ImageMagick (and libtiff's tools where TIFF tags matter), and must agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagecodec/bmpcodec.h"
#include "imagecodec/pngcodec.h"
#include "imagecodec/savesettings.h"
#include "imagecodec/tiffcodec.h"
#include "support/codec_roundtrip.h"
#include "support/message_log_test.h"
#include "support/test_files.h"

using basalt::PixelFormat;
using namespace codec;
using Bytes = std::vector<uint8_t>;

namespace {

const char* const kImageMagick = "/usr/bin/convert";

std::string RunForText(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

Bytes ImageMagickRgba(const std::string& path) {
    const std::string text = RunForText(std::string(kImageMagick) + " '" + path + "' -depth 8 rgba:- 2>/dev/null");
    return Bytes(text.begin(), text.end());
}

// Our decoder's pixels as red, green, blue, alpha bytes.
Bytes OurRgba(const FormatCodec& format, const Bytes& file, bool* opened) {
    const roundtrip::DecodedImage d = roundtrip::DecodeImage(format, file, PixelFormat(22));
    *opened = d.opened && !d.partial;
    Bytes rgba;
    for (const Bytes& row : d.rows)
        for (size_t i = 0; i + 4 <= row.size(); i += 4) rgba.insert(rgba.end(), {row[i + 2], row[i + 1], row[i], row[i + 3]});
    return rgba;
}

void Put16(Bytes& out, uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes& out, uint32_t v) {
    out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

// A top-down bit-field BMP with the 108-byte header and the given masks;
// each pixel is one little-endian value of bits / 8 bytes.
Bytes BitFieldBmp(uint16_t bits, const uint32_t (&masks)[4], const std::vector<uint32_t>& pixels) {
    const uint32_t width = uint32_t(pixels.size());
    const uint32_t stride = (width * bits + 31) / 32 * 4;
    Bytes info;
    Put32(info, width);
    Put32(info, uint32_t(-1));  // one row, top-down
    Put16(info, 1);
    Put16(info, bits);
    Put32(info, 3);
    Put32(info, stride);
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, 0);
    Put32(info, 0);
    for (uint32_t mask : masks) Put32(info, mask);
    info.resize(108 - 4, 0);
    const uint32_t offset = 14 + 108;
    Bytes file = {'B', 'M'};
    Put32(file, offset + stride);
    Put32(file, 0);
    Put32(file, offset);
    Put32(file, 108);
    file.insert(file.end(), info.begin(), info.end());
    for (uint32_t pixel : pixels) {
        if (bits == 16) Put16(file, pixel);
        else Put32(file, pixel);
    }
    file.resize(offset + stride, 0);
    return file;
}

class ReferencePixelsTest : public fakecodec::MessageLogTest {
protected:
    void SetUp() override { m_folder = testfiles::MakeTempDir(); }
    void TearDown() override { testfiles::RemoveTree(m_folder); }
    std::string Path(const std::string& name) const { return m_folder + "/" + name; }
    std::string m_folder;
};

}  // namespace

// Alpha means what the mask says, 0 transparent and all ones opaque, at any
// width of mask: opaque red stays opaque, transparent green transparent, a
// half-transparent blue half.
TEST_F(ReferencePixelsTest, BmpAlphaMasksReadAsImageMagickReadsThem) {
    struct Case {
        const char* name;
        uint16_t bits;
        uint32_t masks[4];  // red, green, blue, alpha
        std::vector<uint32_t> pixels;
        Bytes expected;     // red, green, blue, alpha of each pixel
    };
    const Case cases[] = {
        {"argb4444.bmp", 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, {0xFF00, 0x00F0, 0x800F},
         {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 136}},
        {"argb32-alpha4.bmp", 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xF0000000},
         {0xF0FF0000, 0x0000FF00, 0x800000FF}, {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 136}},
        {"argb32-alpha4-low.bmp", 32, {0x0000FF00, 0x00FF0000, 0xFF000000, 0x0000000F},
         {0x0000FF0F, 0x00FF0000, 0xFF000008}, {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 136}},
        {"rgb32-5-6-5.bmp", 32, {0xF800, 0x07E0, 0x001F, 0}, {0xF800, 0x07E0, 0x001F},
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        const Bytes file = BitFieldBmp(c.bits, c.masks, c.pixels);
        testfiles::WriteFileBytes(Path(c.name), file);
        bool opened = false;
        const Bytes ours = OurRgba(BmpCodec(), file, &opened);
        ASSERT_TRUE(opened) << c.name;
        EXPECT_EQ(ours, c.expected) << c.name;
        // ImageMagick widens narrow channels by shifting, not by scaling:
        // agree with it to the channel's own precision.
        const Bytes theirs = ImageMagickRgba(Path(c.name));
        ASSERT_EQ(theirs.size(), ours.size()) << c.name;
        for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i] >> 4, theirs[i] >> 4) << c.name << " byte " << i;
    }
    EXPECT_TRUE(Errors().empty());
}

// A PNG with straight (not pre-multiplied) colours, opened and saved as TIFF
// the way a resize run does it (the decoder's image info handed to the
// encoder): libtiff's tiffinfo sees unassociated alpha, and ImageMagick and
// our reader give back the PNG's colours and alpha.
TEST_F(ReferencePixelsTest, AlphaSavedAsTiffReadsBackUnchanged) {
    const Bytes pixels = {133, 198, 84, 77, 10, 20, 30, 255, 200, 100, 50, 1, 0, 255, 0, 0};  // RGBA
    testfiles::WriteFileBytes(Path("source.rgba"), pixels);
    const std::string make = std::string(kImageMagick) + " -size 4x1 -depth 8 'rgba:" + Path("source.rgba") +
                             "' '" + Path("source.png") + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const roundtrip::Decoded png = roundtrip::Decode(PngCodec(), testfiles::ReadFileBytes(Path("source.png")));
    ASSERT_TRUE(png.opened);
    ASSERT_TRUE(png.info.GetPixelFormat().Is(22));
    for (int compression : {kTiffCompressionNone, kTiffCompressionZip}) {
        SetTiffCompression(compression);
        ASSERT_TRUE(roundtrip::EncodeToPath(TifCodec(), png.info, png.rows, Path("out.tif")));
        const std::string info = RunForText("tiffinfo '" + Path("out.tif") + "' 2>&1");
        EXPECT_NE(info.find("unassoc-alpha"), std::string::npos) << info;
        EXPECT_EQ(ImageMagickRgba(Path("out.tif")), pixels) << compression;
        bool opened = false;
        EXPECT_EQ(OurRgba(TifCodec(), testfiles::ReadFileBytes(Path("out.tif")), &opened), pixels);
        EXPECT_TRUE(opened);
    }
    SetTiffCompression(kTiffCompressionNotSet);
    EXPECT_TRUE(Errors().empty());
}

// Palette TIFFs of every depth below 8 bits, as ImageMagick writes them
// uncompressed, with LZW and with Deflate, on an odd width (so rows end
// inside a byte): our pixels are ImageMagick's.
TEST_F(ReferencePixelsTest, PaletteTiffsOfEveryDepthReadAsImageMagickReadsThem) {
    // Far apart, so that ImageMagick's palette keeps every one exactly.
    const uint8_t colours[16][3] = {{255, 0, 0},   {0, 128, 255}, {0, 200, 0},   {250, 250, 0},
                                    {128, 0, 255}, {90, 0, 90},   {0, 0, 0},     {255, 255, 255},
                                    {128, 64, 0},  {0, 64, 128},  {255, 128, 0}, {0, 255, 255},
                                    {128, 128, 128}, {255, 0, 255}, {0, 96, 0},  {255, 160, 200}};
    const int width = 9, height = 5;
    for (int bits : {1, 2, 4}) {
        const int count = 1 << bits;
        Bytes rgb;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) rgb.insert(rgb.end(), colours[(x * 3 + y) % count], colours[(x * 3 + y) % count] + 3);
        testfiles::WriteFileBytes(Path("source.rgb"), rgb);
        for (const char* compression : {"None", "LZW", "Zip"}) {
            const std::string name = "palette" + std::to_string(bits) + compression + ".tif";
            const std::string make = std::string(kImageMagick) + " -size 9x5 -depth 8 'rgb:" + Path("source.rgb") +
                                     "' -type Palette -compress " + compression + " '" + Path(name) + "'";
            ASSERT_EQ(std::system(make.c_str()), 0) << make;
            const std::string info = RunForText("tiffinfo '" + Path(name) + "' 2>&1");
            ASSERT_NE(info.find("Bits/Sample: " + std::to_string(bits)), std::string::npos) << info;
            ASSERT_NE(info.find("palette color"), std::string::npos) << info;
            bool opened = false;
            const Bytes ours = OurRgba(TifCodec(), testfiles::ReadFileBytes(Path(name)), &opened);
            ASSERT_TRUE(opened) << name;
            EXPECT_EQ(ours, ImageMagickRgba(Path(name))) << name;
            Bytes expected;
            for (size_t i = 0; i < rgb.size(); i += 3) expected.insert(expected.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
            EXPECT_EQ(ours, expected) << name;
        }
    }
    EXPECT_TRUE(Errors().empty());
}
