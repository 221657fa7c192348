// BMP reading and writing beyond the trials every format shares: the written
// headers and rows, the header forms and pixel formats read, RLE8, damaged
// files and agreement with ImageMagick on real files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "basalt/file.h"
#include "imagecodec/bmpcodec.h"
#include "imagecodec/codecregistry.h"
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

// Takes file bytes and, optionally, a pixel format for the rows; the fields read here are opened,
// partial, format, height, rows (top row first), rowRead, palette and the two resolutions.
const roundtrip::ImageDecoder<BmpCodec> Decode;

// Little-endian writers and readers, the byte order of every BMP field; for example, Put32(out,
// 2835) appends 0x13 0x0B 0 0.
void Put16(Bytes& out, uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes& out, uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
// The top byte is widened to uint32_t before the 24-bit shift, so a byte of 0x80 or more cannot
// shift into the sign bit of int.
uint32_t Get32(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24); }
uint32_t Get16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }

// A file built field by field; the pixel data offset follows the palette
// unless one is given.
struct BmpSpec {
    // 12 selects the OS/2 layout with 16-bit fields; any other value gets the Windows layout. The
    // value is stored as given even when it disagrees with the bytes built, which the refusal
    // tests use.
    uint32_t headerSize = 40;
    int32_t width = 1;
    // A negative height is stored as is, and the row-order test reads it back as top-down rows.
    int32_t height = 1;
    uint16_t planes = 1;
    uint16_t bits = 24;
    // 0 is uncompressed, 1 RLE8, 2 RLE4, 3 bit fields and 4 JPEG, as the tests below name them.
    uint32_t compression = 0;
    int32_t xPixelsPerMetre = 0;
    int32_t yPixelsPerMetre = 0;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> masks;  // after the 40 fields: in the longer forms part of the header
    Bytes palette;
    Bytes pixels;
    // Negative means the offset is derived. Any value of 0 or more is stored verbatim, even one
    // that points beyond the bytes built.
    int64_t dataOffset = -1;

    // info excludes the 4-byte size field, and the file header is 14 bytes, hence 18 below. Worked
    // example: the default 24-bit 1x1 spec gives a 36-byte info, offset 54, a 4-byte padded row
    // and a 58-byte file.
    Bytes Build() const {
        Bytes info;
        // The OS/2 form is four 16-bit fields: 8 bytes plus the size field make the 12.
        if (headerSize == 12) {
            Put16(info, uint32_t(width));
            Put16(info, uint32_t(height));
            Put16(info, planes);
            Put16(info, bits);
        } else {
            Put32(info, uint32_t(width));
            Put32(info, uint32_t(height));
            Put16(info, planes);
            Put16(info, bits);
            Put32(info, compression);
            // The image size field is the pixel bytes as given, padded or not.
            Put32(info, uint32_t(pixels.size()));
            Put32(info, uint32_t(xPixelsPerMetre));
            Put32(info, uint32_t(yPixelsPerMetre));
            Put32(info, colorsUsed);
            Put32(info, 0);
            // With a 40-byte header these masks follow it as a separate block. In the 52-, 56- and
            // longer forms they are the header's own tail. Either way info.size() counts them, so
            // the derived offset includes them.
            for (uint32_t mask : masks) Put32(info, mask);
            // The fields the longer forms add after the masks (colour space,
            // profile) are not read: zeros.
            if (headerSize > 56 && info.size() < headerSize - 4) info.resize(headerSize - 4, 0);
        }
        // For example, an 8-bit spec with GrayRamp(256) gives 18 + 36 + 1024 = 1078.
        const uint32_t offset =
            dataOffset >= 0 ? uint32_t(dataOffset) : uint32_t(18 + info.size() + palette.size());
        Bytes file = {'B', 'M'};
        // This is the true file length only when the offset does not fall short of the header and
        // palette.
        Put32(file, uint32_t(offset + pixels.size()));
        Put32(file, 0);
        Put32(file, offset);
        Put32(file, headerSize);
        file.insert(file.end(), info.begin(), info.end());
        file.insert(file.end(), palette.begin(), palette.end());
        // A dataOffset past the palette is filled with zeros. One that falls short truncates
        // nothing: the pixels still follow the palette.
        if (file.size() < offset) file.resize(offset, 0);
        file.insert(file.end(), pixels.begin(), pixels.end());
        return file;
    }
};

using roundtrip::Pattern;

// Writes the rows (given top row first, in `format`) the way the engine
// does for a bottom-up encoder: the last row first.
Bytes Encode(int32_t width, const std::vector<Bytes>& rows, PixelFormat format, double dpi = 72,
             bool* ok = nullptr) {
    testfiles::MemorySink sink;
    ImageInfo info;
    info.Set(width, int32_t(rows.size()), format, dpi, dpi);
    BmpEncoder encoder;
    // Rows are still fed after a failed Open, but the && below skips every write once good is
    // false.
    bool good = encoder.Open(sink.Take(), info);
    for (size_t n = 0; n < rows.size(); ++n) {
        // rows[0] is the top row, so n = 0 sends the last one, as a bottom-up BMP stores it.
        const Bytes& row = rows[rows.size() - 1 - n];
        // Each row vector must hold at least the format's row bytes for width pixels.
        ScanLine line(width, format, const_cast<uint8_t*>(row.data()));
        good = good && encoder.WriteNextLine(line);
    }
    // Close comes before && good so that it runs even after a failed write.
    good = encoder.Close() && good;
    if (ok) *ok = good;
    return sink.Bytes();
}

// Entry i has all three colour bytes equal to i. Windows palettes take 4-byte entries with a zero
// fourth byte; the OS/2 form takes 3-byte entries (entryBytes 3). GrayRamp(256) is 1024 bytes.
Bytes GrayRamp(uint32_t count, uint32_t entryBytes = 4) {
    Bytes palette;
    for (uint32_t i = 0; i < count; ++i) {
        palette.insert(palette.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
        if (entryBytes == 4) palette.push_back(0);
    }
    return palette;
}

// Errors() is the fixture's log of reported error messages, which the tests clear and count.
class BmpTest : public fakecodec::MessageLogTest {};

}  // namespace

TEST_F(BmpTest, WrittenFileHasTheInfoHeaderAndPaddedBottomUpRows) {
    // rowBytes are the unpadded bytes of the 3-pixel row. stride is that rounded up to a multiple
    // of 4: for example, 3 x 3 = 9 gives 12, and 3 x 1 gives 4 for the 8-bit gray case.
    struct Case {
        int input;
        uint16_t bits;
        uint32_t rowBytes, stride, paletteBytes, infoBytes;
    };
    // Pixels with alpha get the 108-byte header, whose masks say so.
    const Case cases[] = {
        {20, 24, 9, 12, 0, 40}, {19, 24, 9, 12, 0, 40}, {21, 32, 12, 12, 0, 40}, {22, 32, 12, 12, 0, 108},
        {10, 8, 3, 4, 1024, 40},
    };
    for (const Case& c : cases) {
        const PixelFormat format(c.input);
        const int32_t width = 3, height = 2;
        const std::vector<Bytes> rows = {Pattern(c.rowBytes, 1), Pattern(c.rowBytes, 2)};
        bool ok = false;
        const Bytes file = Encode(width, rows, format, 72, &ok);
        ASSERT_TRUE(ok) << c.input;
        // 14 + 40 + 0 = 54 for the 24-bit cases, 14 + 108 = 122 for the alpha case, and 14 + 40 +
        // 1024 = 1078 for gray.
        const uint32_t dataOffset = 14 + c.infoBytes + c.paletteBytes;
        // No trailing bytes: for example, 54 + 12 x 2 = 78 for format 20.
        ASSERT_EQ(file.size(), dataOffset + c.stride * height) << c.input;
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(Get32(file, 2), file.size());
        EXPECT_EQ(Get32(file, 6), 0u);
        EXPECT_EQ(Get32(file, 10), dataOffset) << c.input;
        EXPECT_EQ(Get32(file, 14), c.infoBytes);
        EXPECT_EQ(Get32(file, 18), 3u);
        EXPECT_EQ(Get32(file, 22), 2u);  // positive: bottom-up
        EXPECT_EQ(Get16(file, 26), 1u);
        EXPECT_EQ(Get16(file, 28), c.bits);
        // Only the alpha form uses bit-field compression (3); the others are uncompressed (0).
        EXPECT_EQ(Get32(file, 30), c.infoBytes == 108 ? 3u : 0u);
        EXPECT_EQ(Get32(file, 34), c.stride * height);
        // 72 dpi is 72 / 0.0254 = 2834.6 pixels per metre, rounded to 2835.
        EXPECT_EQ(Get32(file, 38), 2835u);  // 72 dpi
        EXPECT_EQ(Get32(file, 42), 2835u);
        // A colours-used count of 256 is written only with the gray palette.
        EXPECT_EQ(Get32(file, 46), c.paletteBytes ? 256u : 0u);
        EXPECT_EQ(Get32(file, 50), 0u);
        if (c.infoBytes == 108) {
            // The red, green, blue and alpha masks in the header's order.
            EXPECT_EQ(Get32(file, 54), 0x00FF0000u);
            EXPECT_EQ(Get32(file, 58), 0x0000FF00u);
            EXPECT_EQ(Get32(file, 62), 0x000000FFu);
            EXPECT_EQ(Get32(file, 66), 0xFF000000u);
            EXPECT_EQ(Get32(file, 70), 0x73524742u);  // sRGB
            // Bytes 74 up to 122, the end of the 108-byte header, must all be zero.
            for (size_t at = 74; at < 122; ++at) ASSERT_EQ(file[at], 0) << at;
        }
        // Stored little-endian, i | i << 8 | i << 16 is the entry {i, i, i, 0}.
        for (uint32_t i = 0; i < c.paletteBytes / 4; ++i)
            ASSERT_EQ(Get32(file, 14 + c.infoBytes + 4 * i), i | (i << 8) | (i << 16)) << "gray palette entry " << i;
        // The stored rows: the image's last row first, each padded with zeros.
        for (int32_t n = 0; n < height; ++n) {
            // Stored row n is image row height - 1 - n.
            const size_t at = dataOffset + size_t(n) * c.stride;
            Bytes stored(file.begin() + at, file.begin() + at + c.rowBytes);
            Bytes expected = rows[height - 1 - n];
            // Input 19 comes out with the three bytes of each pixel reversed in the file.
            if (c.input == 19) expected = {expected[2], expected[1], expected[0], expected[5], expected[4],
                                           expected[3], expected[8], expected[7], expected[6]};
            EXPECT_EQ(stored, expected) << c.input;
            // The padding from rowBytes up to stride must be zeros.
            EXPECT_EQ(Bytes(file.begin() + at + c.rowBytes, file.begin() + at + c.stride),
                      Bytes(c.stride - c.rowBytes, 0));
        }
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BmpTest, ImagesBeyondTheSizeFieldsAreRefused) {
    struct Case {
        int32_t width, height;
        int format;
        bool ok;
        const char* message;
    };
    // The file and image sizes are 32-bit fields: 70000 x 16000 32-bit pixels
    // need more; the same in 8 bits fit.
    const Case cases[] = {{70000, 16000, 22, false, "Image is too large for image format"},
                          {70000, 16000, 10, true, ""},
                          {0, 5, 20, false, "Unknown image type"}};
    // 70000 x 16000 x 4 bytes = 4,480,000,000, over the 4,294,967,295 that 32 bits hold. At 8 bits
    // the 70000-byte rows need no padding and total 1,120,000,000, which fits.
    for (const Case& c : cases) {
        // Cleared per case so that the count of 1 below belongs to this case only.
        Errors().clear();
        testfiles::MemorySink sink;
        ImageInfo info;
        info.Set(c.width, c.height, PixelFormat(c.format), 72, 72);
        BmpEncoder encoder;
        EXPECT_EQ(encoder.Open(sink.Take(), info), c.ok) << c.width;
        if (!c.ok) {
            ASSERT_EQ(Errors().size(), 1u);
            EXPECT_EQ(Errors()[0], c.message);
            // Close after a refused Open must return false too.
            EXPECT_FALSE(encoder.Close());
        }
    }
}

// One 3-byte pixel per row, padded to 4, so the file holds three 4-byte rows.
TEST_F(BmpTest, RowOrderFollowsTheSignOfTheHeight) {
    BmpSpec spec;
    spec.width = 1;
    spec.height = 3;
    spec.pixels = {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0};
    Decoded d = Decode(spec.Build());
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.rows, (std::vector<Bytes>{{3, 3, 3}, {2, 2, 2}, {1, 1, 1}}));
    // Negative height: the file order is read top-down, and the reported height is its magnitude,
    // 3.
    spec.height = -3;
    d = Decode(spec.Build());
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.height, 3);
    EXPECT_EQ(d.rows, (std::vector<Bytes>{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}));
}

TEST_F(BmpTest, PixelFormatFollowsDepthMasksAndPalette) {
    struct Case {
        const char* what;
        BmpSpec spec;
        int format;
        Bytes row;  // the decoded row in the file's own format
    };
    // Byte 28 is the first byte of entry 7. Changing it breaks the gray ramp, so this palette
    // decodes as format 5 rather than 10.
    Bytes notRamp = GrayRamp(256);
    notRamp[4 * 7] = 99;
    // The other fields keep their defaults: a 1x1 image whose single row is padded to 4 bytes.
    auto spec = [](uint32_t headerSize, uint16_t bits, uint32_t compression, std::vector<uint32_t> masks,
                   Bytes palette, Bytes pixels) {
        BmpSpec s;
        s.headerSize = headerSize;
        s.bits = bits;
        s.compression = compression;
        s.masks = std::move(masks);
        s.palette = std::move(palette);
        s.pixels = std::move(pixels);
        return s;
    };
    const Case cases[] = {
        {"8-bit gray ramp", spec(40, 8, 0, {}, GrayRamp(256), {7, 0, 0, 0}), 10, {7}},
        {"8-bit other palette", spec(40, 8, 0, {}, notRamp, {7, 0, 0, 0}), 5, {7}},
        // Uncompressed 16 bits are 5-5-5 with an unused top bit, not alpha.
        {"16-bit without masks", spec(40, 16, 0, {}, {}, {0x34, 0x92, 0, 0}), 16, {0x34, 0x92}},
        {"16-bit 565 masks", spec(40, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, {0x34, 0x12, 0, 0}), 18, {0x34, 0x12}},
        {"16-bit 555 masks, alpha 0x8000", spec(56, 16, 3, {0x7C00, 0x03E0, 0x001F, 0x8000}, {}, {1, 2, 0, 0}), 17,
         {1, 2}},
        {"16-bit 555 masks, no alpha", spec(56, 16, 3, {0x7C00, 0x03E0, 0x001F, 0}, {}, {1, 2, 0, 0}), 16, {1, 2}},
        {"16-bit 444 masks, alpha 0xF000", spec(56, 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, {}, {0x21, 0x43, 0, 0}),
         15, {0x21, 0x43}},
        {"16-bit 444 masks, no alpha", spec(56, 16, 3, {0x0F00, 0x00F0, 0x000F, 0}, {}, {0x21, 0x43, 0, 0}), 14,
         {0x21, 0x43}},
        {"16-bit, 56-byte form, masks 0 and no compression", spec(56, 16, 0, {0, 0, 0, 0}, {}, {5, 6, 0, 0}), 16,
         {5, 6}},
        // Without bit-field compression the header's masks do not count.
        {"16-bit, 56-byte form, alpha mask but no compression",
         spec(56, 16, 0, {0x7C00, 0x03E0, 0x001F, 0x8000}, {}, {5, 0x86, 0, 0}), 16, {5, 0x86}},
        {"16-bit, 124-byte form, 1-5-5-5 masks", spec(124, 16, 3, {0x7C00, 0x03E0, 0x001F, 0x8000}, {}, {1, 2, 0, 0}),
         17, {1, 2}},
        {"16-bit, 108-byte form, 5-6-5 masks", spec(108, 16, 3, {0xF800, 0x07E0, 0x001F, 0}, {}, {1, 2, 0, 0}), 18,
         {1, 2}},
        {"24-bit", spec(40, 24, 0, {}, {}, {1, 2, 3, 0}), 20, {1, 2, 3}},
        // The fourth byte of uncompressed 32-bit pixels is padding: it reads
        // as opaque, whatever copies it as alpha later.
        {"32-bit, 40-byte form", spec(40, 32, 0, {}, {}, {1, 2, 3, 0}), 21, {1, 2, 3, 255}},
        {"32-bit, 56-byte form, alpha mask 0", spec(56, 32, 0, {0xFF0000, 0xFF00, 0xFF, 0}, {}, {1, 2, 3, 4}), 21,
         {1, 2, 3, 255}},
        {"32-bit bit fields", spec(40, 32, 3, {0xFF000000, 0x00FF0000, 0x0000FF00}, {}, {9, 1, 2, 3}), 21,
         {1, 2, 3, 255}},
        {"32-bit bit fields, standard masks", spec(40, 32, 3, {0xFF0000, 0xFF00, 0xFF}, {}, {1, 2, 3, 9}), 21,
         {1, 2, 3, 255}},
        {"32-bit bit fields, 52-byte form", spec(52, 32, 3, {0xFF0000, 0xFF00, 0xFF}, {}, {1, 2, 3, 9}), 21,
         {1, 2, 3, 255}},
        {"32-bit, 108-byte form, alpha mask", spec(108, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {}, {1, 2, 3, 4}),
         22, {1, 2, 3, 4}},
        {"32-bit, 124-byte form, alpha mask, alpha 0",
         spec(124, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {}, {1, 2, 3, 0}), 22, {1, 2, 3, 0}},
        {"32-bit, 124-byte form, R G B A in byte order",
         spec(124, 32, 3, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, {}, {1, 2, 3, 4}), 22, {3, 2, 1, 4}},
        {"32-bit, 124-byte form, no alpha mask", spec(124, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0}, {}, {1, 2, 3, 4}), 21,
         {1, 2, 3, 255}},
        {"32-bit, 124-byte form, masks but no compression",
         spec(124, 32, 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {}, {1, 2, 3, 4}), 21, {1, 2, 3, 255}},
    };
    // Each case decodes without conversion, so row 0 shows the raw bytes in the detected format.
    for (const Case& c : cases) {
        const Decoded d = Decode(c.spec.Build());
        ASSERT_TRUE(d.opened) << c.what;
        EXPECT_TRUE(d.format.Is(c.format)) << c.what << " gives " << d.format.GetKey();
        EXPECT_EQ(d.rows[0], c.row) << c.what;
    }
    // The palette of a paletted file reaches the image info.
    const Decoded paletted = Decode(cases[1].spec.Build());
    ASSERT_EQ(paletted.palette.size(), 256u);
    // Entry 7 keeps the altered byte first, so entries come out in the file's byte order;
    // untouched entries stay equal.
    EXPECT_EQ(paletted.palette[7], (Bytes{99, 7, 7}));
    EXPECT_EQ(paletted.palette[200], (Bytes{200, 200, 200}));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BmpTest, PalettesOfEveryForm) {
    // 1 and 4 bits: the first pixel moves to the low bits of each byte.
    BmpSpec oneBit;
    // Width 10 at 1 bit fits in 2 bytes, padded to 4.
    oneBit.bits = 1;
    oneBit.width = 10;
    oneBit.palette = {0, 0, 0, 0, 255, 255, 255, 0};
    // 0x80 sets pixel 0. 0x40 sets the second pixel of the second byte, pixel 9. Moved to the low
    // bits, these become 0x01 and 0x02.
    oneBit.pixels = {0x80, 0x40, 0, 0};
    Decoded d = Decode(oneBit.Build());
    ASSERT_TRUE(d.opened);
    EXPECT_TRUE(d.format.Is(2));
    EXPECT_EQ(d.rows[0], (Bytes{0x01, 0x02}));
    // Converting to format 20 gives 30 bytes: pixel 0 white, pixel 1 black, and pixel 9 at bytes
    // 27 to 29 white.
    d = Decode(oneBit.Build(), PixelFormat(20));
    EXPECT_EQ(Bytes(d.rows[0].begin(), d.rows[0].begin() + 6), (Bytes{255, 255, 255, 0, 0, 0}));
    EXPECT_EQ(Bytes(d.rows[0].begin() + 27, d.rows[0].begin() + 30), (Bytes{255, 255, 255}));

    BmpSpec fourBit;
    fourBit.bits = 4;
    fourBit.width = 3;
    fourBit.colorsUsed = 3;  // entries the file does not give are black
    fourBit.palette = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
    // 0x12 gives indices 1 and 2; 0xF0 gives index 15, beyond the three entries, so black.
    fourBit.pixels = {0x12, 0xF0, 0, 0};
    d = Decode(fourBit.Build(), PixelFormat(20));
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.rows[0], (Bytes{40, 50, 60, 70, 80, 90, 0, 0, 0}));

    // A colours-used count far beyond the depth reads 1 << bits entries only.
    BmpSpec huge;
    huge.bits = 8;
    huge.colorsUsed = 0xFFFFFFFF;
    huge.palette = GrayRamp(256);
    huge.pixels = {200, 0, 0, 0};
    d = Decode(huge.Build());
    ASSERT_TRUE(d.opened);
    EXPECT_TRUE(d.format.Is(10));

    // OS/2: 3-byte entries that end where the pixels start, 16-bit sizes.
    BmpSpec os2;
    os2.headerSize = 12;
    os2.bits = 8;
    os2.width = 2;
    os2.palette = Bytes(16, 0xAA);  // something before the palette
    Bytes entries = GrayRamp(256, 3);
    entries[3 * 5] = 1;
    os2.palette.insert(os2.palette.end(), entries.begin(), entries.end());
    os2.pixels = {5, 6, 0, 0};
    d = Decode(os2.Build(), PixelFormat(20));
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.rows[0], (Bytes{1, 5, 5, 6, 6, 6}));
    // The OS/2 header has no resolution fields, and 96 is what comes out.
    EXPECT_EQ(d.xResolution, 96);

    // Bits stay at the default 24. Two rows of one pixel each are padded to 4 bytes and stored
    // bottom row first.
    BmpSpec os2True;
    os2True.headerSize = 12;
    os2True.width = 1;
    os2True.height = 2;
    os2True.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
    d = Decode(os2True.Build());
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.rows, (std::vector<Bytes>{{4, 5, 6}, {1, 2, 3}}));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BmpTest, ResolutionComesFromTheWindowsHeader) {
    struct Case {
        uint32_t headerSize;
        int32_t x, y;
        double dpiX, dpiY;
    };
    // 3780 and 11811 pixels per metre round to 96 and 300 dpi. Zeros and negatives give 96; a lone
    // zero takes the other axis's value. The 56-byte form is expected at 96 whatever it holds.
    const Case cases[] = {
        {40, 2835, 2835, 72, 72}, {40, 3780, 11811, 96, 300}, {40, 0, 0, 96, 96},     {40, 11811, 0, 300, 300},
        {40, 0, 2835, 72, 72},    {40, -2835, -2835, 96, 96}, {56, 11811, 11811, 96, 96},
        {108, 11811, 11811, 300, 300}, {124, 2835, 3780, 72, 96},
    };
    for (const Case& c : cases) {
        BmpSpec spec;
        spec.headerSize = c.headerSize;
        spec.xPixelsPerMetre = c.x;
        spec.yPixelsPerMetre = c.y;
        // 36 bytes plus four 4-byte masks plus the size field make the 56 bytes this form needs.
        if (c.headerSize == 56) spec.masks = {0, 0, 0, 0};
        spec.pixels = {1, 2, 3, 0};
        const Decoded d = Decode(spec.Build());
        ASSERT_TRUE(d.opened);
        EXPECT_EQ(d.xResolution, c.dpiX) << c.x << " " << c.y;
        EXPECT_EQ(d.yResolution, c.dpiY) << c.x << " " << c.y;
    }
}

TEST_F(BmpTest, Rle8RunsEscapesAndDeltas) {
    BmpSpec spec;
    spec.bits = 8;
    spec.compression = 1;
    spec.width = 8;
    spec.height = 3;
    spec.palette = GrayRamp(256);
    // Entry 9 no longer matches the ramp, so the format is 5 and the rows hold raw indices.
    spec.palette[4 * 9] = 1;  // not a ramp: indices are kept
    // Bottom row: two 9s; delta 0,2,5,1 continues 5 to the right on the next
    // row up; a 4 there; end of line; three literals with their pad byte; a
    // run longer than the row is cut at its end; end of bitmap.
    spec.pixels = {2, 9, 0, 2, 5, 1, 1, 4, 0, 0, 0, 3, 21, 22, 23, 0, 9, 5, 0, 1};
    const Decoded d = Decode(spec.Build());
    ASSERT_TRUE(d.opened);
    EXPECT_TRUE(d.format.Is(5));
    // Top row first. The file's first commands fill the bottom row, and pixels skipped by the
    // delta or the early end of line are 0. The run of 9 fives keeps only the 5 pixels from x = 3
    // to 7.
    const std::vector<Bytes> expected = {
        {21, 22, 23, 5, 5, 5, 5, 5},
        {0, 0, 0, 0, 0, 0, 0, 4},
        {9, 9, 0, 0, 0, 0, 0, 0},
    };
    EXPECT_EQ(d.rows, expected);
    // The last row was filled before the end-of-bitmap mark, so nothing counts as missing.
    EXPECT_FALSE(d.partial);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BmpTest, BrokenHeadersAreRefusedWithTheirMessage) {
    // Starts from a valid 1x1 24-bit file and applies one change.
    auto with = [](auto change) {
        BmpSpec spec;
        spec.pixels = {1, 2, 3, 0};
        change(spec);
        return spec.Build();
    };
    Bytes badSignature = with([](BmpSpec&) {});
    badSignature[1] = 'A';
    Bytes cutInHeader = with([](BmpSpec&) {});
    // 40 bytes is the 14-byte file header plus 26 bytes of the 40-byte info header.
    cutInHeader.resize(40);
    Bytes cutInMasks = with([](BmpSpec& s) {
        s.bits = 32;
        s.compression = 3;
    });
    // 54 header bytes plus 6 of the 12 mask bytes that bit fields after a 40-byte header need.
    cutInMasks.resize(60);
    roundtrip::ExpectRefusals(BmpCodec(), {
        {"empty", {}, "File truncated"},
        {"bad signature", badSignature, "Unknown header"},
        {"cut in the info header", cutInHeader, "File truncated"},
        {"masks cut short", cutInMasks, "File truncated"},
        {"64-byte header", with([](BmpSpec& s) { s.headerSize = 64; }), "Unknown image type"},
        {"7 bits", with([](BmpSpec& s) { s.bits = 7; }), "Unknown image type"},
        {"2 planes", with([](BmpSpec& s) { s.planes = 2; }), "Unknown image type"},
        {"24 bits RLE8", with([](BmpSpec& s) { s.compression = 1; }), "Unknown image type"},
        {"RLE4", with([](BmpSpec& s) { s.bits = 4; s.compression = 2; }), "Unknown image type"},
        {"JPEG inside", with([](BmpSpec& s) { s.compression = 4; }), "Unknown image type"},
        {"zero width", with([](BmpSpec& s) { s.width = 0; }), "Unknown image type"},
        {"negative width", with([](BmpSpec& s) { s.width = -5; }), "Unknown image type"},
        {"zero height", with([](BmpSpec& s) { s.height = 0; }), "Unknown image type"},
        {"most negative height", with([](BmpSpec& s) { s.height = INT32_MIN; }), "Unknown image type"},
        {"huge width", with([](BmpSpec& s) { s.width = 0x7FFFFFFF; }), "Unknown image type"},
        {"32-bit bit fields of 10 bits",
         with([](BmpSpec& s) {
             // Ten-bit channels do not sit on byte boundaries.
             s.bits = 32;
             s.compression = 3;
             s.masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
         }),
         "Unknown image type"},
        {"32-bit bit fields sharing a byte",
         with([](BmpSpec& s) {
             s.bits = 32;
             s.compression = 3;
             // Green and blue share the same mask.
             s.masks = {0xFF0000, 0xFF00, 0xFF00};
         }),
         "Unknown image type"},
        {"108-byte header cut in its masks",
         [] {
             BmpSpec s;
             s.headerSize = 108;
             s.bits = 32;
             s.compression = 3;
             s.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
             Bytes b = s.Build();
             // At 60 bytes the cut falls inside the 108-byte header itself, before the masks end.
             b.resize(60);
             return b;
         }(),
         "File truncated"},
        {"palette cut short", with([](BmpSpec& s) {
             // 8 bits with colours-used 0 means 256 entries (1024 bytes), but the file ends at
             // byte 154, after 100 palette bytes.
             s.bits = 8;
             s.palette = Bytes(100, 1);
             s.pixels = {};
             s.dataOffset = 54 + 100;
         }),
         "File truncated"},
    });
}

TEST_F(BmpTest, CutOffFilesKeepTheRowsReadAndReportTheRest) {
    // RLE8 that stops inside its third row from the bottom.
    BmpSpec rle;
    rle.bits = 8;
    rle.compression = 1;
    rle.width = 2;
    rle.height = 4;
    rle.palette = GrayRamp(256);
    // Two runs, each ended by 0 0, fill the bottom two rows. The lone final 1 is a run length with
    // no value byte, so the read stops in the third row.
    rle.pixels = {2, 7, 0, 0, 2, 8, 0, 0, 1};
    Decoded d = Decode(rle.Build());
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.rows, (std::vector<Bytes>{{0, 0}, {0, 0}, {8, 8}, {7, 7}}));
    // Top row first: only the two bottom rows were read, and the other two come back as zeros.
    EXPECT_EQ(d.rowRead, (std::vector<bool>{false, false, true, true}));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "File truncated");

    // Pixel data that starts beyond the end of the file.
    Errors().clear();
    BmpSpec spec;
    spec.width = 1;
    spec.height = 4;
    // The header itself is whole, so Open succeeds; each row read then fails, and a single error
    // is expected.
    spec.dataOffset = 5000;
    Bytes far = spec.Build();
    far.resize(60);
    d = Decode(far);
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.rowRead, (std::vector<bool>(4, false)));
    EXPECT_EQ(Errors().size(), 1u);
}

// ---------------------------------------------------------------------------
// Real files against ImageMagick: the BMP sample of gdk-pixbuf-tests and BMP
// variants ImageMagick writes from one of the package's images.

namespace {

const char* const kGdkTests = "/usr/libexec/installed-tests/gdk-pixbuf";
const char* const kImageMagick = "/usr/bin/convert";

Bytes ImageMagickRgba(const std::string& path) { return imagemagick::Rgba(path); }

// Decodes to format 22, and opened is true only if every row was read.
Bytes OurRgba(const Bytes& file, bool* opened) {
    const Decoded d = Decode(file, PixelFormat(22));
    *opened = d.opened && !d.partial;
    Bytes rgba;
    for (const Bytes& row : d.rows)
        for (size_t i = 0; i + 4 <= row.size(); i += 4) rgba.insert(rgba.end(), {row[i + 2], row[i + 1], row[i], row[i + 3]});
    return rgba;
}

}  // namespace

TEST_F(BmpTest, RealFilesDecodeToTheSamePixelsAsImageMagick) {
    const std::string sample = std::string(kGdkTests) + "/test-images/randomly-modified/valid.1.bmp";
    const std::string source = std::string(kGdkTests) + "/test-images/reftests/tga/gtk-logo-24bpp-top-left.tga";
    if (!std::filesystem::exists(sample) || !std::filesystem::exists(kImageMagick))
        FAIL() << "gdk-pixbuf-tests or ImageMagick not installed (scripts/install-deps.sh --tests installs it)";
    const std::string folder = testfiles::MakeTempDir();
    // The packaged sample plus eight BMP variants converted from one TGA logo.
    std::vector<std::string> files = {sample};
    const struct {
        const char* name;
        const char* options;
    } variants[] = {
        {"rgb24.bmp", "BMP3:"},
        {"palette8.bmp", "-type palette -compress None BMP3:"},
        {"rle8.bmp", "-type palette -compress RLE BMP3:"},
        {"colors16.bmp", "-colors 16 -type palette BMP3:"},
        {"bilevel.bmp", "-type bilevel BMP3:"},
        {"gray.bmp", "-colorspace gray -type palette -compress None BMP3:"},
        {"os2-palette.bmp", "-type palette BMP2:"},
        {"os2-rgb24.bmp", "-type truecolor BMP2:"},
    };
    for (const auto& v : variants) {
        const std::string target = folder + "/" + v.name;
        // Each option string ends in an output prefix such as BMP3:, which the shell joins with
        // the quoted target into one argument.
        const std::string command = std::string(kImageMagick) + " '" + source + "' " + v.options + "'" + target + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        files.push_back(target);
    }
    for (const std::string& path : files) {
        bool opened = false;
        const Bytes ours = OurRgba(testfiles::ReadFileBytes(path), &opened);
        ASSERT_TRUE(opened) << path;
        const Bytes theirs = ImageMagickRgba(path);
        ASSERT_EQ(ours.size(), theirs.size()) << path;
        size_t differences = 0;
        // Counts differing bytes, so one wrong channel counts once.
        for (size_t i = 0; i < ours.size(); ++i) differences += ours[i] != theirs[i];
        EXPECT_EQ(differences, 0u) << path;
    }
    testfiles::RemoveTree(folder);
    EXPECT_TRUE(Errors().empty());
}

// 32- and 16-bit files as ImageMagick writes them (its default 124-byte
// header and the classic 40-byte one), from a logo with alpha and one
// without: the same colours as ImageMagick reads, and alpha only where a
// mask gives it. A 40-byte file's fourth bytes are padding here; ImageMagick
// takes them as alpha unless all are 0, so there only the colours and the
// all-zero case are compared.
TEST_F(BmpTest, ThirtyTwoBitFilesReadAsImageMagickReadsThem) {
    const std::string logos = std::string(kGdkTests) + "/test-images/reftests/tga/";
    const std::string withAlpha = logos + "gtk-logo-32bpp-top-left.tga";
    const std::string opaque = logos + "gtk-logo-24bpp-top-left.tga";
    if (!std::filesystem::exists(withAlpha) || !std::filesystem::exists(kImageMagick))
        FAIL() << "gdk-pixbuf-tests or ImageMagick not installed (scripts/install-deps.sh --tests installs it)";
    const std::string folder = testfiles::MakeTempDir();
    struct Variant {
        const char* name;
        std::string source;
        const char* options;
        uint32_t headerSize;
        uint16_t bits;
        bool alphaAsImageMagick;  // else: opaque here, colours as ImageMagick's
    };
    // The expected header size and depth are checked before the pixels, so an ImageMagick default
    // that changes shows up as a header mismatch.
    const Variant variants[] = {
        {"v5-alpha.bmp", withAlpha, "", 124, 32, true},
        {"v5-opaque.bmp", opaque, "-type TrueColorAlpha ", 124, 32, true},
        {"v5-1555.bmp", withAlpha, "-define bmp:subtype=ARGB1555 ", 124, 16, true},
        {"v3-alpha.bmp", withAlpha, "-define bmp3:alpha=true BMP3:", 40, 32, false},
    };
    for (const Variant& v : variants) {
        const std::string path = folder + "/" + v.name;
        const std::string command = std::string(kImageMagick) + " '" + v.source + "' " + v.options + "'" + path + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const Bytes file = testfiles::ReadFileBytes(path);
        ASSERT_EQ(Get32(file, 14), v.headerSize) << v.name;
        ASSERT_EQ(Get16(file, 28), v.bits) << v.name;
        bool opened = false;
        const Bytes ours = OurRgba(file, &opened);
        ASSERT_TRUE(opened) << v.name;
        const Bytes theirs = ImageMagickRgba(path);
        ASSERT_EQ(ours.size(), theirs.size()) << v.name;
        size_t colourDifferences = 0, alphaDifferences = 0, transparent = 0;
        for (size_t i = 0; i < ours.size(); i += 4) {
            for (size_t k = 0; k < 3; ++k) colourDifferences += ours[i + k] != theirs[i + k];
            // ImageMagick widens a 1-bit alpha to 128, not 255.
            const uint8_t imageMagickAlpha = v.bits == 16 && theirs[i + 3] ? 255 : theirs[i + 3];
            // For the 40-byte file the fourth byte is padding here, so 255 is expected whatever
            // ImageMagick reads.
            const uint8_t alpha = v.alphaAsImageMagick ? imageMagickAlpha : 255;
            alphaDifferences += ours[i + 3] != alpha;
            // Counts pixels that ImageMagick reads as not fully opaque.
            transparent += theirs[i + 3] < 255;
        }
        // 16-bit colours are compared in the 32-bit tests; ImageMagick widens
        // 5-bit channels by scaling, one level off the bit replication here.
        if (v.bits == 32) EXPECT_EQ(colourDifferences, 0u) << v.name;
        EXPECT_EQ(alphaDifferences, 0u) << v.name;
        // Transparency may appear only in files made from the logo with alpha, and it must appear
        // there.
        EXPECT_EQ(transparent > 0, v.source == withAlpha) << v.name;
    }

    // A 40-byte file whose padding bytes are 0, as most programs write one:
    // opaque for both readers (it read fully transparent before).
    Bytes padded = testfiles::ReadFileBytes(folder + "/v3-alpha.bmp");
    // Starts at the pixel data offset stored at byte 10, plus 3. 32-bit rows need no padding, so
    // every fourth byte from there is a pixel's fourth byte.
    for (size_t at = Get32(padded, 10) + 3; at < padded.size(); at += 4) padded[at] = 0;
    testfiles::WriteFileBytes(folder + "/v3-padding.bmp", padded);
    bool opened = false;
    const Bytes ours = OurRgba(padded, &opened);
    ASSERT_TRUE(opened);
    // The rewritten file is saved so ImageMagick reads the same bytes.
    EXPECT_EQ(ours, ImageMagickRgba(folder + "/v3-padding.bmp"));
    for (size_t i = 3; i < ours.size(); i += 4) ASSERT_EQ(ours[i], 255) << i;
    testfiles::RemoveTree(folder);
    EXPECT_TRUE(Errors().empty());
}
